#include "device/kirjoitus_perhe.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>

#include "device/ohjelmoi.h"
#include "device/palkki.h"
#include "device/perhe.h"
#include "device/sirun_luku.h"
#include "device/viestit_laitteelle.h"
#include "state/luvut.h"

namespace sirutin {

namespace {

constexpr const char* kValmis = "Mikrokontrollerin ohjelmointi suoritettu";

// Where a read-back first differed.
struct Virhe {
  enum class Laji { Ohjelma, Konfig, Data } laji;
  int osoite;
};

std::string VirheViesti(const Virhe& v) {
  switch (v.laji) {
    case Virhe::Laji::Ohjelma:
      return "Virhe osoitteen " + HeksaJaDesimaali(v.osoite) +
             " ohjelmoinnissa. Ohjelmointi keskeytetään.";
    case Virhe::Laji::Konfig:
      return "Konfiguraatiosanan kirjoitus epäonnistui";
    case Virhe::Laji::Data:
      return "Virhe datamuistipaikan " + HeksaJaDesimaali(v.osoite) +
             " ohjelmoinnissa. Ohjelmointi keskeytetään.";
  }
  return {};
}

class PerheenKirjoitus {
 public:
  PerheenKirjoitus(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, const Piiri& piiri)
      : tila_(tila), linkki_(linkki), ikkuna_(ikkuna), piiri_(piiri), p_(linkki, tila, piiri) {}

  KirjoituksenTulos Aja() {
    const int16_t ladattuLoppu = tila_.OhjelmaLoppu;
    AloitaKirjoitus(tila_, ikkuna_);

    // Calibration words once, before the first erase: later rounds write
    // back what the first one read.
    std::optional<Kalibrointi> kalibrointi;
    if (piiri_.oscCal >= 0) {
      std::string virhe;
      kalibrointi = LueKalibrointi(p_, ikkuna_, virhe);
      if (!kalibrointi) {
        if (!virhe.empty()) ikkuna_.Virheviesti(virhe);
        return KirjoituksenTulos::Epäonnistui;
      }
    }
    int ohjelmaLoppu = std::min<int>(ladattuLoppu, piiri_.ohjelmaKoko - 1);
    if (kalibrointi) ohjelmaLoppu = std::max(ohjelmaLoppu, piiri_.oscCal);
    int dataLoppu = -1;
    for (int h = 0; h < piiri_.dataKoko; ++h) {
      if (tila_.DataMuisti[h].Asetettu) dataLoppu = h;
    }
    const Kirjoitettava kirjoitettava{tila_, piiri_, kalibrointi, ohjelmaLoppu, dataLoppu};

    for (int kierros = 1;; ++kierros) {
      if (!PoistaKaikki(p_, ikkuna_)) return KirjoituksenTulos::Epäonnistui;
      if (!Kirjoita(kirjoitettava)) return Lopetus();
      std::optional<Virhe> virhe;
      if (ikkuna_.chkVarmista() == 1 && !Varmista(kirjoitettava, virhe)) return Lopetus();
      if (!virhe) {
        const auto konfig = kirjoitettava.Konfig();
        if (konfig) {
          const uint16_t luettu = KirjoitaKonfig(p_, kirjoitettava, *konfig);
          if (linkki_.Vikaantunut()) {
            IlmoitaPorttiVika(linkki_, ikkuna_, "Ohjelmointi");
            return KirjoituksenTulos::Epäonnistui;
          }
          const bool väärin = ((luettu ^ *konfig) & piiri_.konfig[0].vertailu) != 0 ||
                              ((luettu ^ *konfig) & piiri_.bandGap) != 0;
          if (ikkuna_.chkVarmista() == 1 && väärin) {
            ikkuna_.Virheviesti(VirheViesti({Virhe::Laji::Konfig, 0x2007}));
            return KirjoituksenTulos::Epäonnistui;
          }
        }
        // The 87/88's second word after the first, in the same session: a
        // first word that locks the chip out acts only from the next entry.
        if (auto toinen = kirjoitettava.ToinenKonfig()) {
          const uint16_t luettu = KirjoitaToinenKonfig(p_, *toinen, konfig.has_value());
          if (linkki_.Vikaantunut()) {
            IlmoitaPorttiVika(linkki_, ikkuna_, "Ohjelmointi");
            return KirjoituksenTulos::Epäonnistui;
          }
          if (ikkuna_.chkVarmista() == 1 && ((luettu ^ *toinen) & piiri_.konfig[1].vertailu) != 0) {
            ikkuna_.Virheviesti(VirheViesti({Virhe::Laji::Konfig, 0x2008}));
            return KirjoituksenTulos::Epäonnistui;
          }
        }
        break;
      }
      korjaukset_ = Rajaa16(static_cast<int32_t>(korjaukset_) + 1);
      if (ikkuna_.chkKorjaus() != 1 || kierros >= kPerheenKierrokset) {
        AloitaOhjelmointitila(linkki_);
        ikkuna_.Virheviesti(VirheViesti(*virhe));
        return KirjoituksenTulos::Epäonnistui;
      }
      ikkuna_.NäytäKorjaukset(true);
      ikkuna_.AsetaKorjaukset(std::to_string(korjaukset_));
      Palkki(tila_, ikkuna_, palkki::kKirjoitus);
    }

    linkki_.Lähetä();
    std::string teksti = kValmis;
    if (korjaukset_ > 0) teksti += "\r\n" + std::to_string(korjaukset_) + " virhettä korjattu";
    ikkuna_.ValmisViesti(teksti);
    return KirjoituksenTulos::Valmis;
  }

 private:
  // A step stopped by an abort or a failed port.
  KirjoituksenTulos Lopetus() {
    if (vika_) return KirjoituksenTulos::Epäonnistui;
    ikkuna_.SuljeEdistyminen();
    return KirjoituksenTulos::Keskeytetty;
  }

  bool Askel() {
    Palkki(tila_, ikkuna_, palkki::kAskel);
    if (linkki_.Vikaantunut()) {
      IlmoitaPorttiVika(linkki_, ikkuna_, "Ohjelmointi");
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
      case Kirjoitustapa::Kalibroitu:
        return KirjoitaSanoittain(p_, k, askel);
      case Kirjoitustapa::Sana84:
        break;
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
  PerheLinkki p_;
  int16_t korjaukset_ = 0;
  bool vika_ = false;
};

}  // namespace

KirjoituksenTulos OhjelmoiPerhe(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna,
                                const Piiri& piiri) {
  const KirjoituksenTulos tulos = PerheenKirjoitus(tila, linkki, ikkuna, piiri).Aja();
  linkki.Lähetä();
  return tulos;
}

bool TyhjennäPerhe(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, const Piiri& piiri) {
  PerheLinkki p(linkki, tila, piiri);
  std::optional<Kalibrointi> kalibrointi;
  if (piiri.oscCal >= 0) {
    std::string virhe;
    kalibrointi = LueKalibrointi(p, ikkuna, virhe);
    if (!kalibrointi) {
      if (!virhe.empty()) ikkuna.Virheviesti(virhe);
      return false;
    }
  }
  if (!PoistaKaikki(p, ikkuna)) return false;
  if (kalibrointi && !KirjoitaKalibrointi(p, ikkuna, *kalibrointi)) return false;
  if (piiri.tunnuksetAina) {
    // The ID words the erase may have left, written erased.
    KirjoitaTunnukset8(p, {0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF});
    if (linkki.Vikaantunut()) {
      IlmoitaPorttiVika(linkki, ikkuna, "Tyhjennys");
      return false;
    }
  }
  linkki.Lähetä();
  return true;
}

}  // namespace sirutin
