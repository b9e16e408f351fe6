// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "piirit/malli.h"
#include "piirit/piirit.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin {
namespace {

// The rows of the chips added after the 16F84/87x, against their documents.
struct RiviTapaus {
  Malli malli;
  const char* nimi;
  uint16_t laiteTunnus;
  uint16_t revisio;
  int ohjelma;
  int data;
  int ryhmä;
  Kirjoitustapa kirjoitus;
  int konfigSanoja;
  uint16_t konfigYkköset;  // unimplemented bits of 0x2007 that read 1
};

class RiviTesti : public ::testing::TestWithParam<RiviTapaus> {};

TEST_P(RiviTesti, RowMatchesTheDocuments) {
  const auto& t = GetParam();
  const Piiri& p = PiirinRivi(t.malli);
  EXPECT_EQ(p.malli, t.malli);
  EXPECT_EQ(MallinNimi(t.malli), t.nimi);
  EXPECT_EQ(MalliNimestä(t.nimi), t.malli);
  EXPECT_EQ(MallinLaiteTunnus(t.malli), t.laiteTunnus);
  EXPECT_EQ(p.revisioMaski, t.revisio);
  EXPECT_EQ(MallinOhjelmaKoko(t.malli), t.ohjelma);
  EXPECT_EQ(MallinDataKoko(t.malli), t.data);
  EXPECT_EQ(MallinRyhmä(t.malli), t.ryhmä);
  EXPECT_EQ(p.kirjoitus, t.kirjoitus);
  EXPECT_EQ(p.konfigMäärä, t.konfigSanoja);
  EXPECT_EQ(MallinKonfigYkköset(t.malli), t.konfigYkköset);
}

INSTANTIATE_TEST_SUITE_P(
    Uudet, RiviTesti,
    ::testing::Values(RiviTapaus{Malli::PIC16F873A, "16F873A", 0x0E40, 0x0F, 4096, 128, 2,
                                 Kirjoitustapa::Lohko8, 1, 0x1030},
                      RiviTapaus{Malli::PIC16F874A, "16F874A", 0x0E60, 0x0F, 4096, 128, 2,
                                 Kirjoitustapa::Lohko8, 1, 0x1030},
                      RiviTapaus{Malli::PIC16F876A, "16F876A", 0x0E00, 0x0F, 8192, 256, 3,
                                 Kirjoitustapa::Lohko8, 1, 0x1030},
                      RiviTapaus{Malli::PIC16F877A, "16F877A", 0x0E20, 0x0F, 8192, 256, 3,
                                 Kirjoitustapa::Lohko8, 1, 0x1030},
                      RiviTapaus{Malli::PIC16F627A, "16F627A", 0x1040, 0x1F, 1024, 128, -1,
                                 Kirjoitustapa::VainOhjelmointi, 1, 0x1E00},
                      RiviTapaus{Malli::PIC16F628A, "16F628A", 0x1060, 0x1F, 2048, 128, -1,
                                 Kirjoitustapa::VainOhjelmointi, 1, 0x1E00},
                      RiviTapaus{Malli::PIC16F648A, "16F648A", 0x1100, 0x1F, 4096, 256, -1,
                                 Kirjoitustapa::VainOhjelmointi, 1, 0x1E00},
                      RiviTapaus{Malli::PIC16F818, "16F818", 0x04C0, 0x0F, 1024, 128, -1,
                                 Kirjoitustapa::Lohko4, 1, 0},
                      RiviTapaus{Malli::PIC16F819, "16F819", 0x04E0, 0x0F, 2048, 256, -1,
                                 Kirjoitustapa::Lohko4, 1, 0},
                      RiviTapaus{Malli::PIC16F87, "16F87", 0x0720, 0x0F, 4096, 256, -1,
                                 Kirjoitustapa::Lohko4, 2, 0},
                      RiviTapaus{Malli::PIC16F88, "16F88", 0x0760, 0x0F, 4096, 256, -1,
                                 Kirjoitustapa::Lohko4, 2, 0},
                      // Bits 11-9 of a 629/675 read 0, not 1.
                      RiviTapaus{Malli::PIC12F629, "12F629", 0x0F80, 0x1F, 1024, 128, -1,
                                 Kirjoitustapa::VainOhjelmointi, 1, 0},
                      RiviTapaus{Malli::PIC12F675, "12F675", 0x0FC0, 0x1F, 1024, 128, -1,
                                 Kirjoitustapa::VainOhjelmointi, 1, 0},
                      RiviTapaus{Malli::PIC16F630, "16F630", 0x10C0, 0x1F, 1024, 128, -1,
                                 Kirjoitustapa::VainOhjelmointi, 1, 0},
                      RiviTapaus{Malli::PIC16F676, "16F676", 0x10E0, 0x1F, 1024, 128, -1,
                                 Kirjoitustapa::VainOhjelmointi, 1, 0}),
    [](const ::testing::TestParamInfo<RiviTapaus>& info) {
      return std::string("PIC") + info.param.nimi;
    });

// Every row: the device ID of any revision names its own row and no other.
class TunnisteTesti : public ::testing::TestWithParam<Piiri> {};

TEST_P(TunnisteTesti, EveryRevisionNamesTheRow) {
  const Piiri& p = GetParam();
  for (const int revisio : {0, 1, 0x0F, 0x1F}) {
    const uint16_t sana = LaiteTunnusRevisiolla(p.malli, revisio);
    EXPECT_EQ(sana & ~p.revisioMaski & 0x3FFF, p.laiteTunnus) << revisio;
    EXPECT_EQ(MalliLaiteTunnuksesta(sana), p.malli) << revisio;
  }
}

INSTANTIATE_TEST_SUITE_P(Kaikki,
                         TunnisteTesti,  // Every row but the 16F84's, which has no device ID.
                         ::testing::ValuesIn(kPiirit.begin() + 1, kPiirit.end()),
                         [](const ::testing::TestParamInfo<Piiri>& info) {
                           return std::string("PIC") + info.param.nimi;
                         });

// A chip of an option's size fits the option's limits exactly, or a read of
// the option would miss or alias locations.
TEST(Piirit, ChipsOfAnOptionFitItsLimits) {
  int rivejä = 0;
  for (const Piiri& p : kPiirit) {
    if (p.ryhmä < 0) continue;
    ++rivejä;
    EXPECT_EQ(kRajat[p.ryhmä].OhjelmaLoppu + 1, p.ohjelmaKoko) << p.nimi;
    EXPECT_EQ(kRajat[p.ryhmä].DataLoppu + 1, p.dataKoko) << p.nimi;
  }
  EXPECT_EQ(rivejä, 13);  // 16F84/84A, 16F870-877, 873A-877A
}

TEST(Piirit, NamesAndDeviceIdsAreUnique) {
  std::set<std::string> nimet;
  std::set<uint16_t> tunnisteet;
  for (const Piiri& p : kPiirit) {
    EXPECT_TRUE(nimet.insert(p.nimi).second) << p.nimi;
    EXPECT_TRUE(tunnisteet.insert(p.laiteTunnus & 0x3FE0).second) << p.nimi;
  }
}

// A name of the table split into prefix ("16F"), number and letters.
struct Nimenosat {
  std::string alku;
  int numero = 0;
  std::string kirjaimet;
};

std::optional<Nimenosat> Osat(const std::string& alku, const std::string& loppu) {
  size_t i = 0;
  while (i < loppu.size() && loppu[i] >= '0' && loppu[i] <= '9') ++i;
  if (i == 0) return std::nullopt;
  return Nimenosat{alku, std::stoi(loppu.substr(0, i)), loppu.substr(i)};
}

// The chips of the table that a family's text covers: "16F627A/628A/648A"
// lists them, "16F870–877" is every chip from 870 to 877 with the same
// letters after the number. Empty when the text is not of that form.
std::set<std::string> PerheenPiirit(const std::string& perhe) {
  const size_t f = perhe.find('F');
  if (f == std::string::npos) return {};
  const std::string alku = perhe.substr(0, f + 1);
  std::set<std::string> piirit;
  const std::string viiva = "–";
  size_t kohta = f + 1;
  while (kohta <= perhe.size()) {
    const size_t kauttaviiva = std::min(perhe.find('/', kohta), perhe.size());
    const std::string osa = perhe.substr(kohta, kauttaviiva - kohta);
    const size_t väli = osa.find(viiva);
    const auto ensimmäinen = Osat(alku, osa.substr(0, väli));
    const auto viimeinen =
        väli == std::string::npos ? ensimmäinen : Osat(alku, osa.substr(väli + viiva.size()));
    if (!ensimmäinen || !viimeinen || ensimmäinen->kirjaimet != viimeinen->kirjaimet) return {};
    for (const Piiri& p : kPiirit) {
      const std::string nimi = p.nimi;
      if (!nimi.starts_with(alku)) continue;
      const auto n = Osat(alku, nimi.substr(alku.size()));
      if (n && n->kirjaimet == ensimmäinen->kirjaimet && n->numero >= ensimmäinen->numero &&
          n->numero <= viimeinen->numero) {
        piirit.insert(nimi);
      }
    }
    kohta = kauttaviiva + 1;
  }
  return piirit;
}

// Every text names the chips by these families: each must cover exactly the
// rows that carry it, rows of one family stand together and are written
// the same way, and no family is left out of Perheet().
TEST(Piirit, FamiliesCoverExactlyTheirRows) {
  const std::vector<std::string> perheet = Perheet();
  EXPECT_EQ(perheet.size(), std::set<std::string>(perheet.begin(), perheet.end()).size());
  std::set<std::string> kaikki;
  for (const std::string& perhe : perheet) {
    std::set<std::string> rivit;
    std::optional<Kirjoitustapa> tapa;
    for (const Piiri& p : kPiirit) {
      if (p.perhe != perhe) continue;
      rivit.insert(p.nimi);
      if (tapa) {
        EXPECT_EQ(p.kirjoitus, *tapa) << p.nimi;
      }
      tapa = p.kirjoitus;
    }
    EXPECT_EQ(PerheenPiirit(perhe), rivit) << perhe;
    kaikki.insert(rivit.begin(), rivit.end());
  }
  EXPECT_EQ(kaikki.size(), kPiirit.size());
}

// Code protection of the newer chips: one CP bit, CPD for the EEPROM, and the
// 629/675's OSCCAL word readable under protection.
struct SuojausTapaus {
  const char* nimi;
  Malli malli;
  uint16_t konfig;
  int osoite;
  bool ohjelma;  // OhjelmaSuojattu
  bool data;     // DataSuojattu
  bool päällä;   // SuojausPäällä: the chip is code-protected
};

class UusiSuojausTesti : public ::testing::TestWithParam<SuojausTapaus> {};

TEST_P(UusiSuojausTesti, ProtectionFollowsTheBits) {
  const auto& t = GetParam();
  EXPECT_EQ(OhjelmaSuojattu(t.malli, t.konfig, t.osoite), t.ohjelma);
  EXPECT_EQ(DataSuojattu(t.malli, t.konfig), t.data);
  EXPECT_EQ(SuojausPäällä(t.malli, t.konfig), t.päällä);
}

INSTANTIATE_TEST_SUITE_P(
    Tapaukset, UusiSuojausTesti,
    ::testing::Values(
        SuojausTapaus{"F877A_Blank", Malli::PIC16F877A, 0x3FFF, 0x1FFF, false, false, false},
        // A 16F87x word protecting the top half (pair 13-12 = 01) protects all of it.
        SuojausTapaus{"F877A_Cp", Malli::PIC16F877A, 0x1FFF, 0x0000, true, false, true},
        SuojausTapaus{"F877A_CpdOnly", Malli::PIC16F877A, 0x3EFF, 0x0000, false, true, true},
        SuojausTapaus{"F628A_Cp", Malli::PIC16F628A, 0x1FFF, 0x07FF, true, false, true},
        SuojausTapaus{"F628A_Cpd", Malli::PIC16F628A, 0x3EFF, 0x0000, false, true, true},
        SuojausTapaus{"F88_Cp", Malli::PIC16F88, 0x1FFF, 0x0100, true, false, true},
        SuojausTapaus{"F675_Blank", Malli::PIC12F675, 0x31FF, 0x0000, false, false, false},
        // Bit 13 is band-gap on the 675: clearing it protects nothing.
        SuojausTapaus{"F675_BandGapZero", Malli::PIC12F675, 0x01FF, 0x0000, false, false, false},
        SuojausTapaus{"F675_Cp", Malli::PIC12F675, 0x317F, 0x0000, true, false, true},
        SuojausTapaus{"F675_CpLeavesOsccal", Malli::PIC12F675, 0x317F, 0x03FF, false, false, true},
        SuojausTapaus{"F675_Cpd", Malli::PIC12F675, 0x30FF, 0x0000, false, true, true}),
    [](const ::testing::TestParamInfo<SuojausTapaus>& info) { return info.param.nimi; });

// MCLRE = 0 with the internal oscillator (FOSC 100 or 101) runs the chip's
// own code; every other setting, and every chip without MCLRE, does not.
struct LukitusTapaus {
  const char* nimi;
  Malli malli;
  uint16_t konfig;
  bool käy;
};

class OmaKoodiTesti : public ::testing::TestWithParam<LukitusTapaus> {};

TEST_P(OmaKoodiTesti, OnlyMclrOffWithInternalOscillator) {
  const auto& t = GetParam();
  EXPECT_EQ(OmaKoodiKäy(t.malli, t.konfig), t.käy);
}

INSTANTIATE_TEST_SUITE_P(
    Tapaukset, OmaKoodiTesti,
    ::testing::Values(LukitusTapaus{"F628A_Blank", Malli::PIC16F628A, 0x3FFF, false},
                      LukitusTapaus{"F628A_IntOscNoClkout", Malli::PIC16F628A, 0x3FDC, true},
                      LukitusTapaus{"F628A_IntOscClkout", Malli::PIC16F628A, 0x3FDD, true},
                      LukitusTapaus{"F628A_RcMclrOff", Malli::PIC16F628A, 0x3FDE, false},
                      LukitusTapaus{"F628A_IntOscMclrOn", Malli::PIC16F628A, 0x3FFC, false},
                      LukitusTapaus{"F628A_HsMclrOff", Malli::PIC16F628A, 0x3FCA, false},
                      LukitusTapaus{"F88_IntOsc", Malli::PIC16F88, 0x3F5C, true},
                      LukitusTapaus{"F819_IntOscMclrOn", Malli::PIC16F819, 0x3F7C, false},
                      LukitusTapaus{"F675_IntOsc", Malli::PIC12F675, 0x31DC, true},
                      LukitusTapaus{"F675_IntOscClkout", Malli::PIC12F675, 0x31DD, true},
                      LukitusTapaus{"F675_RcMclrOff", Malli::PIC12F675, 0x31DF, false},
                      LukitusTapaus{"F675_IntOscMclrOn", Malli::PIC12F675, 0x31FC, false},
                      LukitusTapaus{"F877A_AllZero", Malli::PIC16F877A, 0x0000, false},
                      LukitusTapaus{"F84_AllZero", Malli::PIC16F84, 0x0000, false}),
    [](const ::testing::TestParamInfo<LukitusTapaus>& info) { return info.param.nimi; });

// The options' rows hold what the windows always had: limits, first model,
// burn delay and configuration base; an index outside 0-3 is the default.
TEST(KontrolleriRyhmät, HoldTheWindowsOptions) {
  ASSERT_EQ(kRyhmät.size(), 4u);
  EXPECT_STREQ(RyhmänRivi(0).nimi, "16F84");
  EXPECT_EQ(PiirinRivi(RyhmänRivi(0).ensimmäinen).polttoviive, 20);
  EXPECT_EQ(PiirinRivi(RyhmänRivi(0).ensimmäinen).konfigPohja, 0x3FF0);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(PiirinRivi(RyhmänRivi(i).ensimmäinen).polttoviive, 5) << i;
    EXPECT_EQ(PiirinRivi(RyhmänRivi(i).ensimmäinen).konfigPohja, 0x3F30) << i;
  }
  for (int i = 0; i < 4; ++i) {
    const Malli m = RyhmänRivi(i).ensimmäinen;
    EXPECT_EQ(MallinRyhmä(m), i) << i;
    EXPECT_EQ(kRajat[i].OhjelmaLoppu + 1, MallinOhjelmaKoko(m)) << i;
    EXPECT_EQ(kRajat[i].DataLoppu + 1, MallinDataKoko(m)) << i;
  }
  EXPECT_STREQ(RyhmänRivi(-1).nimi, "16F870/1/2");
  EXPECT_STREQ(RyhmänRivi(4).nimi, "16F870/1/2");
}

