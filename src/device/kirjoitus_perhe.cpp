// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/kirjoitus_perhe.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>

#include "device/kalibrointi.h"
#include "device/ohjelmoi.h"
#include "device/palkki.h"
#include "device/perhe.h"
#include "device/sirun_luku.h"
#include "device/tyhjennys.h"
#include "device/viestit_laitteelle.h"
#include "piirit/malli.h"
#include "state/luvut.h"

namespace sirutin {

namespace {

// A location read back, by its memory.
struct Paikka {
  enum class Laji { Ohjelma, Konfig, Data } laji;
  int osoite;
};

// The failure of a location that read back otherwise.
Virhe EiVarmistunut(const Paikka& paikka) {
  switch (paikka.laji) {
    case Paikka::Laji::Ohjelma:
      return {.koodi = Virhekoodi::OhjelmaEiVarmistunut, .osoite = paikka.osoite};
    case Paikka::Laji::Konfig:
      return {.koodi = Virhekoodi::KonfigEiVarmistunut, .osoite = paikka.osoite};
    case Paikka::Laji::Data:
      break;
  }
  return {.koodi = Virhekoodi::DataEiVarmistunut, .osoite = paikka.osoite};
}

// How a job ended, before it is told.
struct Loppu {
  enum class Laji {
    Valmis,
    Keskeytetty,
    Virhe,       // a read-back differed, or a line operation failed (the port's cause kept)
    Ilmoitettu,  // a reset could not be sent, and said so
  } laji;
  Virhe virhe{};
};

// The end of a step that stopped on the port: a failed line operation with
// the port's cause, or a reset that could not be sent (its message shown).
Loppu PortinLoppu(Linkki& linkki, const std::string& toiminto) {
  if (!KertomatonPorttiVika(linkki)) return {Loppu::Laji::Ilmoitettu};
  return {Loppu::Laji::Virhe, PortinKatkos(linkki, toiminto)};
}

// Tells the job's failure for `loppu`, if there is one to tell (none after a
// stop, a message already shown), with the calibration's loss after it when
// its write-back failed. A failed port is closed, so that the next job opens
// it afresh.
void KerroLoppu(const Loppu& loppu, Linkki& linkki, Ikkuna& ikkuna, const Piiri& piiri,
                const std::optional<Kalibrointi>& kalibrointi, std::optional<Palautus> palautus) {
  std::optional<Virhe> virhe;
  if (loppu.laji == Loppu::Laji::Virhe) {
    if (loppu.virhe.koodi == Virhekoodi::PorttiKatkesi) linkki.portti().Sulje();
    virhe = loppu.virhe;
  }
  if (kalibrointi && palautus && Menetetty(*palautus)) {
    const Virhe menetetty = KalibrointiMenetetty(piiri, *kalibrointi, *palautus);
    if (virhe) {
      virhe->perään.push_back(menetetty);
    } else {
      virhe = menetetty;
    }
  }
  if (virhe) ikkuna.Virheilmoitus(*virhe);
}

class PerheenKirjoitus {
 public:
  PerheenKirjoitus(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, const Piiri& piiri,
                   const KalibroinninValinnat& valinnat)
      : tila_(tila),
        linkki_(linkki),
        ikkuna_(ikkuna),
        piiri_(piiri),
        valinnat_(valinnat),
        p_(linkki, tila, piiri) {}

