// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/sirun_luku.h"

#include <algorithm>
#include <optional>
#include <string>

#include "device/viestit_laitteelle.h"

namespace sirutin {

namespace {

constexpr int16_t kLatausSana = 0x3FFF;  // Load Configuration's data word: the latch is not written
// The counter at 0x2800 stands at EEPROM address 0.
constexpr int kDatanAlku = 0x2800;

int ViimeinenValittu(const std::vector<bool>& valitut) {
  for (int i = static_cast<int>(valitut.size()) - 1; i >= 0; --i) {
    if (valitut[i]) return i;
  }
  return -1;
}

// How far each part of the walk goes: locations passed (read or not), and
// whether the increments to the data EEPROM are needed.
struct Kävely {
  int ohjelma = 0;
  int konfig = 0;  // 0: no Load Configuration at all
  bool väli = false;
  int data = 0;

  explicit Kävely(const Lukualue& alue) {
    ohjelma = ViimeinenValittu(alue.ohjelma) + 1;
    data = ViimeinenValittu(alue.data) + 1;
    väli = data > 0;
    int konfigLoppu = -1;
    for (int j = 0; j < osoite::kKonfigPaikat; ++j) {
      if (alue.konfig[j]) konfigLoppu = j;
    }
    // On the way to the data EEPROM the configuration area is passed, up to
    // 0x2007 or to an 87/88's 0x2008.
    konfig = väli ? std::max(osoite::kKonfigKoko, konfigLoppu + 1) : konfigLoppu + 1;
  }

  // The increments from past the configuration area to the data EEPROM.
  int Välikäskyt() const { return väli ? kDatanAlku - (osoite::kKonfigAlku + konfig) : 0; }
  int Askeleet() const { return ohjelma + konfig + Välikäskyt() + data; }
};

class AlueenLuku {
 public:
  AlueenLuku(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, const Lukualue& alue,
             bool edistyminen, std::string toiminto)
      : toiminto_(std::move(toiminto)),
        tila_(tila),
        linkki_(linkki),
        ikkuna_(ikkuna),
        alue_(alue),
        kävely_(alue),
        edistyminen_(edistyminen) {}

  LuvunTulos Aja() {
    TyhjennäPuskurit(tila_);
    tila_.DataTila = false;
    tila_.Keskeytys = false;
    if (edistyminen_) {
      ikkuna_.AsetaPalkinMaksimi(kävely_.Askeleet() > 0 ? kävely_.Askeleet() : 1);
      ikkuna_.AsetaPainike("Keskeytä luku");
    }
    for (int a = 0; a < kävely_.ohjelma; ++a) {
      if (alue_.ohjelma[a]) LueJaTallenna(tila_.OhjelmaMuisti[a]);
      if (auto tulos = Seuraava()) return *tulos;
    }
    if (kävely_.konfig > 0) {
      linkki_.LähetäKomento(komento::kLataaKonfig);  // the counter jumps to 0x2000
      linkki_.LähetäSana(kLatausSana);
      for (int j = 0; j < kävely_.konfig; ++j) {
        if (alue_.konfig[j]) LueJaTallenna(tila_.KonfigMuisti[j]);
        if (auto tulos = Seuraava()) return *tulos;
      }
    }
    if (kävely_.väli) {
      for (int k = 0; k < kävely_.Välikäskyt(); ++k) {
        if (auto tulos = Seuraava()) return *tulos;
      }
      tila_.DataTila = true;
      for (int h = 0; h < kävely_.data; ++h) {
        if (alue_.data[h]) LueJaTallenna(tila_.DataMuisti[h]);
        if (auto tulos = Seuraava()) return *tulos;
      }
    }
    return LuvunTulos::Valmis;
  }

 private:
  // The value lands when the link sends the read, at the latest in the
  // Lähetä that ends the read.
  void LueJaTallenna(MuistiPaikka& paikka) {
    linkki_.LueMyöhemmin(paikka.Arvo);
    paikka.Asetettu = true;
  }

  // After every location: one increment, the progress, the failure and abort checks.
  std::optional<LuvunTulos> Seuraava() {
    linkki_.LähetäKomento(komento::kSeuraavaOsoite);
    ++askeleet_;
    if (edistyminen_) Edistyminen();
    if (linkki_.Vikaantunut()) {
      IlmoitaPorttiVika(linkki_, ikkuna_, toiminto_);
      return LuvunTulos::Epäonnistui;
    }
    if (tila_.Keskeytys) return LuvunTulos::Keskeytetty;
    return std::nullopt;
  }

  void Edistyminen() {
    ikkuna_.AsetaPalkinArvo(askeleet_);
    const int prosentti = static_cast<int>(static_cast<long long>(askeleet_) * 100 /
                                           (kävely_.Askeleet() > 0 ? kävely_.Askeleet() : 1));
    if (prosentti != prosentti_) {
      prosentti_ = prosentti;
      ikkuna_.AsetaProsentti(std::to_string(prosentti) + "%");
    }
  }

