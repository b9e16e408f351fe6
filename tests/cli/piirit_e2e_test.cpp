// SPDX-License-Identifier: GPL-3.0-or-later
// Every chip of the newer families end to end on the simulated chip, directly
// and behind the simulated FTDI adapter: identified, written from its
// gputils-built program, compared, read back equal, erased; the 629/675
// calibration words intact after the write and after the erase. And the
// chip list, the chip names --kontrolleri takes, and the lock-out warning.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_ajo.h"
#include "piirit/malli.h"

namespace sirutin::testi {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Tapaus {
  Malli malli;
  const char* portti;  // "sim" or "sim-ftdi"
};

void PrintTo(const Tapaus& t, std::ostream* os) {
  *os << t.portti << ":" << MallinNimi(t.malli);
}

std::vector<Tapaus> Tapaukset() {
  std::vector<Tapaus> t;
  for (const Piiri& p : kPiirit) {
    if (p.kirjoitus == Kirjoitustapa::Sana84) continue;
    for (const char* portti : {"sim", "sim-ftdi"}) t.push_back({p.malli, portti});
  }
  return t;
}

std::string Pienin(std::string teksti) {
  std::transform(teksti.begin(), teksti.end(), teksti.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return teksti;
}

class Piiri : public ::testing::TestWithParam<Tapaus> {};

TEST_P(Piiri, TunnistetaanKirjoitetaanVerrataanLuetaanJaTyhjennetään) {
  const Tapaus& t = GetParam();
  const sirutin::Piiri& rivi = PiirinRivi(t.malli);
  TilapäinenKansio kansio;
  const std::string tiedosto =
      std::string(SIRUTIN_TEST_DATA) + "/hex/vilkku_" + Pienin(MallinNimi(t.malli)) + ".hex";
  const std::string portti =
      std::string(t.portti) + ":" + MallinNimi(t.malli) + ":" + (kansio / "siru.hex");
  const auto Aja = [&](std::vector<std::string> a) {
    a.push_back("--portti");
    a.push_back(portti);
    a.push_back("--hiljaa");
    return AjaCli(a, kansio.polku());
  };

  const Ajo tunnistus = Aja({"tunnista"});
  ASSERT_EQ(tunnistus.koodi, 0) << tunnistus.virheet;
  EXPECT_THAT(tunnistus.ulos, HasSubstr("laite: " + MallinNimi(t.malli) + ", revisio"));
  // The factory calibration word, as a read of the new chip sees it.
  ASSERT_EQ(Aja({"lue", kansio / "tehdas.hex"}).koodi, 0);
  const auto tehdas = Lataa(kansio / "tehdas.hex");
  uint16_t oscCal = 0;
  if (rivi.oscCal >= 0) {
    ASSERT_TRUE(tehdas->OhjelmaMuisti[rivi.oscCal].Asetettu);
    oscCal = static_cast<uint16_t>(tehdas->OhjelmaMuisti[rivi.oscCal].Arvo);
  }
  EXPECT_THAT(tunnistus.ulos, HasSubstr("oma-koodi: ei"));

  // The factory calibration as tunnista shows it and the write and the
  // erase print it, before the erase, in the form --kalibrointi takes.
  std::string kalibrointi;
  if (rivi.oscCal >= 0) {
    char arvo[64];
    std::snprintf(arvo, sizeof arvo, "%04X, band-gap %d (--kalibrointi %04X:%d)", oscCal,
                  (tehdas->KonfigMuisti[7].Arvo & rivi.bandGap) >> 12, oscCal,
                  (tehdas->KonfigMuisti[7].Arvo & rivi.bandGap) >> 12);
    kalibrointi = "Kontrollerin kalibrointi ennen tyhjennystä: OSCCAL " + std::string(arvo) + ".\n";
    EXPECT_THAT(tunnistus.ulos, HasSubstr("\nosccal: " + std::string(arvo, 4) + "\n"));
  } else {
    EXPECT_THAT(tunnistus.ulos, ::testing::Not(HasSubstr("osccal")));
  }

  const Ajo kirjoitus = Aja({"kirjoita", tiedosto});
  ASSERT_EQ(kirjoitus.koodi, 0) << kirjoitus.virheet;
  EXPECT_EQ(kirjoitus.virheet, kalibrointi);
  if (rivi.oscCal >= 0) {
    EXPECT_EQ(Lataa(kansio / "siru.hex")->OhjelmaMuisti[rivi.oscCal].Arvo, oscCal);
  }

  const Ajo vertailu = Aja({"vertaa", tiedosto});
  EXPECT_EQ(vertailu.koodi, 0) << vertailu.ulos;
  EXPECT_EQ(vertailu.ulos, "eroja: 0\n");

  ASSERT_EQ(Aja({"lue", kansio / "luettu.hex"}).koodi, 0);
  const auto alkuperäinen = Lataa(tiedosto);
  const auto luettu = Lataa(kansio / "luettu.hex");
  for (int a = 0; a < rivi.ohjelmaKoko; ++a) {
    if (alkuperäinen->OhjelmaMuisti[a].Asetettu) {
      EXPECT_EQ(luettu->OhjelmaMuisti[a].Arvo, alkuperäinen->OhjelmaMuisti[a].Arvo) << a;
    }
  }
  for (int h = 0; h < rivi.dataKoko; ++h) {
    if (alkuperäinen->DataMuisti[h].Asetettu) {
      EXPECT_EQ(luettu->DataMuisti[h].Arvo & 0xFF, alkuperäinen->DataMuisti[h].Arvo & 0xFF) << h;
    }
  }
  if (rivi.oscCal >= 0) {
    EXPECT_EQ(luettu->OhjelmaMuisti[rivi.oscCal].Arvo, oscCal);
  }
  // The 87/88's second configuration word is written and read back; no
  // other chip's read has one.
  const MuistiPaikka& toinen = luettu->KonfigMuisti[osoite::kToinenKonfig];
  EXPECT_EQ(toinen.Asetettu, MallillaToinenKonfig(t.malli));
  if (MallillaToinenKonfig(t.malli)) {
    ASSERT_TRUE(alkuperäinen->KonfigMuisti[osoite::kToinenKonfig].Asetettu);
    EXPECT_EQ(toinen.Arvo, alkuperäinen->KonfigMuisti[osoite::kToinenKonfig].Arvo);
  }

  const Ajo tyhjennys = Aja({"tyhjennä"});
  EXPECT_EQ(tyhjennys.koodi, 0) << tyhjennys.virheet;
  EXPECT_EQ(tyhjennys.virheet, kalibrointi);
  EXPECT_THAT(tyhjennys.ulos, HasSubstr(MallinNimi(t.malli) + " on tyhjä"));
  const auto tyhjä = Lataa(kansio / "siru.hex");
  if (rivi.oscCal >= 0) {
    EXPECT_EQ(tyhjä->OhjelmaMuisti[rivi.oscCal].Arvo, oscCal);
    EXPECT_EQ(tyhjä->KonfigMuisti[7].Arvo & rivi.bandGap,
              tehdas->KonfigMuisti[7].Arvo & rivi.bandGap);
  }
  EXPECT_FALSE(tyhjä->OhjelmaMuisti[0].Asetettu && tyhjä->OhjelmaMuisti[0].Arvo != 0x3FFF);
  if (MallillaToinenKonfig(t.malli)) {
    EXPECT_EQ(tyhjä->KonfigMuisti[osoite::kToinenKonfig].Arvo, 0x3FFF);
  }
}

INSTANTIATE_TEST_SUITE_P(Perheet, Piiri, ::testing::ValuesIn(Tapaukset()),
                         [](const ::testing::TestParamInfo<Tapaus>& info) {
                           std::string nimi =
                               MallinNimi(info.param.malli) + "_" + info.param.portti;
                           std::replace(nimi.begin(), nimi.end(), '-', '_');
                           return nimi;
                         });

// vertaa sees a second configuration word that differs in a bit the chip
// stores, on both paths.
class ToinenKonfig : public ::testing::TestWithParam<const char*> {};

TEST_P(ToinenKonfig, VertaaNäkeeEron) {
  TilapäinenKansio kansio;
  const std::string portti = std::string(GetParam()) + ":16F88:" + (kansio / "siru.hex");
  const std::string tiedosto = std::string(SIRUTIN_TEST_DATA) + "/hex/vilkku_16f88.hex";
  ASSERT_EQ(AjaCli({"kirjoita", tiedosto, "--portti", portti}, kansio.polku()).koodi, 0);
  // FCMEN on (bit 0 = 1) in a copy of the file: 0x3FFC becomes 0x3FFD.
  std::string teksti = LueTiedosto(tiedosto);
  const auto kohta = teksti.find(":02401000FC3F73");
  ASSERT_NE(kohta, std::string::npos);
  teksti.replace(kohta, 15, ":02401000FD3F72");
  KirjoitaTiedosto(kansio / "toinen.hex", teksti);
  const Ajo vertailu = AjaCli({"vertaa", "toinen.hex", "--portti", portti}, kansio.polku());
  EXPECT_EQ(vertailu.koodi, 1);
  EXPECT_THAT(vertailu.ulos, HasSubstr("eroja: 1\n"));
  EXPECT_THAT(vertailu.ulos, HasSubstr("2008: 3FFD 3FFC"));
}

INSTANTIATE_TEST_SUITE_P(Polut, ToinenKonfig, ::testing::Values("sim", "sim-ftdi"),
                         [](const auto& info) {
                           return std::string(info.param) == "sim" ? "sim" : "sim_ftdi";
                         });

// A word at 0x2008 is outside every chip but the 87/88: the file is refused
// before the port is opened, so the simulated chip's state file never appears.
struct UlkopuolellaTapaus {
  const char* piiri;
  bool hyväksytään;
};

class ToinenKonfigMuualla : public ::testing::TestWithParam<UlkopuolellaTapaus> {};

TEST_P(ToinenKonfigMuualla, HylätäänEnnenPorttia) {
  const UlkopuolellaTapaus& t = GetParam();
  TilapäinenKansio kansio;
  Kuva kuva{{{0, 0x2805}}, {}, 0x3F30, {}};
  KirjoitaTiedosto(kansio / "kuva.hex", ":02401000FC3F73\r\n" + kuva.Hex());
  const std::string portti = std::string("sim:") + t.piiri + ":" + (kansio / "siru.hex");
  const Ajo ajo = AjaCli({"kirjoita", "kuva.hex", "--portti", portti}, kansio.polku());
  if (t.hyväksytään) {
    EXPECT_EQ(ajo.koodi, 0) << ajo.virheet;
    EXPECT_EQ(Lataa(kansio / "siru.hex")->KonfigMuisti[osoite::kToinenKonfig].Arvo, 0x3FFC);
  } else {
    EXPECT_EQ(ajo.koodi, 1);
    EXPECT_THAT(ajo.virheet, HasSubstr("osoitteessa 2008"));
    EXPECT_FALSE(std::filesystem::exists(kansio / "siru.hex"));
  }
}

INSTANTIATE_TEST_SUITE_P(Piirit, ToinenKonfigMuualla,
                         ::testing::Values(UlkopuolellaTapaus{"16F877", false},
                                           UlkopuolellaTapaus{"16F84A", false},
                                           UlkopuolellaTapaus{"16F628A", false},
                                           UlkopuolellaTapaus{"16F818", false},
                                           UlkopuolellaTapaus{"16F88", true}),
                         [](const auto& info) { return std::string(info.param.piiri); });

TEST(Piirit, LuetteleeJokaisenRivin) {
  TilapäinenKansio kansio;
  const Ajo ajo = AjaCli({"piirit"}, kansio.polku());
  EXPECT_EQ(ajo.koodi, 0);
  const auto rivit = Rivit(ajo.ulos);
  ASSERT_EQ(rivit.size(), kPiirit.size());
  EXPECT_THAT(rivit[0], HasSubstr("PIC16F84 "));
  for (size_t i = 0; i < kPiirit.size(); ++i) {
    EXPECT_THAT(rivit[i], HasSubstr(std::string("PIC") + kPiirit[i].nimi));
    EXPECT_THAT(rivit[i], HasSubstr(std::to_string(kPiirit[i].ohjelmaKoko) + " sanaa"));
  }
  EXPECT_THAT(ajo.ulos, HasSubstr("PIC16F877A  0E20   8192 sanaa  256 tavua  8 sanan lohkot"));
}

// Every chip name, with or without PIC, in either case; the four option
// names as before.
TEST(Kontrolleri, OttaaJokaisenPiirinNimen) {
  TilapäinenKansio kansio;
  for (const char* nimi : {"16F628A", "pic16f628a", "PIC16F628A", "12f675", "16F84", "16F877"}) {
    const Ajo ajo =
        AjaCli({"tunnista", "--portti", "sim:16F628A", "--kontrolleri", nimi}, kansio.polku());
    EXPECT_EQ(ajo.koodi, 0) << nimi << ": " << ajo.virheet;
  }
  const Ajo väärä =
      AjaCli({"tunnista", "--portti", "sim:16F628A", "--kontrolleri", "16F999"}, kansio.polku());
  EXPECT_EQ(väärä.koodi, 2);
  EXPECT_THAT(väärä.virheet, HasSubstr("sirutin-cli piirit"));
}

// A word with MCLRE = 0 and the internal oscillator: kirjoita warns and
// writes it last, so the write still verifies; after that the chip runs its
// own code and does not enter programming mode again.
TEST(Lukitus, KirjoitaVaroittaaJaTunnistaKertoo) {
  TilapäinenKansio kansio;
  Kuva kuva{{{0, 0x2805}}, {}, 0x3F10, {}};
  KirjoitaTiedosto(kansio / "kuva.hex", kuva.Hex());
  const std::string portti = "sim:16F628A:" + (kansio / "siru.hex");
  const Ajo kirjoitus = AjaCli({"kirjoita", "kuva.hex", "--portti", portti}, kansio.polku());
  EXPECT_EQ(kirjoitus.koodi, 0) << kirjoitus.virheet;
  EXPECT_THAT(kirjoitus.virheet, HasSubstr("Varoitus: konfiguraatiosana 3F10"));
  const Ajo tunnistus = AjaCli({"tunnista", "--portti", portti}, kansio.polku());
  EXPECT_NE(tunnistus.koodi, 0);

  Kuva turvallinen{{{0, 0x2805}}, {}, 0x3F30, {}};
  KirjoitaTiedosto(kansio / "turva.hex", turvallinen.Hex());
  const Ajo ok = AjaCli({"kirjoita", "turva.hex", "--portti", "sim:16F628A"}, kansio.polku());
  EXPECT_EQ(ok.virheet, "");
}

// Written with --salli-lukitus, a word with MCLRE = 0 and the internal
// oscillator keeps the simulated chip out of programming mode from the next
// entry on: every later job fails as a chip with no answer, and the state
// file still holds the word. The same word with MCLRE = 1 does not.
struct LukittuTapaus {
  const char* nimi;
  const char* komento;
  int konfig;
  bool lukittu;
};

class LukittuSiru : public ::testing::TestWithParam<LukittuTapaus> {};

TEST_P(LukittuSiru, MyöhempiTyöEpäonnistuuRehellisesti) {
  const LukittuTapaus& t = GetParam();
  TilapäinenKansio kansio;
  Kuva kuva{{{0, 0x2805}}, {}, t.konfig, {}};
  KirjoitaTiedosto(kansio / "kuva.hex", kuva.Hex());
  const std::string portti = "sim:16F628A:" + (kansio / "siru.hex");
  const Ajo kirjoitus =
      AjaCli({"kirjoita", "kuva.hex", "--portti", portti, "--salli-lukitus"}, kansio.polku());
  ASSERT_EQ(kirjoitus.koodi, 0) << kirjoitus.virheet;

  std::vector<std::string> argumentit{t.komento};
  if (std::string(t.komento) == "lue") argumentit.push_back("luettu.hex");
  for (const char* a : {"--portti", portti.c_str()}) argumentit.push_back(a);
  const Ajo ajo = AjaCli(argumentit, kansio.polku());
  if (t.lukittu) {
    EXPECT_EQ(ajo.koodi, 1) << ajo.ulos << ajo.virheet;
    EXPECT_THAT(ajo.virheet, HasSubstr("pelkkiä nollia"));
    EXPECT_THAT(ajo.ulos, Not(HasSubstr("laite: 16F628A")));
    EXPECT_THAT(ajo.ulos, Not(HasSubstr("luettu tiedostoon")));
    EXPECT_THAT(ajo.ulos, Not(HasSubstr("tyhjennetty")));
    EXPECT_FALSE(std::filesystem::exists(kansio / "luettu.hex"));
  } else {
    EXPECT_EQ(ajo.koodi, 0) << ajo.ulos << ajo.virheet;
  }
  // A failed job leaves the chip as it was; only the erase may clear the word.
  if (t.lukittu || std::string(t.komento) != "tyhjennä") {
    const auto siru = Lataa(kansio / "siru.hex");
    EXPECT_EQ(siru->KonfigMuisti[7].Arvo & 0x21FF, t.konfig & 0x21FF);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lukitus, LukittuSiru,
    ::testing::Values(LukittuTapaus{"Tunnista_MclrOff", "tunnista", 0x3F10, true},
                      LukittuTapaus{"Lue_MclrOff", "lue", 0x3F10, true},
                      LukittuTapaus{"Tyhjenna_MclrOff", "tyhjennä", 0x3F10, true},
                      LukittuTapaus{"Tunnista_MclrOn", "tunnista", 0x3F30, false},
                      LukittuTapaus{"Lue_MclrOn", "lue", 0x3F30, false},
                      LukittuTapaus{"Tyhjenna_MclrOn", "tyhjennä", 0x3F30, false}),
    [](const auto& info) { return std::string(info.param.nimi); });

}  // namespace
}  // namespace sirutin::testi