// The programmer waits the documents' longest times.
// The erase writes the ID words with the 87xA's own block write: only its
// rows may ask for that.
TEST(Piirit, IdWordsAfterTheEraseOnlyOnThe87xA) {
  for (const Piiri& p : kPiirit) {
    EXPECT_EQ(p.tunnuksetAina, p.kirjoitus == Kirjoitustapa::Lohko8) << p.nimi;
  }
}

TEST(Piirit, MaximumTimesCoverTheTypical) {
  for (const Piiri& p : kPiirit) {
    EXPECT_GE(p.maksimi.ohjelma, p.tyypillinen.ohjelma) << p.nimi;
    EXPECT_GE(p.maksimi.data, p.tyypillinen.data) << p.nimi;
    EXPECT_GE(p.maksimi.bulkPoisto, p.tyypillinen.bulkPoisto) << p.nimi;
    EXPECT_GE(p.maksimi.piiriPoisto, p.tyypillinen.piiriPoisto) << p.nimi;
    EXPECT_GT(p.maksimi.ohjelma, 0u) << p.nimi;
  }
}

// What a row must hold together for the programmer's sequences to work on
// it: each fault named. Checked on every row, and on rows a new chip would
// bring, so that a new chip of a known family is one row.
bool Potenssi2(int n) {
  return n > 0 && (n & (n - 1)) == 0;
}