  KirjoituksenTulos Aja() {
    const int16_t ladattuLoppu = tila_.OhjelmaLoppu;
    AloitaKirjoitus(tila_, ikkuna_);

    // Calibration words once, before the first erase: later rounds write
    // back what the first one took.
    if (piiri_.oscCal >= 0) {
      kalibrointi_ = OtaKalibrointi(p_, ikkuna_, valinnat_, toiminnot::kOhjelmointi);
      if (!kalibrointi_) return KirjoituksenTulos::Epäonnistui;
    }
    int ohjelmaLoppu = std::min<int>(ladattuLoppu, piiri_.ohjelmaKoko - 1);
    if (kalibrointi_) ohjelmaLoppu = std::max(ohjelmaLoppu, piiri_.oscCal);
    int dataLoppu = -1;
    for (int h = 0; h < piiri_.dataKoko; ++h) {
      if (tila_.DataMuisti[h].Asetettu) dataLoppu = h;
    }
    const Kirjoitettava kirjoitettava{tila_, piiri_, kalibrointi_, ohjelmaLoppu, dataLoppu};
    return Päätä(Kierrokset(kirjoitettava));
  }

 private:
  Loppu Kierrokset(const Kirjoitettava& kirjoitettava) {
    for (int kierros = 1;; ++kierros) {
      // A stop asked for is never followed by another erase.
      if (tila_.Keskeytys) return {Loppu::Laji::Keskeytetty};
      poistettu_ = true;  // from here on the calibration may be gone
      if (!PoistaKaikki(p_)) return PortinLoppu();
      if (!Kirjoita(kirjoitettava)) return Lopetus();
      std::optional<Paikka> väärin;
      if (ikkuna_.chkVarmista() == 1 && !Varmista(kirjoitettava, väärin)) return Lopetus();
      if (!väärin) return Konfiguraatiot(kirjoitettava);
      korjaukset_ = Rajaa16(static_cast<int32_t>(korjaukset_) + 1);
      if (ikkuna_.chkKorjaus() != 1 || kierros >= kPerheenKierrokset) {
        AloitaOhjelmointitila(linkki_);
        return {Loppu::Laji::Virhe, EiVarmistunut(*väärin)};
      }
      ikkuna_.NäytäKorjaukset(true);
      ikkuna_.AsetaKorjaukset(std::to_string(korjaukset_));
      Palkki(tila_, ikkuna_, palkki::kKirjoitus);
    }
  }

  // The configuration words last, each read back in the same session.
  Loppu Konfiguraatiot(const Kirjoitettava& kirjoitettava) {
    const auto konfig = kirjoitettava.Konfig();
    if (konfig) {
      const uint16_t luettu = KirjoitaKonfig(p_, kirjoitettava, *konfig);
      if (linkki_.Vikaantunut()) return PortinLoppu();
      const bool väärin = ((luettu ^ *konfig) & piiri_.konfig[0].vertailu) != 0 ||
                          ((luettu ^ *konfig) & piiri_.bandGap) != 0;
      if (ikkuna_.chkVarmista() == 1 && väärin) {
        return {Loppu::Laji::Virhe, EiVarmistunut({Paikka::Laji::Konfig, 0x2007})};
      }
    }
    // The 87/88's second word after the first, in the same session: a
    // first word that locks the chip out acts only from the next entry.
    if (auto toinen = kirjoitettava.ToinenKonfig()) {
      const uint16_t luettu = KirjoitaToinenKonfig(p_, *toinen, konfig.has_value());
      if (linkki_.Vikaantunut()) return PortinLoppu();
      if (ikkuna_.chkVarmista() == 1 && ((luettu ^ *toinen) & piiri_.konfig[1].vertailu) != 0) {
        return {Loppu::Laji::Virhe, EiVarmistunut({Paikka::Laji::Konfig, 0x2008})};
      }
    }
    return {Loppu::Laji::Valmis};
  }

