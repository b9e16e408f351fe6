// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/tunnistus.h"

#include <array>
#include <vector>

#include "device/konfiguraatio.h"
#include "device/sirun_luku.h"
#include "device/viestit_laitteelle.h"

namespace sirutin {

namespace {

// An erased program, ID or configuration word; a data line stuck high reads the same.
constexpr uint16_t kTyhjä = 0x3FFF;

// Covers all six words that identify a chip, so one differing word is enough to make it false.
bool Kaikki(const Tunnisteet& sanat, uint16_t arvo) {
  for (uint16_t id : sanat.id) {
    if (id != arvo) return false;
  }
  return sanat.laiteTunnus == arvo && sanat.konfig == arvo;
}

}  // namespace

Tunnistus TulkitseTunnisteet(const Tunnisteet& sanat) {
  Tunnistus t;
  t.sanat = sanat;
  // Tested before the model lookup: a zero device ID counts as no answer only when the other five
  // words are zero too.
  if (Kaikki(sanat, 0)) {
    t.tulos = Tunnistustulos::EiVastausta;
  } else if (auto malli = MalliLaiteTunnuksesta(sanat.laiteTunnus)) {
    t.tulos = Tunnistustulos::Malli;
    t.malli = malli;
    // The mask comes from the row of the model just found: with 0x1F, low bits 00011 give revision
    // 3.
    t.revisio = sanat.laiteTunnus & PiirinRivi(*malli).revisioMaski;
  } else if (sanat.laiteTunnus == kTyhjä) {
    // One word other than 0x3FFF shows that something drove the data line: a configuration word of
    // 0x3FF1 beside five words of 0x3FFF gives IlmanTunnistetta. When all six are 0x3FFF, `malli`
    // stays empty and later steps must fall back on the controller option.
    if (Kaikki(sanat, kTyhjä)) {
      t.tulos = Tunnistustulos::EiVoiTietää;
    } else {
      t.tulos = Tunnistustulos::IlmanTunnistetta;
      t.malli = MalliIlmanLaiteTunnusta();
    }
  } else {
    t.tulos = Tunnistustulos::Tuntematon;
  }
  return t;
}

Tunnisteet TunnisteetKuvasta(const OhjelmoijaTila& luettu) {
  Tunnisteet sanat;
  // Entry j stands for address 0x2000 + j, so the device ID is entry 6. Asetettu is not looked at
  // here: call this only after a read that ended in Valmis.
  for (int j = 0; j < 4; ++j) sanat.id[j] = static_cast<uint16_t>(luettu.KonfigMuisti[j].Arvo);
  sanat.laiteTunnus = static_cast<uint16_t>(luettu.KonfigMuisti[6].Arvo);
  sanat.konfig = static_cast<uint16_t>(luettu.KonfigMuisti[osoite::kKonfigSana].Arvo);
  return sanat;
}

namespace {

LuvunTulos LueTunnisteet(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna,
                         const std::string& toiminto) {
  // LueAlue counts addresses from 0, so each read needs its own reset directly before it.
  if (!AloitaOhjelmointitila(linkki)) return LuvunTulos::Epäonnistui;
  return LueAlue(tila, linkki, ikkuna, Lukualue::Tunnisteet(), false, toiminto);
}

// The six words in the order the texts list them.
void Listaa(const Tunnisteet& t, std::vector<uint16_t>& sanat) {
  sanat.insert(sanat.end(), t.id.begin(), t.id.end());
  sanat.push_back(t.laiteTunnus);
  sanat.push_back(t.konfig);
}

}  // namespace

LuvunTulos VarmistaTunnisteet(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna,
                              const Tunnisteet& ensin, const std::string& toiminto) {
  const LuvunTulos tulos = LueTunnisteet(tila, linkki, ikkuna, toiminto);
  if (tulos != LuvunTulos::Valmis) return tulos;
  const Tunnisteet toiset = TunnisteetKuvasta(tila);
  if (toiset == ensin) return LuvunTulos::Valmis;
  // `sanat` ends up with twelve words: 0-5 from the first read, 6-11 from the second, each six in
  // the same order.
  Virhe virhe{.koodi = Virhekoodi::TunnisteetErosivat, .toiminto = toiminto};
  Listaa(ensin, virhe.sanat);
  Listaa(toiset, virhe.sanat);
  ikkuna.Virheilmoitus(virhe);
  return LuvunTulos::Epäonnistui;
}

LuvunTulos TunnistaSiru(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, Tunnistus& tunnistus,
                        const std::string& toiminto) {
  LuvunTulos tulos = LueTunnisteet(tila, linkki, ikkuna, toiminto);
  if (tulos != LuvunTulos::Valmis) return tulos;
  // A copy is taken because the second read clears and refills the same images.
  const Tunnisteet ensin = TunnisteetKuvasta(tila);
  tulos = VarmistaTunnisteet(tila, linkki, ikkuna, ensin, toiminto);
  // The caller's `tunnistus` is written only after two equal reads; on failure or abort it keeps
  // its old value.
  if (tulos == LuvunTulos::Valmis) tunnistus = TulkitseTunnisteet(ensin);
  return tulos;
}

std::optional<Virhe> EiVastannutVirhe(const Tunnistus& t, Malli malli) {
  if (t.tulos == Tunnistustulos::EiVastausta) return Virhe{.koodi = Virhekoodi::EiVastausta};
  if (t.tulos == Tunnistustulos::Malli) return std::nullopt;
  const uint16_t luettu = t.sanat.laiteTunnus;
  // For a model without a device ID, 0x3FFF is the expected reading and proves nothing. Any value
  // besides 0x3FFF and 0 means the line moved, so 0x1234 gives no error here even though it names
  // no model.
  if (MallinLaiteTunnus(malli) == kTyhjä || (luettu != kTyhjä && luettu != 0)) return std::nullopt;
  return Virhe{.koodi = Virhekoodi::EiVastannut, .malli = malli, .sana = luettu};
}

std::optional<std::string> EiVastannut(const Tunnistus& tunnistus, Malli malli) {
  const std::optional<Virhe> virhe = EiVastannutVirhe(tunnistus, malli);
  if (!virhe) return std::nullopt;
  return VirheTeksti(*virhe);
}

std::string LaitteenKuvaus(const Tunnistus& t) {
  switch (t.tulos) {
    case Tunnistustulos::Malli:
      return MallinNimi(*t.malli) + ", revisio " + std::to_string(t.revisio);
    case Tunnistustulos::IlmanTunnistetta:
      return "16F84 (sillä ei ole laitetunnistetta; muut sanat eivät ole tyhjiä)";
    case Tunnistustulos::EiVoiTietää:
      return "ei tiedossa: kaikki sanat ovat 3FFF. Tyhjä 16F84 (jolla ei ole laitetunnistetta) "
             "ja ylös jumittunut datalinja ilman kontrolleria näyttävät samalta.";
    case Tunnistustulos::Tuntematon:
      return "tuntematon: laitetunniste " + Heksa4(t.sanat.laiteTunnus) +
             " ei ole yhdenkään tuetun mallin";
    case Tunnistustulos::EiVastausta:
      break;
  }
  return "ei vastausta: kaikki sanat ovat 0000";
}

std::string RyhmänNimi(int ryhmä) {
  return RyhmänRivi(ryhmä).nimi;
}

Malli RyhmänMalli(int ryhmä) {
  return RyhmänRivi(ryhmä).ensimmäinen;
}

Malli TyönMalli(const Tunnistus& tunnistus, std::optional<int> ryhmä) {
  if (tunnistus.malli) return *tunnistus.malli;
  if (ryhmä) return RyhmänMalli(*ryhmä);
  // With 0x3FFF only EiVoiTietää gets this far, as IlmanTunnistetta already carries its model.
  if (tunnistus.sanat.laiteTunnus == kTyhjä) return MalliIlmanLaiteTunnusta();
  return SuurinMalli();
}

Malli SuurinMalli() {
  const Piiri* suurin = &kPiirit[0];
  for (const Piiri& p : kPiirit) {
    // Strict comparisons keep the earlier row on a tie, and EEPROM size counts only between equal
    // program sizes.
    if (p.ohjelmaKoko > suurin->ohjelmaKoko ||
        (p.ohjelmaKoko == suurin->ohjelmaKoko && p.dataKoko > suurin->dataKoko)) {
      suurin = &p;
    }
  }
  return suurin->malli;
}

KirjoituksenTarkistus TarkistaKirjoitus(const Tunnistus& t, int ryhmä, bool pakota,
                                        const std::string& valitunNimi) {
  // Comes before `pakota` is looked at, so forcing cannot get past a chip that did not answer.
  if (t.tulos == Tunnistustulos::EiVastausta) {
    return {Kirjoituslupa::EiVastausta, kEiVastaustaViesti};
  }
  const std::string valittu = "valittu kontrolleri on " + valitunNimi;
  // Forcing skips only the comparison with the chosen option; the code protection test below still
  // applies.
  if (!pakota) {
    switch (t.tulos) {
      case Tunnistustulos::Malli:
      case Tunnistustulos::IlmanTunnistetta:
        if (MallinRyhmä(*t.malli) != ryhmä) {
          const std::string siru = t.tulos == Tunnistustulos::Malli
                                       ? MallinNimi(*t.malli)
                                       : "16F84 (kontrolleri ilman laitetunnistetta)";
          return {Kirjoituslupa::VääräMalli,
                  "Ohjelmointilaitteessa on " + siru + ", mutta " + valittu + "."};
        }
        break;
      case Tunnistustulos::EiVoiTietää:
        // Every 16F87x has a device ID: a chip without one is not of those options.
        if (ryhmä != 0) {
          return {Kirjoituslupa::VääräMalli,
                  "Kontrollerilta puuttuu laitetunniste (kaikki sanat ovat 3FFF): se on tyhjä "
                  "16F84, tai ohjelmointilaitteessa ei ole kontrolleria. Kuitenkin " +
                      valittu + ", jolla laitetunniste on aina."};
        }
        break;
      case Tunnistustulos::Tuntematon:
        return {Kirjoituslupa::VääräMalli,
                "Kontrollerin laitetunniste " + Heksa4(t.sanat.laiteTunnus) +
                    " ei ole yhdenkään tuetun mallin, mutta " + valittu + "."};
      case Tunnistustulos::EiVastausta:
        break;
    }
  }
  // The model is empty for EiVoiTietää, and for Tuntematon when forced; the option's first model
  // then decides how the protection bits are decoded.
  const Malli malli = t.malli ? *t.malli : RyhmänMalli(ryhmä);
  if (Suojaava(malli, t.sanat.konfig)) {
    return {Kirjoituslupa::Suojattu,
            "Kontrollerin koodisuojaus on päällä (konfiguraatiosana " + Heksa4(t.sanat.konfig) +
                ", suojattu " + SuojauksenKuvaus(malli, t.sanat.konfig) +
                "). Suojattuja paikkoja ei voi kirjoittaa, ja vain koko kontrollerin tyhjennys "
                "poistaa suojauksen."};
  }
  // The defaults mean Sallittu with an empty message.
  return {};
}

}  // namespace sirutin
