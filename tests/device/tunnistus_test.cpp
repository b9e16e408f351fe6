// SPDX-License-Identifier: GPL-3.0-or-later
// Which chip is in the programmer: the words read, what they tell, the model
// a job goes by and the verdict on a write, against the simulated chip.
#include "device/tunnistus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "device/sirun_luku.h"
#include "laite_testi.h"

namespace sirutin {
namespace {

using testi::LaiteTesti;
using ::testing::HasSubstr;

Tunnisteet Sanat(uint16_t kaikki) {
  return Tunnisteet{{kaikki, kaikki, kaikki, kaikki}, kaikki, kaikki};
}

Tunnisteet Sanat(uint16_t laite, uint16_t konfig) {
  return Tunnisteet{{0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF}, laite, konfig};
}

TEST(Tulkinta, WhatTheWordsTell) {
  const struct {
    Tunnisteet sanat;
    Tunnistustulos tulos;
    std::optional<Malli> malli;
    int revisio;
  } tapaukset[] = {
      {Sanat(0), Tunnistustulos::EiVastausta, std::nullopt, 0},
      {Sanat(0x3FFF), Tunnistustulos::EiVoiTietää, std::nullopt, 0},
      {Sanat(0x3FFF, 0x3FF1), Tunnistustulos::IlmanTunnistetta, Malli::PIC16F84, 0},
      {Tunnisteet{{1, 0x3FFF, 0x3FFF, 0x3FFF}, 0x3FFF, 0x3FFF}, Tunnistustulos::IlmanTunnistetta,
       Malli::PIC16F84, 0},
      {Sanat(0x09A3, 0x3FFF), Tunnistustulos::Malli, Malli::PIC16F877, 3},
      {Sanat(0x0560, 0), Tunnistustulos::Malli, Malli::PIC16F84A, 0},
      {Sanat(0x08FF, 0x3F31), Tunnistustulos::Malli, Malli::PIC16F872, 31},
      {Sanat(0x1234, 0x3FFF), Tunnistustulos::Tuntematon, std::nullopt, 0},
      // A device ID of 0 beside other words: not a missing chip, not a known one.
      {Sanat(0x0000, 0x3FFF), Tunnistustulos::Tuntematon, std::nullopt, 0},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(t.sanat.laiteTunnus);
    const Tunnistus tunnistus = TulkitseTunnisteet(t.sanat);
    EXPECT_EQ(tunnistus.tulos, t.tulos);
    EXPECT_EQ(tunnistus.malli, t.malli);
    EXPECT_EQ(tunnistus.revisio, t.revisio);
  }
}

TEST(Tulkinta, DescriptionSaysWhatCannotBeTold) {
  EXPECT_EQ(LaitteenKuvaus(TulkitseTunnisteet(Sanat(0x09A3, 0x3FFF))), "16F877, revisio 3");
  const std::string tyhjä = LaitteenKuvaus(TulkitseTunnisteet(Sanat(0x3FFF)));
  EXPECT_THAT(tyhjä, HasSubstr("16F84"));
  EXPECT_THAT(tyhjä, HasSubstr("datalinja"));
  EXPECT_THAT(LaitteenKuvaus(TulkitseTunnisteet(Sanat(0x1234, 0x3FFF))), HasSubstr("1234"));
  EXPECT_THAT(LaitteenKuvaus(TulkitseTunnisteet(Sanat(0))), HasSubstr("ei vastausta"));
}

TEST(Tulkinta, ModelAJobGoesBy) {
  EXPECT_EQ(TyönMalli(TulkitseTunnisteet(Sanat(0x09E1, 0x3FFF)), 0), Malli::PIC16F876);
  EXPECT_EQ(TyönMalli(TulkitseTunnisteet(Sanat(0x3FFF, 0x3FF1)), 3), Malli::PIC16F84);
  EXPECT_EQ(TyönMalli(TulkitseTunnisteet(Sanat(0x3FFF)), 2), Malli::PIC16F873);
  EXPECT_EQ(TyönMalli(TulkitseTunnisteet(Sanat(0x3FFF)), std::nullopt), Malli::PIC16F84);
  // An unknown device ID and no option: the largest chip of the table, whose
  // walk covers every chip's program words and EEPROM bytes.
  const Piiri& suurin = PiirinRivi(TyönMalli(TulkitseTunnisteet(Sanat(0x1234, 0)), std::nullopt));
  for (const Piiri& p : kPiirit) {
    EXPECT_LE(p.ohjelmaKoko, suurin.ohjelmaKoko) << p.nimi;
    EXPECT_LE(p.dataKoko, suurin.dataKoko) << p.nimi;
  }
  EXPECT_EQ(suurin.malli, Malli::PIC16F876);  // the first row of the largest size
  EXPECT_EQ(RyhmänNimi(1), "16F870/1/2");
  EXPECT_EQ(RyhmänMalli(3), Malli::PIC16F876);
}

// --- against the simulated chip --------------------------------------------------

struct SiruTapaus {
  Malli malli;
  int revisio;
  std::optional<uint16_t> konfig;  // written into the chip; none = blank
  Tunnistustulos tulos;
  std::optional<Malli> tunnistettu;
};

class SirunTunnistus : public ::testing::TestWithParam<SiruTapaus> {};

TEST_P(SirunTunnistus, ReadsTheWordsOfTheChipInTheSocket) {
  const SiruTapaus& p = GetParam();
  LaiteTesti t(p.malli);
  t.siru.AsetaRevisio(p.revisio);
  for (int j = 0; j < 4; ++j) t.siru.AsetaKonfigSana(0x2000 + j, static_cast<uint16_t>(0x10 * j));
  if (p.konfig) t.siru.AsetaKonfigSana(0x2007, *p.konfig);
  Tunnistus tunnistus;
  ASSERT_EQ(TunnistaSiru(t.tila, t.linkki, t.ikkuna, tunnistus), LuvunTulos::Valmis);
  EXPECT_EQ(tunnistus.tulos, p.tulos);
  EXPECT_EQ(tunnistus.malli, p.tunnistettu);
  if (p.tulos == Tunnistustulos::Malli) {
    EXPECT_EQ(tunnistus.revisio, p.revisio);
  }
  EXPECT_EQ(tunnistus.sanat.id[2], 0x20);
  EXPECT_EQ(tunnistus.sanat.laiteTunnus, t.siru.KonfigSana(0x2006));
  EXPECT_EQ(tunnistus.sanat.konfig, t.siru.KonfigSana(0x2007));
  // The reads only, twice: nothing written, nothing walked past the
  // configuration word.
  EXPECT_EQ(t.Komentoja(komento::kAloitaOhjelmointi), 0);
  EXPECT_EQ(t.siru.LinjaOperaatioita(),
            2 * (kAloituksenOperaatiot + AlueenOperaatiot(Lukualue::Tunnisteet())));
  EXPECT_TRUE(t.siru.Rikkeet().empty()) << t.siru.Rikkeet().front();
}

INSTANTIATE_TEST_SUITE_P(
    Mallit, SirunTunnistus,
    ::testing::Values(
        // ID words 0x0000 0x0010 0x0020 0x0030 make a 16F84 tell itself apart from a blank one.
        SiruTapaus{Malli::PIC16F84, 0, std::nullopt, Tunnistustulos::IlmanTunnistetta,
                   Malli::PIC16F84},
        SiruTapaus{Malli::PIC16F84A, 2, 0x3FF1, Tunnistustulos::Malli, Malli::PIC16F84A},
        SiruTapaus{Malli::PIC16F870, 1, std::nullopt, Tunnistustulos::Malli, Malli::PIC16F870},
        SiruTapaus{Malli::PIC16F871, 0, std::nullopt, Tunnistustulos::Malli, Malli::PIC16F871},
        SiruTapaus{Malli::PIC16F872, 31, 0x3F31, Tunnistustulos::Malli, Malli::PIC16F872},
        SiruTapaus{Malli::PIC16F873, 4, std::nullopt, Tunnistustulos::Malli, Malli::PIC16F873},
        SiruTapaus{Malli::PIC16F874, 0, std::nullopt, Tunnistustulos::Malli, Malli::PIC16F874},
        SiruTapaus{Malli::PIC16F876, 7, std::nullopt, Tunnistustulos::Malli, Malli::PIC16F876},
        // A protected chip still shows its words.
        SiruTapaus{Malli::PIC16F877, 3, 0x0F01, Tunnistustulos::Malli, Malli::PIC16F877}),
    [](const auto& info) { return MallinNimi(info.param.malli); });

TEST(SirunTunnistus, Blank16F84AndNoChipAtAll) {
  LaiteTesti tyhjä(Malli::PIC16F84);
  Tunnistus tunnistus;
  ASSERT_EQ(TunnistaSiru(tyhjä.tila, tyhjä.linkki, tyhjä.ikkuna, tunnistus), LuvunTulos::Valmis);
  EXPECT_EQ(tunnistus.tulos, Tunnistustulos::EiVoiTietää);

  for (auto [yhteys, tulos] :
       {std::pair{SimuloituSiru::Yhteys::EiSiruaCTSYlhäällä, Tunnistustulos::EiVoiTietää},
        std::pair{SimuloituSiru::Yhteys::EiSiruaCTSAlhaalla, Tunnistustulos::EiVastausta}}) {
    LaiteTesti t(Malli::PIC16F877);
    t.siru.AsetaYhteys(yhteys);
    ASSERT_EQ(TunnistaSiru(t.tila, t.linkki, t.ikkuna, tunnistus), LuvunTulos::Valmis);
    EXPECT_EQ(tunnistus.tulos, tulos);
  }
}

// A data line that reads differently in two reads of the same words is no
// chip to go on, on either path.
TEST(SirunTunnistus, UnstableDataLineStopsTheJob) {
  for (const testi::Polku polku : {testi::Polku::Sarja, testi::Polku::Ftdi}) {
    LaiteTesti t(Malli::PIC16F877, polku);
    t.siru.AsetaYhteys(SimuloituSiru::Yhteys::Kohina);
    Tunnistus tunnistus;
    EXPECT_EQ(TunnistaSiru(t.tila, t.linkki, t.ikkuna, tunnistus, "Tyhjennys"),
              LuvunTulos::Epäonnistui);
    ASSERT_EQ(t.ikkuna.ilmoitukset.size(), 1u);
    const Virhe& virhe = t.ikkuna.ilmoitukset[0];
    EXPECT_EQ(virhe.koodi, Virhekoodi::TunnisteetErosivat);
    EXPECT_EQ(virhe.toiminto, "Tyhjennys");
    // Both readings, six words each, and they differ.
    ASSERT_EQ(virhe.sanat.size(), 12u);
    EXPECT_FALSE(std::equal(virhe.sanat.begin(), virhe.sanat.begin() + 6, virhe.sanat.begin() + 6));
  }
}

// A chip of a row with a device ID that reads 0x3FFF or 0x0000 there did not
// answer; a 16F84, which has none, cannot be told from no chip.
TEST(SirunTunnistus, DeviceIdOfAllOnesOrZerosIsNoAnswer) {
  const struct {
    uint16_t laiteTunnus;
    Malli malli;
    bool eiVastannut;
  } tapaukset[] = {
      {0x3FFF, Malli::PIC16F877, true},  {0x0000, Malli::PIC16F628A, true},
      {0x3FFF, Malli::PIC16F84, false},  {0x0000, Malli::PIC16F84, false},
      {0x09A3, Malli::PIC16F877, false}, {0x3FFF, Malli::PIC16F877A, true},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(MallinNimi(t.malli) + " " + std::to_string(t.laiteTunnus));
    Tunnisteet sanat;
    sanat.id = {0x3FFF, 0x0001, 0x3FFF, 0x3FFF};
    sanat.laiteTunnus = t.laiteTunnus;
    sanat.konfig = 0x3FFF;
    const std::optional<Virhe> virhe = EiVastannutVirhe(TulkitseTunnisteet(sanat), t.malli);
    if (t.eiVastannut) {
      EXPECT_EQ(virhe,
                (Virhe{.koodi = Virhekoodi::EiVastannut, .malli = t.malli, .sana = t.laiteTunnus}));
    } else {
      EXPECT_FALSE(virhe.has_value());
    }
  }
  Tunnisteet nollat;  // all zero: no answer whatever the row
  EXPECT_EQ(EiVastannutVirhe(TulkitseTunnisteet(nollat), Malli::PIC16F84),
            Virhe{.koodi = Virhekoodi::EiVastausta});
}

// A port that fails in the identification of a write or an erase names that
// job, not a read the user never asked for.
TEST(SirunTunnistus, FailedPortNamesTheJobItIsPartOf) {
  for (const char* toiminto : {"Luku", "Ohjelmointi", "Tyhjennys"}) {
    SCOPED_TRACE(toiminto);
    LaiteTesti t(Malli::PIC16F877);
    t.Irrota(300);  // in the reads, past the reset
    Tunnistus tunnistus;
    EXPECT_EQ(TunnistaSiru(t.tila, t.linkki, t.ikkuna, tunnistus, toiminto),
              LuvunTulos::Epäonnistui);
    ASSERT_EQ(t.ikkuna.ilmoitukset.size(), 1u);
    EXPECT_EQ(t.ikkuna.ilmoitukset[0].koodi, Virhekoodi::PorttiKatkesi);
    EXPECT_EQ(t.ikkuna.ilmoitukset[0].toiminto, toiminto);
  }
}

TEST(SirunTunnistus, PortThatCannotOpenFails) {
  LaiteTesti t(Malli::PIC16F877);
  t.tila.PorttiNumero = 0;
  Tunnistus tunnistus;
  EXPECT_EQ(TunnistaSiru(t.tila, t.linkki, t.ikkuna, tunnistus), LuvunTulos::Epäonnistui);
  EXPECT_EQ(t.ikkuna.ilmoitukset, std::vector<Virhe>{{.koodi = Virhekoodi::EiPorttia}});
  EXPECT_EQ(t.ikkuna.virheet.size(), 1u);
}

// --- the verdict on a write ---------------------------------------------------------

struct Lupatapaus {
  const char* nimi;  // the test's name: ASCII only
  Malli malli;
  std::optional<uint16_t> konfig;
  int ryhmä;
  bool pakota;
  Kirjoituslupa lupa;
  SimuloituSiru::Yhteys yhteys = SimuloituSiru::Yhteys::Siru;
};

class Kirjoitusluvat : public ::testing::TestWithParam<Lupatapaus> {};

TEST_P(Kirjoitusluvat, IdentifyThenDecide) {
  const Lupatapaus& p = GetParam();
  LaiteTesti t(p.malli);
  t.siru.AsetaYhteys(p.yhteys);
  if (p.konfig) t.siru.AsetaKonfigSana(0x2007, *p.konfig);
  Tunnistus tunnistus;
  ASSERT_EQ(TunnistaSiru(t.tila, t.linkki, t.ikkuna, tunnistus), LuvunTulos::Valmis);
  const KirjoituksenTarkistus tarkistus =
      TarkistaKirjoitus(tunnistus, p.ryhmä, p.pakota, RyhmänNimi(p.ryhmä));
  EXPECT_EQ(tarkistus.lupa, p.lupa) << tarkistus.viesti;
  EXPECT_EQ(tarkistus.viesti.empty(), p.lupa == Kirjoituslupa::Sallittu);
}

INSTANTIATE_TEST_SUITE_P(
    Taulukko, Kirjoitusluvat,
    ::testing::Values(
        Lupatapaus{"Oikea", Malli::PIC16F877, std::nullopt, 3, false, Kirjoituslupa::Sallittu},
        Lupatapaus{"SamaRyhma", Malli::PIC16F84A, 0x3FF1, 0, false, Kirjoituslupa::Sallittu},
        Lupatapaus{"Iso16F84Ryhmaan", Malli::PIC16F877, std::nullopt, 0, false,
                   Kirjoituslupa::VääräMalli},
        Lupatapaus{"PakotettuIso", Malli::PIC16F877, std::nullopt, 0, true,
                   Kirjoituslupa::Sallittu},
        Lupatapaus{"Ohjelmoitu84IsonRyhmaan", Malli::PIC16F84, 0x3FF1, 1, false,
                   Kirjoituslupa::VääräMalli},
        // A blank 16F84 cannot be told from no chip, but it is no 16F87x either.
        Lupatapaus{"Tyhja84", Malli::PIC16F84, std::nullopt, 0, false, Kirjoituslupa::Sallittu},
        Lupatapaus{"Tyhja84IsonRyhmaan", Malli::PIC16F84, std::nullopt, 3, false,
                   Kirjoituslupa::VääräMalli},
        Lupatapaus{"PakotettuTyhja84", Malli::PIC16F84, std::nullopt, 3, true,
                   Kirjoituslupa::Sallittu},
        Lupatapaus{"Suojattu84", Malli::PIC16F84, 0x0001, 0, false, Kirjoituslupa::Suojattu},
        // A newer chip of an option's size belongs to it (it is written by
        // its own procedure); one of another size does not.
        Lupatapaus{"Uusi877A", Malli::PIC16F877A, std::nullopt, 3, false, Kirjoituslupa::Sallittu},
        Lupatapaus{"Uusi628AVaarassaRyhmassa", Malli::PIC16F628A, std::nullopt, 1, false,
                   Kirjoituslupa::VääräMalli},
        Lupatapaus{"PakotettuUusi628A", Malli::PIC16F628A, std::nullopt, 1, true,
                   Kirjoituslupa::Sallittu},
        Lupatapaus{"Sekabitit84", Malli::PIC16F84, 0x3F31, 0, false, Kirjoituslupa::Suojattu},
        Lupatapaus{"SuojattuYlaosa", Malli::PIC16F876, 0x2F21, 3, false, Kirjoituslupa::Suojattu},
        Lupatapaus{"SuojattuData", Malli::PIC16F873, 0x3E31, 2, false, Kirjoituslupa::Suojattu},
        Lupatapaus{"PakotaEiOhitaSuojausta", Malli::PIC16F877, 0x0F01, 3, true,
                   Kirjoituslupa::Suojattu},
        Lupatapaus{"VaaraMalliEnnenSuojausta", Malli::PIC16F877, 0x0F01, 1, false,
                   Kirjoituslupa::VääräMalli},
        Lupatapaus{"PakotettuVaaraJaSuojattu", Malli::PIC16F877, 0x0F01, 1, true,
                   Kirjoituslupa::Suojattu},
        Lupatapaus{"EiSirua", Malli::PIC16F877, std::nullopt, 3, true, Kirjoituslupa::EiVastausta,
                   SimuloituSiru::Yhteys::EiSiruaCTSAlhaalla}),
    [](const auto& info) { return std::string(info.param.nimi); });

TEST(Kirjoitusluvat, MessagesNameWhatWasFoundAndWhatWasSelected) {
  const Tunnistus iso = TulkitseTunnisteet(Sanat(0x09A0, 0x3FFF));
  EXPECT_EQ(TarkistaKirjoitus(iso, 0, false, RyhmänNimi(0)).viesti,
            "Ohjelmointilaitteessa on 16F877, mutta valittu kontrolleri on 16F84.");
  const std::string suojattu =
      TarkistaKirjoitus(TulkitseTunnisteet(Sanat(0x09A0, 0x2F21)), 3, false, RyhmänNimi(3)).viesti;
  EXPECT_THAT(suojattu, HasSubstr("2F21"));
  EXPECT_THAT(suojattu, HasSubstr("1F00-1FFF"));
  EXPECT_THAT(suojattu, HasSubstr("tyhjennys"));
  EXPECT_EQ(TarkistaKirjoitus(TulkitseTunnisteet(Sanat(0)), 3, false, RyhmänNimi(3)).viesti,
            kEiVastaustaViesti);
}

}  // namespace
}  // namespace sirutin
