// SPDX-License-Identifier: GPL-3.0-or-later
// What kirjoita and vertaa take from a file and what vertaa claims, end to
// end on both paths (the simulated chip on the serial port, and behind the
// simulated FTDI adapter): an empty file and words beyond the chip are
// refused before the port is opened, records after the end record are warned
// of, a 629-family file's word at the calibration address is the chip's, and
// protection is told only from the configuration word that was read.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_ajo.h"
#include "piirit/malli.h"
#include "sim/simuloitu_siru.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin::testi {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The two ways to the simulated chip.
class MolemmatPolut : public ::testing::TestWithParam<const char*> {
 protected:
  // The port option for a chip of `malli` whose state is siru.hex.
  std::string Portti(const std::string& malli) const {
    return std::string(GetParam()) + malli + ":" + (kansio / "siru.hex");
  }
  Ajo Aja(const std::vector<std::string>& argumentit) const {
    return AjaCli(argumentit, kansio.polku());
  }
  void Siru(const Kuva& kuva) const { KirjoitaTiedosto(kansio / "siru.hex", kuva.Hex()); }
  std::string SirunTila() const { return LueTiedosto(kansio / "siru.hex"); }

  TilapäinenKansio kansio;
};

std::string PolunNimi(const ::testing::TestParamInfo<const char*>& info) {
  return std::string(info.param) == "sim:" ? "Sarja" : "Ftdi";
}

#define MOLEMMILLA(nimi) \
  INSTANTIATE_TEST_SUITE_P(Polut, nimi, ::testing::Values("sim:", "sim-ftdi:"), PolunNimi)

// --- refused before the port is opened ------------------------------------------------

// A file that sets nothing would write only a configuration word formed from
// the options, and would compare equal to any chip. Neither command touches
// the chip: its state file stays byte for byte.
class TyhjäTiedosto : public MolemmatPolut {};

TEST_P(TyhjäTiedosto, HylätäänEnnenPorttia) {
  Siru(Kuva{{{0, 0x2805}}, {}, 0x3F72, {}});
  const std::string ennen = SirunTila();
  const struct {
    const char* nimi;
    std::string sisältö;
  } tiedostot[] = {
      {"nolla", ""},
      {"vain loppu", ":00000001FF\r\n"},
      {"muistin ulkopuolella", Tietue(0x6000, {0x05, 0x28}) + ":00000001FF\r\n"},
  };
  for (const auto& t : tiedostot) {
    SCOPED_TRACE(t.nimi);
    KirjoitaTiedosto(kansio / "tyhjä.hex", t.sisältö);
    for (const char* komento : {"kirjoita", "vertaa"}) {
      SCOPED_TRACE(komento);
      const Ajo ajo =
          Aja({komento, "tyhjä.hex", "--portti", Portti("16F877"), "--kontrolleri", "16F877"});
      EXPECT_EQ(ajo.koodi, 1);
      EXPECT_THAT(ajo.virheet, HasSubstr("ei ole yhtään datatietuetta"));
      EXPECT_EQ(ajo.ulos, "");
      EXPECT_EQ(SirunTila(), ennen);
    }
  }
}
MOLEMMILLA(TyhjäTiedosto);

// A 16F84 decodes ten address bits: words at 0x400 and 0x401 land on 0x000
// and 0x001. vertaa would read those and report no difference, so it refuses
// the file as kirjoita does.
class SanatMuistinYli : public MolemmatPolut {};

TEST_P(SanatMuistinYli, VertaaHylkääKutenKirjoita) {
  Siru(Kuva{{{0, 0x2805}, {1, 0x0123}}, {}, 0x3FF1, {}});
  const std::string ennen = SirunTila();
  KirjoitaTiedosto(kansio / "kuva.hex",
                   Kuva{{{0x400, 0x2805}, {0x401, 0x0123}}, {}, 0x3FF1, {}}.Hex());
  const Ajo vertailu = Aja({"vertaa", "kuva.hex", "--portti", Portti("16F84")});
  EXPECT_EQ(vertailu.koodi, 1);
  EXPECT_EQ(vertailu.ulos, "");  // no "eroja: 0"
  EXPECT_THAT(vertailu.virheet, HasSubstr("osoitteessa 0400, mutta 16F84:n ohjelmamuisti on "
                                          "0000-03FF. Tiedostoa ei verrata"));
  const Ajo kirjoitus = Aja({"kirjoita", "kuva.hex", "--portti", Portti("16F84")});
  EXPECT_EQ(kirjoitus.koodi, 1);
  EXPECT_THAT(kirjoitus.virheet, HasSubstr("osoitteessa 0400, mutta 16F84:n ohjelmamuisti on "
                                           "0000-03FF. Tiedostoa ei kirjoiteta"));
  EXPECT_EQ(SirunTila(), ennen);
  // An EEPROM byte past the chip's end is refused alike.
  KirjoitaTiedosto(kansio / "data.hex", Kuva{{{0, 0x2805}}, {}, 0x3FF1, {{0x40, 0x11}}}.Hex());
  const Ajo data = Aja({"vertaa", "data.hex", "--portti", Portti("16F84")});
  EXPECT_EQ(data.koodi, 1);
  EXPECT_THAT(data.virheet, HasSubstr("osoitteessa 2140"));
  EXPECT_EQ(data.ulos, "");
}
MOLEMMILLA(SanatMuistinYli);

