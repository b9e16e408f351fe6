// SPDX-License-Identifier: GPL-3.0-or-later
// The one Finnish text of each failure code with its parameters, and which
// codes are the port's.

#include "state/virhe.h"

#include <gtest/gtest.h>

#include "testinimet.h"

namespace sirutin {
namespace {

// One failure with its parameters and the complete message expected for it.
struct Tekstitapaus {
  // Serves both as the test's name and as the printout of the parameter. It may hold ä or ö, which
  // are folded to plain letters for the test name.
  const char* nimi;
  Virhe virhe;
  std::string teksti;
  // False unless a case gives a fourth value. Only EiPorttia and EiValittuaPorttia do;
  // PorttiKatkesi stays false although its text is about the port too, as it carries its cause in
  // syy.
  bool portin = false;  // a front end adds the port's cause
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the type. Without it a failing case would be printed as raw bytes, pointers of the strings
// included.
void PrintTo(const Tekstitapaus& tapaus, std::ostream* virta) {
  *virta << tapaus.nimi;
}

class VirheTekstit : public ::testing::TestWithParam<Tekstitapaus> {};

// The text is compared whole, so a change to any word, space or full stop in a message has to be
// made in the table as well. PortinVirhe gets the code alone: the other parameters can't affect
// its answer.
TEST_P(VirheTekstit, KoodiJaParametritAntavatTekstin) {
  EXPECT_EQ(VirheTeksti(GetParam().virhe), GetParam().teksti);
  EXPECT_EQ(PortinVirhe(GetParam().virhe.koodi), GetParam().portin);
}

// Members not named in an initializer keep their defaults: EiVastannutAlhaalla gives no sana and
// its text shows 0000. Addresses appear in hex without leading zeros and then in decimal, 31 as
// "1F (31)", while the identification words are padded to four digits, as 09A3. Some codes have
// two wordings: PorttiKatkesi drops the parentheses when syy is empty, and EiVastannut says the
// data line stays high for 3FFF and low for 0000. KonfigEiVarmistunut is given an address that its
// text leaves out.
const Tekstitapaus kTekstit[] = {
    {"EiPorttia",
     {.koodi = Virhekoodi::EiPorttia},
     "Sarjaportti ei ole käytettävissä, valitse toinen portti.",
     true},
    {"EiValittuaPorttia",
     {.koodi = Virhekoodi::EiValittuaPorttia},
     "Valitsemaasi sarjaporttia ei voi käyttää, valitse toinen portti.",
     true},
    {"PorttiKatkesi",
     {.koodi = Virhekoodi::PorttiKatkesi, .toiminto = "Luku", .syy = "laite irrotettiin"},
     "Yhteys ohjelmointilaitteeseen katkesi (laite irrotettiin). Luku keskeytetään. Tarkista "
     "sarjaportti ja kaapeli."},
    {"PorttiKatkesiIlmanSyytä",
     {.koodi = Virhekoodi::PorttiKatkesi, .toiminto = "Tyhjennys"},
     "Yhteys ohjelmointilaitteeseen katkesi. Tyhjennys keskeytetään. Tarkista sarjaportti ja "
     "kaapeli."},
    {"OhjelmaEiVarmistunut",
     {.koodi = Virhekoodi::OhjelmaEiVarmistunut, .osoite = 31},
     "Virhe osoitteen 1F (31) ohjelmoinnissa. Ohjelmointi keskeytetään."},
    {"KonfigEiVarmistunut",
     {.koodi = Virhekoodi::KonfigEiVarmistunut, .osoite = 0x2008},
     "Konfiguraatiosanan kirjoitus epäonnistui"},
    {"DataEiVarmistunut",
     {.koodi = Virhekoodi::DataEiVarmistunut, .osoite = 0x3F},
     "Virhe datamuistipaikan 3F (63) ohjelmoinnissa. Ohjelmointi keskeytetään."},
    {"SanaEiKorjaannu",
     {.koodi = Virhekoodi::SanaEiKorjaannu, .osoite = 12, .raja = 3},
     "Virhe osoitteen C (12) ohjelmoinnissa: sana ei varmistunut 3 uudelleenkirjoituksen "
     "jälkeenkään. Ohjelmointi keskeytetään."},
    {"KorjauksetLoppuivat",
     {.koodi = Virhekoodi::KorjauksetLoppuivat, .osoite = 5, .raja = 10},
     "Virhe osoitteen 5 (5) ohjelmoinnissa: korjauksia tarvittiin jo 10 kierrosta. Ohjelmointi "
     "keskeytetään."},
    {"EiVastausta",
     {.koodi = Virhekoodi::EiVastausta},
     "Kontrollerista luettiin pelkkiä nollia: ohjelmointilaitteessa ei ole kontrolleria, "
     "laitteeseen tai kontrolleriin ei tule virtaa, tai kaapeli on irti tai rikki."},
    {"EiVastannutYlhäällä",
     {.koodi = Virhekoodi::EiVastannut, .malli = Malli::PIC16F628A, .sana = 0x3FFF},
     "Kontrolleri ei vastannut: 16F628A:n laitetunnisteen (osoite 2006) pitäisi olla 1060 "
     "revisiobitteineen, mutta siitä luettiin 3FFF. Ohjelmointilaitteessa ei ole kontrolleria "
     "(datalinja pysyy ylhäällä), kontrolleri ei saa virtaa tai ohjelmointijännitettä, tai se "
     "ajaa omaa ohjelmaansa eikä siirry ohjelmointitilaan."},
    {"EiVastannutAlhaalla",
     {.koodi = Virhekoodi::EiVastannut, .malli = Malli::PIC16F877},
     "Kontrolleri ei vastannut: 16F877:n laitetunnisteen (osoite 2006) pitäisi olla 09A0 "
     "revisiobitteineen, mutta siitä luettiin 0000. Ohjelmointilaitteessa ei ole kontrolleria "
     "(datalinja pysyy alhaalla), kontrolleri ei saa virtaa tai ohjelmointijännitettä, tai se "
     "ajaa omaa ohjelmaansa eikä siirry ohjelmointitilaan."},
    {"TunnisteetErosivat",
     {.koodi = Virhekoodi::TunnisteetErosivat,
      .toiminto = "Ohjelmointi",
      .sanat = {1, 2, 3, 4, 0x09A3, 0x3F31, 1, 2, 3, 4, 0x09A3, 0x3FFF}},
     "Kontrollerin tunnistesanat (ID-sanat, laitetunniste ja konfiguraatiosana) luettiin "
     "kahdesti, ja ne erosivat: 0001 0002 0003 0004 09A3 3F31 ja 0001 0002 0003 0004 09A3 3FFF. "
     "Datalinja on epävakaa: kontrolleri ajaa ehkä omaa ohjelmaansa, tai kytkentä on huono. "
     "Mitään siitä luettua ei voi uskoa. Ohjelmointi keskeytetään."},
    {"EiRetlw",
     {.koodi = Virhekoodi::EiRetlw, .osoite = 0x3FF, .sana = 0x3FFF, .bandGap = 2},
     "Kontrollerin oskillaattorin kalibrointisana (osoite 3FF (1023)) on 3FFF (16383) eikä "
     "RETLW-käsky (34xx-37xx): tehtaan kalibrointi on jo kadonnut, joten kontrolleria ei "
     "tyhjennetä eikä kirjoiteta. Jos tehtaan arvo on tallessa (tämä ohjelma tulostaa sen ennen "
     "jokaista tyhjennystä, ja aiemmin luetussa tiedostossa se on osoitteessa 3FF), anna se "
     "valitsimella --kalibrointi OSCCAL:BG; kontrollerin band-gap-bitit (BG) ovat nyt 2."},
    {"KalibrointiEiVarmistunut",
     {.koodi = Virhekoodi::KalibrointiEiVarmistunut, .sana = 0x3454, .bandGap = 2},
     "Tyhjennys on voinut pyyhkiä kontrollerin tehdaskalibroinnin, ja sen arvot kirjoitettiin "
     "takaisin, mutta ne eivät varmistuneet. Arvot: OSCCAL 3454, band-gap 2. Kirjoita ne "
     "takaisin, kun laite toimii: sirutin-cli tyhjennä --portti P --kalibrointi 3454:2 (tai "
     "kirjoita TIEDOSTO --portti P --kalibrointi 3454:2)."},
    {"KalibrointiEiPalautettu",
     {.koodi = Virhekoodi::KalibrointiEiPalautettu, .sana = 0x3480, .bandGap = 1},
     "Tyhjennys on voinut pyyhkiä kontrollerin tehdaskalibroinnin, ja sen arvot ei voitu "
     "kirjoittaa takaisin, koska yhteys ohjelmointilaitteeseen ei toimi. Arvot: OSCCAL 3480, "
     "band-gap 1. Kirjoita ne takaisin, kun laite toimii: sirutin-cli tyhjennä --portti P "
     "--kalibrointi 3480:1 (tai kirjoita TIEDOSTO --portti P --kalibrointi 3480:1)."},
    // A failure with the calibration's loss after it: one message, a line each.
    {"PerässäOmallaRivillään",
     {.koodi = Virhekoodi::KonfigEiVarmistunut,
      .perään = {{.koodi = Virhekoodi::KalibrointiEiPalautettu, .sana = 0x3480, .bandGap = 1}}},
     "Konfiguraatiosanan kirjoitus epäonnistui\r\nTyhjennys on voinut pyyhkiä kontrollerin "
     "tehdaskalibroinnin, ja sen arvot ei voitu kirjoittaa takaisin, koska yhteys "
     "ohjelmointilaitteeseen ei toimi. Arvot: OSCCAL 3480, band-gap 1. Kirjoita ne takaisin, kun "
     "laite toimii: sirutin-cli tyhjennä --portti P --kalibrointi 3480:1 (tai kirjoita TIEDOSTO "
     "--portti P --kalibrointi 3480:1)."},
};

// A new row in the table becomes a test of its own with nothing to add here. Testinimi turns
// PorttiKatkesiIlmanSyytä into PorttiKatkesiIlmanSyyta, and names have to differ after that
// folding: two that differ only by ä and a would collide.
INSTANTIATE_TEST_SUITE_P(Koodit, VirheTekstit, ::testing::ValuesIn(kTekstit),
                         [](const auto& info) { return testi::Testinimi({info.param.nimi}); });

}  // namespace
}  // namespace sirutin
