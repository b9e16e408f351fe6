// SPDX-License-Identifier: GPL-3.0-or-later
#include "tyo/kirjoitustyo.h"

#include "device/kuvan_rajat.h"
#include "device/ohjelmoi.h"
#include "piirit/piirit.h"
#include "tyo/tyon_vaiheet.h"

namespace sirutin {

std::optional<std::string> TiedostoEiKelpaa(const OhjelmoijaTila& kuva, const Sirunvalinta& valinta,
                                            const char* seuraus) {
  // A file that sets nothing would write only a configuration word.
  if (KuvaTyhjä(kuva)) return std::string(kTyhjäTiedosto);
  // The chip must hold the whole image: a word beyond it would land on a
  // lower address, an EEPROM byte beyond it would be left out.
  return TiedostoEiSoviEnnenAvausta(kuva, valinta, seuraus);
}

Työntulos Kirjoitustyö(OhjelmoijaTila& kuva, Sirunvalinta valinta, const Latauksenhuomiot& lataus,
                       KirjoituksenOsapuoli& osapuoli) {
  Ikkuna& ikkuna = osapuoli.ikkuna();
  if (auto viesti = TiedostoEiKelpaa(kuva, valinta, kEiKirjoiteta)) {
    ikkuna.Virheviesti(*viesti);
    return Työntulos::Epäonnistui;
  }
  // A load cannot find both: records after the end record need one.
  for (const auto& [löydetty, teksti] :
       {std::pair{lataus.loppuTietuePuuttuu, kLoppuTietuePuuttuu},
        std::pair{lataus.tietueitaLopunJälkeen, kTietueitaLopunJälkeen}}) {
    if (löydetty && !osapuoli.Jatketaanko(Kirjoitusvaroitus::Tiedosto, teksti)) {
      return Työntulos::Epäonnistui;
    }
  }
  if (auto tulos = osapuoli.AvaaPortti(valinta)) return *tulos;
  if (auto tulos = osapuoli.Tunnista(valinta)) return *tulos;

  // Once the chip is decided: the file must fit it (a forced write onto
  // another chip included), and the front end's selections must too.
  if (auto viesti = TiedostoEiSovi(kuva, valinta, kEiKirjoiteta)) {
    ikkuna.Virheviesti(*viesti);
    return Työntulos::Epäonnistui;
  }
  if (auto viesti = osapuoli.ValinnatEivätKäy(valinta)) {
    ikkuna.Virheviesti(*viesti);
    return Työntulos::VääräKäyttö;
  }
  const Piiri& piiri = PiirinRivi(valinta.malli);
  const std::pair<Kirjoitushuomio, std::optional<std::string>> huomiot[] = {
      {Kirjoitushuomio::Kalibrointisana, KalibrointisanaTiedostossa(kuva, piiri, "kirjoittamatta")},
      {Kirjoitushuomio::TyhjäSana, TyhjäSanaHuomio(kuva, valinta)},
      {Kirjoitushuomio::Suojaus, SuojausVaroitus(kuva, ikkuna, valinta)},
  };
  for (const auto& [laji, teksti] : huomiot) {
    if (teksti) osapuoli.Huomio(laji, *teksti);
  }
  if (auto varoitus = LukitusVaroitus(kuva, ikkuna, valinta);
      varoitus && !osapuoli.Jatketaanko(Kirjoitusvaroitus::Lukitus, *varoitus)) {
    return Työntulos::Epäonnistui;
  }
  // The chip's own burn delay, whatever the option chosen (--pakota, a
  // wrong --kontrolleri); the front end's when the chip did not name itself.
  osapuoli.linkki().AsetaPolttoviive(
      valinta.tunnistettu ? static_cast<uint16_t>(MallinPolttoviive(*valinta.tunnistettu))
                          : osapuoli.PolttoviiveNimettömälle());

  osapuoli.Aloita();
  const KirjoituksenTulos tulos =
      Ohjelmoi(kuva, osapuoli.linkki(), ikkuna, valinta.malli, osapuoli.Kalibrointi(piiri));
  osapuoli.Lopeta();
  return TyönTulos(tulos);
}

}  // namespace sirutin