// --- records after the end record ---------------------------------------------------------

class TietueitaLopunJälkeen : public MolemmatPolut {};

TEST_P(TietueitaLopunJälkeen, VaroitetaanJaJätetäänPois) {
  const std::string sisältö = Kuva{{{0, 0x2805}}, {}, 0x3F72, {}}.Hex() +
                              Tietue(2 * 5, {0x55, 0x01});  // word 5 after the end
  KirjoitaTiedosto(kansio / "kuva.hex", sisältö);
  const Ajo kirjoitus = Aja({"kirjoita", "kuva.hex", "--portti", Portti("16F877")});
  ASSERT_EQ(kirjoitus.koodi, 0) << kirjoitus.virheet;
  EXPECT_THAT(kirjoitus.virheet, HasSubstr("datatietueita loppumerkinnän (end-of-file-tietue) "
                                           "jälkeen"));
  const auto siru = Lataa(kansio / "siru.hex");
  EXPECT_EQ(siru->OhjelmaMuisti[0].Arvo, 0x2805);
  EXPECT_EQ(siru->OhjelmaMuisti[5].Arvo, 0x3FFF);  // left out, as the warning says

  const Ajo vertailu = Aja({"vertaa", "kuva.hex", "--portti", Portti("16F877")});
  EXPECT_EQ(vertailu.koodi, 0) << vertailu.virheet;
  EXPECT_EQ(vertailu.ulos, "eroja: 0\n");
  EXPECT_THAT(vertailu.virheet, HasSubstr("loppumerkinnän (end-of-file-tietue) jälkeen"));

  // A file that ends at its end record says nothing of the kind.
  KirjoitaTiedosto(kansio / "kuva.hex", Kuva{{{0, 0x2805}}, {}, 0x3F72, {}}.Hex());
  const Ajo ehjä = Aja({"kirjoita", "kuva.hex", "--portti", Portti("16F877")});
  EXPECT_EQ(ehjä.koodi, 0);
  EXPECT_EQ(ehjä.virheet, "");
}
MOLEMMILLA(TietueitaLopunJälkeen);

// --- the factory calibration word of the 629 family ------------------------------------------

struct KalibroituTapaus {
  const char* malli;
  const char* polku;
};

void PrintTo(const KalibroituTapaus& t, std::ostream* virta) {
  *virta << t.polku << t.malli;
}

class Kalibrointisana : public ::testing::TestWithParam<KalibroituTapaus> {};

