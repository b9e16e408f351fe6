// SPDX-License-Identifier: GPL-3.0-or-later
// The factory calibration of a 12F675 as sirutin-cli handles it, in the
// test's own process: --kalibrointi, the values printed before the erase,
// tunnista's OSCCAL line, a write stopped by a signal at any point on both
// paths, and the stop requests held while the calibration is written back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

#include "cli/komennot.h"
#include "cli/komentorivi.h"
#include "cli/paate_ikkuna.h"
#include "cli_ajo.h"
#include "hex/lataa.h"
#include "signaali_kello.h"
#include "sim/simuloitu_siru.h"

namespace sirutin::cli {
namespace {

using ::testing::HasSubstr;

constexpr const char* kKalibrointiRivi =
    "Kontrollerin kalibrointi ennen tyhjennystä: OSCCAL 3454, band-gap 2 (--kalibrointi 3454:2).";

std::string Vilkku() {
  return std::string(SIRUTIN_TEST_DATA) + "/hex/vilkku_12f675.hex";
}

struct Tulos {
  int koodi;
  std::string ulos, virheet;
};

Tulos Aja(const std::vector<std::string>& sanat, Kello* kello = nullptr) {
  const Jäsennys j = Jäsennä(sanat);
  if (!j.asetukset) {
    ADD_FAILURE() << j.virhe;
    return {-1, "", ""};
  }
  std::ostringstream ulos, virheet;
  Ympäristö ympäristö{ulos, virheet, false, kello};
  const int koodi = Suorita(*j.asetukset, ympäristö);
  return {koodi, ulos.str(), virheet.str()};
}

// OSCCAL and the band-gap bits of the simulated chip's state file.
std::pair<int, int> Kalibrointi(const std::string& tila) {
  const auto siru = testi::Lataa(tila);
  return {siru->OhjelmaMuisti[0x3FF].Arvo,
          (siru->KonfigMuisti[osoite::kKonfigSana].Arvo >> 12) & 3};
}

TEST(KalibrointiValitsin, OttaaOscCalinJaBandGapin) {
  const auto j =
      Jäsennä({"kirjoita", "a.hex", "--portti", "sim:12F675", "--kalibrointi", "3454:2"});
  ASSERT_TRUE(j.asetukset) << j.virhe;
  ASSERT_TRUE(j.asetukset->kalibrointi);
  EXPECT_EQ(j.asetukset->kalibrointi->oscCal, 0x3454);
  EXPECT_EQ(j.asetukset->kalibrointi->bandGap, 2);
  const auto t = Jäsennä({"tyhjennä", "--portti", "sim:12F675", "--kalibrointi=37ff:0"});
  ASSERT_TRUE(t.asetukset) << t.virhe;
  EXPECT_EQ(t.asetukset->kalibrointi->oscCal, 0x37FF);

  // Not a RETLW, no band-gap field or one too wide, not hexadecimal.
  for (const char* arvo : {"3FFF:2", "3000:1", "3454", "3454:", ":2", "3454:4", "3454:12",
                           "13454:1", "34G4:1", "3454:-1"}) {
    const auto v = Jäsennä({"kirjoita", "a.hex", "--portti", "sim:12F675", "--kalibrointi", arvo});
    EXPECT_FALSE(v.asetukset) << arvo;
    EXPECT_THAT(v.virhe, HasSubstr("virheellinen kalibrointi")) << arvo;
  }
  const auto lue = Jäsennä({"lue", "a.hex", "--portti", "sim:12F675", "--kalibrointi", "3454:2"});
  EXPECT_FALSE(lue.asetukset);
  EXPECT_EQ(lue.virhe, "valitsin --kalibrointi ei kuulu komentoon lue");
}

// A chip whose calibration is gone: tunnista shows it and warns, the write
// and the erase refuse it untouched, and write it with the values given.
TEST(MenetettyKalibrointi, TunnistaVaroittaaJaValitsinPalauttaa) {
  testi::TilapäinenKansio kansio;
  testi::Kuva menetetty;
  menetetty.ohjelma = {{0x10, 0x0123}, {0x3FF, 0x3FFF}};
  menetetty.konfig = 0x3FFF;
  testi::KirjoitaTiedosto(kansio / "siru.hex", menetetty.Hex());
  const std::string portti = "sim:12F675:" + (kansio / "siru.hex");

  const Tulos tunnistus = Aja({"tunnista", "--portti", portti});
  EXPECT_EQ(tunnistus.koodi, paluu::kValmis) << tunnistus.virheet;
  EXPECT_THAT(tunnistus.ulos, HasSubstr("\nosccal: 3FFF\n"));
  EXPECT_THAT(tunnistus.virheet, HasSubstr("kalibrointisana (osoite 3FF) on 3FFF"));
  EXPECT_THAT(tunnistus.virheet, HasSubstr("--kalibrointi OSCCAL:BG"));

  for (const auto& komento :
       {std::vector<std::string>{"kirjoita", Vilkku()}, std::vector<std::string>{"tyhjennä"}}) {
    SCOPED_TRACE(komento[0]);
    std::vector<std::string> sanat = komento;
    sanat.insert(sanat.end(), {"--portti", portti});
    const Tulos kielto = Aja(sanat);
    EXPECT_EQ(kielto.koodi, paluu::kEpäonnistui);
    EXPECT_THAT(kielto.virheet, HasSubstr("OSCCAL 3FFF, band-gap 3."));  // what was read
    EXPECT_THAT(kielto.virheet, HasSubstr("eikä RETLW-käsky"));
    EXPECT_THAT(kielto.virheet, HasSubstr("--kalibrointi OSCCAL:BG"));
    EXPECT_EQ(testi::Lataa(kansio / "siru.hex")->OhjelmaMuisti[0x10].Arvo, 0x0123);
  }

  const Tulos kirjoitus =
      Aja({"kirjoita", Vilkku(), "--portti", portti, "--kalibrointi", "3454:2"});
  EXPECT_EQ(kirjoitus.koodi, paluu::kValmis) << kirjoitus.virheet;
  EXPECT_THAT(kirjoitus.virheet,
              HasSubstr("Käytetään annettua kalibrointia: OSCCAL 3454, band-gap 2."));
  EXPECT_EQ(Kalibrointi(kansio / "siru.hex"), (std::pair<int, int>{0x3454, 2}));

  testi::KirjoitaTiedosto(kansio / "siru.hex", menetetty.Hex());
  const Tulos tyhjennys = Aja({"tyhjennä", "--portti", portti, "--kalibrointi", "3458:1"});
  EXPECT_EQ(tyhjennys.koodi, paluu::kValmis) << tyhjennys.virheet;
  EXPECT_EQ(Kalibrointi(kansio / "siru.hex"), (std::pair<int, int>{0x3458, 1}));
}

TEST(MenetettyKalibrointi, ValitsinEiKuuluMuulleKontrollerille) {
  testi::TilapäinenKansio kansio;
  testi::KirjoitaTiedosto(kansio / "kuva.hex", testi::Kuva{{{0, 0x2805}}, {}, 0x3FF1, {}}.Hex());
  testi::KirjoitaTiedosto(kansio / "siru.hex", testi::Kuva{{{0, 0x1234}}, {}, {}, {}}.Hex());
  const std::string portti = "sim:16F84:" + (kansio / "siru.hex");
  for (const auto& sanat :
       {std::vector<std::string>{"kirjoita", kansio / "kuva.hex", "--portti", portti,
                                 "--kalibrointi", "3454:2"},
        std::vector<std::string>{"tyhjennä", "--portti", portti, "--kalibrointi", "3454:2"}}) {
    SCOPED_TRACE(sanat[0]);
    const Tulos tulos = Aja(sanat);
    EXPECT_EQ(tulos.koodi, paluu::kVääräKäyttö);
    EXPECT_THAT(tulos.virheet, HasSubstr("16F84:lla sitä ei ole"));
    EXPECT_EQ(testi::Lataa(kansio / "siru.hex")->OhjelmaMuisti[0].Arvo, 0x1234);
  }
}

struct PysäytysTapaus {
  const char* portti;  // sim or sim-ftdi
  std::vector<int> signaalit;
};

std::string Nimi(const PysäytysTapaus& t) {
  std::string nimi = t.portti == std::string("sim") ? "Sarja" : "Ftdi";
  for (int s : t.signaalit) nimi += s == SIGINT ? "CtrlC" : "Sigterm";
  return nimi;
}

void PrintTo(const PysäytysTapaus& t, std::ostream* virta) {
  *virta << Nimi(t);
}

class KalibroituPysäytys : public ::testing::TestWithParam<PysäytysTapaus> {};

// A write stopped at any moment ends with the calibration in the chip and
// the stop's own message; the values were printed before the erase.
TEST_P(KalibroituPysäytys, KirjoitusPysähtyyKalibrointiTallessa) {
  const PysäytysTapaus& t = GetParam();
  // The write's program pass takes about 2.6 s of the chip's time; the last
  // points fall after the job, which then ends done.
  for (uint32_t hetki : {0u, 20u, 40u, 300u, 1500u, 2550u, 2600u, 2700u, 3000u, 5000u}) {
    SCOPED_TRACE("signal at " + std::to_string(hetki) + " ms");
    testi::TilapäinenKansio kansio;
    SignaaliKello kello(hetki, t.signaalit);
    const Tulos tulos = Aja({"kirjoita", Vilkku(), "--portti",
                             std::string(t.portti) + ":12F675:" + (kansio / "siru.hex")},
                            &kello);
    // The FTDI adapter's opening looks at a pending stop: the chip is not
    // touched, and the simulated chip's file is never made.
    if (tulos.virheet ==
        "Keskeytetty portin avauksen aikana: kontrolleriin ei ole koskettu.\n") {
      EXPECT_EQ(tulos.koodi, paluu::kKeskeytetty);
      EXPECT_FALSE(std::filesystem::exists(kansio / "siru.hex"));
      continue;
    }
    EXPECT_THAT(tulos.virheet, ::testing::StartsWith(std::string(kKalibrointiRivi) + "\n"));
    if (tulos.koodi == paluu::kKeskeytetty) {
      EXPECT_TRUE(kello.lähetetty());
      EXPECT_EQ(tulos.virheet, std::string(kKalibrointiRivi) + "\nKirjoitus keskeytetty.\n");
      EXPECT_EQ(tulos.ulos, "");
    } else {
      EXPECT_EQ(tulos.koodi, paluu::kValmis) << tulos.virheet;
    }
    EXPECT_EQ(Kalibrointi(kansio / "siru.hex"), (std::pair<int, int>{0x3454, 2}));
  }
}

INSTANTIATE_TEST_SUITE_P(Signaalit, KalibroituPysäytys,
                         ::testing::Values(PysäytysTapaus{"sim", {SIGINT}},
                                           PysäytysTapaus{"sim-ftdi", {SIGINT}},
                                           PysäytysTapaus{"sim", {SIGTERM}},
                                           PysäytysTapaus{"sim-ftdi", {SIGINT, SIGINT}}),
                         [](const auto& info) { return Nimi(info.param); });

#ifndef _WIN32
// A request to end arms the alarm that ends a hung job a second later;
// while the calibration is being written back it waits, and comes back
// after it.
TEST(CtrlCPalautus, HälytysOdottaaPalautuksenLoppuun) {
  CtrlC ctrlC;
  std::raise(SIGTERM);
  EXPECT_EQ(alarm(0), 1u);  // armed, and put off here by hand
  std::raise(SIGTERM);      // armed again
  CtrlC::PidäPalautus(true);
  EXPECT_EQ(alarm(0), 0u) << "the alarm armed before the write-back was not put off";
  std::raise(SIGINT);
  EXPECT_EQ(alarm(0), 0u) << "a request during the write-back armed the alarm";
  CtrlC::PidäPalautus(false);
  EXPECT_EQ(alarm(0), 1u) << "the alarm did not come back after the write-back";
  EXPECT_TRUE(CtrlC::Painettu());
}
#endif

}  // namespace
}  // namespace sirutin::cli
