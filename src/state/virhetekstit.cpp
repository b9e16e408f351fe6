// SPDX-License-Identifier: GPL-3.0-or-later
// The one Finnish text of each failure code.
#include <cstdio>

#include "piirit/malli.h"
#include "state/virhe.h"

namespace sirutin {

namespace {

constexpr const char* kOhjelmointiKeskeytetään = " Ohjelmointi keskeytetään.";

std::string OhjelmoinninVirhe(const Virhe& v, const std::string& miksi) {
  return "Virhe osoitteen " + HeksaJaDesimaali(v.osoite) + " ohjelmoinnissa" + miksi + "." +
         kOhjelmointiKeskeytetään;
}

std::string PorttiKatkesi(const Virhe& v) {
  std::string teksti = "Yhteys ohjelmointilaitteeseen katkesi";
  if (!v.syy.empty()) teksti += " (" + v.syy + ")";
  return teksti + ". " + v.toiminto + " keskeytetään. Tarkista sarjaportti ja kaapeli.";
}

// A chip that has a device ID read it as 0x3FFF or 0: the data line held.
std::string EiVastannut(const Virhe& v) {
  if (!v.malli) return kEiVastaustaViesti;
  const Malli malli = *v.malli;
  return "Kontrolleri ei vastannut: " + MallinNimi(malli) +
         ":n laitetunnisteen (osoite 2006) pitäisi olla " + Heksa4(MallinLaiteTunnus(malli)) +
         " revisiobitteineen, mutta siitä luettiin " + Heksa4(v.sana) +
         ". Ohjelmointilaitteessa ei ole kontrolleria (datalinja pysyy " +
         (v.sana == 0x3FFF ? "ylhäällä" : "alhaalla") +
         "), kontrolleri ei saa virtaa tai ohjelmointijännitettä, tai se ajaa omaa ohjelmaansa "
         "eikä siirry ohjelmointitilaan.";
}

// The two readings of the identification words, each as six words.
std::string TunnisteetErosivat(const Virhe& v) {
  std::string lukemat[2];
  for (size_t i = 0; i < v.sanat.size(); ++i) {
    std::string& lukema = lukemat[i * 2 / v.sanat.size()];
    if (!lukema.empty()) lukema += " ";
    lukema += Heksa4(v.sanat[i]);
  }
  return "Kontrollerin tunnistesanat (ID-sanat, laitetunniste ja konfiguraatiosana) "
         "luettiin kahdesti, ja ne erosivat: " +
         lukemat[0] + " ja " + lukemat[1] +
         ". Datalinja on epävakaa: kontrolleri ajaa ehkä omaa ohjelmaansa, tai "
         "kytkentä on huono. Mitään siitä luettua ei voi uskoa. " +
         v.toiminto + " keskeytetään.";
}

std::string EiRetlw(const Virhe& v) {
  return "Kontrollerin oskillaattorin kalibrointisana (osoite " + HeksaJaDesimaali(v.osoite) +
         ") on " + HeksaJaDesimaali(v.sana) +
         " eikä RETLW-käsky (34xx-37xx): tehtaan kalibrointi on jo kadonnut, joten "
         "kontrolleria ei tyhjennetä eikä kirjoiteta. Jos tehtaan arvo on tallessa (tämä "
         "ohjelma tulostaa sen ennen jokaista tyhjennystä, ja aiemmin luetussa tiedostossa se "
         "on osoitteessa 3FF), anna se valitsimella --kalibrointi OSCCAL:BG; kontrollerin "
         "band-gap-bitit (BG) ovat nyt " +
         std::to_string(v.bandGap) + ".";
}

// The calibration an erase may have taken, with how to write it back later.
std::string KalibrointiMenetetty(const Virhe& v, const std::string& miksi) {
  const std::string arvo = KalibrointiValitsimelle(v.sana, v.bandGap);
  return "Tyhjennys on voinut pyyhkiä kontrollerin tehdaskalibroinnin, ja sen arvot " + miksi +
         ". Arvot: " + KalibroinninArvot(v.sana, v.bandGap) +
         ". Kirjoita ne takaisin, kun laite toimii: sirutin-cli tyhjennä --portti P "
         "--kalibrointi " +
         arvo + " (tai kirjoita TIEDOSTO --portti P --kalibrointi " + arvo + ").";
}

std::string Teksti(const Virhe& v) {
  switch (v.koodi) {
    case Virhekoodi::EiPorttia:
      return kPorttiEiKäytettävissä;
    case Virhekoodi::EiValittuaPorttia:
      return kValittuPorttiEiKäy;
    case Virhekoodi::PorttiKatkesi:
      return PorttiKatkesi(v);
    case Virhekoodi::OhjelmaEiVarmistunut:
      return OhjelmoinninVirhe(v, "");
    case Virhekoodi::KonfigEiVarmistunut:
      return "Konfiguraatiosanan kirjoitus epäonnistui";
    case Virhekoodi::DataEiVarmistunut:
      return "Virhe datamuistipaikan " + HeksaJaDesimaali(v.osoite) + " ohjelmoinnissa." +
             kOhjelmointiKeskeytetään;
    case Virhekoodi::SanaEiKorjaannu:
      return OhjelmoinninVirhe(v, ": sana ei varmistunut " + std::to_string(v.raja) +
                                      " uudelleenkirjoituksen jälkeenkään");
    case Virhekoodi::KorjauksetLoppuivat:
      return OhjelmoinninVirhe(
          v, ": korjauksia tarvittiin jo " + std::to_string(v.raja) + " kierrosta");
    case Virhekoodi::EiVastausta:
      return kEiVastaustaViesti;
    case Virhekoodi::EiVastannut:
      return EiVastannut(v);
    case Virhekoodi::TunnisteetErosivat:
      return TunnisteetErosivat(v);
    case Virhekoodi::EiRetlw:
      return EiRetlw(v);
    case Virhekoodi::KalibrointiEiVarmistunut:
      return KalibrointiMenetetty(v, "kirjoitettiin takaisin, mutta ne eivät varmistuneet");
    case Virhekoodi::KalibrointiEiPalautettu:
      return KalibrointiMenetetty(
          v, "ei voitu kirjoittaa takaisin, koska yhteys ohjelmointilaitteeseen ei toimi");
  }
  return {};
}

}  // namespace

std::string VirheTeksti(const Virhe& virhe) {
  std::string teksti = Teksti(virhe);
  for (const Virhe& seuraava : virhe.perään) {
    if (!teksti.empty()) teksti += "\r\n";
    teksti += VirheTeksti(seuraava);
  }
  return teksti;
}

std::string HeksaJaDesimaali(int osoite) {
  char heksa[16];
  std::snprintf(heksa, sizeof heksa, "%X", static_cast<unsigned>(osoite));
  return std::string(heksa) + " (" + std::to_string(osoite) + ")";
}

std::string Heksa4(int arvo) {
  char puskuri[8];
  std::snprintf(puskuri, sizeof puskuri, "%04X", static_cast<unsigned>(arvo));
  return puskuri;
}

std::string KalibroinninArvot(uint16_t oscCal, int bandGap) {
  return "OSCCAL " + Heksa4(oscCal) + ", band-gap " + std::to_string(bandGap);
}

std::string KalibrointiValitsimelle(uint16_t oscCal, int bandGap) {
  return Heksa4(oscCal) + ":" + std::to_string(bandGap);
}

}  // namespace sirutin
