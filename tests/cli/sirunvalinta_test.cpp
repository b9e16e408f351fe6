// kirjoita decides the chip once: without --kontrolleri the identified chip
// decides what the file is checked against and how it is written; a named
// chip is the one every check, procedure and message reads. The simulated
// chip stands in for a real one (Ympäristö::simuloituTodellisena), so the
// checks run exactly as they do on a serial port.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/komennot.h"
#include "cli/komentorivi.h"
#include "cli_ajo.h"
#include "hex/lataa.h"
#include "piirit/malli.h"

namespace sirutin::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct Ajettu {
  int koodi;
  std::string ulos, virheet;
};

Ajettu Aja(const std::vector<std::string>& sanat, bool todellisena = true) {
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

std::string Portti(const testi::TilapäinenKansio& kansio, Malli malli) {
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
      const Ajettu ajo =
          Aja({"kirjoita", tiedosto, "--portti", Portti(kansio, Malli::PIC16F88)}, todellisena);
      EXPECT_EQ(ajo.koodi, paluu::kValmis) << ajo.virheet;
      SiruOnTiedosto(kansio / "siru.hex", tiedosto, Malli::PIC16F88);
    }
    {
      SCOPED_TRACE("a full 16F877A file");
      testi::TilapäinenKansio kansio;
      testi::KirjoitaTiedosto(kansio / "kuva.hex", TäysiKuva(Malli::PIC16F877A, 0x3F72).Hex());
      const Ajettu ajo =
          Aja({"kirjoita", kansio / "kuva.hex", "--portti", Portti(kansio, Malli::PIC16F877A)},
              todellisena);
      EXPECT_EQ(ajo.koodi, paluu::kValmis) << ajo.virheet;
      SiruOnTiedosto(kansio / "siru.hex", kansio / "kuva.hex", Malli::PIC16F877A);
    }
    {
      SCOPED_TRACE("the file lue saved, onto a blank chip of the same model");
      testi::TilapäinenKansio lähde, kohde;
      testi::KirjoitaTiedosto(lähde / "siru.hex", TäysiKuva(Malli::PIC16F648A, 0x3F62).Hex());
      const Ajettu luku = Aja(
          {"lue", lähde / "luettu.hex", "--portti", Portti(lähde, Malli::PIC16F648A)}, todellisena);
      ASSERT_EQ(luku.koodi, paluu::kValmis) << luku.virheet;
      const Ajettu ajo =
          Aja({"kirjoita", lähde / "luettu.hex", "--portti", Portti(kohde, Malli::PIC16F648A)},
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
  const Ajettu nimetty = Aja({"kirjoita", kansio / "kuva.hex", "--portti",
                              Portti(kansio, Malli::PIC16F877A), "--kontrolleri", "16F877A"});
  EXPECT_EQ(nimetty.koodi, paluu::kEpäonnistui);
  EXPECT_THAT(nimetty.virheet, HasSubstr("16F877A:ssa sitä ei ole"));
  EXPECT_FALSE(testi::fs::exists(kansio / "siru.hex")) << "the port was opened";
  // Not named: the identified chip refuses it before anything is written.
  const Ajettu tunnistettu =
      Aja({"kirjoita", kansio / "kuva.hex", "--portti", Portti(kansio, Malli::PIC16F877A)});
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
  const Ajettu ajo = Aja({"kirjoita", kansio / "kuva.hex", "--portti",
                          Portti(kansio, Malli::PIC16F628A), "--kontrolleri", "16F628A"});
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
    const Ajettu hylätty =
        Aja({"kirjoita", kansio / "kuva.hex", "--portti", Portti(toinen, Malli::PIC16F628A),
             "--kontrolleri", "16F628A", valitsin});
    EXPECT_EQ(hylätty.koodi, paluu::kVääräKäyttö);
    EXPECT_THAT(hylätty.virheet, HasSubstr("muodostavat konfiguraatiosanan vain"));
    EXPECT_THAT(hylätty.virheet, HasSubstr("16F84/84A"));
    EXPECT_FALSE(testi::fs::exists(toinen / "siru.hex")) << "the port was opened";
  }
  // On the simulated 12F675 no word formed for another chip is warned of:
  // nothing but the erased word is written.
  testi::TilapäinenKansio pieni;
  const Ajettu kalibroitu =
      Aja({"kirjoita", kansio / "kuva.hex", "--portti", Portti(pieni, Malli::PIC12F675)}, false);
  EXPECT_EQ(kalibroitu.koodi, paluu::kValmis) << kalibroitu.virheet;
  EXPECT_THAT(kalibroitu.virheet, Not(HasSubstr("3F31")));
  EXPECT_THAT(kalibroitu.virheet, HasSubstr("12F675:n konfiguraatiosana jätetään tyhjäksi"));
}

// A named chip other than the one in the socket is refused without
// --pakota, the same-size A part included; messages name the chip named.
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
      {Malli::PIC16F877, "16F877A", true, paluu::kValmis},
      {Malli::PIC16F877A, "16F877A", false, paluu::kValmis},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(MallinNimi(t.siru) + " " + t.nimetty + (t.pakota ? " --pakota" : ""));
    testi::TilapäinenKansio kansio;
    testi::KirjoitaTiedosto(kansio / "kuva.hex", testi::Kuva{{{0, 0x2805}}, {}, 0x3F72, {}}.Hex());
    std::vector<std::string> sanat{"kirjoita",      kansio / "kuva.hex",
                                   "--portti",      Portti(kansio, t.siru),
                                   "--kontrolleri", t.nimetty};
    if (t.pakota) sanat.push_back("--pakota");
    const Ajettu ajo = Aja(sanat);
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

// A chip that does not answer is named as the chip chosen, not its option.
TEST(Sirunvalinta, ViestiNimeääValitunSirun) {
  testi::TilapäinenKansio kansio;
  testi::KirjoitaTiedosto(kansio / "kuva.hex", testi::Kuva{{{0, 0x2805}}, {}, 0x3F72, {}}.Hex());
  const Ajettu ajo = Aja({"kirjoita", kansio / "kuva.hex", "--portti", "sim:16F84,ylhäällä",
                          "--kontrolleri", "16F876"});
  EXPECT_EQ(ajo.koodi, paluu::kEpäonnistui);
  EXPECT_THAT(ajo.virheet, HasSubstr("valittu kontrolleri on 16F876,"));
  EXPECT_THAT(ajo.virheet, Not(HasSubstr("16F876/7")));
}

}  // namespace
}  // namespace sirutin::cli
