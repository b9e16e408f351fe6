// SPDX-License-Identifier: GPL-3.0-or-later
// tunnista, vertaa and tyhjennä end to end on the simulated chip, and the
// kirjoita check that a real port makes before opening it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "cli_ajo.h"
#include "hex/lataa.h"
#include "piirit/malli.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin::testi {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// The value of line `nimi: arvo`, or "(puuttuu)".
std::string Arvo(const std::string& tuloste, const std::string& nimi) {
  // rfind from position 0 can match only at the start of the line, so this is a prefix test. The
  // colon and space belong to the prefix, which keeps a name from matching a longer one that
  // begins alike. From "laite: 16F84A, revisio 0" the name "laite" gives "16F84A, revisio 0". The
  // first matching line wins.
  for (const auto& rivi : Rivit(tuloste)) {
    if (rivi.rfind(nimi + ": ", 0) == 0) return rivi.substr(nimi.size() + 2);
  }
  // A text of its own, so that a missing line can be told from one with an empty value.
  return "(puuttuu)";
}

// Four digits with leading zeros, as the program prints a word: 1 becomes "0001".
std::string HeksaSana(int sana) {
  char teksti[8];
  std::snprintf(teksti, sizeof teksti, "%04X", static_cast<unsigned>(sana));
  return teksti;
}

// The state file is what carries the chip from one AjaCli call to the next. Tests that pass the
// same port string to several commands therefore work on the same chip, while "sim:16F84" without
// a path starts from a blank one.
std::string Portti(const TilapäinenKansio& kansio, const std::string& malli) {
  return "sim:" + malli + ":" + (kansio / "siru.hex");
}

// --- tunnista -------------------------------------------------------------------------

struct TunnistaTapaus {
  const char* malli;
  std::optional<int> konfig;  // in the chip's state file
  std::string laite, tunniste, suojattu;
};

// Names the case in GoogleTest's output, in place of the raw bytes of the struct.
void PrintTo(const TunnistaTapaus& t, std::ostream* virta) {
  *virta << t.malli;
}

class Tunnista : public ::testing::TestWithParam<TunnistaTapaus> {};

TEST_P(Tunnista, KertooSirunTunnisteetJaKonfiguraation) {
  const TunnistaTapaus& t = GetParam();
  TilapäinenKansio kansio;
  Kuva siru;
  siru.id = {{0, 0x1}, {1, 0x2}, {2, 0x3}, {3, 0x4}};
  siru.konfig = t.konfig;
  // The image is stored directly as the chip's state file, so the chip has these contents before
  // the first command and no kirjoita run is needed.
  KirjoitaTiedosto(kansio / "siru.hex", siru.Hex());
  const Ajo ajo = AjaCli({"tunnista", "--portti", Portti(kansio, t.malli)}, kansio.polku());
  EXPECT_EQ(ajo.koodi, 0) << ajo.virheet;
  EXPECT_EQ(ajo.virheet, "");
  EXPECT_EQ(Arvo(ajo.ulos, "laite"), t.laite);
  EXPECT_EQ(Arvo(ajo.ulos, "tunniste"), t.tunniste);
  EXPECT_EQ(Arvo(ajo.ulos, "id"), "0001 0002 0003 0004");
  // A state file without a configuration word leaves that word blank, 3FFF.
  EXPECT_EQ(Arvo(ajo.ulos, "konfiguraatio"), t.konfig ? HeksaSana(*t.konfig) : "3FFF");
  EXPECT_EQ(Arvo(ajo.ulos, "suojattu"), t.suojattu);
  EXPECT_NE(Arvo(ajo.ulos, "oskillaattori"), "(puuttuu)");
  // MatchesRegex has to match the whole value. The times are left open and only the form of the
  // line is fixed.
  EXPECT_THAT(Arvo(ajo.ulos, "linjaoperaatio"),
              MatchesRegex(".* (µs|ms) \\(16F8[0-9A]+: kirjoitus .*, luku .*\\)"));
  EXPECT_EQ(Arvo(ajo.ulos, "tyhjä"), "(puuttuu)");  // only with --tyhjyys
}

