// SPDX-License-Identifier: GPL-3.0-or-later
// sirutin-cli end to end: the built executable run as a script would run it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include "cli_ajo.h"
#include "device/ohjelmoi.h"
#include "hex/lataa.h"
#include "link/linkki.h"
#include "piirit/malli.h"
#include "state/ohjelmoija_tila.h"
#include "state/virhe.h"
#include "testinimet.h"

namespace sirutin::testi {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// --- tiedot -----------------------------------------------------------------

struct TiedotTapaus {
  const char* tiedosto;  // in tests/data/hex
  std::vector<std::string> rivit;
};

void PrintTo(const TiedotTapaus& t, std::ostream* virta) {
  *virta << t.tiedosto;
}

class TiedotFixture : public ::testing::TestWithParam<TiedotTapaus> {};

// The figures follow from the assembler sources next to the files.
TEST_P(TiedotFixture, KertooMitäTiedostoSisältää) {
  TilapäinenKansio kansio;
  const std::string polku = std::string(SIRUTIN_TEST_DATA) + "/hex/" + GetParam().tiedosto;
  const Ajo ajo = AjaCli({"tiedot", polku}, kansio.polku());
  EXPECT_EQ(ajo.koodi, 0) << ajo.virheet;
  EXPECT_EQ(ajo.virheet, "");
  const auto rivit = Rivit(ajo.ulos);
  for (const auto& odotettu : GetParam().rivit) {
    EXPECT_NE(std::find(rivit.begin(), rivit.end(), odotettu), rivit.end())
        << "missing \"" << odotettu << "\" in:\n"
        << ajo.ulos;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Gpasm, TiedotFixture,
    ::testing::Values(
        // Words 0 and 4-9, __IDLOCS 0x1234, __CONFIG 0x3FF1, five EEPROM bytes.
        TiedotTapaus{"vilkku_16f84.hex",
                     {"ohjelmaloppu: 9", "datamaara: 5", "tavumaara: 23", "id: 0001 0002 0003 0004",
                      "konfiguraatio: 3FF1", "ohjelmasanat: 7", "ohjelma-alueet: 0000, 0004-0009",
                      "data-alueet: 00-04", "oskillaattori: XT", "watchdog: ei"}},
        // Code up to the last word 0x1FFF, __IDLOCS 0xABCD, __CONFIG 0x3F3A, six bytes.
        TiedotTapaus{
            "taulu_16f877.hex",
            {"ohjelmaloppu: 8191", "datamaara: 6", "tavumaara: 8206", "id: 000A 000B 000C 000D",
             "konfiguraatio: 3F3A", "oskillaattori: HS", "watchdog: ei"}},
        // Both configuration words of the 16F88: __CONFIG _CONFIG1 and _CONFIG2.
        TiedotTapaus{"vilkku_16f88.hex", {"konfiguraatio: 3F30", "konfiguraatio 2: 3FFC"}}),
    [](const auto& info) {
      return testi::Testinimi({std::string_view(info.param.tiedosto)
                                   .substr(0, std::string_view(info.param.tiedosto).find('.'))});
    });

TEST(Tiedot, PuuttuvatSanatViivoina) {
  TilapäinenKansio kansio;
  Kuva kuva;
  kuva.ohjelma = {{0x10, 0x2805}};
  kuva.id = {{0, 0x1234}, {2, 0x0002}};
  KirjoitaTiedosto(kansio / "osa.hex", kuva.Hex());
  const Ajo ajo = AjaCli({"tiedot", "osa.hex"}, kansio.polku());
  EXPECT_EQ(ajo.koodi, 0) << ajo.virheet;
  EXPECT_EQ(Rivit(ajo.ulos),
            (std::vector<std::string>{"ohjelmaloppu: 16", "datamaara: 0", "tavumaara: 25",
                                      "id: 1234 - 0002 -", "konfiguraatio: -", "ohjelmasanat: 1",
                                      "ohjelma-alueet: 0010", "data-alueet: -"}));
}

// One word, three readings: the bits sit in different places on the 16F84/87x,
// the 628A family and the 629/675 family, and the output says whose it used.
TEST(Tiedot, KonfiguraatioLuetaanNimetynPiirinBitein) {
  TilapäinenKansio kansio;
  Kuva kuva;
  kuva.ohjelma = {{0, 0x2800}};
  kuva.konfig = 0x31D4;  // bits 4 and 2 set, 1-0 clear, MCLRE (bit 5) and bit 3 clear
  KirjoitaTiedosto(kansio / "sana.hex", kuva.Hex());
  const struct {
    std::vector<std::string> valitsimet;
    std::vector<std::string> rivit;
  } tapaukset[] = {
      {{},
       {"oskillaattori: LP", "watchdog: kyllä",
        "bittien merkitys: 16F84/84A, 16F870–877, 16F873A–877A (muille anna --kontrolleri)"}},
      {{"--kontrolleri", "16F628A"},
       {"oskillaattori: sisäinen", "watchdog: kyllä", "nollausnasta: I/O",
        "bittien merkitys: 16F628A"}},
      {{"--kontrolleri", "12F675"},
       {"oskillaattori: sisäinen", "watchdog: ei", "nollausnasta: I/O", "band-gap: 3",
        "bittien merkitys: 12F675"}},
      {{"--kontrolleri", "16F877"},
       {"oskillaattori: LP", "watchdog: kyllä", "bittien merkitys: 16F877"}},
  };
  for (const auto& t : tapaukset) {
    std::vector<std::string> argumentit{"tiedot", "sana.hex"};
    argumentit.insert(argumentit.end(), t.valitsimet.begin(), t.valitsimet.end());
    const Ajo ajo = AjaCli(argumentit, kansio.polku());
    ASSERT_EQ(ajo.koodi, 0) << ajo.virheet;
    const auto rivit = Rivit(ajo.ulos);
    for (const auto& odotettu : t.rivit) {
      EXPECT_NE(std::find(rivit.begin(), rivit.end(), odotettu), rivit.end())
          << "missing \"" << odotettu << "\" in:\n"
          << ajo.ulos;
    }
    EXPECT_EQ(rivit.back(), t.rivit.back());
  }
}

TEST(Tiedot, LataajanVirheetJaPaluuarvo) {
  TilapäinenKansio kansio;
  std::string rikki = Tietue(0, {0x05, 0x28});
  rikki[rikki.size() - 3] ^= 1;  // one checksum digit off
  KirjoitaTiedosto(kansio / "rikki.hex", rikki);
  const struct {
    const char* tiedosto;
    std::string viesti;
  } tapaukset[] = {
      {"rikki.hex", kVirheellinenSumma},
      // The window's message, and the system's cause on a line of its own.
      {"ei-ole.hex", EiLöydyViesti("ei-ole.hex") + "\nSyy: " +
                         std::make_error_code(std::errc::no_such_file_or_directory).message()},
  };
  for (const auto& t : tapaukset) {
    const Ajo ajo = AjaCli({"tiedot", t.tiedosto}, kansio.polku());
    EXPECT_EQ(ajo.koodi, 1) << t.tiedosto;
    EXPECT_EQ(ajo.virheet, t.viesti + "\n") << t.tiedosto;
    EXPECT_EQ(ajo.ulos, "") << t.tiedosto;
  }
}

// --- kirjoita and lue on the simulated chip ----------------------------------

struct KierrosTapaus {
  const char* malli;
  Kuva kuva;
  std::vector<std::string> valitsimet;  // for kirjoita
  int konfig;                           // the configuration word read back
};

void PrintTo(const KierrosTapaus& t, std::ostream* virta) {
  *virta << t.malli;
}

class KirjoitaJaLue : public ::testing::TestWithParam<KierrosTapaus> {};

TEST_P(KirjoitaJaLue, LuettuTiedostoOnKirjoitettuSiru) {
  const KierrosTapaus& t = GetParam();
  const Malli malli = *MalliNimestä(t.malli);
  TilapäinenKansio kansio;
  KirjoitaTiedosto(kansio / "kuva.hex", t.kuva.Hex());
  const std::string portti = std::string("sim:") + t.malli + ":siru.hex";

  std::vector<std::string> kirjoita{"kirjoita", "kuva.hex", "--portti", portti};
  kirjoita.insert(kirjoita.end(), t.valitsimet.begin(), t.valitsimet.end());
  const Ajo kirjoitus = AjaCli(kirjoita, kansio.polku());
  ASSERT_EQ(kirjoitus.koodi, 0) << kirjoitus.virheet;
  EXPECT_EQ(kirjoitus.ulos, "Mikrokontrollerin ohjelmointi suoritettu\n");
  EXPECT_EQ(kirjoitus.virheet, "");  // not a terminal: no progress bar
  ASSERT_TRUE(fs::exists(kansio / "siru.hex"));

  // A second process: the chip lives in its state file between runs.
  const Ajo luku = AjaCli({"lue", "luettu.hex", "--portti", portti}, kansio.polku());
  ASSERT_EQ(luku.koodi, 0) << luku.virheet;
  EXPECT_EQ(luku.virheet, "");

  const auto tila = Lataa(kansio / "luettu.hex");
  const int sanoja = MallinOhjelmaKoko(malli);
  const int tavuja = MallinDataKoko(malli);
  // Without --kontrolleri the read covers the model's own group.
  EXPECT_EQ(tila->OhjelmaLoppu, sanoja - 1);
  EXPECT_EQ(tila->DataMaara, tavuja);
  for (int a = 0; a < sanoja; ++a) {
    const auto löytyi = t.kuva.ohjelma.find(a);
    const int odotettu = löytyi != t.kuva.ohjelma.end() ? löytyi->second : 0x3FFF;
    ASSERT_EQ(tila->OhjelmaMuisti[a].Arvo, odotettu) << "program word " << a;
  }
  for (int j = 0; j < 4; ++j) {
    const auto löytyi = t.kuva.id.find(j);
    // An ID word the file does not give is written as 0x3F8F.
    EXPECT_EQ(tila->KonfigMuisti[j].Arvo, löytyi != t.kuva.id.end() ? löytyi->second : 0x3F8F)
        << "ID word " << j;
  }
  EXPECT_EQ(tila->KonfigMuisti[osoite::kKonfigSana].Arvo, t.konfig);
  for (int h = 0; h < tavuja; ++h) {
    const auto löytyi = t.kuva.data.find(h);
    EXPECT_EQ(tila->DataMuisti[h].Arvo, löytyi != t.kuva.data.end() ? löytyi->second : 0xFF)
        << "EEPROM byte " << h;
  }
}

INSTANTIATE_TEST_SUITE_P(Simuloitu, KirjoitaJaLue,
                         ::testing::Values(
                             // No configuration word in the file: the options form it on the
                             // 16F84 base (16F84 + HS + watchdog = 0x3FF6). The model's group is
                             // the default controller option, so the 16F84 base is used.
                             KierrosTapaus{"16F84",
                                           {{{0, 0x2805}, {1, 0x0000}, {0x3FF, 0x1234}},
                                            {{0, 1}, {1, 2}, {3, 4}},
                                            std::nullopt,
                                            {{0, 0x00}, {1, 0xA5}, {63, 0x3C}}},
                                           {"--oskillaattori", "HS", "--watchdog"},
                                           0x3FF6},
                             // The file's configuration word wins over the options.
                             KierrosTapaus{"16F877",
                                           {{{0, 0x3FFE}, {0x800, 0x0123}, {0x1FFF, 0x2FFF}},
                                            {{0, 0xA}, {1, 0xB}, {2, 0xC}, {3, 0xD}},
                                            0x3F72,
                                            {{0, 0x55}, {0x80, 0x00}, {0xFF, 0x81}}},
                                           {"--oskillaattori", "RC"},
                                           0x3F72}),
                         [](const auto& info) { return std::string("PIC") + info.param.malli; });

// A verified write means the chip equals the file: a file the controller
// cannot hold is refused before the port is opened, naming the first
// location outside, and a file cut short is said before it is written.
struct RajaTapaus {
  const char* nimi;
  std::string sisältö;
  const char* portti;
  std::vector<std::string> valitsimet;
  int koodi;
  std::string virheissä;
};

void PrintTo(const RajaTapaus& t, std::ostream* virta) {
  *virta << t.nimi;
}

class KirjoitaRajat : public ::testing::TestWithParam<RajaTapaus> {};

TEST_P(KirjoitaRajat, TiedostoKirjoitetaanVainKokonaan) {
  const RajaTapaus& t = GetParam();
  TilapäinenKansio kansio;
  KirjoitaTiedosto(kansio / "kuva.hex", t.sisältö);
  std::vector<std::string> sanat{"kirjoita", "kuva.hex", "--portti",
                                 std::string(t.portti) + ":siru.hex"};
  sanat.insert(sanat.end(), t.valitsimet.begin(), t.valitsimet.end());
  const Ajo ajo = AjaCli(sanat, kansio.polku());
  EXPECT_EQ(ajo.koodi, t.koodi) << ajo.virheet;
  EXPECT_THAT(ajo.virheet, HasSubstr(t.virheissä));
  if (t.koodi != 0) {
    EXPECT_EQ(ajo.ulos, "");
    // The chip was never touched: its state (an erased chip) still reads 3FFF.
    if (fs::exists(kansio / "siru.hex")) {
      EXPECT_EQ(Lataa(kansio / "siru.hex")->OhjelmaMuisti[0].Arvo, 0x3FFF);
    }
  } else {
    EXPECT_EQ(Lataa(kansio / "siru.hex")->OhjelmaMuisti[0].Arvo, 0x2805);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tiedostot, KirjoitaRajat,
    ::testing::Values(
        // Used to land on 0FF8 of a 16F873.
        RajaTapaus{"SanaSirunUlkopuolella",
                   Tietue(0, {0x05, 0x28}) + Tietue(2 * 0x1FF8, {0x22, 0x22}) + ":00000001FF\r\n",
                   "sim:16F873",
                   {},
                   1,
                   "osoitteessa 1FF8, mutta 16F873:n ohjelmamuisti on 0000-0FFF"},
        // A 16F877 file past the 16F870/1/2's EEPROM, the default on a real port.
        RajaTapaus{
            "DataValitunUlkopuolella",
            Tietue(0, {0x05, 0x28}) + Tietue(0x4200 + 2 * 0x40, {0x11, 0}) + ":00000001FF\r\n",
            "sim:16F877",
            {"--kontrolleri", "16F870"},
            1,
            "osoitteessa 2140, mutta 16F870:n data-EEPROM on 2100-213F"},
        // --kontrolleri lets it past the first check; the chip in the socket does not.
        RajaTapaus{"SanaSirunUlkopuolellaPakotettuna",
                   Tietue(0, {0x05, 0x28}) + Tietue(2 * 0x0400, {0x22, 0x22}) + ":00000001FF\r\n",
                   "sim:16F84",
                   {"--kontrolleri", "16F877"},
                   1,
                   "osoitteessa 0400, mutta 16F84:n ohjelmamuisti on 0000-03FF"},
        RajaTapaus{"LoppumerkintaPuuttuu",
                   Tietue(0, {0x05, 0x28}),
                   "sim:16F84",
                   {},
                   0,
                   "puuttuu loppumerkintä"}),
    [](const auto& info) { return std::string(info.param.nimi); });

// The simulated chip's state is saved after the job: a state file that is
// the job's own file (by any name) is refused before anything is read.
TEST(Tilatiedosto, TyönOmaTiedostoHylätään) {
  TilapäinenKansio kansio;
  const std::string kuva = Kuva{{{0, 0x2805}}, {}, 0x3FF1, {}}.Hex();
  KirjoitaTiedosto(kansio / "kuva.hex", kuva);
  ASSERT_EQ(link((kansio / "kuva.hex").c_str(), (kansio / "linkki.hex").c_str()), 0);
  const std::vector<std::string> tapaukset[] = {
      {"kirjoita", "kuva.hex", "--portti", "sim:16F877:kuva.hex"},
      {"kirjoita", "kuva.hex", "--portti", "sim:16F877:./kuva.hex"},
      {"kirjoita", "kuva.hex", "--portti", "sim-ftdi:16F877:linkki.hex"},
      {"vertaa", "linkki.hex", "--portti", "sim:16F877:kuva.hex"},
      {"lue", "uusi.hex", "--portti", "sim:16F877:./uusi.hex"},
  };
  for (const auto& sanat : tapaukset) {
    SCOPED_TRACE(sanat[0] + " " + sanat[1] + " " + sanat[3]);
    const Ajo ajo = AjaCli(sanat, kansio.polku());
    EXPECT_EQ(ajo.koodi, 2);
    EXPECT_THAT(ajo.virheet, HasSubstr("on sama tiedosto kuin"));
    EXPECT_EQ(ajo.ulos, "");
    EXPECT_EQ(LueTiedosto(kansio / "kuva.hex"), kuva);
  }
  EXPECT_FALSE(fs::exists(kansio / "uusi.hex"));
}

// A folder that cannot take the file is found before the chip is read.
TEST(Lue, KansioJohonEiVoiTallentaaHylätäänEnnenLukua) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  TilapäinenKansio kansio;
  fs::create_directory(kansio / "suljettu");
  fs::permissions(kansio / "suljettu", fs::perms::owner_read | fs::perms::owner_exec);
  const Ajo ajo =
      AjaCli({"lue", "suljettu/a.hex", "--portti", "sim:16F877", "--tilasto"}, kansio.polku());
  fs::permissions(kansio / "suljettu", fs::perms::owner_all);
  EXPECT_EQ(ajo.koodi, 1);
  EXPECT_THAT(ajo.virheet, HasSubstr("Kansioon suljettu ei voi tallentaa"));
  EXPECT_EQ(ajo.ulos, "");  // not even the figures: no port was opened
  EXPECT_FALSE(fs::exists(kansio / "suljettu/a.hex"));
}

TEST(Kirjoita, SiruSäilyyAjostaToiseen) {
  TilapäinenKansio kansio;
  Kuva ensimmäinen, toinen;
  ensimmäinen.ohjelma = {{5, 0x0105}};
  toinen.ohjelma = {{6, 0x0106}};
  KirjoitaTiedosto(kansio / "a.hex", ensimmäinen.Hex());
  KirjoitaTiedosto(kansio / "b.hex", toinen.Hex());
  for (const char* tiedosto : {"a.hex", "b.hex"}) {
    const Ajo ajo =
        AjaCli({"kirjoita", tiedosto, "--portti", "sim:16F873:siru.hex"}, kansio.polku());
    ASSERT_EQ(ajo.koodi, 0) << ajo.virheet;
  }
  // No bulk erase: the second write leaves the first one's word in place.
  const auto siru = Lataa(kansio / "siru.hex");
  EXPECT_EQ(siru->OhjelmaMuisti[5].Arvo, 0x0105);
  EXPECT_EQ(siru->OhjelmaMuisti[6].Arvo, 0x0106);
  EXPECT_EQ(siru->OhjelmaMuisti[7].Arvo, 0x3FFF);
  EXPECT_EQ(siru->OhjelmaLoppu, 4095);
}

TEST(Kirjoita, VarmistuksenVirheet) {
  const struct {
    const char* malli;
    Kuva kuva;
    std::string viesti;
  } tapaukset[] = {
      // Bit 14 never reaches the chip, so the word never reads back equal.
      {"16F84",
       {{{0, 0x0100}, {31, 0x4005}}, {}, std::nullopt, {}},
       "Virhe osoitteen 1F (31) ohjelmoinnissa. Ohjelmointi keskeytetään."},
      // Bit 10 of a 16F87x configuration word is not implemented and reads 1.
      {"16F877", {{{0, 0x0100}}, {}, 0x3B72, {}}, "Konfiguraatiosanan kirjoitus epäonnistui"},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(t.viesti);
    TilapäinenKansio kansio;
    KirjoitaTiedosto(kansio / "kuva.hex", t.kuva.Hex());
    const std::string portti = std::string("sim:") + t.malli + ":siru.hex";
    const Ajo ajo = AjaCli({"kirjoita", "kuva.hex", "--portti", portti}, kansio.polku());
    EXPECT_EQ(ajo.koodi, 1);
    EXPECT_EQ(ajo.virheet, t.viesti + "\n");
    EXPECT_EQ(ajo.ulos, "");
    // The chip is left partly written, and its state file says so.
    EXPECT_EQ(Lataa(kansio / "siru.hex")->OhjelmaMuisti[0].Arvo, 0x0100);

    // Without verification nobody notices.
    const Ajo ilman =
        AjaCli({"kirjoita", "kuva.hex", "--portti", portti, "--ei-varmistusta"}, kansio.polku());
    EXPECT_EQ(ilman.koodi, 0) << ilman.virheet;
  }
}

TEST(Lue, KorvaaVainPyydettäessä) {
  TilapäinenKansio kansio;
  KirjoitaTiedosto(kansio / "vanha.hex", "vanha");
  const std::vector<std::string> lue{"lue", "vanha.hex", "--portti", "sim:16F84:siru.hex"};

  const Ajo kieltäytyi = AjaCli(lue, kansio.polku());
  EXPECT_EQ(kieltäytyi.koodi, 1);
  EXPECT_THAT(kieltäytyi.virheet, HasSubstr("--korvaa"));
  EXPECT_EQ(LueTiedosto(kansio / "vanha.hex"), "vanha");
  EXPECT_FALSE(fs::exists(kansio / "siru.hex")) << "the chip was touched";

  std::vector<std::string> korvaa = lue;
  korvaa.push_back("--korvaa");
  const Ajo korvasi = AjaCli(korvaa, kansio.polku());
  EXPECT_EQ(korvasi.koodi, 0) << korvasi.virheet;
  EXPECT_EQ(Lataa(kansio / "vanha.hex")->OhjelmaLoppu, 1023);
}

TEST(Lue, KontrolleriValitseeLuettavanAlueen) {
  TilapäinenKansio kansio;
  // A 16F84 read of a 16F877 reads 1K words and 64 bytes, as in the window.
  const Ajo ajo = AjaCli({"lue", "pieni.hex", "--portti", "sim:16F877", "--kontrolleri", "16F84"},
                         kansio.polku());
  ASSERT_EQ(ajo.koodi, 0) << ajo.virheet;
  const auto tila = Lataa(kansio / "pieni.hex");
  EXPECT_EQ(tila->OhjelmaLoppu, 1023);
  EXPECT_EQ(tila->DataMaara, 64);
}

TEST(Simuloitu, ViallinenTilatiedostoJääEnnalleen) {
  TilapäinenKansio kansio;
  KirjoitaTiedosto(kansio / "siru.hex", "ei heksaa\r\n");
  KirjoitaTiedosto(kansio / "kuva.hex", Kuva{{{0, 1}}, {}, std::nullopt, {}}.Hex());
  const Ajo ajo =
      AjaCli({"kirjoita", "kuva.hex", "--portti", "sim:16F84:siru.hex"}, kansio.polku());
  EXPECT_EQ(ajo.koodi, 1);
  // Named, so that the user can tell it from the program file.
  EXPECT_EQ(ajo.virheet,
            std::string("Simuloidun sirun tilatiedosto siru.hex: ") + kVirheellinenMuoto + "\n");
  EXPECT_EQ(LueTiedosto(kansio / "siru.hex"), "ei heksaa\r\n");
}

// --- ports, usage, help ------------------------------------------------------

TEST(Portti, KieltäytyväPorttiKertooSyyn) {
  TilapäinenKansio kansio;
  // With its configuration word: a file without one is refused on a real
  // port before the port is opened.
  KirjoitaTiedosto(kansio / "kuva.hex", Kuva{{{0, 1}}, {}, 0x3FF1, {}}.Hex());
  KirjoitaTiedosto(kansio / "tavallinen", "");
  // The cause in Finnish, as every other message.
  const struct {
    std::vector<std::string> argumentit;
    const char* viesti;
    const char* syy;
  } tapaukset[] = {
      {{"kirjoita", "kuva.hex", "--portti", "/dev/ttyUSB-ei-ole"},
       kValittuPorttiEiKäy,
       "Syy: laitetta ei ole (polkua ei löydy)"},
      {{"kirjoita", "kuva.hex", "--portti", kansio / "tavallinen"},
       kValittuPorttiEiKäy,
       "Syy: laite ei ole sarjaportti"},
      {{"lue", "luettu.hex", "--portti", kansio.polku().string()},
       kPorttiEiKäytettävissä,
       "Syy: polku on kansio, ei sarjaportti"},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(t.argumentit[3]);
    const Ajo ajo = AjaCli(t.argumentit, kansio.polku());
    EXPECT_EQ(ajo.koodi, 1);
    const auto rivit = Rivit(ajo.virheet);
    ASSERT_GE(rivit.size(), 2u) << ajo.virheet;
    EXPECT_EQ(rivit[0], t.viesti);
    EXPECT_EQ(rivit[1], t.syy);
    EXPECT_EQ(ajo.ulos, "");
  }
  EXPECT_FALSE(fs::exists(kansio / "luettu.hex"));
}

// A pseudo-terminal opens like a serial device but has no modem lines: the
// real port's path through sirutin-cli, up to the line failure that ends the job.
TEST(Portti, LinjavikaLopettaaLuvun) {
  const int isäntä = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(isäntä, 0);
  ASSERT_EQ(grantpt(isäntä), 0);
  ASSERT_EQ(unlockpt(isäntä), 0);
  const std::string orja = ptsname(isäntä);
  TilapäinenKansio kansio;
  const Ajo ajo = AjaCli({"lue", "luettu.hex", "--portti", orja}, kansio.polku());
  close(isäntä);
  EXPECT_EQ(ajo.koodi, 1);
  const std::string viesti = VirheTeksti({.koodi = Virhekoodi::PorttiKatkesi, .toiminto = "Luku"});
  const size_t piste = viesti.find('.');
  EXPECT_THAT(ajo.virheet, StartsWith(viesti.substr(0, piste))) << ajo.virheet;
  EXPECT_THAT(ajo.virheet, HasSubstr(viesti.substr(piste)));
  EXPECT_FALSE(fs::exists(kansio / "luettu.hex"));
}

class Käyttövirhe : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(Käyttövirhe, PaluuarvoKaksiJaOhjeenNeuvo) {
  TilapäinenKansio kansio;
  KirjoitaTiedosto(kansio / "a.hex", Kuva{{{0, 1}}, {}, std::nullopt, {}}.Hex());
  const Ajo ajo = AjaCli(GetParam(), kansio.polku());
  EXPECT_EQ(ajo.koodi, 2) << ajo.virheet;
  EXPECT_THAT(ajo.virheet, StartsWith("sirutin-cli: "));
  EXPECT_THAT(ajo.virheet, HasSubstr("sirutin-cli --help"));
  EXPECT_EQ(ajo.ulos, "");
  // Refused before anything was done: no state file, no output file.
  EXPECT_FALSE(fs::exists(kansio / "siru.hex"));
  EXPECT_FALSE(fs::exists(kansio / "b.hex"));
}

// A port that cannot exist stands in wherever a usage error must come first:
// a parser that let the line through would fail with status 1, not 2.
INSTANTIATE_TEST_SUITE_P(
    Rivit, Käyttövirhe,
    ::testing::Values(
        std::vector<std::string>{}, std::vector<std::string>{"poista", "a.hex"},
        std::vector<std::string>{"-x"}, std::vector<std::string>{"tiedot"},
        std::vector<std::string>{"tiedot", "a.hex", "b.hex"},
        std::vector<std::string>{"kirjoita", "a.hex"},  // no port
        std::vector<std::string>{"kirjoita", "a.hex", "--portti"},
        std::vector<std::string>{"kirjoita", "a.hex", "--portti", "COM5"},
        std::vector<std::string>{"kirjoita", "a.hex", "--portti", "sim:16F85:siru.hex"},
        std::vector<std::string>{"kirjoita", "a.hex", "--portti", "sim:16F84:"},
        std::vector<std::string>{"kirjoita", "a.hex", "--portti", "sim:16F84:siru.hex",
                                 "--kontrolleri", "16F999"},
        std::vector<std::string>{"kirjoita", "a.hex", "--portti", "sim:16F84:siru.hex",
                                 "--oskillaattori", "EC"},
        std::vector<std::string>{"kirjoita", "a.hex", "--portti", "sim:16F84:siru.hex", "--korvaa"},
        std::vector<std::string>{"kirjoita", "a.hex", "--portti", "sim:16F84:siru.hex",
                                 "--watchdog=1"},
        std::vector<std::string>{"kirjoita", "a.hex", "--portti", "sim:16F84:siru.hex",
                                 "--nopeasti"},
        std::vector<std::string>{"lue", "b.hex", "--portti", "sim:16F84:siru.hex",
                                 "--oskillaattori", "XT"},
        std::vector<std::string>{"lue", "b.hex", "--portti", "sim:16F84:siru.hex", "--watchdog"},
        std::vector<std::string>{"tiedot", "a.hex", "--portti", "/dev/ttyUSB-ei-ole"},
        std::vector<std::string>{"tiedot", "a.hex", "--hiljaa"}),
    [](const auto& info) {
      // The arguments themselves: "kirjoita_ahex_portti_COM5".
      std::string nimi;
      for (const std::string& sana : info.param) nimi = testi::Testinimi({nimi, sana});
      return nimi.empty() ? std::string("EiArgumentteja") : nimi;
    });

TEST(Ohje, OhjeJaVersio) {
  TilapäinenKansio kansio;
  for (const char* valitsin : {"--help", "-h"}) {
    const Ajo ajo = AjaCli({valitsin}, kansio.polku());
    EXPECT_EQ(ajo.koodi, 0);
    EXPECT_THAT(ajo.ulos, HasSubstr("Käyttö:"));
    EXPECT_THAT(ajo.ulos, HasSubstr("--portti sim:16F877:siru.hex"));
    EXPECT_THAT(ajo.ulos, HasSubstr("ei odota todellista aikaa"));
    EXPECT_EQ(ajo.virheet, "");
  }
  // --help wins over an otherwise wrong line.
  EXPECT_EQ(AjaCli({"kirjoita", "--help"}, kansio.polku()).koodi, 0);

  const Ajo versio = AjaCli({"--version"}, kansio.polku());
  EXPECT_EQ(versio.koodi, 0);
  EXPECT_THAT(versio.ulos, StartsWith("sirutin-cli " SIRUTIN_VERSIO "\n"));
  EXPECT_THAT(versio.ulos, HasSubstr("Lisenssi: GPL-3.0-or-later"));
  EXPECT_THAT(versio.ulos, HasSubstr("ei ole mitään takuuta"));
}

}  // namespace
}  // namespace sirutin::testi