std::vector<std::string> RivinViat(const Piiri& p) {
  std::vector<std::string> viat;
  auto Vaadi = [&viat](bool ehto, const char* vika) {
    if (!ehto) viat.emplace_back(vika);
  };
  // Program memory 0x0000-0x1FFF, aliased by its low bits; the EEPROM is
  // addressed by the counter's low eight bits.
  Vaadi(Potenssi2(p.ohjelmaKoko) && p.ohjelmaKoko <= 0x2000, "ohjelmamuisti");
  Vaadi(Potenssi2(p.dataKoko) && p.dataKoko <= 0x100, "datamuisti");
  Vaadi(p.konfigMäärä >= 1 && p.konfigMäärä <= 2, "konfiguraatiosanoja");
  for (int i = 0; i < p.konfigMäärä; ++i) {
    const KonfigKuvaus& k = p.konfig[i];
    Vaadi(k.osoite == osoite::kKonfigAlku + osoite::kKonfigSana + i, "konfiguraation osoite");
    Vaadi(k.osoite <= p.konfigLoppu && p.konfigLoppu <= 0x201F, "konfiguraatioalue");
    Vaadi((k.vertailu & ~k.toteutetut) == 0, "vertailtu bitti ei toteutettu");
  }
  // The calibration word is a program word a protection leaves readable,
  // and its band-gap bits are stored bits of the first word.
  if (p.oscCal >= 0) Vaadi(p.oscCal < p.ohjelmaKoko, "OSCCAL muistin ulkopuolella");
  Vaadi((p.bandGap & ~p.konfig[0].toteutetut) == 0, "band-gap ei toteutettu");
  Vaadi(p.bandGap == 0 || p.oscCal >= 0, "band-gap ilman OSCCALia");
  // A device ID has its revision bits clear; a chip without one reads 0x3FFF.
  if (p.onLaiteTunnus) {
    Vaadi(p.revisioMaski != 0 && (p.laiteTunnus & p.revisioMaski) == 0, "laitetunnus");
  } else {
    Vaadi(p.laiteTunnus == 0x3FFF && p.revisioMaski == 0, "laitetunnuksen puute");
  }
  // A latch block divides program memory; a write ended by the programmer
  // needs an End Programming command that is no other command.
  Vaadi(Potenssi2(p.salpoja) && p.ohjelmaKoko % p.salpoja == 0, "salvat");
  Vaadi((p.salpoja > 1) ==
            (p.kirjoitus == Kirjoitustapa::Lohko8 || p.kirjoitus == Kirjoitustapa::Lohko4),
        "salvat ja kirjoitustapa");
  if (p.salpoja > 1) Vaadi(p.lopetus != 0, "lohko ilman lopetuskomentoa");
  for (int muu : {0x02, 0x03, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0B, 0x18, 0x1F}) {
    if (p.lopetus != 0) Vaadi(p.lopetus != muu, "lopetuskomento on toinen komento");
  }
  // A chip written word by word with no erase before it always gets a
  // configuration word, so it needs a base for a file without one; the
  // others leave the erased word and must have an erase.
  if (p.poisto == Poistotapa::Sanoittain) {
    Vaadi(p.kirjoitus == Kirjoitustapa::Sana84, "sanoittain ilman Sana84:ää");
    Vaadi(p.konfigPohja >= 0 && (p.konfigPohja & ~0x3FFF) == 0, "konfiguraation pohja");
  } else {
    Vaadi(p.kirjoitus != Kirjoitustapa::Sana84, "Sana84 poiston kanssa");
    Vaadi(p.konfigPohja == -1, "pohja piirillä, jonka sana jää poistetuksi");
  }
  if (p.poisto == Poistotapa::PiiriPoisto) Vaadi(p.maksimi.piiriPoisto > 0, "piirin poiston aika");
  if (p.poisto == Poistotapa::BulkPoisto) Vaadi(p.maksimi.bulkPoisto > 0, "massapoiston aika");
  // The burn delay covers at least a typical write of a word and a byte.
  Vaadi(
      p.polttoviive * 1000u >= p.tyypillinen.ohjelma && p.polttoviive * 1000u >= p.tyypillinen.data,
      "polttoviive");
  // Lock-out needs the internal oscillator's bits inside its mask.
  if (p.mclreBitti >= 0) {
    Vaadi(p.sisäOskMaski != 0 && (p.sisäOskArvo & ~p.sisäOskMaski) == 0, "sisäinen oskillaattori");
  }
  return viat;
}