// The last field is also "kyllä" when only the EEPROM is protected: 3E31 has the code protection
// bits 13, 12, 5 and 4 all set and only bit 8, CPD, clear. The 16F84 has no device ID, so its
// identifier reads 3FFF, and it is the ID words set by the test that show a chip is there.
INSTANTIATE_TEST_SUITE_P(
    Mallit, Tunnista,
    ::testing::Values(TunnistaTapaus{"16F84", 0x3FF1,
                                     "16F84 (sillä ei ole laitetunnistetta; muut sanat eivät "
                                     "ole tyhjiä)",
                                     "3FFF", "ei"},
                      TunnistaTapaus{"16F84A", 0x0001, "16F84A, revisio 0", "0560", "kyllä"},
                      TunnistaTapaus{"16F870", std::nullopt, "16F870, revisio 0", "0D00", "ei"},
                      TunnistaTapaus{"16F871", 0x3F31, "16F871, revisio 0", "0D20", "ei"},
                      TunnistaTapaus{"16F872", 0x2F21, "16F872, revisio 0", "08E0", "kyllä"},
                      TunnistaTapaus{"16F873", 0x3E31, "16F873, revisio 0", "0960", "kyllä"},
                      TunnistaTapaus{"16F874", 0x3F72, "16F874, revisio 0", "0920", "ei"},
                      TunnistaTapaus{"16F876", 0x1F11, "16F876, revisio 0", "09E0", "kyllä"},
                      TunnistaTapaus{"16F877", 0x3FFF, "16F877, revisio 0", "09A0", "ei"}),
    [](const auto& info) { return std::string("PIC") + info.param.malli; });

// On a blank 16F84 every word reads 3FFF, just as it would from a data line nobody drives, and
// there is no device ID to settle the matter. The command therefore succeeds but has to mention
// both possibilities.
TEST(Tunnista, Tyhjä16F84EiErotuTyhjästäLinjasta) {
  TilapäinenKansio kansio;
  const Ajo ajo = AjaCli({"tunnista", "--portti", "sim:16F84", "--tyhjyys"}, kansio.polku());
  EXPECT_EQ(ajo.koodi, 0) << ajo.virheet;
  EXPECT_THAT(Arvo(ajo.ulos, "laite"), HasSubstr("kaikki sanat ovat 3FFF"));
  EXPECT_THAT(Arvo(ajo.ulos, "laite"), HasSubstr("datalinja"));
  EXPECT_EQ(Arvo(ajo.ulos, "oletettu-malli"), "16F84");
  EXPECT_EQ(Arvo(ajo.ulos, "tyhjä"), "kyllä");
  // The same chip told to be a 16F877 did not answer: a 16F877 has a device ID.
  const Ajo iso =
      AjaCli({"tunnista", "--portti", "sim:16F84", "--kontrolleri", "16F877"}, kansio.polku());
  EXPECT_EQ(iso.koodi, 1);
  EXPECT_EQ(Arvo(iso.ulos, "tunniste"), "3FFF");
  EXPECT_THAT(iso.virheet, HasSubstr("ei vastannut"));
}

TEST(Tunnista, TyhjyysKertooEnsimmäisetEiTyhjätPaikat) {
  TilapäinenKansio kansio;
  // The braces give program words, ID digits, configuration word and EEPROM bytes, in that order.
  // 07FF is the last program word of a 16F872, so the blank check has to reach the end of the
  // memory.
  Kuva kuva{{{0x005, 0x0105}, {0x7FF, 0x0000}}, {}, 0x3F72, {{1, 0xA5}}};
  KirjoitaTiedosto(kansio / "kuva.hex", kuva.Hex());
  ASSERT_EQ(
      AjaCli({"kirjoita", "kuva.hex", "--portti", Portti(kansio, "16F872")}, kansio.polku()).koodi,
      0);
  const Ajo ajo =
      AjaCli({"tunnista", "--portti", Portti(kansio, "16F872"), "--tyhjyys"}, kansio.polku());
  EXPECT_EQ(ajo.koodi, 0) << ajo.virheet;
  EXPECT_EQ(Arvo(ajo.ulos, "tyhjä"), "ei");
  // Two program words, four ID words written as 3F8F, the configuration word, one byte.
  EXPECT_EQ(Arvo(ajo.ulos, "ei-tyhjiä"), "8");
  // Places come in address order. EEPROM bytes are listed from 2100 on, so byte 1 is 2101, and
  // they have two digits where words have four.
  EXPECT_EQ(Arvo(ajo.ulos, "ensimmäiset"),
            "0005=0105, 07FF=0000, 2000=3F8F, 2001=3F8F, 2002=3F8F, 2003=3F8F, 2007=3F72, "
            "2101=A5");
}

