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

// Where a read-back first differed.
struct Virhe {
  enum class Laji { Ohjelma, Konfig, Data } laji;
  int osoite;
};

std::string VirheViesti(const Virhe& v) {
  switch (v.laji) {
    case Virhe::Laji::Ohjelma:
      return OhjelmaVirheTeksti(v.osoite);
    case Virhe::Laji::Konfig:
      return kKonfigVirheTeksti;
    case Virhe::Laji::Data:
      return DataVirheTeksti(v.osoite);
  }
  return {};
}

// How a job ended, before its message is made.
struct Loppu {
  enum class Laji {
    Valmis,
    Keskeytetty,
    PorttiVika,  // a line operation failed; the port's cause is kept
    Virhe,       // a read-back differed
    Ilmoitettu,  // a reset could not be sent, and said so
  } laji;
  Virhe virhe{};
  std::string syy{};  // PorttiVika: the port's own text when it failed
};

// The end of a step that stopped on the port: a failed line operation with
// the port's cause, or a reset that could not be sent (its message shown).
Loppu PortinLoppu(Linkki& linkki) {
  if (!linkki.Vikaantunut()) return {Loppu::Laji::Ilmoitettu};
  return {Loppu::Laji::PorttiVika, {}, linkki.portti().Syy()};
}