  // Every way out after an erase writes the calibration back first; then
  // the job's message.
  KirjoituksenTulos Päätä(Loppu loppu) {
    if (loppu.laji == Loppu::Laji::Valmis) {
      linkki_.Lähetä();
      // An unverified write's last words go out here: done only if they went.
      if (linkki_.Vikaantunut()) loppu = PortinLoppu();
    }
    if (loppu.laji == Loppu::Laji::Valmis) {
      ikkuna_.ValmisViesti(ValmisTeksti(korjaukset_));
      return KirjoituksenTulos::Valmis;
    }
    std::optional<Palautus> palautus;
    if (kalibrointi_ && poistettu_) palautus = PalautaKalibrointi(p_, *kalibrointi_, valinnat_);
    if (loppu.laji == Loppu::Laji::Keskeytetty) ikkuna_.SuljeEdistyminen();
    KerroLoppu(loppu, linkki_, ikkuna_, piiri_, kalibrointi_, palautus);
    return loppu.laji == Loppu::Laji::Keskeytetty ? KirjoituksenTulos::Keskeytetty
                                                  : KirjoituksenTulos::Epäonnistui;
  }

  // A step stopped by an abort or a failed port.
  Loppu Lopetus() {
    if (vika_ || !tila_.Keskeytys) return PortinLoppu();
    return {Loppu::Laji::Keskeytetty};
  }

  Loppu PortinLoppu() { return sirutin::PortinLoppu(linkki_, toiminnot::kOhjelmointi); }

  bool Askel() {
    Palkki(tila_, ikkuna_, palkki::kAskel);
    if (linkki_.Vikaantunut()) {
      vika_ = true;
      return false;
    }
    return !tila_.Keskeytys;
  }

  bool Kirjoita(const Kirjoitettava& k) {
    const AskelKutsu askel = [this] { return Askel(); };
    switch (piiri_.kirjoitus) {
      case Kirjoitustapa::Lohko8:
        return KirjoitaLohko8(p_, k, askel);
      case Kirjoitustapa::Lohko4:
        return KirjoitaLohko4(p_, k, askel);
      case Kirjoitustapa::VainOhjelmointi:
        return KirjoitaSanoittain(p_, k, askel);
      case Kirjoitustapa::Sana84:
        break;  // the job of its own above
    }
    return false;
  }

  // Reads back every written location after a reset of its own; the first
  // one that differs through the row's masks goes into `väärin`. False on an
  // abort or a failed port.
  bool Varmista(const Kirjoitettava& k, std::optional<Paikka>& väärin) {
    // The reads are queued (Linkki::LueMyöhemmin): no read depends on another,
    // so on a streaming port the pass goes out in a few large programs. Their
    // values land in `luetut` (a deque: its elements never move) when the
    // pending program goes out, which is made sure of before it is left.
    std::deque<Luku> luetut;
    const bool kesken = !LueTakaisin(k, luetut);
    linkki_.Lähetä();
    if (kesken) return false;
    for (const Luku& l : luetut) {
      const uint16_t arvo =
          static_cast<uint16_t>(l.arvo) & (l.paikka.laji == Paikka::Laji::Data ? 0xFF : 0xFFFF);
      if (arvo != l.odotettu) {
        väärin = l.paikka;
        break;
      }
    }
    return true;
  }

  // A location read back, and what it should hold.
  struct Luku {
    Paikka paikka;
    uint16_t odotettu;
    int16_t arvo = 0;
  };

  // A reset of its own into programming mode; a failed port ends the job.
  bool Ohjelmointitilaan() {
    if (AloitaOhjelmointitila(linkki_)) return true;
    vika_ = true;
    return false;
  }

  bool LueTakaisin(const Kirjoitettava& k, std::deque<Luku>& luetut) {
    auto Jonoon = [&](Paikka paikka, uint16_t odotettu, bool data) {
      luetut.push_back({paikka, odotettu});
      p_.LueMyöhemmin(data, luetut.back().arvo);
    };
    if (!Ohjelmointitilaan()) return false;
    for (int a = 0; a <= k.ohjelmaLoppu; ++a) {
      if (auto odotettu = k.Ohjelma(a)) {
        Jonoon({Paikka::Laji::Ohjelma, a}, *odotettu, false);
        if (!Askel()) return false;
      }
      p_.Seuraava();
    }
    p_.Lataa(komento::kLataaKonfig, 0x3FFF);
    for (int j = 0; j < 4; ++j) {
      if (auto odotettu = k.Tunnus(j))
        Jonoon({Paikka::Laji::Ohjelma, 0x2000 + j}, *odotettu, false);
      if (j < 3) p_.Seuraava();
    }
    if (!Askel()) return false;
    if (k.dataLoppu < 0) return true;
    if (!Ohjelmointitilaan()) return false;
    for (int h = 0; h <= k.dataLoppu; ++h) {
      if (auto odotettu = k.Data(h)) {
        Jonoon({Paikka::Laji::Data, h}, *odotettu, true);
        if (!Askel()) return false;
      }
      p_.Seuraava();
    }
    return true;
  }

