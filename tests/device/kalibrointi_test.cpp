// SPDX-License-Identifier: GPL-3.0-or-later
// The factory calibration of a 12F675 through every way out of a write and an
// erase, on both paths: a stop at any point, a failed port (the adapter gone
// for good, or back at the next opening), a word that does not verify with
// or without correction, an OSCCAL cell that cannot take its value. The chip
// keeps OSCCAL and the band-gap bits, or the message gives both values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "device/kalibrointi.h"
#include "device/kirjoitus_perhe.h"
#include "device/ohjelmoi.h"
#include "hex/lataa.h"
#include "laite_testi.h"
#include "state/virhe.h"

namespace sirutin {
namespace {

using testi::LaiteTesti;
using testi::Polku;
using ::testing::HasSubstr;

const Piiri& k675 = PiirinRivi(Malli::PIC12F675);
const Kalibrointi kTehdas{SimuloituSiru::kTehtaanOscCal, SimuloituSiru::kTehtaanBandGap};
// What the text of a lost calibration gives.
const std::string kArvot = "OSCCAL 3454, band-gap 2";

std::string Tiedosto() {
  return std::string(SIRUTIN_TEST_DATA) + "/hex/vilkku_12f675.hex";
}

bool Ehjä(const SimuloituSiru& siru) {
  return siru.OhjelmaSana(k675.oscCal) == kTehdas.oscCal &&
         (siru.KonfigSana(0x2007) & k675.bandGap) == kTehdas.bandGap;
}

// The whole message of a job, for a failed assertion to show.
std::string Viestit(const testi::TestiIkkuna& ikkuna) {
  std::string kaikki;
  for (const auto& v : ikkuna.virheet) kaikki += v + "\n";
  return kaikki;
}

// The calibration's loss as a job told it, alone or after the job's own failure.
std::optional<Virhe> Menetys(const testi::TestiIkkuna& ikkuna) {
  const auto menetys = [](const Virhe& v) {
    return v.koodi == Virhekoodi::KalibrointiEiVarmistunut ||
           v.koodi == Virhekoodi::KalibrointiEiPalautettu;
  };
  for (const Virhe& v : ikkuna.ilmoitukset) {
    if (menetys(v)) return v;
    for (const Virhe& perässä : v.perään) {
      if (menetys(perässä)) return perässä;
    }
  }
  return std::nullopt;
}

// The factory values a lost calibration's failure must give.
void KertooTehtaanArvot(const std::optional<Virhe>& menetys) {
  ASSERT_TRUE(menetys.has_value());
  EXPECT_EQ(menetys->sana, kTehdas.oscCal);
  EXPECT_EQ(menetys->bandGap, BandGapLukuna(k675, kTehdas.bandGap));
}

// A write or an erase of the 12F675 with the vilkku program loaded.
class Työ : public ::testing::TestWithParam<Polku> {
 protected:
  struct Ajo {
    std::unique_ptr<LaiteTesti> t;
    KirjoituksenTulos tulos = KirjoituksenTulos::Epäonnistui;
  };

  static std::unique_ptr<LaiteTesti> Uusi() {
    auto t = std::make_unique<LaiteTesti>(Malli::PIC12F675, GetParam());
    EXPECT_TRUE(LataaTiedosto(t->tila, t->ikkuna, Tiedosto()));
    return t;
  }

  // The write, with `ennen` run on the fresh test first.
  static Ajo Kirjoitus(const std::function<void(LaiteTesti&)>& ennen = {},
                       const KalibroinninValinnat& valinnat = {}) {
    Ajo ajo{Uusi()};
    if (ennen) ennen(*ajo.t);
    ajo.tulos = Ohjelmoi(ajo.t->tila, ajo.t->linkki, ajo.t->ikkuna, Malli::PIC12F675, valinnat);
    return ajo;
  }
  static Ajo Tyhjennys(const std::function<void(LaiteTesti&)>& ennen = {}) {
    Ajo ajo{Uusi()};
    if (ennen) ennen(*ajo.t);
    ajo.tulos = TyhjennäPerhe(ajo.t->tila, ajo.t->linkki, ajo.t->ikkuna, k675)
                    ? KirjoituksenTulos::Valmis
                    : KirjoituksenTulos::Epäonnistui;
    return ajo;
  }

  // Points spread over a whole job of `koko` steps, both ends included.
  static std::vector<long> Kohdat(long koko) {
    std::vector<long> kohdat;
    constexpr int kOsia = 24;
    for (int i = 0; i <= kOsia; ++i) kohdat.push_back(1 + (koko - 1) * i / kOsia);
    return kohdat;
  }