// --- a protected chip: what tunnista and vertaa see, and its erase -------------------

struct SuojausTapaus {
  const char* malli;
  int konfig;
  int osoite;                     // a program word the file sets beside word 0
  std::vector<std::string> erot;  // vertaa's lines once protection is on
  // The expected value of the line "datasuojaus", which is separate from "suojattu": a chip with
  // only its program memory protected says "ei" here.
  const char* datasuojaus;
};

void PrintTo(const SuojausTapaus& t, std::ostream* virta) {
  *virta << t.malli << " " << std::hex << t.konfig;
}

class Suojaus : public ::testing::TestWithParam<SuojausTapaus> {};

// One chip goes through write, identify, compare, erase and a new write. The order matters,
// because each command starts from the state file the previous one left.
TEST_P(Suojaus, SuojattuSiruLukeeNollaaJaTyhjenee) {
  const SuojausTapaus& t = GetParam();
  TilapäinenKansio kansio;
  Kuva kuva{{{0, 0x2805}, {t.osoite, 0x0123}}, {{0, 1}}, t.konfig, {{0, 0x5A}}};
  KirjoitaTiedosto(kansio / "kuva.hex", kuva.Hex());
  const std::string portti = Portti(kansio, t.malli);
  // The chip takes up the word at its next entry into programming mode: the
  // write that sets it still verifies.
  const Ajo kirjoitus = AjaCli({"kirjoita", "kuva.hex", "--portti", portti}, kansio.polku());
  ASSERT_EQ(kirjoitus.koodi, 0) << kirjoitus.virheet;
  // The warning goes to the error stream although the write succeeds with code 0.
  EXPECT_THAT(kirjoitus.virheet,
              HasSubstr("kytkee " + std::string(t.malli) + ":n koodisuojauksen päälle"));

  const Ajo tunnistus = AjaCli({"tunnista", "--portti", portti, "--tyhjyys"}, kansio.polku());
  EXPECT_EQ(tunnistus.koodi, 0) << tunnistus.virheet;
  EXPECT_EQ(Arvo(tunnistus.ulos, "suojattu"), "kyllä");
  EXPECT_EQ(Arvo(tunnistus.ulos, "id"), "0001 3F8F 3F8F 3F8F");  // still readable
  EXPECT_EQ(Arvo(tunnistus.ulos, "konfiguraatio"), HeksaSana(t.konfig));
  EXPECT_EQ(Arvo(tunnistus.ulos, "datasuojaus"), t.datasuojaus);
  EXPECT_EQ(Arvo(tunnistus.ulos, "tyhjä"), "ei");

  const Ajo vertailu = AjaCli({"vertaa", "kuva.hex", "--portti", portti}, kansio.polku());
  // Code 1 here means that differences were found, not that the comparison could not be made.
  EXPECT_EQ(vertailu.koodi, 1) << vertailu.virheet;
  // The output is a count line followed by one line for each difference, so the count is derived
  // from the case's list and cannot disagree with it.
  std::vector<std::string> odotetut{"eroja: " + std::to_string(t.erot.size())};
  odotetut.insert(odotetut.end(), t.erot.begin(), t.erot.end());
  EXPECT_EQ(Rivit(vertailu.ulos), odotetut);

  // The erase lifts the protection whatever the family.
  const Ajo tyhjennys = AjaCli({"tyhjennä", "--portti", portti}, kansio.polku());
  EXPECT_EQ(tyhjennys.koodi, 0) << tyhjennys.virheet;
  EXPECT_THAT(tyhjennys.ulos, HasSubstr("tyhjennetty"));
  const auto siru = Lataa(kansio / "siru.hex");
  // ASSERT stops at the first wrong word, where EXPECT could print thousands of failures.
  for (int a = 0; a <= siru->OhjelmaLoppu; ++a) ASSERT_EQ(siru->OhjelmaMuisti[a].Arvo, 0x3FFF) << a;
  // Indexes count from address 2000: 0 to 3 are the ID words and 7 is the configuration word.
  // Index 6, the device ID, is left out because an erase does not make it blank.
  for (int j : {0, 1, 2, 3, 7}) EXPECT_EQ(siru->KonfigMuisti[j].Arvo, 0x3FFF) << j;
  for (int h = 0; h < siru->DataMaara; ++h) ASSERT_EQ(siru->DataMuisti[h].Arvo, 0xFF) << h;
  EXPECT_EQ(Arvo(AjaCli({"tunnista", "--portti", portti}, kansio.polku()).ulos, "suojattu"), "ei");

  // And the file can be written again.
  EXPECT_EQ(AjaCli({"kirjoita", "kuva.hex", "--portti", portti}, kansio.polku()).koodi, 0);
}

