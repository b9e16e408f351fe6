// SPDX-License-Identifier: GPL-3.0-or-later
// Writes through an FTDI adapter whose byte rate is not the documented one:
// the rate is measured at the opening, so every write either lands the exact
// chip with no violation or stops before the first Begin Programming.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "device/lue.h"
#include "device/ohjelmoi.h"
#include "device/tyhjennys.h"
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
  FtdiTahti(long kerroin, int puskuri, Tapa tapa)
      : FtdiTahti(kerroin, tapa, [&] {
          SimuloituFtdi::Asetukset a;
          a.lukupuskuri = puskuri;
          return a;
        }()) {}
  FtdiTahti(long kerroin, Tapa tapa, SimuloituFtdi::Asetukset väylä)
      : asetukset(std::move(väylä)), siru(Malli::PIC16F877, kello) {
    asetukset.tahtiKerroin = kerroin;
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

  // The chip holds exactly the image, and nothing broke the protocol.
  void Täsmää() const {
    TäsmääKuvaan();
    EXPECT_TRUE(siru.Rikkeet().empty()) << siru.Rikkeet().front();
  }
  void TäsmääKuvaan() const {
    for (int i = 0; i <= 60; ++i) {
      ASSERT_EQ(siru.OhjelmaSana(i), static_cast<uint16_t>(tila.OhjelmaMuisti[i].Arvo)) << i;
    }
    EXPECT_EQ(siru.KonfigSana(0x2007), 0x3F32);
    for (int h = 0; h < 6; ++h) EXPECT_EQ(siru.DataTavu(h), 0x90 + h) << h;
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

// A rate that changes after it was measured is caught by the next reset
// pulse, counted in bytes at the measured rate, which cannot go out sooner
// than it lasts: a second write on the port still open stops before its
// first Begin.
class NopeutuvaSovitin : public ::testing::TestWithParam<Tapa> {};

TEST_P(NopeutuvaSovitin, ResetPulseEndingEarlyStopsTheWrite) {
  FtdiTahti t(64, 256, GetParam());
  ASSERT_EQ(Ohjelmoi(t.tila, *t.linkki, t.ikkuna), KirjoituksenTulos::Valmis);
  ASSERT_TRUE(t.ftdi->PortOpen());
  ASSERT_GT(t.ftdi->MitattuTahti(), 0);
  const int aloituksia = t.Aloituksia();
  t.sovitin->AsetaTahtiKerroin(256);
  EXPECT_EQ(Ohjelmoi(t.tila, *t.linkki, t.ikkuna), KirjoituksenTulos::Epäonnistui);
  EXPECT_EQ(t.Aloituksia(), aloituksia);
  EXPECT_TRUE(t.ftdi->LinjaVika());
  EXPECT_NE(t.ftdi->Syy().find("nollauspulssi"), std::string::npos) << t.ftdi->Syy();
}

INSTANTIATE_TEST_SUITE_P(Tavat, NopeutuvaSovitin,
                         ::testing::Values(Tapa::Varmistettu, Tapa::Varmistamaton, Tapa::Korjaava),
                         [](const ::testing::TestParamInfo<Tapa>& info) {
                           return TavanNimi(info.param);
                         });

// A slow and irregular bus: round trips of 0 to 20 ms, a gap before each
// IN transfer the host queues again, random delays on every transfer, read
// buffers of several sizes and a host that keeps one or two IN transfers
// queued, under adapters that run 0.5x to 4x the documented rate. Every job
// lands the exact chip with no cycle cut, or stops before the first Begin
// with a message; and wherever the chip took a Begin, the next clock came
// no sooner than the wait the job asked for.
struct Väylä {
  const char* nimi;
  uint32_t kierrosUs, uudelleenUs, värinäUs;
  int puskuri, lukuja;
};

constexpr Väylä kVäylät[] = {
    {"Suora", 0, 0, 0, 256, 2},
    {"Kierros1", 1000, 500, 0, 256, 2},
    {"Kierros5Väristen", 5000, 2000, 1000, 256, 2},
    {"Kierros10", 10000, 2000, 0, 256, 2},
    {"Kierros10YksiLuku", 10000, 2000, 0, 256, 1},
    {"Kierros10PieniPuskuri", 10000, 2000, 2000, 128, 4},
    {"Kierros20Väristen", 20000, 2000, 2000, 256, 4},
    {"Kierros20IsoPuskuri", 20000, 0, 0, 4096, 2},
    {"Kierros1VäristenYksiLuku", 1000, 2000, 2000, 128, 1},
};

enum class Työ { Varmistettu, Varmistamaton, Korjaava, Luku, Poisto };

constexpr Työ kTyöt[] = {Työ::Varmistettu, Työ::Varmistamaton, Työ::Korjaava, Työ::Luku,
                         Työ::Poisto};

std::string TyönNimi(Työ työ) {
  switch (työ) {
    case Työ::Varmistettu:
      return "Varmistettu";
    case Työ::Varmistamaton:
      return "Varmistamaton";
    case Työ::Korjaava:
      return "Korjaava";
    case Työ::Luku:
      return "Luku";
    case Työ::Poisto:
      return "Poisto";
  }
  return {};
}

// The rate is measured when the first wait needs it: a read never measures,
// and its reset pulse is timed on the clock.
TEST(EpätasainenVäylä, EveryJobLandsExactlyOrStopsBeforeTheFirstBegin) {
  const long kertoimet[] = {32, 64, 128, 256};
  for (const Väylä& v : kVäylät) {
    for (long kerroin : kertoimet) {
      for (Työ työ : kTyöt) {
        SCOPED_TRACE(std::string(v.nimi) + " x" + std::to_string(kerroin) + " " + TyönNimi(työ));
        SimuloituFtdi::Asetukset a;
        a.kierrosaikaUs = v.kierrosUs;
        a.uudelleenUs = v.uudelleenUs;
        a.värinäUs = v.värinäUs;
        a.siemen = static_cast<uint32_t>(kerroin * 7 + static_cast<int>(työ));
        a.lukupuskuri = v.puskuri;
        a.lukuja = v.lukuja;
        const Tapa tapa = työ == Työ::Varmistamaton ? Tapa::Varmistamaton
                          : työ == Työ::Korjaava    ? Tapa::Korjaava
                                                    : Tapa::Varmistettu;
        FtdiTahti t(kerroin, tapa, a);
        t.siru.Nauhoita(false);
        bool valmis = false;
        uint32_t odotusMs = MallinPolttoviive(Malli::PIC16F877);
        if (työ == Työ::Luku) {
          for (int i = 0; i <= 60; ++i)
            t.siru.AsetaOhjelmaSana(i, static_cast<uint16_t>(0x2800 + i));
          valmis = LueKontrolleri(t.tila, *t.linkki, t.ikkuna) == LuvunTulos::Valmis;
          if (valmis) {
            for (int i = 0; i <= 60; ++i) ASSERT_EQ(t.tila.OhjelmaMuisti[i].Arvo, 0x2800 + i) << i;
          }
          EXPECT_EQ(t.ftdi->MitattuTahti(), 0);  // nothing to count in bytes
          EXPECT_EQ(t.ftdi->OdotusTahti(), 0);
        } else if (työ == Työ::Poisto) {
          for (int i = 0; i <= 60; ++i)
            t.siru.AsetaOhjelmaSana(i, static_cast<uint16_t>(0x2800 + i));
          t.siru.AsetaDataTavu(3, 0x12);
          odotusMs = MallinPoistoaika(Malli::PIC16F877);
          valmis = TyhjennäSiru(*t.linkki, t.ikkuna, static_cast<int32_t>(odotusMs));
          t.linkki->portti().Sulje();
          if (valmis) {
            for (int i = 0; i <= 60; ++i) ASSERT_EQ(t.siru.OhjelmaSana(i), 0x3FFF) << i;
            EXPECT_EQ(t.siru.DataTavu(3), 0xFF);
          }
        } else {
          valmis = Ohjelmoi(t.tila, *t.linkki, t.ikkuna) == KirjoituksenTulos::Valmis;
          if (valmis) t.TäsmääKuvaan();
          // Measured in the start wait, and the waits counted at its bound.
          if (valmis) {
            EXPECT_GE(t.ftdi->OdotusTahti(), t.sovitin->Tahti());
          }
        }
        // The one thing a bus that leaves the read buffer unread does to the
        // chip: the adapter stops mid-program and a line stays up for the
        // stall (the chip's logic is static; no cycle is cut by it).
        for (const std::string& rike : t.siru.Rikkeet()) {
          EXPECT_TRUE(rike.find("ylhäällä odotuksen yli") != std::string::npos &&
                      t.sovitin->Pysähdyksiä() > 0)
              << rike;
        }
        if (!valmis) {
          // Stopped before the first cycle, and said why.
          EXPECT_EQ(t.siru.JaksojaAloitettu(), 0);
          EXPECT_FALSE(t.ikkuna.virheet.empty());
        }
        // Every reset pulse at least 34 ms at the adapter's real rate.
        if (valmis) {
          EXPECT_FALSE(t.sovitin->Nollaukset().empty());
        }
        for (double nollaus : t.sovitin->Nollaukset()) EXPECT_GE(nollaus, 34000.0);
        // The time from each Begin to the next clock, against the job's wait.
        const auto& odotukset = t.sovitin->AloitustenOdotukset();
        if (!odotukset.empty()) {
          EXPECT_GE(*std::min_element(odotukset.begin(), odotukset.end()), odotusMs * 1000.0);
        }
      }
    }
  }
}

// A write's start wait of a second holds the whole rate measurement, on
// buses up to 20 ms round trips with their gaps and delays, with the host's
// reads queued as the backends keep them: the wait ends no later for it, no
// read ran dry, and the rate is bound closely enough that every wait is at
// most 1 % longer than it needs to be.
TEST(AlkuodotuksenMittaus, FitsInTheStartWaitAndBindsTheRateWithinOnePercent) {
  struct Tapaus {
    const char* nimi;
    uint32_t kierrosUs, uudelleenUs, värinäUs;
  };
  for (const Tapaus& v :
       {Tapaus{"Suora", 0, 0, 0}, Tapaus{"Kierros1", 1000, 500, 0},
        Tapaus{"Kierros10", 10000, 5000, 0}, Tapaus{"Kierros20Väristen", 20000, 2000, 2000}}) {
    SCOPED_TRACE(v.nimi);
    SimuloituFtdi::Asetukset a;
    a.kierrosaikaUs = v.kierrosUs;
    a.uudelleenUs = v.uudelleenUs;
    a.värinäUs = v.värinäUs;
    FtdiTahti t(64, Tapa::Varmistettu, a);
    t.ftdi->CommPort(1);
    ASSERT_TRUE(t.ftdi->Avaa());
    ASSERT_TRUE(t.ftdi->Output());
    const uint32_t alku = t.kello.GetTickCount();
    t.ftdi->Joutoaika(1000);
    EXPECT_LE(t.kello.GetTickCount() - alku, 1000u);
    ASSERT_FALSE(t.ftdi->LinjaVika()) << t.ftdi->Syy();
    EXPECT_EQ(t.sovitin->LukuKatkoja(), 0);
    EXPECT_GE(t.ftdi->OdotusTahti(), t.sovitin->Tahti());
    EXPECT_LE(t.ftdi->OdotusTahti(), t.sovitin->Tahti() * 1.01);
  }
}

// An erase's wait comes after its Begin: it is counted on the host, and the
// rate is not measured in it, so a bus on which no measurement holds (up to
// 30 ms late at random) cannot fail a job whose erase has already begun. The
// erase completes, and the next clock comes no sooner than its wait.
TEST(KomennonJälkeen, AnEraseWaitIsNotUsedForTheMeasurement) {
  SimuloituFtdi::Asetukset väylä;
  väylä.värinäUs = 30000;
  FtdiTahti t(64, Tapa::Varmistettu, väylä);
  for (int i = 0; i <= 60; ++i) t.siru.AsetaOhjelmaSana(i, static_cast<uint16_t>(0x2800 + i));
  // A wait long enough to hold a measurement, whatever the chip's row says.
  const uint32_t poisto = std::max<uint32_t>(MallinPoistoaika(Malli::PIC16F877), 500);
  ASSERT_GT(FtdiPortti::OdotuksenMittausMs(poisto), 0);
  ASSERT_TRUE(TyhjennäSiru(*t.linkki, t.ikkuna, static_cast<int32_t>(poisto)))
      << (t.ikkuna.virheet.empty() ? "" : t.ikkuna.virheet[0]);
  EXPECT_EQ(t.ftdi->MitattuTahti(), 0);
  for (int i = 0; i <= 60; ++i) EXPECT_EQ(t.siru.OhjelmaSana(i), 0x3FFF) << i;
  ASSERT_FALSE(t.sovitin->AloitustenOdotukset().empty());
  EXPECT_GE(t.sovitin->AloitustenOdotukset().front(), poisto * 1000.0);
}

// A measurement that fails before the first program that waits stops the
// job there; its message says the chip is unchanged only while no clock edge
// has gone to it since its reset.
TEST(KomennonJälkeen, AFailedMeasurementSaysWhetherTheChipMayHaveChanged) {
  for (bool kellotettu : {false, true}) {
    SCOPED_TRACE(kellotettu);
    SimuloituFtdi::Asetukset väylä;
    väylä.värinäUs = 30000;  // no two rounds agree
    FtdiTahti t(64, Tapa::Varmistettu, väylä);
    t.ftdi->CommPort(1);
    ASSERT_TRUE(t.ftdi->Avaa());
    ASSERT_TRUE(t.ftdi->Output());
    if (kellotettu) {
      LinjaOhjelma kello;
      kello.RTS(true);
      kello.RTS(false);
      std::vector<bool> ei;
      t.ftdi->Aja(kello, ei);
    }
    LinjaOhjelma odottava;
    odottava.DTR(true);
    odottava.Odota(5);
    std::vector<bool> ei;
    t.ftdi->Aja(odottava, ei);
    EXPECT_TRUE(t.ftdi->LinjaVika());
    EXPECT_EQ(t.ftdi->MitattuTahti(), 0);
    EXPECT_NE(t.ftdi->Syy().find("mittaukset eivät täsmää"), std::string::npos) << t.ftdi->Syy();
    EXPECT_EQ(t.ftdi->Syy().find("Sirua ei ole muutettu") != std::string::npos, !kellotettu)
        << t.ftdi->Syy();
    EXPECT_EQ(t.ftdi->Syy().find("tarkista sen sisältö") != std::string::npos, kellotettu)
        << t.ftdi->Syy();
  }
}

// With the reads the host keeps queued by default, a bus of 20 ms round
// trips and 2 ms gaps never leaves the adapter's read buffer without a
// reader through a whole verified write and a read: the adapter never stops
// for a full buffer. (Random delays are left out: a read that reaches the
// adapter later than the first bytes of a stream stalls it whatever the
// number queued.)
TEST(JonossaOlevatLuvut, CoverRoundTripsOfTwentyMilliseconds) {
  SimuloituFtdi::Asetukset a;
  a.kierrosaikaUs = 20000;
  a.uudelleenUs = 2000;
  for (long kerroin : {64L, 256L}) {  // the default rate and the fastest the port allows
    SCOPED_TRACE(kerroin);
    FtdiTahti t(kerroin, Tapa::Varmistettu, a);
    t.siru.Nauhoita(false);
    ASSERT_EQ(Ohjelmoi(t.tila, *t.linkki, t.ikkuna), KirjoituksenTulos::Valmis);
    ASSERT_EQ(LueKontrolleri(t.tila, *t.linkki, t.ikkuna), LuvunTulos::Valmis);
    t.TäsmääKuvaan();
    // (A run of short exchanges may still end all the reads before the
    // first is queued again, which the backend counts as a read run dry;
    // their few samples never fill the buffer.)
    EXPECT_EQ(t.sovitin->Pysähdyksiä(), 0);
  }
}

}  // namespace
}  // namespace sirutin