// The job's message for `loppu`, empty when there is none to show (a stop,
// a message already shown), with the calibration's values after it when
// its write-back failed. A failed port is closed, so that the next job opens
// it afresh.
std::string LopunViesti(const Loppu& loppu, Linkki& linkki, const std::string& toiminto,
                        const Piiri& piiri, const std::optional<Kalibrointi>& kalibrointi,
                        std::optional<Palautus> palautus) {
  std::string viesti;
  if (loppu.laji == Loppu::Laji::PorttiVika) {
    linkki.portti().Sulje();
    viesti = PorttiVikaantuiViesti(toiminto, loppu.syy);
  } else if (loppu.laji == Loppu::Laji::Virhe) {
    viesti = VirheViesti(loppu.virhe);
  }
  if (kalibrointi && palautus && Menetetty(*palautus)) {
    if (!viesti.empty()) viesti += "\r\n";
    viesti += KalibrointiMenetettyViesti(piiri, *kalibrointi, *palautus);
  }
  return viesti;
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
      kalibrointi_ = OtaKalibrointi(p_, ikkuna_, valinnat_);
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
      if (!PoistaKaikki(p_)) return PortinLoppu(linkki_);
      if (!Kirjoita(kirjoitettava)) return Lopetus();
      std::optional<Virhe> virhe;
      if (ikkuna_.chkVarmista() == 1 && !Varmista(kirjoitettava, virhe)) return Lopetus();
      if (!virhe) return Konfiguraatiot(kirjoitettava);
      korjaukset_ = Rajaa16(static_cast<int32_t>(korjaukset_) + 1);
      if (ikkuna_.chkKorjaus() != 1 || kierros >= kPerheenKierrokset) {
        AloitaOhjelmointitila(linkki_);
        return {Loppu::Laji::Virhe, *virhe};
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
      if (linkki_.Vikaantunut()) return PortinLoppu(linkki_);
      const bool väärin = ((luettu ^ *konfig) & piiri_.konfig[0].vertailu) != 0 ||
                          ((luettu ^ *konfig) & piiri_.bandGap) != 0;
      if (ikkuna_.chkVarmista() == 1 && väärin) {
        return {Loppu::Laji::Virhe, {Virhe::Laji::Konfig, 0x2007}};
      }
    }
    // The 87/88's second word after the first, in the same session: a
    // first word that locks the chip out acts only from the next entry.
    if (auto toinen = kirjoitettava.ToinenKonfig()) {
      const uint16_t luettu = KirjoitaToinenKonfig(p_, *toinen, konfig.has_value());
      if (linkki_.Vikaantunut()) return PortinLoppu(linkki_);
      if (ikkuna_.chkVarmista() == 1 && ((luettu ^ *toinen) & piiri_.konfig[1].vertailu) != 0) {
        return {Loppu::Laji::Virhe, {Virhe::Laji::Konfig, 0x2008}};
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
      if (linkki_.Vikaantunut()) loppu = PortinLoppu(linkki_);
    }
    if (loppu.laji == Loppu::Laji::Valmis) {
      ikkuna_.ValmisViesti(ValmisTeksti(korjaukset_));
      return KirjoituksenTulos::Valmis;
    }
    std::optional<Palautus> palautus;
    if (kalibrointi_ && poistettu_) palautus = PalautaKalibrointi(p_, *kalibrointi_, valinnat_);
    const std::string viesti =
        LopunViesti(loppu, linkki_, "Ohjelmointi", piiri_, kalibrointi_, palautus);
    if (loppu.laji == Loppu::Laji::Keskeytetty) ikkuna_.SuljeEdistyminen();
    if (!viesti.empty()) ikkuna_.Virheviesti(viesti);
    return loppu.laji == Loppu::Laji::Keskeytetty ? KirjoituksenTulos::Keskeytetty
                                                  : KirjoituksenTulos::Epäonnistui;
  }

  // A step stopped by an abort or a failed port.
  Loppu Lopetus() {
    if (vika_ || !tila_.Keskeytys) return PortinLoppu(linkki_);
    return {Loppu::Laji::Keskeytetty};
  }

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
  // one that differs through the row's masks goes into `virhe`. False on an
  // abort or a failed port.
  bool Varmista(const Kirjoitettava& k, std::optional<Virhe>& virhe) {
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
          static_cast<uint16_t>(l.arvo) & (l.paikka.laji == Virhe::Laji::Data ? 0xFF : 0xFFFF);
      if (arvo != l.odotettu) {
        virhe = l.paikka;
        break;
      }
    }
    return true;
  }

  // A location read back, and what it should hold.
  struct Luku {
    Virhe paikka;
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
    auto Jonoon = [&](Virhe paikka, uint16_t odotettu, bool data) {
      luetut.push_back({paikka, odotettu});
      p_.LueMyöhemmin(data, luetut.back().arvo);
    };
    if (!Ohjelmointitilaan()) return false;
    for (int a = 0; a <= k.ohjelmaLoppu; ++a) {
      if (auto odotettu = k.Ohjelma(a)) {
        Jonoon({Virhe::Laji::Ohjelma, a}, *odotettu, false);
        if (!Askel()) return false;
      }
      p_.Seuraava();
    }
    p_.Lataa(komento::kLataaKonfig, 0x3FFF);
    for (int j = 0; j < 4; ++j) {
      if (auto odotettu = k.Tunnus(j)) Jonoon({Virhe::Laji::Ohjelma, 0x2000 + j}, *odotettu, false);
      if (j < 3) p_.Seuraava();
    }
    if (!Askel()) return false;
    if (k.dataLoppu < 0) return true;
    if (!Ohjelmointitilaan()) return false;
    for (int h = 0; h <= k.dataLoppu; ++h) {
      if (auto odotettu = k.Data(h)) {
        Jonoon({Virhe::Laji::Data, h}, *odotettu, true);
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

std::string OhjelmaVirheTeksti(int osoite) {
  return "Virhe osoitteen " + HeksaJaDesimaali(osoite) +
         " ohjelmoinnissa. Ohjelmointi keskeytetään.";
}

std::string DataVirheTeksti(int osoite) {
  return "Virhe datamuistipaikan " + HeksaJaDesimaali(osoite) +
         " ohjelmoinnissa. Ohjelmointi keskeytetään.";
}

KirjoituksenTulos OhjelmoiPerhe(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna,
                                const Piiri& piiri, const KalibroinninValinnat& valinnat) {
  if (piiri.poisto == Poistotapa::Sanoittain) return KirjoitaSanoittain84(tila, linkki, ikkuna, piiri);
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
    kalibrointi = OtaKalibrointi(p, ikkuna, valinnat);
    if (!kalibrointi) return false;
  }
  Loppu loppu = PoistaKaikki(p) ? Loppu{Loppu::Laji::Valmis} : PortinLoppu(linkki);
  if (loppu.laji == Loppu::Laji::Valmis && piiri.tunnuksetAina) {
    // The ID words the erase may have left, written erased.
    KirjoitaTunnukset8(p, {0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF});
    if (linkki.Vikaantunut()) loppu = PortinLoppu(linkki);
  }
  // The erase's own write of the calibration words is the write-back that
  // every way out of it makes.
  std::optional<Palautus> palautus;
  if (kalibrointi) palautus = PalautaKalibrointi(p, *kalibrointi, valinnat);
  linkki.Lähetä();
  const std::string viesti = LopunViesti(loppu, linkki, "Tyhjennys", piiri, kalibrointi, palautus);
  if (!viesti.empty()) ikkuna.Virheviesti(viesti);
  return loppu.laji == Loppu::Laji::Valmis && !(palautus && Menetetty(*palautus));
}

}  // namespace sirutin