// How the 16F87x words lead to the expected lines: bits 13-12 and 5-4 hold the same protection
// pair. In 2F21 it is 10, which protects only the top, so word 0 still compares equal and only
// 1F00 reads 0000. In 1F11 it is 01, which protects from 0800 up on the 16F873. In 0F01 it is 00,
// and both words differ. In 3E31 it is 11 with bit 8 clear, so only the EEPROM byte reads 00.
INSTANTIATE_TEST_SUITE_P(
    Mallit, Suojaus,
    ::testing::Values(
        // 16F84/84A: the protection bits all 0 protect the program memory and the EEPROM.
        SuojausTapaus{
            "16F84", 0x0001, 0x3FF, {"0000: 2805 0000", "03FF: 0123 0000", "2100: 5A 00"}, "kyllä"},
        SuojausTapaus{"16F84A",
                      0x000D,
                      0x200,
                      {"0000: 2805 0000", "0200: 0123 0000", "2100: 5A 00"},
                      "kyllä"},
        // 16F87x: the pairs protect the top of memory or all of it; CPD the EEPROM.
        SuojausTapaus{"16F877", 0x2F21, 0x1F00, {"1F00: 0123 0000"}, "ei"},
        SuojausTapaus{"16F873", 0x1F11, 0x0800, {"0800: 0123 0000"}, "ei"},
        SuojausTapaus{"16F870", 0x0F01, 0x07FF, {"0000: 2805 0000", "07FF: 0123 0000"}, "ei"},
        SuojausTapaus{"16F876", 0x3E31, 0x1FFF, {"2100: 5A 00"}, "kyllä"}),
    [](const auto& info) { return std::string("PIC") + info.param.malli; });

TEST(Tyhjennä, EiTarkistustaLukeeVainKonfiguraatiosanan) {
  TilapäinenKansio kansio;
  // 0F01 turns protection on, so the 3FFF expected below can only come from the erase and not from
  // what the chip held before.
  KirjoitaTiedosto(kansio / "siru.hex", Kuva{{{0, 0x2805}}, {}, 0x0F01, {}}.Hex());
  const Ajo ajo = AjaCli({"tyhjennä", "--portti", Portti(kansio, "16F877"), "--ei-tarkistusta"},
                         kansio.polku());
  EXPECT_EQ(ajo.koodi, 0) << ajo.virheet;
  // Says what was read, and that nothing else was.
  EXPECT_EQ(ajo.ulos,
            "Kontrolleri tyhjennetty; vain konfiguraatiosana luettiin (3FFF), muuta ei "
            "tarkistettu.\n");
  // The command did not check the program memory itself, so the test looks at it in the state
  // file.
  EXPECT_EQ(Lataa(kansio / "siru.hex")->OhjelmaMuisti[0].Arvo, 0x3FFF);
}

// --- vertaa -------------------------------------------------------------------------------