namespace sirutin {
namespace {

// The simulated adapter behind a backend that cannot tell whether its IN
// transfers ran dry.
class SokeaLaite final : public FtdiLaite {
 public:
  explicit SokeaLaite(SimuloituFtdi& sovitin) : s_(sovitin) {}
  int Luettele(std::vector<FtdiTieto>& l) override { return s_.Luettele(l); }
  int Avaa(const std::string& sarjanumero) override { return s_.Avaa(sarjanumero); }
  void Sulje() override { s_.Sulje(); }
  int AsetaBittitila(uint8_t suunnat, uint8_t tila) override {
    return s_.AsetaBittitila(suunnat, tila);
  }
  int AsetaNopeus(int nopeus) override { return s_.AsetaNopeus(nopeus); }
  int AsetaLatenssi(uint8_t ms) override { return s_.AsetaLatenssi(ms); }
  int TyhjennäLuku() override { return s_.TyhjennäLuku(); }
  int Vaihda(const uint8_t* ulos, int määrä, uint8_t* sisään, int luettavia) override {
    return s_.Vaihda(ulos, määrä, sisään, luettavia);
  }
  int UsbVirhe() const override { return s_.UsbVirhe(); }
  std::string Teksti() const override { return s_.Teksti(); }

 private:
  SimuloituFtdi& s_;
};

// A reading that may be low is never trusted. A backend that cannot rule
// out a stall is refused at the opening, before a line has moved; rounds
// that disagree beyond their bounds (a bus whose transfers are up to 30 ms
// late at random) stop the write in its start wait, after the reset and
// before a clock or data line has moved, with the message; the adapter is
// back in UART mode.
TEST(EpävarmaMittaus, StopsBeforeALineMoves) {
  {
    TestiKello kello;
    SimuloituSiru siru(Malli::PIC16F877, kello);
    SimuloituFtdi sovitin(siru, kello);
    SokeaLaite sokea(sovitin);
    FtdiPortti portti(sokea, "", FtdiPortti::kOletusTahti, &kello);
    portti.CommPort(1);
    EXPECT_FALSE(portti.Avaa());
    EXPECT_EQ(portti.Syy(), FtdiPortti::KatkosTeksti(false));
    EXPECT_EQ(sovitin.Tavuja(), 0);  // not one round run
    EXPECT_FALSE(sovitin.Auki());
  }
  SimuloituFtdi::Asetukset väylä;
  väylä.värinäUs = 30000;
  FtdiTahti t(64, Tapa::Varmistettu, väylä);
  EXPECT_EQ(Ohjelmoi(t.tila, *t.linkki, t.ikkuna), KirjoituksenTulos::Epäonnistui);
  ASSERT_EQ(t.ikkuna.virheet.size(), 1u);
  EXPECT_NE(t.ikkuna.virheet[0].find("mittaukset eivät täsmää"), std::string::npos)
      << t.ikkuna.virheet[0];
  EXPECT_NE(t.ikkuna.virheet[0].find("Sirua ei ole muutettu"), std::string::npos);
  EXPECT_EQ(t.siru.JaksojaAloitettu(), 0);
  EXPECT_EQ(t.ftdi->MitattuTahti(), 0);
  EXPECT_FALSE(t.sovitin->Auki());
  EXPECT_EQ(t.sovitin->Tila(), ftdi_tila::kSarja);
  // The reset and the adapter's opening and closing; no clock or data line moved.
  for (const auto& o : t.siru.Nauhoitus()) {
    EXPECT_TRUE(o.laji != SimuloituSiru::Operaatio::Laji::RTS &&
                o.laji != SimuloituSiru::Operaatio::Laji::DTR);
  }
}

}  // namespace
}  // namespace sirutin
