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
#include "piirit/malli.h"

namespace sirutin::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// --- kirjoita's checks on a real port ------------------------------------------------
// The simulated chip stands in for a real one (Ympäristö::simuloituTodellisena):
// the checks run exactly as they do before a write on a serial port.

struct Ajettu {
  int koodi;
  std::string ulos, virheet;
};

// `todellisena` false: the simulated chip as itself, its model known.
Ajettu AjaTodellisena(const std::vector<std::string>& sanat, bool todellisena = true) {
  const Jäsennys j = Jäsennä(sanat);
  if (!j.asetukset) {
    ADD_FAILURE() << j.virhe;
    return {-1, "", ""};
  }
  std::ostringstream ulos, virheet;
  Ympäristö ympäristö{ulos, virheet, false};
  ympäristö.simuloituTodellisena = todellisena;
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

// The configuration word is compared through the chip's verify mask on every
// family: a bit the chip does not store (bit 10 of a 16F87x reads 1) is no
// difference, a stored one is.
TEST(Vertaa, KonfiguraatioVerrataanSirunMaskinLäpi) {
  struct Tapaus {
    int tiedostossa;
    int eroja;
  };
  for (const Tapaus t : {Tapaus{0x3B31, 0}, Tapaus{0x3F31, 0}, Tapaus{0x3F32, 1}}) {
    SCOPED_TRACE(t.tiedostossa);
    testi::TilapäinenKansio kansio;
    Siru(kansio, testi::Kuva{{{1, 0x0123}}, {}, 0x3F31, {}});
    testi::KirjoitaTiedosto(kansio / "kuva.hex",
                            testi::Kuva{{{1, 0x0123}}, {}, t.tiedostossa, {}}.Hex());
    const Ajettu ajo = AjaTodellisena(
        {"vertaa", kansio / "kuva.hex", "--portti", "sim:16F877:" + (kansio / "siru.hex")});
    EXPECT_THAT(ajo.ulos, HasSubstr("eroja: " + std::to_string(t.eroja) + "\n")) << ajo.virheet;
    EXPECT_EQ(ajo.koodi, t.eroja == 0 ? paluu::kValmis : paluu::kEpäonnistui);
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
  // The word formed from the options is built on the base of the chip that is
  // written (0x3FF1 on a 16F84), not on the 16F870/1/2 group's 0x3F31, which
  // would protect it: nothing to warn of. (The chip named otherwise is
  // written only when forced.)
  testi::TilapäinenKansio kansio;
  testi::KirjoitaTiedosto(kansio / "kuva.hex",
                          testi::Kuva{{{0, 0x2805}}, {}, std::nullopt, {}}.Hex());
  const Jäsennys j = Jäsennä({"kirjoita", kansio / "kuva.hex", "--portti", "sim:16F84",
                              "--kontrolleri", "16F870", "--ei-varmistusta", "--pakota"});
  std::ostringstream ulos, virheet;
  Ympäristö ympäristö{ulos, virheet, false};
  EXPECT_EQ(Suorita(*j.asetukset, ympäristö), paluu::kValmis) << virheet.str();
  EXPECT_THAT(virheet.str(), Not(HasSubstr("kytkee")));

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

// --- one chip choice: kirjoita decides the chip once ----------------------------------
// Without --kontrolleri the identified chip decides what the file is checked
// against and how it is written; a named chip is the one every check,
// procedure and message reads.

std::string SimPortti(const testi::TilapäinenKansio& kansio, Malli malli) {
  return "sim:" + MallinNimi(malli) + ":" + (kansio / "siru.hex");
}

// Every location the file sets holds the file's value on the chip (the
// configuration words through the chip's verify masks).
void SiruOnTiedosto(const std::string& siruPolku, const std::string& tiedostoPolku, Malli malli) {
  const auto siru = testi::Lataa(siruPolku);
  const auto tiedosto = testi::Lataa(tiedostoPolku);
  const Piiri& rivi = PiirinRivi(malli);
  int eroja = 0;
  for (int a = 0; a < rivi.ohjelmaKoko; ++a) {
    if (!tiedosto->OhjelmaMuisti[a].Asetettu || a == rivi.oscCal) continue;
    if (siru->OhjelmaMuisti[a].Arvo != tiedosto->OhjelmaMuisti[a].Arvo && ++eroja < 5) {
      ADD_FAILURE() << "program word " << a;
    }
  }
  for (int h = 0; h < rivi.dataKoko; ++h) {
    if (!tiedosto->DataMuisti[h].Asetettu) continue;
    if ((siru->DataMuisti[h].Arvo & 0xFF) != (tiedosto->DataMuisti[h].Arvo & 0xFF) && ++eroja < 5) {
      ADD_FAILURE() << "EEPROM byte " << h;
    }
  }
  for (int i = 0; i < rivi.konfigMäärä; ++i) {
    const KonfigKuvaus& k = rivi.konfig[i];
    const auto& paikka = tiedosto->KonfigMuisti[k.osoite - 0x2000];
    if (!paikka.Asetettu) continue;
    EXPECT_EQ(siru->KonfigMuisti[k.osoite - 0x2000].Arvo & k.vertailu, paikka.Arvo & k.vertailu)
        << std::hex << k.osoite;
  }
  EXPECT_EQ(eroja, 0);
}

// A file that fills the whole chip: every program word, every EEPROM byte.
testi::Kuva TäysiKuva(Malli malli, int konfig) {
  testi::Kuva kuva;
  for (int a = 0; a < MallinOhjelmaKoko(malli); ++a) kuva.ohjelma[a] = (a * 7 + 1) & 0x3FFF;
  for (int h = 0; h < MallinDataKoko(malli); ++h) kuva.data[h] = (h * 3 + 5) & 0xFF;
  kuva.konfig = konfig;
  return kuva;
}

// Without --kontrolleri the file used to be checked against the 16F870/1/2
// option before the chip was asked: a second configuration word, a file
// past 2K words or 64 EEPROM bytes were refused.
TEST(Sirunvalinta, IlmanKontrolleriaTunnistettuSiruRatkaisee) {
  for (const bool todellisena : {true, false}) {
    SCOPED_TRACE(todellisena ? "todellisena" : "sim");
    {
      SCOPED_TRACE("16F88, both configuration words");
      testi::TilapäinenKansio kansio;
      const std::string tiedosto = std::string(SIRUTIN_TEST_DATA) + "/hex/vilkku_16f88.hex";
      const Ajettu ajo = AjaTodellisena(
          {"kirjoita", tiedosto, "--portti", SimPortti(kansio, Malli::PIC16F88)}, todellisena);
      EXPECT_EQ(ajo.koodi, paluu::kValmis) << ajo.virheet;
      SiruOnTiedosto(kansio / "siru.hex", tiedosto, Malli::PIC16F88);
    }
    {
      SCOPED_TRACE("a full 16F877A file");
      testi::TilapäinenKansio kansio;
      testi::KirjoitaTiedosto(kansio / "kuva.hex", TäysiKuva(Malli::PIC16F877A, 0x3F72).Hex());
      const Ajettu ajo = AjaTodellisena(
          {"kirjoita", kansio / "kuva.hex", "--portti", SimPortti(kansio, Malli::PIC16F877A)},
          todellisena);
      EXPECT_EQ(ajo.koodi, paluu::kValmis) << ajo.virheet;
      SiruOnTiedosto(kansio / "siru.hex", kansio / "kuva.hex", Malli::PIC16F877A);
    }
    {
      SCOPED_TRACE("the file lue saved, onto a blank chip of the same model");
      testi::TilapäinenKansio lähde, kohde;
      testi::KirjoitaTiedosto(lähde / "siru.hex", TäysiKuva(Malli::PIC16F648A, 0x3F62).Hex());
      const Ajettu luku = AjaTodellisena(
          {"lue", lähde / "luettu.hex", "--portti", SimPortti(lähde, Malli::PIC16F648A)},
          todellisena);
      ASSERT_EQ(luku.koodi, paluu::kValmis) << luku.virheet;
      const Ajettu ajo = AjaTodellisena(
          {"kirjoita", lähde / "luettu.hex", "--portti", SimPortti(kohde, Malli::PIC16F648A)},
          todellisena);
      EXPECT_EQ(ajo.koodi, paluu::kValmis) << ajo.virheet;
      SiruOnTiedosto(kohde / "siru.hex", lähde / "luettu.hex", Malli::PIC16F648A);
      SiruOnTiedosto(kohde / "siru.hex", lähde / "siru.hex", Malli::PIC16F648A);
    }
  }
}

// A file that no chip it may go to can hold is still refused before the
// port opens, naming the chip it was checked against.
TEST(Sirunvalinta, TiedostoTarkistetaanNimettyäTaiTunnistettuaVastaan) {
  testi::TilapäinenKansio kansio;
  testi::Kuva toinenSana{{{0, 0x2805}}, {}, 0x3F72, {}};
  testi::KirjoitaTiedosto(kansio / "kuva.hex",
                          toinenSana.Hex().insert(0, testi::Tietue(0x4010, {0xFC, 0x3F})));
  // Named: refused before the port opens, naming the chip named.
  const Ajettu nimetty =
      AjaTodellisena({"kirjoita", kansio / "kuva.hex", "--portti",
                      SimPortti(kansio, Malli::PIC16F877A), "--kontrolleri", "16F877A"});
  EXPECT_EQ(nimetty.koodi, paluu::kEpäonnistui);
  EXPECT_THAT(nimetty.virheet, HasSubstr("16F877A:ssa sitä ei ole"));
  EXPECT_FALSE(testi::fs::exists(kansio / "siru.hex")) << "the port was opened";
  // Not named: the identified chip refuses it before anything is written.
  const Ajettu tunnistettu = AjaTodellisena(
      {"kirjoita", kansio / "kuva.hex", "--portti", SimPortti(kansio, Malli::PIC16F877A)});
  EXPECT_EQ(tunnistettu.koodi, paluu::kEpäonnistui);
  EXPECT_THAT(tunnistettu.virheet, HasSubstr("16F877A:ssa sitä ei ole"));
  EXPECT_EQ(testi::Lataa(kansio / "siru.hex")->OhjelmaMuisti[0].Arvo, 0x3FFF);
}

// A file without a configuration word for a chip whose word the options do
// not describe: written with the word left erased, and what that means is
// said; the options that would form the word are refused for it.
TEST(Sirunvalinta, IlmanKonfiguraatiosanaaSanaJääTyhjäksi) {
  testi::TilapäinenKansio kansio;
  testi::KirjoitaTiedosto(kansio / "kuva.hex",
                          testi::Kuva{{{0, 0x2805}}, {}, std::nullopt, {}}.Hex());
  const Ajettu ajo =
      AjaTodellisena({"kirjoita", kansio / "kuva.hex", "--portti",
                      SimPortti(kansio, Malli::PIC16F628A), "--kontrolleri", "16F628A"});
  EXPECT_EQ(ajo.koodi, paluu::kValmis) << ajo.virheet;
  EXPECT_THAT(ajo.virheet, HasSubstr("Huomio: tiedostossa ei ole konfiguraatiosanaa, joten "
                                     "16F628A:n konfiguraatiosana jätetään tyhjäksi (3FFF): "
                                     "oskillaattori "));
  EXPECT_THAT(ajo.virheet, HasSubstr("watchdog kyllä"));
  const auto siru = testi::Lataa(kansio / "siru.hex");
  EXPECT_EQ(siru->OhjelmaMuisti[0].Arvo, 0x2805);
  EXPECT_EQ(siru->KonfigMuisti[7].Arvo & 0x3FFF, 0x3FFF);

  for (const char* valitsin : {"--watchdog", "--oskillaattori=HS"}) {
    SCOPED_TRACE(valitsin);
    testi::TilapäinenKansio toinen;
    const Ajettu hylätty = AjaTodellisena({"kirjoita", kansio / "kuva.hex", "--portti",
                                           SimPortti(toinen, Malli::PIC16F628A), "--kontrolleri",
                                           "16F628A", valitsin});
    EXPECT_EQ(hylätty.koodi, paluu::kVääräKäyttö);
    EXPECT_THAT(hylätty.virheet, HasSubstr("muodostavat konfiguraatiosanan vain"));
    EXPECT_THAT(hylätty.virheet, HasSubstr("16F84/84A"));
    EXPECT_FALSE(testi::fs::exists(toinen / "siru.hex")) << "the port was opened";
  }
  // On the simulated 12F675 no word formed for another chip is warned of:
  // nothing but the erased word is written.
  testi::TilapäinenKansio pieni;
  const Ajettu kalibroitu = AjaTodellisena(
      {"kirjoita", kansio / "kuva.hex", "--portti", SimPortti(pieni, Malli::PIC12F675)}, false);
  EXPECT_EQ(kalibroitu.koodi, paluu::kValmis) << kalibroitu.virheet;
  EXPECT_THAT(kalibroitu.virheet, Not(HasSubstr("3F31")));
  EXPECT_THAT(kalibroitu.virheet, HasSubstr("12F675:n konfiguraatiosana jätetään tyhjäksi"));
}

// A named chip other than the one in the socket is refused without
// --pakota, the same-size A part included; messages name the chip named.
// The simulated chip as itself, whose model is known without asking, is
// refused the same way.
TEST(Sirunvalinta, NimettyEriSiruHylätäänIlmanPakotusta) {
  const struct {
    Malli siru;
    const char* nimetty;
    bool pakota;
    int koodi;
  } tapaukset[] = {
      {Malli::PIC16F877, "16F877A", false, paluu::kEpäonnistui},
      {Malli::PIC16F877A, "16F877", false, paluu::kEpäonnistui},
      {Malli::PIC16F628A, "16F627A", false, paluu::kEpäonnistui},
      {Malli::PIC16F84A, "16F870", false, paluu::kEpäonnistui},
      {Malli::PIC16F877, "16F877A", true, paluu::kValmis},
      {Malli::PIC16F84A, "16F870", true, paluu::kValmis},
      {Malli::PIC16F877A, "16F877A", false, paluu::kValmis},
  };
  for (const bool todellisena : {true, false}) {
    for (const auto& t : tapaukset) {
      SCOPED_TRACE(MallinNimi(t.siru) + " " + t.nimetty + (t.pakota ? " --pakota" : "") +
                   (todellisena ? "" : " (simulated chip as itself)"));
      testi::TilapäinenKansio kansio;
      testi::KirjoitaTiedosto(kansio / "kuva.hex",
                              testi::Kuva{{{0, 0x2805}}, {}, 0x3F72, {}}.Hex());
      std::vector<std::string> sanat{"kirjoita",      kansio / "kuva.hex",
                                     "--portti",      SimPortti(kansio, t.siru),
                                     "--kontrolleri", t.nimetty};
      if (t.pakota) sanat.push_back("--pakota");
      const Ajettu ajo = AjaTodellisena(sanat, todellisena);
      EXPECT_EQ(ajo.koodi, t.koodi) << ajo.virheet;
      const int sana0 = testi::Lataa(kansio / "siru.hex")->OhjelmaMuisti[0].Arvo;
      if (t.koodi == paluu::kValmis) {
        EXPECT_EQ(sana0, 0x2805);
      } else {
        EXPECT_THAT(ajo.virheet, HasSubstr("Ohjelmointilaitteessa on " + MallinNimi(t.siru) +
                                           ", mutta valittu kontrolleri on " + t.nimetty + "."));
        EXPECT_THAT(ajo.virheet, HasSubstr("--pakota"));
        EXPECT_EQ(sana0, 0x3FFF);
      }
    }
  }
}

// A chip that does not answer is named as the chip chosen, not its option.
TEST(Sirunvalinta, ViestiNimeääValitunSirun) {
  testi::TilapäinenKansio kansio;
  testi::KirjoitaTiedosto(kansio / "kuva.hex", testi::Kuva{{{0, 0x2805}}, {}, 0x3F72, {}}.Hex());
  const Ajettu ajo = AjaTodellisena({"kirjoita", kansio / "kuva.hex", "--portti",
                                     "sim:16F84,ylhäällä", "--kontrolleri", "16F876"});
  EXPECT_EQ(ajo.koodi, paluu::kEpäonnistui);
  EXPECT_THAT(ajo.virheet, HasSubstr("valittu kontrolleri on 16F876,"));
  EXPECT_THAT(ajo.virheet, Not(HasSubstr("16F876/7")));
}

}  // namespace
}  // namespace sirutin::cli
