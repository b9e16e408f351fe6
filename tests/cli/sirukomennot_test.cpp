// SPDX-License-Identifier: GPL-3.0-or-later
// The checks kirjoita makes before it writes on a real port, and the figures
// of tunnista, in the test's own process.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "cli/komennot.h"
#include "cli/komentorivi.h"
#include "cli/sirukomennot.h"
#include "cli_ajo.h"
#include "hex/lataa.h"

namespace sirutin::cli {
namespace {

using ::testing::HasSubstr;

// --- kirjoita's checks on a real port ------------------------------------------------
// The simulated chip stands in for a real one (Ympäristö::simuloituTodellisena):
// the checks run exactly as they do before a write on a serial port.

struct Ajettu {
  int koodi;
  std::string ulos, virheet;
};

Ajettu AjaTodellisena(const std::vector<std::string>& sanat) {
  const Jäsennys j = Jäsennä(sanat);
  if (!j.asetukset) {
    ADD_FAILURE() << j.virhe;
    return {-1, "", ""};
  }
  std::ostringstream ulos, virheet;
  Ympäristö ympäristö{ulos, virheet, false};
  ympäristö.simuloituTodellisena = true;
  const int koodi = Suorita(*j.asetukset, ympäristö);
  return {koodi, ulos.str(), virheet.str()};
}

// Writes `sisältö` over the simulated chip's state file.
void Siru(const testi::TilapäinenKansio& kansio, const testi::Kuva& sisältö) {
  testi::KirjoitaTiedosto(kansio / "siru.hex", sisältö.Hex());
}

TEST(KirjoitaTodellisessa, IlmanKonfiguraatiotaKontrolleriOnPakollinen) {
  testi::TilapäinenKansio kansio;
  testi::KirjoitaTiedosto(kansio / "kuva.hex",
                          testi::Kuva{{{0, 0x2805}}, {}, std::nullopt, {}}.Hex());
  const std::string portti = "sim:16F877:" + (kansio / "siru.hex");

  const Ajettu ilman = AjaTodellisena({"kirjoita", kansio / "kuva.hex", "--portti", portti});
  EXPECT_EQ(ilman.koodi, paluu::kVääräKäyttö);
  EXPECT_THAT(ilman.virheet, HasSubstr("konfiguraatiosanaa"));
  EXPECT_THAT(ilman.virheet, HasSubstr("lukita"));
  EXPECT_THAT(ilman.virheet, HasSubstr("--kontrolleri"));
  EXPECT_EQ(ilman.ulos, "");
  EXPECT_FALSE(testi::fs::exists(kansio / "siru.hex")) << "the port was opened";

  const Ajettu kanssa = AjaTodellisena(
      {"kirjoita", kansio / "kuva.hex", "--portti", portti, "--kontrolleri", "16F877"});
  EXPECT_EQ(kanssa.koodi, paluu::kValmis) << kanssa.virheet;
  EXPECT_EQ(kanssa.virheet, "");

  // The simulated chip itself needs no --kontrolleri: its model is known.
  testi::KirjoitaTiedosto(kansio / "kuva.hex",
                          testi::Kuva{{{0, 0x2805}}, {}, std::nullopt, {}}.Hex());
  const Jäsennys j = Jäsennä({"kirjoita", kansio / "kuva.hex", "--portti", portti});
  std::ostringstream ulos, virheet;
  Ympäristö simuloitu{ulos, virheet, false};
  EXPECT_EQ(Suorita(*j.asetukset, simuloitu), paluu::kValmis) << virheet.str();
}

TEST(KirjoitaTodellisessa, SiruTarkistetaanEnnenKirjoitusta) {
  const struct {
    const char* malli;
    std::optional<int> sirunKonfig;  // the chip's configuration word before the write
    std::vector<std::string> valitsimet;
    int koodi;
    std::vector<std::string> viestissä;
  } tapaukset[] = {
      {"16F877", std::nullopt, {"--kontrolleri", "16F877"}, paluu::kValmis, {}},
      {"16F84A",
       std::nullopt,
       {"--kontrolleri", "16F877"},
       paluu::kEpäonnistui,
       {"Ohjelmointilaitteessa on 16F84A, mutta valittu kontrolleri on 16F877.", "--pakota"}},
      {"16F877",
       std::nullopt,
       {"--kontrolleri", "16F84"},
       paluu::kEpäonnistui,
       {"on 16F877, mutta valittu kontrolleri on 16F84"}},
      // The forced write goes through, with the 16F84A's own burn delay.
      {"16F84A", std::nullopt, {"--kontrolleri", "16F877", "--pakota"}, paluu::kValmis, {}},
      // A blank 16F84 has no device ID, which no 16F87x lacks.
      {"16F84",
       std::nullopt,
       {"--kontrolleri", "16F873"},
       paluu::kEpäonnistui,
       {"laitetunniste", "valittu kontrolleri on 16F873,"}},
      {"16F84", std::nullopt, {"--kontrolleri", "16F84"}, paluu::kValmis, {}},
      {"16F84",
       0x0001,
       {"--kontrolleri", "16F84"},
       paluu::kEpäonnistui,
       {"koodisuojaus on päällä", "0001", "sirutin-cli tyhjennä"}},
      {"16F876",
       0x2F21,
       {"--kontrolleri", "16F876", "--pakota"},
       paluu::kEpäonnistui,
       {"koodisuojaus on päällä", "1F00-1FFF", "sirutin-cli tyhjennä"}},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(std::string(t.malli) + " " + ::testing::PrintToString(t.valitsimet));
    testi::TilapäinenKansio kansio;
    testi::Kuva siru;
    if (t.sirunKonfig) siru.konfig = *t.sirunKonfig;
    Siru(kansio, siru);
    // The file gives its configuration word: only the chip can stop the write.
    testi::KirjoitaTiedosto(kansio / "kuva.hex",
                            testi::Kuva{{{0, 0x2805}, {1, 0x0123}}, {}, 0x3FF1, {}}.Hex());
    std::vector<std::string> sanat{"kirjoita", kansio / "kuva.hex", "--portti",
                                   std::string("sim:") + t.malli + ":" + (kansio / "siru.hex")};
    sanat.insert(sanat.end(), t.valitsimet.begin(), t.valitsimet.end());

    const Ajettu ajo = AjaTodellisena(sanat);
    EXPECT_EQ(ajo.koodi, t.koodi) << ajo.virheet;
    for (const auto& osa : t.viestissä) EXPECT_THAT(ajo.virheet, HasSubstr(osa));
    OhjelmoijaTila jälkeen;
    testi::HiljaisetViestit viestit;
    ASSERT_TRUE(LataaTiedosto(jälkeen, viestit, kansio / "siru.hex"));
    // A refused write leaves the chip as it was.
    const int odotettu = t.koodi == paluu::kValmis ? 0x0123 : 0x3FFF;
    EXPECT_EQ(jälkeen.OhjelmaMuisti[1].Arvo, odotettu);
  }
}

// A 16F628A has 128 EEPROM bytes, twice the default option's: a byte at 100
// is written, not refused as beyond the chip, and the read saves the whole
// chip with it. The write erases first, so the old word at 1 is gone.
TEST(UudetPiirit, KirjoitusJaLukuKattavatSirunOmanKoon) {
  for (const bool todellisena : {true, false}) {
    SCOPED_TRACE(todellisena ? "todellisena" : "sim");
    testi::TilapäinenKansio kansio;
    Siru(kansio, testi::Kuva{{{1, 0x0123}}, {}, std::nullopt, {}});
    testi::KirjoitaTiedosto(kansio / "kuva.hex",
                            testi::Kuva{{{0, 0x2805}}, {}, 0x3FFF, {{100, 0x5A}}}.Hex());
    const std::string portti = "sim:16F628A:" + (kansio / "siru.hex");
    std::ostringstream ulos, virheet;
    Ympäristö ympäristö{ulos, virheet, false};
    ympäristö.simuloituTodellisena = todellisena;
    for (const std::vector<std::string>& sanat :
         {std::vector<std::string>{"kirjoita", kansio / "kuva.hex", "--portti", portti},
          std::vector<std::string>{"lue", kansio / "luettu.hex", "--portti", portti}}) {
      const Jäsennys j = Jäsennä(sanat);
      ASSERT_TRUE(j.asetukset) << j.virhe;
      ASSERT_EQ(Suorita(*j.asetukset, ympäristö), paluu::kValmis) << sanat[0] << virheet.str();
    }
    OhjelmoijaTila luettu;
    testi::HiljaisetViestit viestit;
    ASSERT_TRUE(LataaTiedosto(luettu, viestit, kansio / "luettu.hex"));
    EXPECT_EQ(luettu.OhjelmaMuisti[0].Arvo, 0x2805);
    EXPECT_EQ(luettu.OhjelmaMuisti[1].Arvo, 0x3FFF);
    EXPECT_TRUE(luettu.OhjelmaMuisti[2047].Asetettu);
    EXPECT_EQ(luettu.DataMuisti[100].Arvo, 0x5A);
    EXPECT_TRUE(luettu.DataMuisti[127].Asetettu);
  }
}

// A simulated chip of a size no controller option has is compared over its
// own EEPROM: a byte past the default option's 64 is read, not passed over.
TEST(UudetPiirit, VertailuKattaaSirunOmanDatamuistin) {
  for (const int tiedostossa : {0x55, 0x66}) {
    SCOPED_TRACE(tiedostossa);
    testi::TilapäinenKansio kansio;
    Siru(kansio, testi::Kuva{{{1, 0x0123}}, {}, std::nullopt, {{100, 0x55}}});
    testi::KirjoitaTiedosto(
        kansio / "kuva.hex",
        testi::Kuva{{{1, 0x0123}}, {}, std::nullopt, {{100, tiedostossa}}}.Hex());
    const Jäsennys j = Jäsennä({"vertaa", kansio / "kuva.hex", "--portti",
                                std::string("sim:16F628A:") + (kansio / "siru.hex")});
    ASSERT_TRUE(j.asetukset) << j.virhe;
    std::ostringstream ulos, virheet;
    Ympäristö ympäristö{ulos, virheet, false};
    const int koodi = Suorita(*j.asetukset, ympäristö);
    if (tiedostossa == 0x55) {
      EXPECT_EQ(koodi, paluu::kValmis) << ulos.str() << virheet.str();
      EXPECT_THAT(ulos.str(), HasSubstr("eroja: 0"));
    } else {
      EXPECT_EQ(koodi, paluu::kEpäonnistui);
      EXPECT_THAT(ulos.str(), HasSubstr("eroja: 1\n2164: 66 55"));
    }
  }
}

TEST(KirjoitaTodellisessa, SuojaavastaSanastaVaroitetaanJokaisessaPortissa) {
  for (bool todellisena : {false, true}) {
    SCOPED_TRACE(todellisena);
    testi::TilapäinenKansio kansio;
    // 0x3F31 is a 16F87x word: on a 16F84 its protection bits are mixed.
    testi::KirjoitaTiedosto(kansio / "kuva.hex", testi::Kuva{{{0, 0x2805}}, {}, 0x3F31, {}}.Hex());
    const Jäsennys j = Jäsennä(
        {"kirjoita", kansio / "kuva.hex", "--portti", "sim:16F84:" + (kansio / "siru.hex")});
    std::ostringstream ulos, virheet;
    Ympäristö ympäristö{ulos, virheet, false};
    ympäristö.simuloituTodellisena = todellisena;
    EXPECT_EQ(Suorita(*j.asetukset, ympäristö), paluu::kValmis) << virheet.str();
    EXPECT_EQ(virheet.str(),
              "Huomio: konfiguraatiosana 3F31 kytkee 16F84:n koodisuojauksen päälle "
              "(ohjelmamuisti 0000-03FF, datamuisti). Suojattuja paikkoja ei voi sen jälkeen "
              "lukea eikä kirjoittaa ennen kuin koko kontrolleri on tyhjennetty (sirutin-cli "
              "tyhjennä).\n");
  }
  // The word formed from the options for the 16F870/1/2 group protects a 16F84.
  testi::TilapäinenKansio kansio;
  testi::KirjoitaTiedosto(kansio / "kuva.hex",
                          testi::Kuva{{{0, 0x2805}}, {}, std::nullopt, {}}.Hex());
  const Jäsennys j = Jäsennä({"kirjoita", kansio / "kuva.hex", "--portti", "sim:16F84",
                              "--kontrolleri", "16F870", "--ei-varmistusta"});
  std::ostringstream ulos, virheet;
  Ympäristö ympäristö{ulos, virheet, false};
  Suorita(*j.asetukset, ympäristö);
  EXPECT_THAT(virheet.str(), HasSubstr("konfiguraatiosana 3F31 kytkee 16F84:n"));

  // No warning for a word that protects nothing on the chip in the socket.
  const Jäsennys iso = Jäsennä(
      {"kirjoita", kansio / "kuva.hex", "--portti", "sim:16F877", "--kontrolleri", "16F877"});
  std::ostringstream ulos2, virheet2;
  Ympäristö ympäristö2{ulos2, virheet2, false};
  EXPECT_EQ(Suorita(*iso.asetukset, ympäristö2), paluu::kValmis);
  EXPECT_EQ(virheet2.str(), "");
}

// --- lue and vertaa on a real port ---------------------------------------------------------

struct LukuTapaus {
  const char* nimi;
  const char* malli;
  std::optional<int> sirunKonfig;
  std::vector<std::string> valitsimet;
  int koodi;
  std::vector<std::string> viestissä;  // on standard error
  int ohjelmaLoppu;                    // of the saved file; -1: no file
};

void PrintTo(const LukuTapaus& t, std::ostream* virta) {
  *virta << t.nimi;
}

class LueTodellisessa : public ::testing::TestWithParam<LukuTapaus> {};

// The read goes by the chip that names itself, refuses one it cannot size
// and keeps a protected chip's zeros out of a file unless asked.
TEST_P(LueTodellisessa, LukeeTunnistetunSirunJaHylkääEpävarman) {
  const LukuTapaus& t = GetParam();
  testi::TilapäinenKansio kansio;
  testi::Kuva siru;
  siru.ohjelma = {{0, 0x2805}};
  if (t.sirunKonfig) siru.konfig = *t.sirunKonfig;
  if (t.sirunKonfig || std::string(t.malli) != "16F84") Siru(kansio, siru);
  std::vector<std::string> sanat{"lue", kansio / "luettu.hex", "--portti",
                                 std::string("sim:") + t.malli + ":" + (kansio / "siru.hex")};
  sanat.insert(sanat.end(), t.valitsimet.begin(), t.valitsimet.end());
  const Ajettu ajo = AjaTodellisena(sanat);
  EXPECT_EQ(ajo.koodi, t.koodi) << ajo.virheet;
  for (const auto& osa : t.viestissä) EXPECT_THAT(ajo.virheet, HasSubstr(osa));
  if (t.ohjelmaLoppu < 0) {
    EXPECT_FALSE(testi::fs::exists(kansio / "luettu.hex"));
    EXPECT_EQ(ajo.ulos, "");
  } else {
    EXPECT_EQ(testi::Lataa(kansio / "luettu.hex")->OhjelmaLoppu, t.ohjelmaLoppu);
    EXPECT_THAT(ajo.ulos, HasSubstr("Kontrolleri luettu"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tapaukset, LueTodellisessa,
    ::testing::Values(
        // Without --kontrolleri the 16F870/1/2 size used to be read from a 16F877.
        LukuTapaus{"NamesItself", "16F877", std::nullopt, {}, paluu::kValmis, {}, 8191},
        LukuTapaus{"NamesItselfAgainstTheOption",
                   "16F873",
                   std::nullopt,
                   {"--kontrolleri", "16F84"},
                   paluu::kValmis,
                   {},
                   4095},
        // A blank 16F84 reads 3FFF everywhere, as does no chip with the data line high.
        LukuTapaus{"Unidentified",
                   "16F84",
                   std::nullopt,
                   {},
                   paluu::kVääräKäyttö,
                   {"ei voi tunnistaa", "--kontrolleri"},
                   -1},
        LukuTapaus{"UnidentifiedWithKontrolleri",
                   "16F84",
                   std::nullopt,
                   {"--kontrolleri", "16F84"},
                   paluu::kValmis,
                   {},
                   1023},
        LukuTapaus{"Protected",
                   "16F877",
                   0x2F21,
                   {},
                   paluu::kEpäonnistui,
                   {"koodisuojattu", "1F00-1FFF", "--tallenna-suojattu"},
                   -1},
        LukuTapaus{"ProtectedAskedFor",
                   "16F877",
                   0x2F21,
                   {"--tallenna-suojattu"},
                   paluu::kValmis,
                   {"Huomio: kontrolleri on koodisuojattu", "1F00-1FFF", "nollina"},
                   8191}),
    [](const auto& info) { return std::string(info.param.nimi); });

// Zeros everywhere are no answer, whatever the size read.
TEST(KaikkiNollia, VainKunJokainenLuettuPaikkaOnNolla) {
  const struct {
    const char* nimi;
    std::function<void(OhjelmoijaTila&)> luettu;
    bool nollia;
  } tapaukset[] = {
      {"tyhjä kuva", [](OhjelmoijaTila&) {}, false},
      {"nollia",
       [](OhjelmoijaTila& t) {
         t.OhjelmaMuisti[0] = {0, true};
       },
       true},
      {"konfiguraatio",
       [](OhjelmoijaTila& t) {
         t.OhjelmaMuisti[0] = {0, true};
         t.KonfigMuisti[osoite::kKonfigSana] = {0x3F31, true};
       },
       false},
      {"data",
       [](OhjelmoijaTila& t) {
         t.OhjelmaMuisti[0] = {0, true};
         t.DataMuisti[5] = {1, true};
       },
       false},
  };
  for (const auto& t : tapaukset) {
    auto tila = std::make_unique<OhjelmoijaTila>();
    t.luettu(*tila);
    EXPECT_EQ(KaikkiNollia(*tila), t.nollia) << t.nimi;
  }
}

// --- figures ----------------------------------------------------------------------------

TEST(Luvut, KestoJaLinjaoperaatio) {
  EXPECT_EQ(KestoTeksti(0.4), "alle 1 s");
  EXPECT_EQ(KestoTeksti(42.4), "noin 42 s");
  EXPECT_EQ(KestoTeksti(59.7), "noin 1 min");
  EXPECT_EQ(KestoTeksti(25 * 60 + 10), "noin 25 min");
  EXPECT_EQ(KestoTeksti(3600 + 5 * 60), "noin 1 h 5 min");
  // A PC's own port and a USB adapter.
  EXPECT_THAT(
      LinjaoperaatioRivi(1.5e-6, Malli::PIC16F877),
      ::testing::MatchesRegex("1,5 µs \\(16F877: kirjoitus noin [0-9]+ s, luku noin 1 s\\)"));
  EXPECT_THAT(LinjaoperaatioRivi(1e-3, Malli::PIC16F877),
              ::testing::MatchesRegex(
                  "1,0 ms \\(16F877: kirjoitus noin 2[0-9] min, luku noin [0-9]+ min\\)"));
  EXPECT_THAT(LinjaoperaatioRivi(1e-8, Malli::PIC16F84), HasSubstr("alle 0,1 µs"));
}

}  // namespace
}  // namespace sirutin::cli
