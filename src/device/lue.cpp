// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/lue.h"

#include <optional>
#include <string>

#include "device/palkki.h"
#include "device/viestit_laitteelle.h"

namespace sirutin {

namespace {

constexpr int16_t kTyhjäTunnus = 0x3F8F;  // Load Configuration's data word
// From 0x2008 to 0x27FF: the counter then stands at 0x2800, EEPROM address 0.
constexpr int kDatanVälikäskyt = 0x2800 - 0x2008;

class Luku {
 public:
  Luku(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna)
      : tila_(tila), linkki_(linkki), ikkuna_(ikkuna) {}

  LuvunTulos Aja() {
    if (!linkki_.Resetoi()) return LuvunTulos::Epäonnistui;
    tila_.DataTila = false;
    tila_.Keskeytys = false;
    TyhjennäPuskurit(tila_);
    linkki_.portti().DTREnable(false);
    LaskeMuistit(tila_, ikkuna_);
    // Computed in 16 bits as the figure always was; the largest is 8454.
    ikkuna_.AsetaTavut(std::to_string((tila_.OhjelmaLoppu + 8) + tila_.DataLoppu));
    ikkuna_.AloitaToiminto();
    Palkki(tila_, ikkuna_, palkki::kLuku);
    ikkuna_.NäytäKorjaukset(false);
    ikkuna_.SalliTapahtumat();
    // Resetoi only hands the zero byte to the port; it holds the chip in reset
    // for another 30 ms or so, and clocks sent meanwhile would be lost.
    linkki_.OdotaResetinLoppu();

    if (auto tulos = OhjelmaMuisti()) return *tulos;
    if (auto tulos = Konfiguraatio()) return *tulos;
    if (auto tulos = DataMuisti()) return *tulos;

    tila_.DataMaara = static_cast<int16_t>(tila_.DataLoppu + 1);
    ikkuna_.LopetaToiminto();
    ikkuna_.Piippaa();
    return LuvunTulos::Valmis;
  }

 private:
  using Tulos = std::optional<LuvunTulos>;

  // The value lands when the link sends the read, at the latest in the
  // Lähetä that ends the read.
  void LueJaTallenna(MuistiPaikka& paikka) {
    linkki_.LueMyöhemmin(paikka.Arvo);
    paikka.Asetettu = true;
  }

  // After every location: one increment, one progress step, one poll.
  Tulos Seuraava() {
    linkki_.LähetäKomento(komento::kSeuraavaOsoite);
    Palkki(tila_, ikkuna_, palkki::kAskel);
    if (linkki_.Vikaantunut()) {
      ikkuna_.LopetaToiminto();
      IlmoitaPorttiVika(linkki_, ikkuna_, toiminnot::kLuku);
      return LuvunTulos::Epäonnistui;
    }
    if (tila_.Keskeytys) {
      ikkuna_.LopetaToiminto();
      return LuvunTulos::Keskeytetty;
    }
    return std::nullopt;
  }

  Tulos OhjelmaMuisti() {
    const int loppu = tila_.OhjelmaLoppu;
    for (int i = 0; i <= loppu; ++i) {
      LueJaTallenna(tila_.OhjelmaMuisti[i]);
      if (auto tulos = Seuraava()) return tulos;
    }
    return std::nullopt;
  }

  Tulos Konfiguraatio() {
    linkki_.LähetäKomento(komento::kLataaKonfig);
    linkki_.LähetäSana(kTyhjäTunnus);
    for (int j = 0; j < osoite::kKonfigKoko; ++j) {
      if (j < 4 || j == osoite::kKonfigSana) LueJaTallenna(tila_.KonfigMuisti[j]);
      if (auto tulos = Seuraava()) return tulos;
    }
    for (int k = 0; k < kDatanVälikäskyt; ++k) {
      if (auto tulos = Seuraava()) return tulos;
    }
    return std::nullopt;
  }

  Tulos DataMuisti() {
    tila_.DataTila = true;
    const int loppu = tila_.DataLoppu;
    for (int l = 0; l <= loppu; ++l) {
      LueJaTallenna(tila_.DataMuisti[l]);  // unmasked, as the chip returned it
      if (auto tulos = Seuraava()) return tulos;
    }
    return std::nullopt;
  }

  OhjelmoijaTila& tila_;
  Linkki& linkki_;
  Ikkuna& ikkuna_;
};

}  // namespace

LuvunTulos LueKontrolleri(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna) {
  return LuvunLoppu(Luku(tila, linkki, ikkuna).Aja(), linkki, ikkuna, toiminnot::kLuku);
}

LuvunTulos LuvunLoppu(LuvunTulos tulos, Linkki& linkki, Ikkuna& ikkuna,
                      const std::string& toiminto) {
  linkki.Lähetä();  // the last increment, and on a streaming port the last reads
  if (tulos != LuvunTulos::Valmis || !linkki.Vikaantunut()) return tulos;
  IlmoitaPorttiVika(linkki, ikkuna, toiminto);
  return LuvunTulos::Epäonnistui;
}

}  // namespace sirutin