  std::string toiminto_;  // the job, as a failed port names it
  OhjelmoijaTila& tila_;
  Linkki& linkki_;
  Ikkuna& ikkuna_;
  const Lukualue& alue_;
  const Kävely kävely_;
  const bool edistyminen_;
  int askeleet_ = 0;
  int prosentti_ = -1;
};

int Valittuja(const std::vector<bool>& valitut, int loppu) {
  int n = 0;
  for (int i = 0; i < loppu; ++i) n += valitut[i] ? 1 : 0;
  return n;
}

}  // namespace

Lukualue Lukualue::KokoSiru(int ohjelmaSanat, int dataTavut, bool toinenKonfig) {
  Lukualue alue = Konfiguraatiosana();
  alue.ohjelma.assign(ohjelmaSanat, true);
  for (int j = 0; j < 4; ++j) alue.konfig[j] = true;
  alue.konfig[osoite::kToinenKonfig] = toinenKonfig;
  alue.data.assign(dataTavut, true);
  return alue;
}

Lukualue Lukualue::Tunnisteet() {
  Lukualue alue = Konfiguraatiosana();
  for (int j = 0; j < 4; ++j) alue.konfig[j] = true;
  alue.konfig[6] = true;  // the device ID
  return alue;
}

Lukualue Lukualue::Konfiguraatiosana() {
  Lukualue alue;
  alue.konfig[osoite::kKonfigSana] = true;
  return alue;
}

Lukualue Lukualue::Kuvasta(const OhjelmoijaTila& kuva, int dataLoppu) {
  Lukualue alue;
  if (kuva.OhjelmaLoppu >= 0) {
    const int loppu = std::min<int>(kuva.OhjelmaLoppu, osoite::kOhjelmaKoko - 1);
    alue.ohjelma.resize(loppu + 1);
    for (int a = 0; a <= loppu; ++a) alue.ohjelma[a] = kuva.OhjelmaMuisti[a].Asetettu;
  }
  for (int j : {0, 1, 2, 3, osoite::kKonfigSana, osoite::kToinenKonfig}) {
    alue.konfig[j] = kuva.KonfigMuisti[j].Asetettu;
  }
  if (dataLoppu >= 0) {
    const int loppu = std::min(dataLoppu, osoite::kDataKoko - 1);
    alue.data.resize(loppu + 1);
    for (int h = 0; h <= loppu; ++h) alue.data[h] = kuva.DataMuisti[h].Asetettu;
  }
  return alue;
}

namespace {

// From the reset byte handed to the port to the chip in programming mode.
void ResetinLoppuun(Linkki& linkki) {
  // The chip enters programming mode only with clock and data low when the
  // byte ends; clocks sent before that would be lost.
  linkki.portti().DTREnable(false);
  linkki.OdotaResetinLoppu();
}

}  // namespace

bool AloitaOhjelmointitila(Linkki& linkki) {
  if (!linkki.Resetoi()) {
    // A line that failed before the reset (an adapter pulled out in the wait
    // before it) shows here too: the message shown is the job's only one.
    linkki.portti().Sulje();
    return false;
  }
  ResetinLoppuun(linkki);
  return true;
}

bool AloitaOhjelmointitilaHiljaa(Linkki& linkki) {
  Portti& portti = linkki.portti();  // every pending operation sent first
  if (!portti.PortOpen() || !portti.Output()) return false;
  ResetinLoppuun(linkki);
  return true;
}

void KonfigSanaan(Linkki& linkki) {
  linkki.LähetäKomento(komento::kLataaKonfig);
  linkki.LähetäSana(static_cast<int16_t>(0x3FFF));
  for (int i = 0; i < osoite::kKonfigSana; ++i) linkki.LähetäKomento(komento::kSeuraavaOsoite);
}

LuvunTulos LueAlue(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, const Lukualue& alue,
                   bool edistyminen, const std::string& toiminto) {
  return LuvunLoppu(AlueenLuku(tila, linkki, ikkuna, alue, edistyminen, toiminto).Aja(), linkki,
                    ikkuna, toiminto);
}

long AlueenOperaatiot(const Lukualue& alue) {
  using namespace linjaoperaatiot;
  const Kävely kävely(alue);
  int lukuja = Valittuja(alue.ohjelma, kävely.ohjelma) + Valittuja(alue.data, kävely.data);
  for (int j = 0; j < kävely.konfig; ++j) lukuja += alue.konfig[j] ? 1 : 0;
  long operaatiot = static_cast<long>(kävely.Askeleet()) * kKomento;  // the increments
  operaatiot += lukuja * (kKomento + kLuku);
  if (kävely.konfig > 0) operaatiot += kKomento + kSana;  // Load Configuration and its word
  return operaatiot;
}

}  // namespace sirutin
