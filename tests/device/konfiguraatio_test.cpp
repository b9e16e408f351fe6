// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration word: what a word means on each model, and the word the
// write is about to send.
#include "device/konfiguraatio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "device/ohjelmoi.h"
#include "laite_testi.h"
#include "testinimet.h"

namespace sirutin {

// Stands in sirutin itself, not in the unnamed namespace below: gtest finds PrintTo by
// argument-dependent lookup, which does not look into an unnamed namespace nested in the
// argument's own.
void PrintTo(const Tieto& t, std::ostream* virta) {
  *virta << t.nimi << ": " << t.arvo;
}

namespace {

// Keyed by name so that a case can look up single facts. The order is lost, and of two facts with
// the same name the later one wins, so a repeated name would not show here; the fixed-order test
// below compares the whole list and would catch it.
std::map<std::string, std::string> Kartta(const std::vector<Tieto>& tiedot) {
  std::map<std::string, std::string> kartta;
  for (const Tieto& t : tiedot) kartta[t.nimi] = t.arvo;
  return kartta;
}

// One row of the decoding table. Facts missing from `odotetut` are not checked, so a row stays
// valid when the decoder gains another fact.
struct Tulkinta {
  Malli malli;
  uint16_t sana;
  std::map<std::string, std::string> odotetut;  // the facts the case is about
};

// Without this gtest would dump the struct's bytes on a failure. The word comes out in hex without
// prefix or padding: 0x000E prints as "e".
void PrintTo(const Tulkinta& t, std::ostream* virta) {
  *virta << MallinNimi(t.malli) << " " << std::hex << t.sana;
}

class Konfiguraatio : public ::testing::TestWithParam<Tulkinta> {};

TEST_P(Konfiguraatio, DecodesTheWordForTheModel) {
  const auto tiedot = Kartta(KonfiguraationTiedot(GetParam().malli, GetParam().sana));
  for (const auto& [nimi, arvo] : GetParam().odotetut) {
    // Must come before the at() below, which throws on a missing name. It ends the case at the
    // first missing fact, while a wrong value only marks a failure and lets the remaining facts be
    // compared.
    ASSERT_TRUE(tiedot.count(nimi)) << nimi;
    EXPECT_EQ(tiedot.at(nimi), arvo) << nimi;
  }
}

// The rows can be checked bit by bit. On the 16F877, 0x2F21 has 10 in bits 13-12 and again in bits
// 5-4, hence "10 10"; 0x3E31, 0x3D31 and 0x3731 differ from 0x3F31 by one cleared bit each: 8, 9
// and 11. On the 16F84, the low four bits of 0x3FF1 are 0001: oscillator 01 is XT, watchdog bit 0
// is off, and start-up timer bit 0 is on, as that bit is active low.
INSTANTIATE_TEST_SUITE_P(
    Taulukko, Konfiguraatio,
    ::testing::Values(
        // The write's own word for a 16F84 with XT: nothing protected.
        Tulkinta{Malli::PIC16F84,
                 0x3FF1,
                 {{"suojattu", "ei"},
                  {"oskillaattori", "XT"},
                  {"watchdog", "ei"},
                  {"käynnistysajastin", "kyllä"},
                  {"suojausbitit", "kaikki 1"},
                  {"ohjelmasuojaus", "ei"},
                  {"datasuojaus", "ei"}}},
        // A 16F87x word on a 16F84: the protection bits are mixed, read as protected.
        Tulkinta{Malli::PIC16F84,
                 0x3F31,
                 {{"suojattu", "kyllä"},
                  {"suojausbitit", "sekaisin (tulkitaan suojatuksi)"},
                  {"ohjelmasuojaus", "0000-03FF"},
                  {"datasuojaus", "kyllä"}}},
        Tulkinta{Malli::PIC16F84A,
                 0x000E,
                 {{"suojattu", "kyllä"},
                  {"oskillaattori", "HS"},
                  {"watchdog", "kyllä"},
                  {"käynnistysajastin", "ei"},
                  {"suojausbitit", "kaikki 0"},
                  {"ohjelmasuojaus", "0000-03FF"}}},
        Tulkinta{Malli::PIC16F84, 0x3FFF, {{"oskillaattori", "RC"}, {"suojattu", "ei"}}},
        // The same 0x3F31 on a 16F87x: brown-out and low-voltage programming off.
        Tulkinta{Malli::PIC16F877,
                 0x3F31,
                 {{"suojattu", "ei"},
                  {"oskillaattori", "XT"},
                  {"käynnistysajastin", "kyllä"},
                  {"alijännitenollaus", "ei"},
                  {"matalajänniteohjelmointi", "ei"},
                  {"virheenjäljitin", "ei"},
                  {"ohjelmakirjoitus", "sallittu"},
                  {"suojausparit", "11 11"},
                  {"ohjelmasuojaus", "ei"},
                  {"datasuojaus", "ei"}}},
        Tulkinta{Malli::PIC16F877,
                 0x3FF1,
                 {{"alijännitenollaus", "kyllä"}, {"matalajänniteohjelmointi", "kyllä"}}},
        // The pairs CP1:CP0 11/10/01/00 on the 16F876/7, 16F873/4 and 16F870/1/2.
        Tulkinta{Malli::PIC16F877,
                 0x2F21,
                 {{"suojattu", "kyllä"},
                  {"suojausparit", "10 10"},
                  {"ohjelmasuojaus", "1F00-1FFF"},
                  {"datasuojaus", "ei"}}},
        Tulkinta{
            Malli::PIC16F876, 0x1F11, {{"suojausparit", "01 01"}, {"ohjelmasuojaus", "1000-1FFF"}}},
        Tulkinta{
            Malli::PIC16F877, 0x0F01, {{"suojausparit", "00 00"}, {"ohjelmasuojaus", "0000-1FFF"}}},
        Tulkinta{Malli::PIC16F874, 0x2F21, {{"ohjelmasuojaus", "0F00-0FFF"}}},
        Tulkinta{Malli::PIC16F873, 0x1F11, {{"ohjelmasuojaus", "0800-0FFF"}}},
        Tulkinta{Malli::PIC16F873, 0x0F01, {{"ohjelmasuojaus", "0000-0FFF"}}},
        // Pairs the 16F870/1/2 do not define: read as the whole memory.
        Tulkinta{Malli::PIC16F870, 0x2F21, {{"ohjelmasuojaus", "0000-07FF"}}},
        Tulkinta{Malli::PIC16F872, 0x3F31, {{"ohjelmasuojaus", "ei"}}},
        // CPD, DEBUG and WRT, each on its own.
        Tulkinta{Malli::PIC16F877,
                 0x3E31,
                 {{"suojattu", "kyllä"}, {"datasuojaus", "kyllä"}, {"ohjelmasuojaus", "ei"}}},
        Tulkinta{Malli::PIC16F877, 0x3731, {{"virheenjäljitin", "kyllä"}, {"suojattu", "ei"}}},
        Tulkinta{Malli::PIC16F877, 0x3D31, {{"ohjelmakirjoitus", "estetty"}}}),
    [](const auto& info) {
      // gtest requires unique names within an instantiation, so a model and word pair may appear
      // in the table only once.
      return testi::Testinimi({testi::Piiri(info.param.malli), testi::Heksa(info.param.sana)});
    });

// A plain TEST may share the fixture's name, because the parameterised cases run under the
// prefixed suite name Taulukko/Konfiguraatio. The comparison is of whole lists: a fact added,
// dropped or moved in the decoder needs a change here too.
TEST(Konfiguraatio, FactsComeInAFixedOrderPerFamily) {
  auto nimet = [](Malli malli) {
    std::vector<std::string> tulos;
    for (const Tieto& t : KonfiguraationTiedot(malli, 0x3FFF)) tulos.push_back(t.nimi);
    return tulos;
  };
  EXPECT_EQ(nimet(Malli::PIC16F84),
            (std::vector<std::string>{"suojattu", "oskillaattori", "watchdog", "käynnistysajastin",
                                      "suojausbitit", "ohjelmasuojaus", "datasuojaus"}));
  EXPECT_EQ(nimet(Malli::PIC16F873),
            (std::vector<std::string>{"suojattu", "oskillaattori", "watchdog", "käynnistysajastin",
                                      "alijännitenollaus", "matalajänniteohjelmointi",
                                      "virheenjäljitin", "ohjelmakirjoitus", "suojausparit",
                                      "ohjelmasuojaus", "datasuojaus"}));
}

TEST(Konfiguraatio, ProtectionDescription) {
  EXPECT_EQ(SuojauksenKuvaus(Malli::PIC16F84, 0x3F31), "ohjelmamuisti 0000-03FF, datamuisti");
  // 0x2E21 is 0x2F21 with bit 8 cleared as well: the pairs 10 10 give the program range and bit 8
  // adds the data memory.
  EXPECT_EQ(SuojauksenKuvaus(Malli::PIC16F877, 0x2E21), "ohjelmamuisti 1F00-1FFF, datamuisti");
  EXPECT_EQ(SuojauksenKuvaus(Malli::PIC16F877, 0x3E31), "datamuisti");
  EXPECT_EQ(SuojauksenKuvaus(Malli::PIC16F877, 0x3F31), "");
  // The same word gives opposite answers on the two models, so the judgement cannot be made from
  // the word alone.
  EXPECT_TRUE(Suojaava(Malli::PIC16F84, 0x3F31));
  EXPECT_FALSE(Suojaava(Malli::PIC16F877, 0x3F31));
}

// The word the warning judges must be the word the write sends.
struct Valinta {
  // Copied to the window fields of the same names before the write.
  int pic, osk, watchdog;
  // Empty leaves the configuration memory as the fresh state has it; a value stands for a word
  // that came with the loaded file.
  std::optional<int16_t> tiedostosta;
};

class KirjoitettavaSana : public ::testing::TestWithParam<Valinta> {};

TEST_P(KirjoitettavaSana, IsTheWordTheWriteSends) {
  const Valinta v = GetParam();
  // All 14 bits stored as written, and quick enough for every option's burn delay.
  testi::LaiteTesti t(Malli::PIC16F84A);
  // Replaces the group the LaiteTesti constructor chose from its model. The simulated chip stays a
  // 16F84A whatever `pic` says.
  t.ikkuna.pic = v.pic;
  t.ikkuna.osk = v.osk;
  t.ikkuna.watchdog = v.watchdog;
  if (v.tiedostosta) t.tila.KonfigMuisti[osoite::kKonfigSana] = {*v.tiedostosta, true};
  // Taken before the write, from the same state and window the write then uses, so nothing the
  // write changes can leak into the expected word.
  const int16_t sana = KirjoitettavaKonfiguraatio(t.tila, t.ikkuna);
  // A write that did not finish may never have reached the configuration word, so the comparison
  // below would mean nothing.
  ASSERT_EQ(Ohjelmoi(t.tila, t.linkki, t.ikkuna), KirjoituksenTulos::Valmis);
  EXPECT_EQ(t.siru.KonfigSana(0x2007), sana);
}

// The rows fix no expected word, only that the two computations agree. The last one puts a file's
// word beside window choices, and two others set `osk` or `pic` to -1.
INSTANTIATE_TEST_SUITE_P(Valinnat, KirjoitettavaSana,
                         ::testing::Values(Valinta{0, 2, 1, {}}, Valinta{2, 1, 0, {}},
                                           Valinta{0, 0, 0, {}}, Valinta{3, 3, 1, {}},
                                           Valinta{1, -1, 0, {}}, Valinta{-1, 1, 0, {}},
                                           Valinta{0, 1, 0, int16_t{0x3F72}}),
                         [](const auto& info) {
                           const Valinta& v = info.param;
                           // gtest accepts only letters, digits and underscores in a name, so a
                           // raw -1 could not be used. Parts that do not apply are passed as empty
                           // strings.
                           return testi::Testinimi(
                               {"pic" + testi::Luku(v.pic), "osk" + testi::Luku(v.osk),
                                v.watchdog ? "watchdog" : "",
                                v.tiedostosta ? "tiedosto" + testi::Heksa(*v.tiedostosta) : ""});
                         });

}  // namespace
}  // namespace sirutin
