// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/perhe.h"

#include "device/sirun_luku.h"

namespace sirutin {

namespace {

constexpr uint16_t kTyhjäTunnus = 0x3FFF;

}  // namespace

std::optional<uint16_t> Kirjoitettava::Ohjelma(int a) const {
  if (kalibrointi && a == piiri.oscCal) return kalibrointi->oscCal;
  const MuistiPaikka& paikka = kuva.OhjelmaMuisti[a];
  if (!paikka.Asetettu) return std::nullopt;
  return static_cast<uint16_t>(paikka.Arvo & 0x3FFF);
}

std::optional<uint16_t> Kirjoitettava::Tunnus(int j) const {
  const MuistiPaikka& paikka = kuva.KonfigMuisti[j];
  if (!paikka.Asetettu) {
    if (piiri.tunnuksetAina) return kTyhjäTunnus;
    return std::nullopt;
  }
  return static_cast<uint16_t>(paikka.Arvo & 0x3FFF);
}

std::optional<uint16_t> Kirjoitettava::Konfig() const {
  const MuistiPaikka& paikka = kuva.KonfigMuisti[osoite::kKonfigSana];
  if (!kalibrointi) {
    if (!paikka.Asetettu) return std::nullopt;
    return static_cast<uint16_t>(paikka.Arvo & 0x3FFF);
  }
  // The band-gap bits are the chip's, never the file's (DS41191D Fig. 2-15).
  const uint16_t tiedosto = paikka.Asetettu ? static_cast<uint16_t>(paikka.Arvo) : 0x3FFF;
  return static_cast<uint16_t>((tiedosto & 0x3FFF & ~piiri.bandGap) | kalibrointi->bandGap);
}

std::optional<uint16_t> Kirjoitettava::ToinenKonfig() const {
  const MuistiPaikka& paikka = kuva.KonfigMuisti[osoite::kToinenKonfig];
  if (piiri.konfigMäärä < 2 || !paikka.Asetettu) return std::nullopt;
  return static_cast<uint16_t>(paikka.Arvo & 0x3FFF);
}

std::optional<uint8_t> Kirjoitettava::Data(int h) const {
  const MuistiPaikka& paikka = kuva.DataMuisti[h];
  if (!paikka.Asetettu) return std::nullopt;
  return static_cast<uint8_t>(paikka.Arvo & 0xFF);
}

namespace {

std::optional<int16_t> Sellaan(const MuistiPaikka& paikka) {
  if (!paikka.Asetettu) return std::nullopt;
  return paikka.Arvo;
}

}  // namespace

std::optional<int16_t> Kirjoitettava::OhjelmaTiedostosta(int a) const {
  return Sellaan(kuva.OhjelmaMuisti[a]);
}
std::optional<int16_t> Kirjoitettava::TunnusTiedostosta(int j) const {
  return Sellaan(kuva.KonfigMuisti[j]);
}
std::optional<int16_t> Kirjoitettava::DataTiedostosta(int h) const {
  return Sellaan(kuva.DataMuisti[h]);
}

std::optional<Kalibrointi> LueKalibrointi(PerheLinkki& p) {
  const Piiri& piiri = p.piiri();
  if (!AloitaOhjelmointitila(p.linkki())) return std::nullopt;
  p.Seuraava(piiri.oscCal);
  Kalibrointi k;
  k.oscCal = p.Lue(false);
  p.KonfigSanaan();
  k.bandGap = static_cast<uint16_t>(p.Lue(false) & piiri.bandGap);
  if (p.linkki().Vikaantunut()) return std::nullopt;
  return k;
}

bool PoistaKaikki(PerheLinkki& p) {
  const Piiri& piiri = p.piiri();
  if (!AloitaOhjelmointitila(p.linkki())) return false;
  // Load Configuration first: with the counter in configuration space the
  // erase takes the ID words too.
  p.Lataa(komento::kLataaKonfig, 0x3FFF);
  switch (piiri.poisto) {
    case Poistotapa::PiiriPoisto:
      // Chip Erase: everything, code protection included (DS39589B §2.5.1.3,
      // DS39603C §2.5), self-timed.
      p.Komento(perhekomento::kPiiriPoisto);
      p.Odota(piiri.maksimi.piiriPoisto);
      break;
    case Poistotapa::BulkPoisto:
      // Bulk Erase Program takes the configuration word, protection
      // included; Bulk Erase Data the EEPROM even with CPD on (DS41196G §3.1,
      // DS41191D §2.3.1.9). Both self-timed.
      p.Komento(perhekomento::kPoistaOhjelma);
      p.Odota(piiri.maksimi.bulkPoisto);
      p.Komento(perhekomento::kPoistaData);
      p.Odota(piiri.maksimi.bulkPoisto);
      break;
    case Poistotapa::Sanoittain:
      break;
  }
  if (p.linkki().Vikaantunut()) return false;
  return AloitaOhjelmointitila(p.linkki());
}

uint16_t KirjoitaKonfig(PerheLinkki& p, const Kirjoitettava& k, uint16_t sana) {
  const Piiri& piiri = p.piiri();
  if (piiri.kirjoitus == Kirjoitustapa::Lohko8) {
    p.Lataa(komento::kLataaKonfig, k.Tunnus(0).value_or(0x3FFF));
    for (int j = 1; j < 4; ++j) {
      p.Seuraava();
      p.Lataa(komento::kLataaOhjelma, k.Tunnus(j).value_or(0x3FFF));
    }
    p.Seuraava(4);
  } else {
    p.KonfigSanaan();
  }
  p.Lataa(komento::kLataaOhjelma, sana);
  if (piiri.kirjoitus == Kirjoitustapa::Lohko4) {
    // Begin Programming Only sets configuration bits either way (DS39603C §3.0).
    p.Komento(perhekomento::kVainOhjelmointi);
    p.Lopeta(piiri.maksimi.ohjelma);
  } else {
    p.Komento(komento::kAloitaOhjelmointi);
    p.Odota(piiri.maksimi.ohjelma);
  }
  return p.Lue(false);
}

uint16_t KirjoitaToinenKonfig(PerheLinkki& p, uint16_t sana, bool konfigSanassa) {
  const Piiri& piiri = p.piiri();
  if (!konfigSanassa) p.KonfigSanaan();
  p.Seuraava();
  // Load Data, Begin Programming Only with the counter on the word, End
  // Programming (DS39607C Fig. 3-4).
  p.Lataa(komento::kLataaOhjelma, sana);
  p.Komento(perhekomento::kVainOhjelmointi);
  p.Lopeta(piiri.maksimi.ohjelma);
  return p.Lue(false);
}

}  // namespace sirutin