  OhjelmoijaTila& tila_;
  Linkki& linkki_;
  Ikkuna& ikkuna_;
  const Piiri& piiri_;
  const KalibroinninValinnat& valinnat_;
  PerheLinkki p_;
  std::optional<Kalibrointi> kalibrointi_;
  bool poistettu_ = false;  // an erase has begun: the calibration words may be gone
  int16_t korjaukset_ = 0;
  bool vika_ = false;
};

}  // namespace

std::string ValmisTeksti(int korjaukset) {
  std::string teksti = "Mikrokontrollerin ohjelmointi suoritettu";
  if (korjaukset > 0) teksti += "\r\n" + std::to_string(korjaukset) + " virhettä korjattu";
  return teksti;
}

KirjoituksenTulos OhjelmoiPerhe(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna,
                                const Piiri& piiri, const KalibroinninValinnat& valinnat) {
  if (piiri.poisto == Poistotapa::Sanoittain)
    return KirjoitaSanoittain84(tila, linkki, ikkuna, piiri);
  PerheenKirjoitus kirjoitus(tila, linkki, ikkuna, piiri, valinnat);
  const KirjoituksenTulos tulos = kirjoitus.Aja();
  linkki.Lähetä();  // before the write, whose entries the reads in flight fill, goes
  return tulos;
}

bool TyhjennäPerhe(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, const Piiri& piiri,
                   const KalibroinninValinnat& valinnat, bool omaRivi) {
  if (piiri.poisto == Poistotapa::Sanoittain) {
    const uint32_t poistoaika = omaRivi ? MallinPoistoaika(piiri.malli) : PisinPoistoaika();
    return TyhjennäSiru(linkki, ikkuna, static_cast<int32_t>(poistoaika));
  }
  PerheLinkki p(linkki, tila, piiri);
  std::optional<Kalibrointi> kalibrointi;
  if (piiri.oscCal >= 0) {
    kalibrointi = OtaKalibrointi(p, ikkuna, valinnat, toiminnot::kTyhjennys);
    if (!kalibrointi) return false;
  }
  Loppu loppu =
      PoistaKaikki(p) ? Loppu{Loppu::Laji::Valmis} : PortinLoppu(linkki, toiminnot::kTyhjennys);
  if (loppu.laji == Loppu::Laji::Valmis && piiri.tunnuksetAina) {
    // The ID words the erase may have left, written erased.
    KirjoitaTunnukset8(p, {0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF});
    // Done only if they went out: sent here, a failure in them is the
    // erase's, not the write-back's reset's.
    linkki.Lähetä();
    if (linkki.Vikaantunut()) loppu = PortinLoppu(linkki, toiminnot::kTyhjennys);
  }
  // The erase's own write of the calibration words is the write-back that
  // every way out of it makes.
  std::optional<Palautus> palautus;
  if (kalibrointi) palautus = PalautaKalibrointi(p, *kalibrointi, valinnat);
  linkki.Lähetä();
  KerroLoppu(loppu, linkki, ikkuna, piiri, kalibrointi, palautus);
  return loppu.laji == Loppu::Laji::Valmis && !(palautus && Menetetty(*palautus));
}

}  // namespace sirutin