TEST(Vertaa, SamaJaEri) {
  TilapäinenKansio kansio;
  Kuva kuva{{{0, 0x2805}, {0x10, 0x0110}}, {{0, 0xA}}, 0x3F72, {{0, 0x11}, {63, 0x22}}};
  KirjoitaTiedosto(kansio / "kuva.hex", kuva.Hex());
  const std::string portti = Portti(kansio, "16F874");
  ASSERT_EQ(AjaCli({"kirjoita", "kuva.hex", "--portti", portti}, kansio.polku()).koodi, 0);
  // The whole state file as text, so that any change made by the comparisons below would be seen.
  const auto ennen = LueTiedosto(kansio / "siru.hex");

  const Ajo sama = AjaCli({"vertaa", "kuva.hex", "--portti", portti}, kansio.polku());
  EXPECT_EQ(sama.koodi, 0) << sama.virheet;
  // ID word 2001 is not in the file and reads 3F8F on the chip, as the second comparison shows,
  // yet it does not count as a difference here.
  EXPECT_EQ(sama.ulos, "eroja: 0\n");
  EXPECT_EQ(sama.virheet, "");

  // Changes something in each kind of memory: two program words, one ID digit, the configuration
  // word and the last data byte, five differences in all.
  Kuva toinen = kuva;
  toinen.ohjelma[0x10] = 0x0111;
  toinen.ohjelma[0x20] = 0x0120;  // never written: reads 3FFF
  toinen.id[1] = 0xB;
  toinen.konfig = 0x3F71;
  toinen.data[63] = 0x23;
  KirjoitaTiedosto(kansio / "toinen.hex", toinen.Hex());
  const Ajo eri = AjaCli({"vertaa", "toinen.hex", "--portti", portti}, kansio.polku());
  EXPECT_EQ(eri.koodi, 1) << eri.virheet;
  // Each line has the address, then the file's value, then the chip's. Data byte 63 is 3F, so it
  // appears as 213F.
  EXPECT_EQ(Rivit(eri.ulos),
            (std::vector<std::string>{"eroja: 5", "0010: 0111 0110", "0020: 0120 3FFF",
                                      "2001: 000B 3F8F", "2007: 3F71 3F72", "213F: 23 22"}));
  // Nothing was written.
  EXPECT_EQ(LueTiedosto(kansio / "siru.hex"), ennen);
}

TEST(Vertaa, KorkeintaanKaksikymmentäEroa) {
  TilapäinenKansio kansio;
  Kuva kuva;
  // The port has no state file, so the chip is blank and each of the 25 words differs from 3FFF,
  // including word 0 with the value 0000.
  for (int a = 0; a < 25; ++a) kuva.ohjelma[a] = a;
  KirjoitaTiedosto(kansio / "kuva.hex", kuva.Hex());
  const Ajo ajo = AjaCli({"vertaa", "kuva.hex", "--portti", "sim:16F84"}, kansio.polku());
  EXPECT_EQ(ajo.koodi, 1);
  const auto rivit = Rivit(ajo.ulos);
  // The count line and 20 differences. The count still gives all 25, and the last address listed
  // is the twentieth, 0013 in hexadecimal.
  ASSERT_EQ(rivit.size(), 21u);
  EXPECT_EQ(rivit[0], "eroja: 25");
  EXPECT_EQ(rivit[1], "0000: 0000 3FFF");
  EXPECT_EQ(rivit[20], "0013: 0013 3FFF");
}

// --- a real port ----------------------------------------------------------------------

// Refused before the port is opened: a pseudo-terminal stands in for the
// serial device and is never touched.
TEST(KirjoitaTodellisessa, KonfiguraatiotonTiedostoIlmanKontrolleriaKielletään) {
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process. The
  // other end cannot be opened before grantpt and unlockpt have been called, so without them a
  // failure to open could be mistaken for the refusal under test.
  const int isäntä = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(isäntä, 0);
  ASSERT_EQ(grantpt(isäntä), 0);
  ASSERT_EQ(unlockpt(isäntä), 0);
  const std::string orja = ptsname(isäntä);
  TilapäinenKansio kansio;
  KirjoitaTiedosto(kansio / "kuva.hex", Kuva{{{0, 0x2805}}, {}, std::nullopt, {}}.Hex());
  const Ajo ajo = AjaCli({"kirjoita", "kuva.hex", "--portti", orja}, kansio.polku());
  // Closed only after the command has run, because the device path goes away with this end.
  close(isäntä);
  // A refusal gives code 2, unlike the 1 of a comparison that found differences.
  EXPECT_EQ(ajo.koodi, 2);
  EXPECT_THAT(ajo.virheet, HasSubstr("Tiedostossa ei ole konfiguraatiosanaa"));
  EXPECT_THAT(ajo.virheet, HasSubstr("lukita"));
  EXPECT_EQ(ajo.ulos, "");
}

TEST(Ohje, UudetKomennotNäkyvät) {
  TilapäinenKansio kansio;
  const Ajo ajo = AjaCli({"--help"}, kansio.polku());
  // Looks for fragments only, so the rest of the help text can change freely. The help has to go
  // to standard output, not to the error stream.
  for (const char* osa :
       {"sirutin-cli tunnista --portti P", "sirutin-cli vertaa TIEDOSTO",
        "sirutin-cli tyhjennä --portti P", "--pakota", "--tyhjyys", "--ei-tarkistusta"}) {
    EXPECT_THAT(ajo.ulos, HasSubstr(osa));
  }
}

}  // namespace
}  // namespace sirutin::testi