  // Line operations of a job on this path: line operations of the chip, or
  // bytes on the adapter's pins.
  static long Operaatiot(const LaiteTesti& t) {
    return GetParam() == Polku::Sarja ? t.siru.LinjaOperaatioita() : t.sovitin.Tavuja();
  }
};

// A stop at any look of the write (each SalliTapahtumat) ends it with the
// calibration in the chip, whether the write was in its erase, its pass,
// its read-back or its configuration word. The write-back looks at no stop.
TEST_P(Työ, PysäytysMissäTahansaKirjoituksessaSäilyttääKalibroinnin) {
  const Ajo koko = Kirjoitus();
  ASSERT_EQ(koko.tulos, KirjoituksenTulos::Valmis);
  int keskeytettyjä = 0;
  for (long kohta : Kohdat(koko.t->ikkuna.tapahtumia)) {
    SCOPED_TRACE("stop at look " + std::to_string(kohta));
    const Ajo ajo = Kirjoitus([kohta](LaiteTesti& t) {
      t.ikkuna.tapahtumassa = [&t, kohta](int n) {
        if (n >= kohta) t.tila.Keskeytys = true;
      };
    });
    EXPECT_NE(ajo.tulos, KirjoituksenTulos::Epäonnistui) << Viestit(ajo.t->ikkuna);
    keskeytettyjä += ajo.tulos == KirjoituksenTulos::Keskeytetty;
    EXPECT_TRUE(ajo.t->ikkuna.virheet.empty()) << Viestit(ajo.t->ikkuna);
    EXPECT_TRUE(Ehjä(ajo.t->siru));
    EXPECT_THAT(ajo.t->siru.Rikkeet(), ::testing::IsEmpty());
  }
  EXPECT_GT(keskeytettyjä, 20);
}

// A stop asked for before the erase leaves the chip unerased.
TEST_P(Työ, PysäytysEnnenTyhjennystäEiTyhjennä) {
  const Ajo ajo = Kirjoitus([](LaiteTesti& t) {
    t.siru.AsetaOhjelmaSana(0x10, 0x0123);
    t.ikkuna.tapahtumassa = [&t](int) { t.tila.Keskeytys = true; };
  });
  EXPECT_EQ(ajo.tulos, KirjoituksenTulos::Keskeytetty);
  EXPECT_EQ(ajo.t->Komentoja(perhekomento::kPoistaOhjelma), 0);
  EXPECT_EQ(ajo.t->siru.OhjelmaSana(0x10), 0x0123);
  EXPECT_TRUE(Ehjä(ajo.t->siru));
}

// The adapter pulled out for good at any point: the calibration is in the
// chip, or the message gives both values and the option that writes them.
TEST_P(Työ, IrrotettuSovitinJättääKalibroinninTaiKertooArvot) {
  for (const bool tyhjennys : {false, true}) {
    const Ajo koko = tyhjennys ? Tyhjennys() : Kirjoitus();
    ASSERT_EQ(koko.tulos, KirjoituksenTulos::Valmis);
    int menetettyjä = 0;
    for (long kohta : Kohdat(Operaatiot(*koko.t))) {
      SCOPED_TRACE((tyhjennys ? "erase" : "write") + std::string(", pulled after ") +
                   std::to_string(kohta));
      const auto irrota = [kohta](LaiteTesti& t) { t.Irrota(kohta); };
      const Ajo ajo = tyhjennys ? Tyhjennys(irrota) : Kirjoitus(irrota);
      // Pulled past the last line operation, the job is done.
      if (ajo.tulos != KirjoituksenTulos::Valmis) {
        EXPECT_FALSE(ajo.t->ikkuna.virheet.empty());
      }
      if (!Ehjä(ajo.t->siru)) {
        ++menetettyjä;
        EXPECT_NE(ajo.tulos, KirjoituksenTulos::Valmis);
        KertooTehtaanArvot(Menetys(ajo.t->ikkuna));
      }
    }
    EXPECT_GT(menetettyjä, 0) << "no point fell after the erase";
  }
}

// Passes everything to the port behind it; closing it plugs the adapter
// back in, as a USB adapter that came back after a glitch.
class TakaisinKytkevä final : public VälittäväPortti {
 public:
  TakaisinKytkevä(Portti& portti, std::function<void()> kytke)
      : VälittäväPortti(portti), kytke_(std::move(kytke)) {}
  void Sulje() override {
    kytke_();
    VälittäväPortti::Sulje();
  }

