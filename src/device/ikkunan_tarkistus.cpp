// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/ikkunan_tarkistus.h"

#include <memory>

#include "device/tunnistus.h"
#include "device/viestit_laitteelle.h"
#include "link/linkki.h"

namespace sirutin {

namespace {

// What the user can do about a chip that is not of the selected option.
std::string VääränMallinNeuvo(const Tunnistus& tunnistus) {
  if (tunnistus.malli && MallinRyhmä(*tunnistus.malli) >= 0) {
    return " Valitse kontrolleriksi " + RyhmänNimi(MallinRyhmä(*tunnistus.malli)) +
           " ja yritä uudelleen.";
  }
  if (tunnistus.tulos == Tunnistustulos::EiVoiTietää) {
    return " Jos ohjelmointilaitteessa on 16F84, valitse kontrolleriksi 16F84; muuten tarkista, "
           "että kontrolleri on kunnolla paikallaan ja saa virtaa.";
  }
  return " Tätä kontrolleria ei tunneta, joten sitä ei kirjoiteta eikä lueta.";
}

// The question for a chip of a size no option has: the chip, its sizes and
// what would be done with it.
std::string OmanKokoisenKysymys(Malli malli, IkkunanTyö työ) {
  const std::string nimi = MallinNimi(malli);
  return "Ohjelmointilaitteessa on " + nimi + " (" + std::to_string(MallinOhjelmaKoko(malli)) +
         " ohjelmasanaa, " + std::to_string(MallinDataKoko(malli)) +
         " EEPROM-tavua). Ikkunan kontrollerivalinnoissa ei ole sen kokoista kontrolleria.\n\n" +
         (työ == IkkunanTyö::Kirjoitus ? "Kirjoitetaanko tiedosto kontrolleriin " + nimi + "?"
                                       : "Luetaanko kontrolleri " + nimi + " kokonaan?");
}

}  // namespace

LuvunTulos TarkistaIkkunanSiru(Portti& portti, Kello& kello, int16_t porttiNumero, Ikkuna& ikkuna,
                               int ryhmä, IkkunanTyö työ, IkkunanSiru& siru) {
  siru = {};
  // The identification reads into an image of its own: the window's images
  // hold the file about to be written.
  auto tila = std::make_unique<OhjelmoijaTila>();
  tila->PorttiNumero = porttiNumero;
  Linkki linkki(portti, kello, *tila, ikkuna);
  Tunnistus tunnistus;
  const bool kirjoitus = työ == IkkunanTyö::Kirjoitus;
  const LuvunTulos tulos = TunnistaSiru(*tila, linkki, ikkuna, tunnistus,
                                        kirjoitus ? toiminnot::kOhjelmointi : toiminnot::kLuku);
  if (tulos != LuvunTulos::Valmis) return tulos;

  const std::string eiTehty =
      kirjoitus ? " Kontrolleriin ei kirjoitettu mitään." : " Kontrolleria ei luettu.";
  // A chip that names itself with a size no option has is its own choice:
  // only its protection can refuse it here, and the user is asked.
  const bool omaKoko =
      tunnistus.tulos == Tunnistustulos::Malli && MallinRyhmä(*tunnistus.malli) < 0;
  const KirjoituksenTarkistus tarkistus =
      TarkistaKirjoitus(tunnistus, omaKoko ? -1 : ryhmä, false, RyhmänNimi(ryhmä));
  switch (tarkistus.lupa) {
    case Kirjoituslupa::Sallittu:
      siru.sallittu = true;
      siru.malli = tunnistus.malli;
      if (omaKoko) siru.kysymys = OmanKokoisenKysymys(*tunnistus.malli, työ);
      return LuvunTulos::Valmis;
    case Kirjoituslupa::EiVastausta:
      siru.viesti = tarkistus.viesti + eiTehty;
      break;
    case Kirjoituslupa::VääräMalli:
      siru.viesti = tarkistus.viesti + VääränMallinNeuvo(tunnistus) + eiTehty;
      break;
    case Kirjoituslupa::Suojattu:
      siru.viesti = tarkistus.viesti +
                    (kirjoitus ? " Tyhjennä kontrolleri ensin komennolla "
                                 "sirutin-cli tyhjennä --portti P ja kirjoita se sitten uudelleen."
                               : " Suojatut paikat luettaisiin nollina. Jos haluat tallentaa "
                                 "ne silti, käytä komentoa sirutin-cli lue --tallenna-suojattu.") +
                    eiTehty;
      break;
  }
  return LuvunTulos::Valmis;
}

std::optional<std::string> LukitusVaroitus(Malli malli, uint16_t sana) {
  if (!OmaKoodiKäy(malli, sana)) return std::nullopt;
  return "Varoitus: konfiguraatiosana " + Heksa4(sana) + " ottaa " + MallinNimi(malli) +
         ":n nollausnastan I/O-käyttöön ja valitsee sisäisen oskillaattorin. Kontrolleri ajaa "
         "silloin omaa ohjelmaansa aina, kun sillä on käyttöjännite, eikä tämä "
         "ohjelmointilaite, joka pitää käyttöjännitteen päällä, ehkä saa sitä enää "
         "ohjelmointitilaan: sitä ei ehkä voi lukea, kirjoittaa eikä tyhjentää. Vain "
         "ohjelmointilaite, joka kytkee ohjelmointijännitteen ennen käyttöjännitettä, voi "
         "ehkä palauttaa sen.";
}

}  // namespace sirutin
