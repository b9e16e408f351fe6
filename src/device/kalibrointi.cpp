// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/kalibrointi.h"

#include <bit>

#include "device/sirun_luku.h"
#include "device/viestit_laitteelle.h"

namespace sirutin {

namespace {

// A program-only write takes bits from 1 to 0, never back: `tavoite` can be
// written over `nyt` when every bit it needs at 1 still is.
constexpr bool Saavutettavissa(uint16_t nyt, uint16_t tavoite) {
  return (nyt & tavoite) == tavoite;
}

// Load, Begin Programming (self-timed, DS41191D §2.3.1.7) and its wait; the
// counter stays on the word, which is read back at once.
uint16_t Ohjelmoi(PerheLinkki& p, uint16_t sana) {
  p.Lataa(komento::kLataaOhjelma, sana);
  p.Komento(komento::kAloitaOhjelmointi);
  p.Odota(p.piiri().maksimi.ohjelma);
  return p.Lue(false);
}

// The port of a job that may have failed: a failed one is closed and opened
// again (opening clears the failure), a closed one opened. False when it
// cannot be opened: the adapter is gone.
bool Avoinna(PerheLinkki& p) {
  Portti& portti = p.linkki().portti();
  if (p.linkki().Vikaantunut()) portti.Sulje();
  if (portti.PortOpen()) return true;
  portti.CommPort(p.PorttiNumero());
  return portti.Avaa();
}

// One session from a reset: OSCCAL and the configuration word each read, and
// written and read again when it differs and can be reached by programming.
// The rest of the configuration word is written as it reads (its programmed
// bits stay, whatever a 1 would ask), its unimplemented bits as 1. True when
// both hold their values; false also when the reset could not be sent, which
// shows no message: the write-back tries again and tells its own outcome.
bool KirjoitaPuuttuvat(PerheLinkki& p, const Kalibrointi& k, bool& kirjoitettu) {
  const Piiri& piiri = p.piiri();
  if (!AloitaOhjelmointitilaHiljaa(p.linkki())) return false;
  p.Seuraava(piiri.oscCal);
  uint16_t oscCal = p.Lue(false);
  if (oscCal != k.oscCal && Saavutettavissa(oscCal, k.oscCal)) {
    oscCal = Ohjelmoi(p, k.oscCal);
    kirjoitettu = true;
  }
  p.KonfigSanaan();
  uint16_t konfig = p.Lue(false);
  if ((konfig & piiri.bandGap) != k.bandGap && Saavutettavissa(konfig & piiri.bandGap, k.bandGap)) {
    const uint16_t muut = (konfig | ~piiri.konfig[0].toteutetut) & 0x3FFF & ~piiri.bandGap;
    konfig = Ohjelmoi(p, static_cast<uint16_t>(muut | k.bandGap));
    kirjoitettu = true;
  }
  return oscCal == k.oscCal && (konfig & piiri.bandGap) == k.bandGap;
}

// Both words in the chip from an open port: a round as KirjoitaPuuttuvat,
// and a second one after an erase when the first could not mend them.
Palautus PalautaAvoimeen(PerheLinkki& p, const Kalibrointi& k, bool& kirjoitettu) {
  for (int kierros = 0; kierros < 2; ++kierros) {
    if (kierros > 0) {
      if (!PoistaKaikki(p)) return Palautus::EiYhteyttä;
      kirjoitettu = true;
    }
    const bool kunnossa = KirjoitaPuuttuvat(p, k, kirjoitettu);
    p.linkki().Lähetä();
    if (p.linkki().Vikaantunut() || !p.linkki().portti().PortOpen()) return Palautus::EiYhteyttä;
    if (kunnossa) return kirjoitettu ? Palautus::Kirjoitettu : Palautus::Ehjä;
  }
  return Palautus::EiVarmistunut;
}

// A port that fails in the middle of the write-back and opens again is
// given another go, a few times: a flaky adapter must not keep it going.
constexpr int kYrityksiä = 3;

Palautus Palauta(PerheLinkki& p, const Kalibrointi& k) {
  bool kirjoitettu = false;
  Palautus palautus = Palautus::EiYhteyttä;
  for (int yritys = 0; yritys < kYrityksiä && palautus == Palautus::EiYhteyttä; ++yritys) {
    if (!Avoinna(p)) break;
    palautus = PalautaAvoimeen(p, k, kirjoitettu);
  }
  return palautus;
}

}  // namespace

std::optional<Kalibrointi> OtaKalibrointi(PerheLinkki& p, Ikkuna& ikkuna,
                                          const KalibroinninValinnat& valinnat,
                                          const std::string& toiminto) {
  const std::optional<Kalibrointi> luettu = LueKalibrointi(p);
  if (!luettu) {
    if (KertomatonPorttiVika(p.linkki())) IlmoitaPorttiVika(p.linkki(), ikkuna, toiminto);
    return std::nullopt;
  }
  if (valinnat.luettu) valinnat.luettu(*luettu);
  if (valinnat.annettu) return valinnat.annettu;
  if (!OnRetlw(luettu->oscCal)) {
    ikkuna.Virheilmoitus(EiRetlwVirhe(p.piiri(), *luettu));
    return std::nullopt;
  }
  return luettu;
}

Palautus PalautaKalibrointi(PerheLinkki& p, const Kalibrointi& k,
                            const KalibroinninValinnat& valinnat) {
  if (valinnat.palautusKäynnissä) valinnat.palautusKäynnissä(true);
  const Palautus palautus = Palauta(p, k);
  if (valinnat.palautusKäynnissä) valinnat.palautusKäynnissä(false);
  return palautus;
}

int BandGapLukuna(const Piiri& piiri, uint16_t bitit) {
  return (bitit & piiri.bandGap) >> std::countr_zero(piiri.bandGap);
}

uint16_t BandGapBiteiksi(const Piiri& piiri, int luku) {
  return static_cast<uint16_t>((luku << std::countr_zero(piiri.bandGap)) & piiri.bandGap);
}

std::string KalibrointiTeksti(const Piiri& piiri, const Kalibrointi& k) {
  return KalibroinninArvot(k.oscCal, BandGapLukuna(piiri, k.bandGap));
}

std::string KalibrointiArvo(const Piiri& piiri, const Kalibrointi& k) {
  return KalibrointiValitsimelle(k.oscCal, BandGapLukuna(piiri, k.bandGap));
}

Virhe EiRetlwVirhe(const Piiri& piiri, const Kalibrointi& luettu) {
  return {.koodi = Virhekoodi::EiRetlw,
          .osoite = piiri.oscCal,
          .malli = piiri.malli,
          .sana = luettu.oscCal,
          .bandGap = BandGapLukuna(piiri, luettu.bandGap)};
}

Virhe KalibrointiMenetetty(const Piiri& piiri, const Kalibrointi& k, Palautus palautus) {
  return {.koodi = palautus == Palautus::EiVarmistunut ? Virhekoodi::KalibrointiEiVarmistunut
                                                       : Virhekoodi::KalibrointiEiPalautettu,
          .osoite = piiri.oscCal,
          .malli = piiri.malli,
          .sana = k.oscCal,
          .bandGap = BandGapLukuna(piiri, k.bandGap)};
}

}  // namespace sirutin