TEST(Piirit, EveryRowHoldsTogether) {
  for (const Piiri& p : kPiirit) {
    EXPECT_EQ(RivinViat(p), std::vector<std::string>{}) << p.nimi;
  }
}

// A chip of a known family in other sizes is one row: a 629/675-family chip
// of 2K words and 256 bytes gets its OSCCAL at its own top word, and holds
// together like the table's rows. A row that breaks a rule is caught.
TEST(Piirit, ANewChipOfAKnownFamilyIsOneRow) {
  constexpr Piiri kIso = piiri::Rivi675(Malli::PIC12F675, "12F6X", "12F629/675", 0x0FC0, 2048, 256);
  EXPECT_EQ(kIso.oscCal, 2047);
  EXPECT_EQ(RivinViat(kIso), std::vector<std::string>{});
  constexpr Piiri k628 = piiri::Rivi628A(Malli::PIC16F628A, "16F6X", 0x1080, 8192, 256);
  EXPECT_EQ(RivinViat(k628), std::vector<std::string>{});

  Piiri rikki = kIso;
  rikki.oscCal = 2048;
  EXPECT_EQ(RivinViat(rikki), std::vector<std::string>{"OSCCAL muistin ulkopuolella"});
  rikki = piiri::Rivi87xA(Malli::PIC16F877A, "16F8X", 0x0E20, 6004, 256, 3);
  EXPECT_EQ(RivinViat(rikki), (std::vector<std::string>{"ohjelmamuisti", "salvat"}));
  rikki = piiri::Rivi818(Malli::PIC16F88, "16F8X", 0x0760, 4096, 256, true);
  rikki.lopetus = 0;
  EXPECT_EQ(RivinViat(rikki), std::vector<std::string>{"lohko ilman lopetuskomentoa"});
  rikki = piiri::Rivi87x(Malli::PIC16F877, "16F8X", 0x09A0, 8192, 256, 3, Suojaustapa::Parit87x);
  rikki.konfigPohja = -1;
  EXPECT_EQ(RivinViat(rikki), std::vector<std::string>{"konfiguraation pohja"});
}

}  // namespace
}  // namespace sirutin