// The file's word at 0x3FF is not written, and the note says why; vertaa
// takes the chip's own word there as no difference. Which word that is comes
// from the chip's row.
TEST_P(Kalibrointisana, TiedostonSanaJätetäänJaSanotaanMiksi) {
  const KalibroituTapaus& t = GetParam();
  TilapäinenKansio kansio;
  const std::string portti = std::string(t.polku) + t.malli + ":" + (kansio / "siru.hex");
  const int oscCal = PiirinRivi(*MalliNimestä(t.malli)).oscCal;
  ASSERT_GE(oscCal, 0);
  KirjoitaTiedosto(kansio / "kuva.hex",
                   Kuva{{{0, 0x2805}, {1, 0x0123}, {oscCal, 0x3480}}, {}, 0x31F4, {}}.Hex());

  const Ajo kirjoitus = AjaCli({"kirjoita", "kuva.hex", "--portti", portti}, kansio.polku());
  ASSERT_EQ(kirjoitus.koodi, 0) << kirjoitus.virheet;
  EXPECT_THAT(
      kirjoitus.virheet,
      HasSubstr("tiedoston sana osoitteessa 03FF jätetään kirjoittamatta: " + std::string(t.malli) +
                ":n osoitteessa 03FF on tehtaan oskillaattorin kalibrointisana (OSCCAL)"));
  auto siru = Lataa(kansio / "siru.hex");
  EXPECT_EQ(siru->OhjelmaMuisti[oscCal].Arvo, SimuloituSiru::kTehtaanOscCal);
  EXPECT_EQ(siru->OhjelmaMuisti[1].Arvo, 0x0123);

  const std::string ennen = LueTiedosto(kansio / "siru.hex");
  const Ajo vertailu = AjaCli({"vertaa", "kuva.hex", "--portti", portti}, kansio.polku());
  EXPECT_EQ(vertailu.koodi, 0) << vertailu.ulos << vertailu.virheet;
  EXPECT_EQ(vertailu.ulos, "eroja: 0\n");
  EXPECT_THAT(vertailu.virheet, HasSubstr("jätetään vertaamatta"));
  // A real difference elsewhere is still one.
  KirjoitaTiedosto(kansio / "toinen.hex",
                   Kuva{{{0, 0x2805}, {1, 0x0124}, {oscCal, 0x3480}}, {}, 0x31F4, {}}.Hex());
  const Ajo eri = AjaCli({"vertaa", "toinen.hex", "--portti", portti}, kansio.polku());
  EXPECT_EQ(eri.koodi, 1);
  EXPECT_EQ(Rivit(eri.ulos), (std::vector<std::string>{"eroja: 1", "0001: 0124 0123"}));
  EXPECT_EQ(LueTiedosto(kansio / "siru.hex"), ennen);
}

INSTANTIATE_TEST_SUITE_P(Perhe, Kalibrointisana,
                         ::testing::Values(KalibroituTapaus{"12F629", "sim:"},
                                           KalibroituTapaus{"12F675", "sim-ftdi:"},
                                           KalibroituTapaus{"16F630", "sim-ftdi:"},
                                           KalibroituTapaus{"16F676", "sim:"}),
                         [](const auto& info) {
                           return std::string("PIC") + info.param.malli +
                                  (std::string(info.param.polku) == "sim:" ? "Sarja" : "Ftdi");
                         });

// --- vertaa claims protection only from the word it read ----------------------------------

class VertaaSuojaus : public MolemmatPolut {};

// A file without a configuration word on a blank, unprotected chip: nothing
// to say about protection.
TEST_P(VertaaSuojaus, SuojaamatonSiruIlmanTiedostonKonfiguraatiota) {
  Siru(Kuva{{{0, 0x2805}}, {}, std::nullopt, {}});
  KirjoitaTiedosto(kansio / "kuva.hex", Kuva{{{0, 0x2805}}, {}, std::nullopt, {}}.Hex());
  const Ajo ajo = Aja({"vertaa", "kuva.hex", "--portti", Portti("16F877")});
  EXPECT_EQ(ajo.koodi, 0) << ajo.virheet;
  EXPECT_EQ(ajo.ulos, "eroja: 0\n");
  EXPECT_EQ(ajo.virheet, "");
  const Ajo tunnistus = Aja({"tunnista", "--portti", Portti("16F877")});
  EXPECT_THAT(tunnistus.ulos, HasSubstr("suojattu: ei"));
}

// A protected chip whose compared locations all read 0: the configuration
// word read says protected, so it is no missing chip.
TEST_P(VertaaSuojaus, SuojattuSiruJonkaPaikatLukevatNollaa) {
  const struct {
    const char* malli;
    int konfig;
  } sirut[] = {{"16F877", 0x0E31}, {"16F84A", 0x000D}};
  for (const auto& s : sirut) {
    SCOPED_TRACE(s.malli);
    Siru(Kuva{{{0, 0x2805}, {1, 0x0123}}, {}, s.konfig, {}});
    const std::string ennen = SirunTila();
    KirjoitaTiedosto(kansio / "kuva.hex",
                     Kuva{{{0, 0x2805}, {1, 0x0123}}, {}, std::nullopt, {}}.Hex());
    const Ajo ajo = Aja({"vertaa", "kuva.hex", "--portti", Portti(s.malli)});
    EXPECT_EQ(ajo.koodi, 1);
    EXPECT_THAT(ajo.virheet, HasSubstr("kontrolleri on koodisuojattu"));
    EXPECT_THAT(ajo.virheet, Not(HasSubstr("pelkkiä nollia")));
    EXPECT_EQ(Rivit(ajo.ulos),
              (std::vector<std::string>{"eroja: 2", "0000: 2805 0000", "0001: 0123 0000"}));
    EXPECT_EQ(SirunTila(), ennen);
  }
}
MOLEMMILLA(VertaaSuojaus);

}  // namespace
}  // namespace sirutin::testi
