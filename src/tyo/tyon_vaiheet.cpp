// SPDX-License-Identifier: GPL-3.0-or-later
#include "tyo/tyon_vaiheet.h"

#include <vector>

#include "device/ikkunan_tarkistus.h"
#include "device/konfiguraatio.h"
#include "device/sirun_luku.h"
#include "device/viestit_laitteelle.h"
#include "piirit/piirit.h"

namespace sirutin {

// Works out the configuration word a write will send, the notes and warnings that follow from it,
// and the read of a whole chip. SanaValinnoista splits the chips in two, and KirjoitettavaSana
// builds on it: an empty result means the word is left erased, so both warnings stay silent.
// TyhjäSanaHuomio speaks in just that empty case. On the read side, LueKokonaan fills the images,
// and KokoSiruLuettu sets their ends afterwards.
bool SanaValinnoista(Malli malli) {
  // A row with a base word forms the word from the selections; the other
  // families' writes leave a word the file does not give erased.
  return PiirinRivi(malli).konfigPohja >= 0;
}

std::optional<uint16_t> KirjoitettavaSana(const OhjelmoijaTila& kuva, const Valinnat& valinnat,
                                          const Sirunvalinta& valinta) {
  if (!kuva.KonfigMuisti[osoite::kKonfigSana].Asetettu && !SanaValinnoista(valinta.malli)) {
    return std::nullopt;
  }
  // Reached only when the file gives a word or the chip's row has a base word to form one from.
  return static_cast<uint16_t>(KirjoitettavaKonfiguraatio(kuva, valinnat, PiirinRivi(valinta.malli)));
}

std::optional<std::string> TyhjäSanaHuomio(const OhjelmoijaTila& kuva,
                                           const Sirunvalinta& valinta) {
  if (kuva.KonfigMuisti[osoite::kKonfigSana].Asetettu || SanaValinnoista(valinta.malli)) {
    return std::nullopt;
  }
  const Piiri& piiri = PiirinRivi(valinta.malli);
  const uint16_t tyhjä = piiri.konfig[0].tyhjä;
  std::string merkitys;
  // The erased word is decoded as if it had been written, and the loop keeps four of its fields in
  // the order KonfiguraationTiedot gives them.
  for (const Tieto& t : KonfiguraationTiedot(valinta.malli, tyhjä)) {
    if (t.nimi != "oskillaattori" && t.nimi != "watchdog" && t.nimi != "nollausnasta" &&
        t.nimi != "matalajänniteohjelmointi") {
      continue;
    }
    if (!merkitys.empty()) merkitys += ", ";
    merkitys += t.nimi + " " + t.arvo;
  }
  return "Huomio: tiedostossa ei ole konfiguraatiosanaa, joten " + std::string(piiri.nimi) +
         ":n konfiguraatiosana jätetään tyhjäksi (" + Heksa4(tyhjä) + "): " + merkitys + ".";
}

std::string ValinnatEivätKuvaaSanaa(const Sirunvalinta& valinta) {
  // The families whose word the selections describe, as the table names them.
  std::vector<std::string> perheet;
  for (const Piiri& p : kPiirit) {
    // Compares with the last name alone, so a family is listed once only while its rows stand
    // together in kPiirit.
    if (SanaValinnoista(p.malli) && (perheet.empty() || perheet.back() != p.perhe)) {
      perheet.emplace_back(p.perhe);
    }
  }
  std::string luettelo;
  for (size_t i = 0; i < perheet.size(); ++i) {
    // Three families A, B and C come out as "A, B ja C"; a single one gets no separator.
    if (i > 0) luettelo += i + 1 == perheet.size() ? " ja " : ", ";
    luettelo += perheet[i];
  }
  return "Valitsimet --oskillaattori ja --watchdog muodostavat konfiguraatiosanan vain "
         "kontrollereille " +
         luettelo + "; " + valinta.Nimi() +
         ":n sana tulee tiedostosta, tai se jätetään tyhjäksi. Kontrolleriin ei koskettu.";
}

std::optional<std::string> SuojausVaroitus(const OhjelmoijaTila& kuva, const Valinnat& valinnat,
                                           const Sirunvalinta& valinta) {
  const std::optional<uint16_t> sana = KirjoitettavaSana(kuva, valinnat, valinta);
  if (!sana || !Suojaava(valinta.malli, *sana)) return std::nullopt;
  return "Huomio: konfiguraatiosana " + Heksa4(*sana) + " kytkee " + MallinNimi(valinta.malli) +
         ":n koodisuojauksen päälle (" + SuojauksenKuvaus(valinta.malli, *sana) +
         "). Suojattuja paikkoja ei voi sen jälkeen lukea eikä kirjoittaa ennen kuin koko "
         "kontrolleri on tyhjennetty (sirutin-cli tyhjennä).";
}

std::optional<std::string> LukitusVaroitus(const OhjelmoijaTila& kuva, const Valinnat& valinnat,
                                           const Sirunvalinta& valinta) {
  const std::optional<uint16_t> sana = KirjoitettavaSana(kuva, valinnat, valinta);
  if (!sana) return std::nullopt;
  return LukitusVaroitus(valinta.malli, *sana);
}

LuvunTulos LueKokonaan(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, Malli malli,
                       bool vainKonfiguraatio, const std::string& toiminto) {
  const Lukualue alue = vainKonfiguraatio
                            ? Lukualue::Konfiguraatiosana()
                            : Lukualue::KokoSiru(MallinOhjelmaKoko(malli), MallinDataKoko(malli),
                                                 MallillaToinenKonfig(malli));
  // Returns before AloitaToiminto, so a failed start leaves nothing for LopetaToiminto to undo.
  if (!AloitaOhjelmointitila(linkki)) return LuvunTulos::Epäonnistui;
  ikkuna.AloitaToiminto();
  const LuvunTulos tulos = LueAlue(tila, linkki, ikkuna, alue, true, toiminto);
  // Runs whatever the read returned: in Form1 it closes the progress window and enables the
  // controls AloitaToiminto locked.
  ikkuna.LopetaToiminto();
  return tulos;
}

void KokoSiruLuettu(OhjelmoijaTila& tila, Malli malli) {
  // The ends are last indexes: 1024 words give 1023, and a data size of 0 gives -1, which LueSiru
  // turns into a count of 0.
  tila.OhjelmaLoppu = static_cast<int16_t>(MallinOhjelmaKoko(malli) - 1);
  tila.DataLoppu = static_cast<int16_t>(MallinDataKoko(malli) - 1);
}

}  // namespace sirutin