 private:
  std::function<void()> kytke_;
};

// A port failure that leaves the port usable at its next opening: every way
// out writes the calibration back first, and the message is the port's.
TEST_P(Työ, PorttiVikaJonkaJälkeenPorttiAukeaaPalauttaaKalibroinnin) {
  for (const bool tyhjennys : {false, true}) {
    const Ajo koko = tyhjennys ? Tyhjennys() : Kirjoitus();
    for (long kohta : Kohdat(Operaatiot(*koko.t))) {
      SCOPED_TRACE((tyhjennys ? "erase" : "write") + std::string(", failed after ") +
                   std::to_string(kohta));
      auto t = Uusi();
      TakaisinKytkevä portti(t->loki, [&t] {
        if (GetParam() == Polku::Sarja) {
          t->siru.VikaannuOperaatioidenJälkeen(-1);
        } else {
          t->sovitin.IrrotaTavujenJälkeen(-1);
        }
      });
      Linkki linkki(portti, t->kello, t->tila, t->ikkuna);
      t->Irrota(kohta);
      const bool valmis = tyhjennys ? TyhjennäPerhe(t->tila, linkki, t->ikkuna, k675)
                                    : Ohjelmoi(t->tila, linkki, t->ikkuna, Malli::PIC12F675) ==
                                          KirjoituksenTulos::Valmis;
      EXPECT_TRUE(Ehjä(t->siru));
      EXPECT_FALSE(Menetys(t->ikkuna).has_value()) << Viestit(t->ikkuna);
      // One failure, the port's: a failure in the rate measurement before
      // the erase (or in a reset pulse) surfaces at the reset that follows,
      // which says so itself, and nothing after it reads the dead port.
      if (valmis) {
        EXPECT_THAT(t->ikkuna.ilmoitukset, ::testing::IsEmpty()) << Viestit(t->ikkuna);
        continue;
      }
      ASSERT_EQ(t->ikkuna.ilmoitukset.size(), 1u) << Viestit(t->ikkuna);
      const Virhe& virhe = t->ikkuna.ilmoitukset[0];
      if (virhe.koodi != Virhekoodi::EiPorttia) {
        EXPECT_EQ(virhe.koodi, Virhekoodi::PorttiKatkesi) << Viestit(t->ikkuna);
        EXPECT_EQ(virhe.toiminto, tyhjennys ? toiminnot::kTyhjennys : toiminnot::kOhjelmointi);
        EXPECT_THAT(virhe.perään, ::testing::IsEmpty());
      }
    }
  }
}

// A word that does not verify ends the write before the configuration word:
// the band-gap bits are written back all the same, with or without
// correction, and the message is the word's.
TEST_P(Työ, VarmistumatonSanaJättääKalibroinnin) {
  for (const int korjaus : {0, 1}) {
    SCOPED_TRACE(korjaus ? "with correction" : "without correction");
    const Ajo ajo = Kirjoitus([korjaus](LaiteTesti& t) {
      t.siru.EpäonnistuKertaa(5, 10);
      t.ikkuna.korjaus = korjaus;
    });
    EXPECT_EQ(ajo.tulos, KirjoituksenTulos::Epäonnistui);
    EXPECT_EQ(ajo.t->ikkuna.ilmoitukset,
              (std::vector<Virhe>{{.koodi = Virhekoodi::OhjelmaEiVarmistunut, .osoite = 5}}));
    EXPECT_TRUE(Ehjä(ajo.t->siru));
    EXPECT_EQ(ajo.t->Komentoja(perhekomento::kPoistaOhjelma), korjaus ? kPerheenKierrokset : 1);
    EXPECT_THAT(ajo.t->siru.Rikkeet(), ::testing::IsEmpty());
  }
}

// An OSCCAL cell that keeps failing its writes: the write fails at 0x3FF, the
// write-back erases and tries once more, and the message gives both values.
TEST_P(Työ, KalibrointiJokaEiVarmistuKerrotaanArvoin) {
  const Ajo ajo = Kirjoitus([](LaiteTesti& t) { t.siru.EpäonnistuKertaa(0x3FF, 10); });
  EXPECT_EQ(ajo.tulos, KirjoituksenTulos::Epäonnistui);
  const Virhe menetys{.koodi = Virhekoodi::KalibrointiEiVarmistunut,
                      .osoite = k675.oscCal,
                      .malli = Malli::PIC12F675,
                      .sana = kTehdas.oscCal,
                      .bandGap = BandGapLukuna(k675, kTehdas.bandGap)};
  EXPECT_EQ(
      ajo.t->ikkuna.ilmoitukset,
      (std::vector<Virhe>{
          {.koodi = Virhekoodi::OhjelmaEiVarmistunut, .osoite = 0x3FF, .perään = {menetys}}}));
  EXPECT_EQ(ajo.t->siru.KonfigSana(0x2007) & k675.bandGap, kTehdas.bandGap);
}

// A chip that has lost its calibration takes the values given for it, on
// the write and the erase; the words read come first, before any erase.
TEST_P(Työ, AnnettuKalibrointiKirjoitetaanMenetettyynSiruun) {
  const auto menetetty = [](LaiteTesti& t) {
    t.siru.AsetaOhjelmaSana(0x3FF, 0x3FFF);
    t.siru.AsetaKonfigSana(0x2007, 0x3FFF);
  };
  std::vector<std::pair<uint16_t, int>> luetut;  // OSCCAL, erases before it was told
  KalibroinninValinnat valinnat;
  valinnat.annettu = kTehdas;
  LaiteTesti* nykyinen = nullptr;
  valinnat.luettu = [&](const Kalibrointi& k) {
    luetut.emplace_back(k.oscCal, nykyinen->Komentoja(perhekomento::kPoistaOhjelma));
  };
  const Ajo kirjoitus = Kirjoitus(
      [&](LaiteTesti& t) {
        menetetty(t);
        nykyinen = &t;
      },
      valinnat);
  EXPECT_EQ(kirjoitus.tulos, KirjoituksenTulos::Valmis) << Viestit(kirjoitus.t->ikkuna);
  EXPECT_TRUE(Ehjä(kirjoitus.t->siru));

  auto t = Uusi();
  menetetty(*t);
  nykyinen = t.get();
  EXPECT_TRUE(TyhjennäPerhe(t->tila, t->linkki, t->ikkuna, k675, valinnat)) << Viestit(t->ikkuna);
  EXPECT_TRUE(Ehjä(t->siru));
  EXPECT_THAT(luetut, ::testing::ElementsAre(std::pair<uint16_t, int>{0x3FFF, 0},
                                             std::pair<uint16_t, int>{0x3FFF, 0}));
  EXPECT_THAT(t->siru.Rikkeet(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Polut, Työ, ::testing::Values(Polku::Sarja, Polku::Ftdi),
                         testi::PolunNimi);

// --- the write-back itself ------------------------------------------------------

struct PalautusTapaus {
  const char* nimi;
  uint16_t oscCal;  // the chip's OSCCAL word before the write-back
  uint16_t konfig;  // its configuration word
  Palautus odotettu;
  bool poisto;  // the write-back had to erase the chip
};

void PrintTo(const PalautusTapaus& t, std::ostream* os) {
  *os << t.nimi;
}

class PalautusTila : public ::testing::TestWithParam<PalautusTapaus> {};

// Only what is missing is written, bits from 1 to 0; a word that would need
// a bit back at 1 has the chip erased first.
TEST_P(PalautusTila, KirjoittaaVainPuuttuvanJaPoistaaTarvittaessa) {
  const PalautusTapaus& tapaus = GetParam();
  LaiteTesti t(Malli::PIC12F675);
  t.siru.AsetaOhjelmaSana(0x10, 0x0123);
  t.siru.AsetaOhjelmaSana(0x3FF, tapaus.oscCal);
  t.siru.AsetaKonfigSana(0x2007, tapaus.konfig);
  PerheLinkki p(t.linkki, t.tila, k675);
  EXPECT_EQ(PalautaKalibrointi(p, kTehdas, {}), tapaus.odotettu);
  EXPECT_TRUE(Ehjä(t.siru));
  EXPECT_EQ(t.Komentoja(perhekomento::kPoistaOhjelma), tapaus.poisto ? 1 : 0);
  EXPECT_EQ(t.siru.OhjelmaSana(0x10), tapaus.poisto ? 0x3FFF : 0x0123);
  if (tapaus.odotettu == Palautus::Ehjä) {
    EXPECT_EQ(t.Komentoja(komento::kAloitaOhjelmointi), 0);
  }
  EXPECT_THAT(t.siru.Rikkeet(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Tilat, PalautusTila,
    ::testing::Values(
        PalautusTapaus{"Kunnossa", 0x3454, 0x21FF, Palautus::Ehjä, false},
        PalautusTapaus{"Tyhjennetty", 0x3FFF, 0x31FF, Palautus::Kirjoitettu, false},
        // A protecting word written with the band-gap bits erased.
        PalautusTapaus{"BandGapPyyhitty", 0x3454, 0x317F, Palautus::Kirjoitettu, false},
        PalautusTapaus{"BandGapNollissa", 0x3454, 0x01FF, Palautus::Kirjoitettu, true},
        PalautusTapaus{"OscCalVirheellinen", 0x3400, 0x21FF, Palautus::Kirjoitettu, true}),
    [](const auto& info) { return std::string(info.param.nimi); });

// The values as --kalibrointi takes them and the messages give them.
TEST(KalibrointiTeksti, ArvotKuinValitsinNeOttaa) {
  EXPECT_EQ(KalibrointiTeksti(k675, kTehdas), kArvot);
  EXPECT_EQ(KalibrointiArvo(k675, {0x37FF, 0x3000}), "37FF:3");
  EXPECT_EQ(KalibrointiArvo(k675, {0x3400, 0x0000}), "3400:0");
  for (int luku = 0; luku < 4; ++luku) {
    EXPECT_EQ(BandGapLukuna(k675, BandGapBiteiksi(k675, luku)), luku);
  }
}

}  // namespace
}  // namespace sirutin
