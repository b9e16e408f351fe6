// SPDX-License-Identifier: GPL-3.0-or-later
// The files sirutin-cli loads: the user's HEX file with the system's cause of
// a failure, and the simulated chip's state file, which must give the chip
// back whole or be refused.

#include "cli/sim_tila.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "cli_ajo.h"
#include "hex/lataa.h"
#include "link/kello.h"
#include "piirit/malli.h"

namespace sirutin::cli {
namespace {

using testi::HiljaisetViestit;
using testi::Tietue;

// The members are built in declaration order and destroyed in reverse, so the clock exists before
// the chip is constructed from it and goes away only after the chip. Swapping the two fields would
// hand the constructor a clock that is not built yet.
struct Siru {
  explicit Siru(Malli malli) : siru(std::make_unique<SimuloituSiru>(malli, kello)) {}
  TestiKello kello;
  std::unique_ptr<SimuloituSiru> siru;
};

// A chip with something in every kind of memory.
std::string KäytettySiru(Malli malli) {
  // The first and the last place of a memory are the ones a wrong loop bound would lose. The last
  // ones are taken from the chip itself, so they follow the model: on a 16F84 they are program
  // word 1023 and data byte 63.
  Siru s(malli);
  s.siru->AsetaOhjelmaSana(0, 0x2805);
  s.siru->AsetaOhjelmaSana(s.siru->OhjelmaKoko() - 1, 0x0123);
  s.siru->AsetaKonfigSana(0x2001, 0x0ABC);
  s.siru->AsetaKonfigSana(0x2007, 0x3FF1);
  s.siru->AsetaDataTavu(s.siru->DataKoko() - 1, 0x5A);
  return SirunTilaTeksti(*s.siru);
}

// What one load did: its return value, the messages it gave and the chip it left behind.
struct Tulos {
  bool onnistui;
  std::vector<std::string> viestit;
  std::string siru;  // the chip's state afterwards
};

// Loads the text into a chip that is new for each call. The state is taken after the load even
// when the load failed, so a refused file that still changed something shows up in the result. The
// name "tila.hex" is only what the messages quote, since the text comes from a string stream.
Tulos Lataa(Malli malli, const std::string& teksti) {
  Siru s(malli);
  HiljaisetViestit viestit;
  std::istringstream virta(teksti);
  const bool onnistui = LataaSirunTilaVirrasta(*s.siru, virta, "tila.hex", viestit);
  return {onnistui, viestit.viestit, SirunTilaTeksti(*s.siru)};
}

// The state text of a chip nothing has been written to, which is what a refused load is compared
// with.
std::string TyhjäSiru(Malli malli) {
  Siru s(malli);
  return SirunTilaTeksti(*s.siru);
}

// Goes from text to chip and back to text. Both sides come from SirunTilaTeksti, so the comparison
// sees only what that function writes out.
TEST(SirunTila, PalauttaaSirunSellaisenaan) {
  for (Malli malli : {Malli::PIC16F84, Malli::PIC16F872, Malli::PIC16F877}) {
    SCOPED_TRACE(MallinNimi(malli));
    const std::string teksti = KäytettySiru(malli);
    const Tulos tulos = Lataa(malli, teksti);
    EXPECT_TRUE(tulos.onnistui);
    EXPECT_TRUE(tulos.viestit.empty());
    EXPECT_EQ(tulos.siru, teksti);
  }
}

// A smaller model's file fits a larger chip: the rest stays erased. A file
// with only some words is taken as it is, as long as it ends properly.
TEST(SirunTila, PienemmänMallinTiedostoKelpaa) {
  const Tulos pienempi = Lataa(Malli::PIC16F877, KäytettySiru(Malli::PIC16F84));
  EXPECT_TRUE(pienempi.onnistui);
  // The expected chip is filled by hand at the smaller model's last addresses, 1023 and 63.
  // KäytettySiru for the 16F877 would have put those values at the larger chip's own ends.
  Siru odotus(Malli::PIC16F877);
  odotus.siru->AsetaOhjelmaSana(0, 0x2805);
  odotus.siru->AsetaOhjelmaSana(1023, 0x0123);
  odotus.siru->AsetaKonfigSana(0x2001, 0x0ABC);
  odotus.siru->AsetaKonfigSana(0x2007, 0x3FF1);
  odotus.siru->AsetaDataTavu(63, 0x5A);
  EXPECT_EQ(pienempi.siru, SirunTilaTeksti(*odotus.siru));

  // A record's address counts bytes and a word is stored low byte first: byte address 2 * 5 = 10
  // with the bytes 34 12 is word 5 with the value 1234.
  const Tulos osa = Lataa(Malli::PIC16F84, Tietue(2 * 5, {0x34, 0x12}) + ":00000001FF\r\n");
  EXPECT_TRUE(osa.onnistui);
  Siru yksi(Malli::PIC16F84);
  yksi.siru->AsetaOhjelmaSana(5, 0x1234);
  EXPECT_EQ(osa.siru, SirunTilaTeksti(*yksi.siru));
}

// Drops the last `rivejä` lines and keeps the line feed before them. The text must end in a line
// feed and have at least that many lines. The first pass finds the final line feed and each later
// pass goes back one line, hence <=. For "a\nb\n" and 1 the positions found are 3 and then 1,
// which leaves "a\n".
std::string IlmanViimeisiäRivejä(const std::string& teksti, int rivejä) {
  size_t loppu = teksti.size();
  for (int i = 0; i <= rivejä; ++i) loppu = teksti.rfind('\n', loppu - 1);
  return teksti.substr(0, loppu + 1);
}

struct Hylkäys {
  // Becomes part of the test's name through the lambda at the end of the table. GoogleTest takes
  // only ASCII letters, digits and underscores there, so the names are written without umlauts.
  const char* nimi;
  Malli malli;
  std::string teksti;
  std::string viesti;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Hylkäys. Without it a failing case would be printed as raw bytes.
void PrintTo(const Hylkäys& h, std::ostream* virta) {
  *virta << h.nimi;
}

class Hylätään : public ::testing::TestWithParam<Hylkäys> {};

// A refused file leaves the chip erased as it was, with one message that
// names the state file.
TEST_P(Hylätään, ViestiNimeääTiedostonJaSiruJääEnnalleen) {
  const Hylkäys& h = GetParam();
  const Tulos tulos = Lataa(h.malli, h.teksti);
  EXPECT_FALSE(tulos.onnistui);
  EXPECT_EQ(tulos.viestit, std::vector<std::string>{h.viesti});
  // The chip was blank before the load, so a word stored before the loader met the bad part of the
  // file would show as a difference here.
  EXPECT_EQ(tulos.siru, TyhjäSiru(h.malli));
}

// The common start of the expected messages. It has to agree with the file name Lataa passes on.
const std::string kTila = "Simuloidun sirun tilatiedosto tila.hex";

// How the bad values come about: 0400 is the first address after the 16F84's last word, 03FF. Data
// byte 40 lies at byte address 4200 + 2 * 40 = 4280, one past the 16F872's last data byte, 3F. The
// bytes 05 40 make the word 4005, above the 14-bit limit 3FFF. In the checksum case the bytes 02
// 00 00 00 05 28 add up to 2F, so the record should end in D1 and not D2.
INSTANTIATE_TEST_SUITE_P(
    SirunTila, Hylätään,
    ::testing::Values(
        // Cut at a line end: every line left is whole and valid.
        Hylkäys{"LoppumerkintaPuuttuu", Malli::PIC16F84,
                IlmanViimeisiäRivejä(KäytettySiru(Malli::PIC16F84), 1),
                kTila + " on vajaa: loppumerkintä :00000001FF puuttuu"},
        Hylkäys{"PuoletPuuttuu", Malli::PIC16F84,
                IlmanViimeisiäRivejä(KäytettySiru(Malli::PIC16F84), 70),
                kTila + " on vajaa: loppumerkintä :00000001FF puuttuu"},
        Hylkäys{"Tyhja", Malli::PIC16F84, "",
                kTila + " on vajaa: loppumerkintä :00000001FF puuttuu"},
        Hylkäys{"SuuremmanMallinTiedosto", Malli::PIC16F84, KäytettySiru(Malli::PIC16F877),
                kTila + " ei sovi malliin 16F84: siinä on ohjelmasana osoitteessa 0400, jota "
                        "mallissa ei ole"},
        Hylkäys{"Data873Mallissa872", Malli::PIC16F872,
                Tietue(0x4200 + 2 * 0x40, {0x11, 0}) + ":00000001FF\r\n",
                kTila + " ei sovi malliin 16F872: siinä on EEPROM-tavu osoitteessa 40, jota "
                        "mallissa ei ole"},
        Hylkäys{"LaitetunnuksenPaikka", Malli::PIC16F877,
                Tietue(2 * 0x2006, {0x60, 0x09}) + ":00000001FF\r\n",
                kTila + " ei sovi malliin 16F877: siinä on sana osoitteessa 2006, jota siru ei "
                        "säilytä"},
        Hylkäys{"Yli14Bittia", Malli::PIC16F84, Tietue(2 * 3, {0x05, 0x40}) + ":00000001FF\r\n",
                kTila + ": sana 4005 osoitteessa 0003 ei mahdu 14 bittiin"},
        Hylkäys{"KonfiguraatiosanaYli14Bittia", Malli::PIC16F877,
                Tietue(2 * 0x2007, {0xFF, 0x7F}) + ":00000001FF\r\n",
                kTila + ": sana 7FFF osoitteessa 2007 ei mahdu 14 bittiin"},
        Hylkäys{"Tarkistussumma", Malli::PIC16F84, ":020000000528D2\r\n:00000001FF\r\n",
                kTila + ": " + kVirheellinenSumma},
        Hylkäys{"EiHeksaa", Malli::PIC16F84, "roska\r\n", kTila + ": " + kVirheellinenMuoto}),
    [](const auto& info) { return std::string(info.param.nimi); });

// --- from a path -------------------------------------------------------------

TEST(SirunTila, PolustaPuuttuvaOnTyhjäSiruJaMuutHylätään) {
  testi::TilapäinenKansio kansio;
  // Opening a FIFO for reading normally waits for a writer, and here there is none. A loader that
  // simply opened the path would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((kansio / "putki").c_str(), 0600), 0);
  const struct {
    std::string nimi;
    bool onnistui;
    // Empty when no message is expected.
    std::string viesti;
  } tapaukset[] = {
      {kansio / "ei-ole.hex", true, ""},
      {kansio / "putki", false,
       "Simuloidun sirun tilatiedosto " + (kansio / "putki") + ": " +
           EiTavallinenViesti(kansio / "putki")},
      {kansio.polku().string(), false,
       "Simuloidun sirun tilatiedosto " + kansio.polku().string() + ": " +
           EiLöydyViesti(kansio.polku().string()) +
           "\nSyy: " + std::make_error_code(std::errc::is_a_directory).message()},
  };
  for (const auto& t : tapaukset) {
    Siru s(Malli::PIC16F84);
    // A word that is not blank, so that a load which erased the chip would be noticed too. A
    // missing file has to succeed and yet leave this word alone.
    s.siru->AsetaOhjelmaSana(7, 0x0107);
    const std::string ennen = SirunTilaTeksti(*s.siru);
    HiljaisetViestit viestit;
    EXPECT_EQ(LataaSirunTila(*s.siru, t.nimi, viestit), t.onnistui) << t.nimi;
    EXPECT_EQ(viestit.viestit,
              t.viesti.empty() ? std::vector<std::string>{} : std::vector<std::string>{t.viesti});
    EXPECT_EQ(SirunTilaTeksti(*s.siru), ennen) << t.nimi;
  }
}

TEST(SirunTila, TallennettuLatautuuToiseenSiruun) {
  testi::TilapäinenKansio kansio;
  const std::string teksti = KäytettySiru(Malli::PIC16F873);
  Siru lähde(Malli::PIC16F873);
  std::istringstream virta(teksti);
  HiljaisetViestit viestit;
  ASSERT_TRUE(LataaSirunTilaVirrasta(*lähde.siru, virta, "x", viestit));
  std::string syy;
  ASSERT_TRUE(TallennaSirunTila(*lähde.siru, kansio / "siru.hex", &syy)) << syy;
  // The saved file is the state text byte for byte, with nothing added around it.
  EXPECT_EQ(testi::LueTiedosto(kansio / "siru.hex"), teksti);
  Siru kohde(Malli::PIC16F873);
  ASSERT_TRUE(LataaSirunTila(*kohde.siru, kansio / "siru.hex", viestit));
  EXPECT_EQ(SirunTilaTeksti(*kohde.siru), teksti);
  // Both loads report to the same object, so this covers the first one as well.
  EXPECT_TRUE(viestit.viestit.empty());
}

// --- the user's HEX file -----------------------------------------------------

// The window's message as it is, and for a file that cannot be opened or
// read the system's cause on a line of its own.
TEST(HexTiedosto, AvausvirheeseenLisätäänSyy) {
  testi::TilapäinenKansio kansio;
  // The two files differ only in the checksum, where D1 is right. Neither has an end record, and
  // the good one is still accepted: the rule that makes a state file incomplete without it does
  // not hold for the user's HEX file.
  testi::KirjoitaTiedosto(kansio / "rikki.hex", ":020000000528D2\r\n");
  testi::KirjoitaTiedosto(kansio / "hyvä.hex", ":020000000528D1\r\n");
  const std::string puuttuu = kansio / "ei-ole.hex";
  const std::string hakemisto = kansio.polku().string();
  const struct {
    std::string nimi;
    bool onnistui;
    std::vector<std::string> viestit;
  } tapaukset[] = {
      {kansio / "hyvä.hex", true, {}},
      {kansio / "rikki.hex", false, {kVirheellinenSumma}},
      {puuttuu,
       false,
       {EiLöydyViesti(puuttuu) +
        "\nSyy: " + std::make_error_code(std::errc::no_such_file_or_directory).message()}},
      {hakemisto,
       false,
       {EiLöydyViesti(hakemisto) +
        "\nSyy: " + std::make_error_code(std::errc::is_a_directory).message()}},
  };
  for (const auto& t : tapaukset) {
    // A new state for each case, so nothing an earlier load left can affect the next result.
    auto tila = std::make_unique<OhjelmoijaTila>();
    HiljaisetViestit viestit;
    EXPECT_EQ(LataaHexTiedosto(*tila, viestit, t.nimi), t.onnistui) << t.nimi;
    EXPECT_EQ(viestit.viestit, t.viestit);
  }
}

}  // namespace
}  // namespace sirutin::cli
