// Writes through an FTDI adapter whose byte rate is not the documented one:
// the rate is measured at the opening, so every write either lands the exact
// chip with no violation or stops before the first Begin Programming.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <tuple>

#include "device/ohjelmoi.h"
#include "fakes/testi_ikkuna.h"
#include "link/ftdi_portti.h"
#include "link/linkki.h"
#include "sim/simuloitu_ftdi.h"
#include "sim/simuloitu_siru.h"

namespace sirutin {
namespace {

enum class Tapa { Varmistettu, Varmistamaton, Korjaava };

// The adapter's bytes a second per baud unit against the documented 64.
struct Kerroin {
  const char* nimi;
  long kerroin;
  bool pysähtyy;  // no baud value gives a rate close enough
};

constexpr Kerroin kKertoimet[] = {
    {"Puolet", 32, false},
    {"Sama", 64, false},
    {"Nopeampi31", 84, false},
    {"Kaksinkertainen", 128, false},
    {"Nelinkertainen", 256, false},
    {"Mittaamaton", 300000, true},  // too fast to measure or to slow down enough
};

class FtdiTahti {
 public:
  FtdiTahti(long kerroin, int puskuri, Tapa tapa) : siru(Malli::PIC16F877, kello) {
    asetukset.tahtiKerroin = kerroin;
    asetukset.lukupuskuri = puskuri;
    sovitin.emplace(siru, kello, asetukset);
    ftdi.emplace(*sovitin, "", FtdiPortti::kOletusTahti, &kello);
    linkki.emplace(*ftdi, kello, tila, ikkuna);
    tila.PorttiNumero = 1;
    ikkuna.pic = MallinRyhmä(Malli::PIC16F877);
    ikkuna.varmista = tapa == Tapa::Varmistamaton ? 0 : 1;
    ikkuna.korjaus = tapa == Tapa::Korjaava ? 1 : 0;
    for (int i = 0; i <= 60; ++i) {
      tila.OhjelmaMuisti[i] = {static_cast<int16_t>((0x155 * i + 3) & 0x3FFF), true};
    }
    tila.OhjelmaLoppu = 60;
    tila.KonfigMuisti[7] = {0x3F32, true};
    for (int h = 0; h < 6; ++h) tila.DataMuisti[h] = {static_cast<int16_t>(0x90 + h), true};
    tila.DataMaara = 6;
  }

  int Aloituksia() const {
    int n = 0;
    for (const auto& k : siru.Komennot()) n += k.koodi == komento::kAloitaOhjelmointi;
    return n;
  }

  // The chip holds exactly the image.
  void Täsmää() const {
    for (int i = 0; i <= 60; ++i) {
      ASSERT_EQ(siru.OhjelmaSana(i), static_cast<uint16_t>(tila.OhjelmaMuisti[i].Arvo)) << i;
    }
    EXPECT_EQ(siru.KonfigSana(0x2007), 0x3F32);
    for (int h = 0; h < 6; ++h) EXPECT_EQ(siru.DataTavu(h), 0x90 + h) << h;
    EXPECT_TRUE(siru.Rikkeet().empty()) << siru.Rikkeet().front();
  }

  SimuloituFtdi::Asetukset asetukset;
  TestiKello kello;
  SimuloituSiru siru;
  std::optional<SimuloituFtdi> sovitin;
  std::optional<FtdiPortti> ftdi;
  OhjelmoijaTila tila;
  testi::TestiIkkuna ikkuna;
  std::optional<Linkki> linkki;
};

std::string TavanNimi(Tapa tapa) {
  switch (tapa) {
    case Tapa::Varmistettu:
      return "Varmistettu";
    case Tapa::Varmistamaton:
      return "Varmistamaton";
    case Tapa::Korjaava:
      return "Korjaava";
  }
  return {};
}

using Parametrit = std::tuple<Kerroin, bool, Tapa>;

std::string TapauksenNimi(const ::testing::TestParamInfo<Parametrit>& info) {
  return std::string(std::get<0>(info.param).nimi) +
         (std::get<1>(info.param) ? "_Rajattu_" : "_Rajaton_") + TavanNimi(std::get<2>(info.param));
}

class MitattuTahti : public ::testing::TestWithParam<Parametrit> {};

TEST_P(MitattuTahti, WriteLandsExactlyOrStopsBeforeTheFirstBegin) {
  const auto [kerroin, rajattu, tapa] = GetParam();
  FtdiTahti t(kerroin.kerroin, rajattu ? 256 : INT_MAX, tapa);
  const KirjoituksenTulos tulos = Ohjelmoi(t.tila, *t.linkki, t.ikkuna);
  if (kerroin.pysähtyy) {
    EXPECT_EQ(tulos, KirjoituksenTulos::Epäonnistui);
    EXPECT_EQ(t.Aloituksia(), 0);
    EXPECT_TRUE(t.siru.Komennot().empty());  // not a line moved
    EXPECT_NE(t.ftdi->Syy().find("linjanopeu"), std::string::npos) << t.ftdi->Syy();
    EXPECT_FALSE(t.ftdi->PortOpen());
    return;
  }
  ASSERT_EQ(tulos, KirjoituksenTulos::Valmis) << t.ikkuna.virheet.size();
  t.Täsmää();
  // Measured within the clock's resolution of the rate the adapter runs at.
  EXPECT_NEAR(t.ftdi->MitattuTahti(), t.sovitin->Tahti(), t.sovitin->Tahti() * 0.02);
  EXPECT_GE(t.ftdi->OdotusTahti(), t.sovitin->Tahti());
}

INSTANTIATE_TEST_SUITE_P(Kertoimet, MitattuTahti,
                         ::testing::Combine(::testing::ValuesIn(kKertoimet), ::testing::Bool(),
                                            ::testing::Values(Tapa::Varmistettu,
                                                              Tapa::Varmistamaton, Tapa::Korjaava)),
                         TapauksenNimi);

// A rate that changes after the opening is caught by the reset pulse, which
// cannot go out sooner than it lasts: the write stops before the first Begin.
class NopeutuvaSovitin : public ::testing::TestWithParam<Tapa> {};

TEST_P(NopeutuvaSovitin, ResetPulseEndingEarlyStopsTheWrite) {
  FtdiTahti t(64, 256, GetParam());
  t.ftdi->CommPort(1);
  ASSERT_TRUE(t.ftdi->Avaa());
  t.sovitin->AsetaTahtiKerroin(256);
  EXPECT_EQ(Ohjelmoi(t.tila, *t.linkki, t.ikkuna), KirjoituksenTulos::Epäonnistui);
  EXPECT_EQ(t.Aloituksia(), 0);
  EXPECT_TRUE(t.ftdi->LinjaVika());
  EXPECT_NE(t.ftdi->Syy().find("nollauspulssi"), std::string::npos) << t.ftdi->Syy();
}

INSTANTIATE_TEST_SUITE_P(Tavat, NopeutuvaSovitin,
                         ::testing::Values(Tapa::Varmistettu, Tapa::Varmistamaton, Tapa::Korjaava),
                         [](const ::testing::TestParamInfo<Tapa>& info) {
                           return TavanNimi(info.param);
                         });

}  // namespace
}  // namespace sirutin
