// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/linkki.h"

#include <algorithm>

namespace sirutin {

namespace {
// The zero byte is 10 bit times on the line at 300 bit/s (start, eight data
// bits, stop): 34 ms. After the port reports it gone, wait one whole byte time
// more, since a USB adapter may report the byte sent while it still has it.
constexpr int32_t kResetinAsettuminen = 34;
constexpr int kLuvunBitit = 14;  // the bits a read samples
}  // namespace

void Linkki::AloitaOdottava(bool jatkuu) {
  VirtaTaiVika(portti_).Aloita(odottava_, jatkuu);
  matkalla_.push_back(jonossa_.size() - LukujaMatkalla());
  odottava_.Tyhjennä();
}

void Linkki::Lähetä() {
  if (!odottava_.Tyhjä()) AloitaOdottava(false);
  while (!matkalla_.empty()) VastaanotaVanhin();
}

void Linkki::LähetäEnnakkoon() { LähetäEnnakkoon(kEnnakko); }

void Linkki::LähetäEnnakkoon(int ennakko) {
  if (odottava_.Tyhjä()) return;
  AloitaOdottava(true);
  while (matkalla_.size() > static_cast<size_t>(ennakko)) VastaanotaVanhin();
}

size_t Linkki::LukujaMatkalla() const {
  size_t lukuja = 0;
  for (size_t n : matkalla_) lukuja += n;
  return lukuja;
}

void Linkki::VastaanotaVanhin() {
  LinjaVirta& virta = VirtaTaiVika(portti_);
  const size_t lukuja = matkalla_.front();
  matkalla_.pop_front();
  virta.Vastaanota(näytteet_);
  JaaLuetut(lukuja);
}

void Linkki::JaaLuetut(size_t määrä) {
  // The queued reads' samples come first: a LueSana in the same program
  // added its steps after them.
  size_t kohta = 0;
  for (size_t r = 0; r < määrä; ++r) {
    int tulos = 0;
    for (int i = 0; i < kLuvunBitit && kohta + i < näytteet_.size(); ++i) {
      if (näytteet_[kohta + i]) tulos |= 1 << i;
    }
    *jonossa_[r] = static_cast<int16_t>(tulos);
    kohta += kLuvunBitit;
  }
  näytteet_.erase(näytteet_.begin(), näytteet_.begin() + std::min(kohta, näytteet_.size()));
  jonossa_.erase(jonossa_.begin(), jonossa_.begin() + static_cast<long>(määrä));
}

void Linkki::Levossa() {
  const bool lukee = jonossa_.size() > LukujaMatkalla();  // the pending program has queued reads
  const long raja = lukee ? kEnimmäisLukuOperaatiot : kEnimmäisOperaatiot;
  if (odottava_.Linjaoperaatioita() < raja && odottava_.Odotusta() < kEnimmäisOdotus) return;
  if (lukee && odottava_.Odotusta() == 0) {
    // Reads change nothing on the chip: the next program is already on its
    // way while this one's samples come back, and the adapter's lines never
    // wait for the host's round trip.
    LähetäEnnakkoon(kLukuEnnakko);
  } else {
    Lähetä();
  }
}

void Linkki::LähetäBitti(bool bitti) {
  RTS(true);
  DTR(bitti);
  RTS(false);
}

void Linkki::LähetäKomento(int16_t komento) {
  for (int i = 0; i < 6; ++i) LähetäBitti(((komento >> i) & 1) != 0);
  Levossa();  // bit 5 of every command sent is 0
}

void Linkki::LähetäSana(int16_t sana) {
  LähetäBitti(false);
  for (int i = 0; i < 14; ++i) LähetäBitti(((sana >> i) & 1) != 0);
  LähetäBitti(false);
  Levossa();
  ikkuna_.SalliTapahtumat();
}

void Linkki::LuvunOperaatiot() {
  DTR(false);
  RTS(true);  // first clock of the data phase: nothing to sample
  RTS(false);
  for (int i = 0; i < kLuvunBitit; ++i) {
    RTS(true);
    CTS();  // sampled while the clock is high
    RTS(false);
  }
  RTS(true);  // the stop clock
  RTS(false);
}

int16_t Linkki::LueSana() {
  LähetäKomento(tila_.DataTila ? komento::kLueData : komento::kLueOhjelma);
  // Nothing but a read samples CTS, and the samples of the queued reads go
  // to them when their program goes out: what is left here is from before.
  näytteet_.clear();
  LuvunOperaatiot();
  Lähetä();
  int tulos = 0;
  for (int i = 0; i < kLuvunBitit && i < static_cast<int>(näytteet_.size()); ++i) {
    if (näytteet_[i]) tulos |= 1 << i;
  }
  näytteet_.clear();
  ikkuna_.SalliTapahtumat();
  return static_cast<int16_t>(tulos);
}

void Linkki::LueMyöhemmin(int16_t& kohde) {
  if (portti_.Virta() == nullptr) {
    kohde = LueSana();
    return;
  }
  LähetäKomento(tila_.DataTila ? komento::kLueData : komento::kLueOhjelma);
  LuvunOperaatiot();
  jonossa_.push_back(&kohde);
  ikkuna_.SalliTapahtumat();
}

bool Linkki::Resetoi() {
  Lähetä();
  bool kunnossa = true;
  if (!portti_.PortOpen()) {
    portti_.CommPort(tila_.PorttiNumero);
    kunnossa = portti_.Avaa();
  }
  if (kunnossa) kunnossa = portti_.Output();
  if (!kunnossa) ikkuna_.Virheilmoitus({Virhekoodi::EiPorttia});
  return kunnossa;
}

void Linkki::Viive(int32_t Odota) {
  Lähetä();
  const uint32_t alku = kello_.GetTickCount();
  Joutoaika(Odota);
  for (;;) {
    // Unsigned difference: correct across the counter's wrap after 49.7 days.
    const int64_t kulunut = static_cast<uint32_t>(kello_.GetTickCount() - alku);
    if (kulunut > Odota) return;
    kello_.Torku(static_cast<uint32_t>(Odota - kulunut + 1));
  }
}

bool Linkki::KeskeytettäväViive(int32_t Odota) {
  Lähetä();
  if (tila_.Keskeytys) return false;
  const uint32_t alku = kello_.GetTickCount();
  Joutoaika(Odota);
  int64_t kysely = kPollausväli;  // the next look at the window events
  for (;;) {
    const int64_t kulunut = static_cast<uint32_t>(kello_.GetTickCount() - alku);
    if (kulunut > Odota) return true;
    if (kulunut >= kysely) {
      // One look for every interval passed, those the port's own work took
      // (Joutoaika) included: the window sees the same looks, and a stop
      // asked for meanwhile is seen, whatever the port.
      kysely += kPollausväli;
      ikkuna_.SalliTapahtumat();
      if (tila_.Keskeytys) return false;
      continue;
    }
    const int64_t jäljellä = Odota - kulunut + 1;
    kello_.Torku(static_cast<uint32_t>(std::min(jäljellä, kysely - kulunut)));
  }
}

void Linkki::Joutoaika(int32_t Odota) {
  if (LinjaVirta* virta = portti_.Virta(); virta != nullptr && Odota > 0 && portti_.PortOpen()) {
    virta->Joutoaika(static_cast<uint32_t>(Odota));
  }
}

void Linkki::Polttoviive() {
  Polttoviive(polttoviive_ != 0 ? polttoviive_
                                : PiirinRivi(ValittuRyhmä(ikkuna_).ensimmäinen).polttoviive);
}

void Linkki::Polttoviive(uint16_t viive) {
  if (portti_.Virta() == nullptr) {
    Viive(viive);
    return;
  }
  // In the port's own stream the lines stay low for exactly `viive` ms after
  // the falling edge of the command's last clock, and the next edge comes no
  // sooner. Viive(viive) on the host ends at the first tick more than
  // `viive` past its first reading, which is at least `viive` ms of real time
  // and at most one more: the stream's wait is never shorter than the
  // shortest host wait, and it spends no USB round trip.
  odottava_.Odota(viive);
  Levossa();
}

void Linkki::OdotaResetinLoppu() {
  Lähetä();
  portti_.OdotaLähetys();
  Viive(kResetinAsettuminen);
}

}  // namespace sirutin
