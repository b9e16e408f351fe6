// SPDX-License-Identifier: GPL-3.0-or-later
// The write and the read jobs that both front ends run, through a front
// end of the test's own on the simulated chip: every refusal stops the job
// before the chip is written, the notes and the questions come before the
// write, and the chip decided sets the procedure and the burn delay.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/kuvan_rajat.h"
#include "device/laite_testi.h"
#include "piirit/piirit.h"
#include "tyo/kirjoitustyo.h"
#include "tyo/lukutyo.h"
#include "tyo/tyon_vaiheet.h"

namespace sirutin {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The front end's part every job has, recording each step as a word: the
// port opens, and the identification refuses or names `siru`.
template <class Osa>
class Kirjaava : public Osa {
 public:
  explicit Kirjaava(testi::LaiteTesti& t) : t_(t) {}

  std::vector<std::string> askeleet;
  // The chip that names itself when identified; none: it does not.
  std::optional<Malli> siru;
  bool tunnistusHylkää = false;

  Ikkuna& ikkuna() override { return t_.ikkuna; }
  Linkki& linkki() override { return t_.linkki; }
  std::optional<Työntulos> AvaaPortti(const Sirunvalinta&) override {
    askeleet.push_back("avaa");
    return std::nullopt;
  }
  std::optional<Työntulos> Tunnista(Sirunvalinta& valinta) override {
    askeleet.push_back("tunnista");
    if (tunnistusHylkää) return Työntulos::Epäonnistui;
    valinta.tunnistettu = siru;
    if (siru) valinta.malli = *siru;
    return std::nullopt;
  }

 private:
  testi::LaiteTesti& t_;
};

// A write's front end that answers as told.
class Osapuoli final : public Kirjaava<KirjoituksenOsapuoli> {
 public:
  using Kirjaava::Kirjaava;

  std::vector<std::string> huomiot;
  bool jatketaan = true;
  std::optional<std::string> valinnatEivätKäy;
  uint16_t nimettömänViive = 77;

  bool Jatketaanko(Kirjoitusvaroitus laji, const std::string&) override {
    askeleet.push_back(laji == Kirjoitusvaroitus::Tiedosto ? "kysy-tiedosto" : "kysy-lukitus");
    return jatketaan;
  }
  void Huomio(Kirjoitushuomio, const std::string& teksti) override {
    askeleet.push_back("huomio");
    huomiot.push_back(teksti);
  }
  std::optional<std::string> ValinnatEivätKäy(const Sirunvalinta&) override {
    return valinnatEivätKäy;
  }
  uint16_t PolttoviiveNimettömälle() const override { return nimettömänViive; }
  void Aloita() override {
    askeleet.push_back("kirjoita");
    KirjoituksenOsapuoli::Aloita();
  }
};

// Word 0 = 2805 and, when given, the configuration word.
void Kuva(OhjelmoijaTila& tila, std::optional<int16_t> konfig) {
  tila.OhjelmaMuisti[0] = {0x2805, true};
  tila.OhjelmaLoppu = 0;
  if (konfig) tila.KonfigMuisti[osoite::kKonfigSana] = {*konfig, true};
}

Sirunvalinta Ennen(Malli siru) {
  return ValitseSiru(std::nullopt, MallinRyhmä(siru) >= 0 ? MallinRyhmä(siru) : 0);
}

// Each refusal stops the job where it belongs, and nothing reaches the chip.
TEST(Kirjoitustyö, HylkäysPysäyttääEnnenKirjoitusta) {
  const struct {
    const char* nimi;
    void (*valmistele)(OhjelmoijaTila&, Osapuoli&, Latauksenhuomiot&);
    Työntulos tulos;
    std::vector<std::string> askeleet;
    const char* viestissä;                        // in the message shown, or nullptr: none
    std::optional<Malli> nimetty = std::nullopt;  // the chip the user named
  } tapaukset[] = {
      {"tyhjä tiedosto",
       [](OhjelmoijaTila& k, Osapuoli&, Latauksenhuomiot&) { k = {}; },
       Työntulos::Epäonnistui,
       {},
       "ei ole yhtään datatietuetta"},
      {"ei mahdu nimettyyn",
       [](OhjelmoijaTila& k, Osapuoli&, Latauksenhuomiot&) {
         k.OhjelmaMuisti[0x500] = {0x0001, true};
         k.OhjelmaLoppu = 0x500;
       },
       Työntulos::Epäonnistui,
       {},
       "16F84A",
       Malli::PIC16F84A},
      {"latauksen varoitus: ei",
       [](OhjelmoijaTila&, Osapuoli& o, Latauksenhuomiot& l) {
         l.loppuTietuePuuttuu = true;
         o.jatketaan = false;
       },
       Työntulos::Epäonnistui,
       {"kysy-tiedosto"},
       nullptr},
      {"tunnistus hylkää",
       [](OhjelmoijaTila&, Osapuoli& o, Latauksenhuomiot&) { o.tunnistusHylkää = true; },
       Työntulos::Epäonnistui,
       {"avaa", "tunnista"},
       nullptr},
      {"ei mahdu tunnistettuun",
       [](OhjelmoijaTila& k, Osapuoli& o, Latauksenhuomiot&) {
         k.OhjelmaMuisti[0x500] = {0x0001, true};
         k.OhjelmaLoppu = 0x500;
         o.siru = Malli::PIC16F84A;
       },
       Työntulos::Epäonnistui,
       {"avaa", "tunnista"},
       "16F84A"},
      {"valinnat eivät käy",
       [](OhjelmoijaTila&, Osapuoli& o, Latauksenhuomiot&) { o.valinnatEivätKäy = "ei käy"; },
       Työntulos::VääräKäyttö,
       {"avaa", "tunnista"},
       "ei käy"},
      {"lukitus: ei",
       [](OhjelmoijaTila& k, Osapuoli& o, Latauksenhuomiot&) {
         k.KonfigMuisti[osoite::kKonfigSana] = {0x3F10, true};
         o.jatketaan = false;
       },
       Työntulos::Epäonnistui,
       {"avaa", "tunnista", "kysy-lukitus"},
       nullptr},
      {"lukitus: kyllä",
       [](OhjelmoijaTila& k, Osapuoli&, Latauksenhuomiot&) {
         k.KonfigMuisti[osoite::kKonfigSana] = {0x3F10, true};
       },
       Työntulos::Valmis,
       {"avaa", "tunnista", "kysy-lukitus", "kirjoita"},
       nullptr},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(t.nimi);
    testi::LaiteTesti laite(Malli::PIC16F628A);
    Osapuoli osapuoli(laite);
    osapuoli.siru = Malli::PIC16F628A;
    Kuva(laite.tila, 0x3F62);
    Latauksenhuomiot lataus;
    t.valmistele(laite.tila, osapuoli, lataus);
    if (std::string(t.nimi).starts_with("lukitus")) {
      Sirunvalinta valinta = ValitseSiru(std::nullopt, 0, Malli::PIC16F628A);
      ASSERT_TRUE(LukitusVaroitus(laite.tila, laite.ikkuna, valinta)) << "not a lock-out word";
    }
    const int16_t sana0 = laite.tila.OhjelmaMuisti[0].Arvo;

    Sirunvalinta valinta = Ennen(Malli::PIC16F628A);
    valinta.nimetty = t.nimetty;
    EXPECT_EQ(Kirjoitustyö(laite.tila, valinta, lataus, osapuoli), t.tulos);
    EXPECT_EQ(osapuoli.askeleet, t.askeleet);
    if (t.viestissä) {
      ASSERT_EQ(laite.ikkuna.virheet.size(), 1u);
      EXPECT_THAT(laite.ikkuna.virheet[0], HasSubstr(t.viestissä));
    } else if (t.tulos == Työntulos::Valmis) {
      EXPECT_EQ(laite.siru.OhjelmaSana(0), sana0);
    }
    if (t.tulos != Työntulos::Valmis) {
      EXPECT_EQ(laite.siru.OhjelmaSana(0), 0x3FFF);
      EXPECT_EQ(laite.ikkuna.aloituksia, 0);
    }
  }
}

// A file without a configuration word onto a chip whose word the write
// leaves erased: the note comes before the write, and the word stays erased.
// A file with its word, or a chip whose word the selections form, gets none.
TEST(Kirjoitustyö, TyhjäksiJäävästäSanastaHuomioEnnenKirjoitusta) {
  const struct {
    Malli siru;
    std::optional<int16_t> konfig;
    bool huomio;
  } tapaukset[] = {
      {Malli::PIC16F628A, std::nullopt, true},
      {Malli::PIC16F628A, 0x3F62, false},
      {Malli::PIC16F84A, std::nullopt, false},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(MallinNimi(t.siru) + (t.konfig ? " with its word" : " without a word"));
    testi::LaiteTesti laite(t.siru);
    Osapuoli osapuoli(laite);
    osapuoli.siru = t.siru;
    Kuva(laite.tila, t.konfig);
    EXPECT_EQ(Kirjoitustyö(laite.tila, Ennen(t.siru), {}, osapuoli), Työntulos::Valmis);
    if (t.huomio) {
      EXPECT_THAT(osapuoli.askeleet, ElementsAre("avaa", "tunnista", "huomio", "kirjoita"));
      ASSERT_EQ(osapuoli.huomiot.size(), 1u);
      EXPECT_THAT(osapuoli.huomiot[0],
                  HasSubstr(MallinNimi(t.siru) + ":n konfiguraatiosana jätetään tyhjäksi"));
      EXPECT_EQ(laite.siru.KonfigSana(0x2007), 0x3FFF);
    } else {
      EXPECT_THAT(osapuoli.askeleet, ElementsAre("avaa", "tunnista", "kirjoita"));
    }
    EXPECT_EQ(laite.siru.OhjelmaSana(0), 0x2805);
    EXPECT_TRUE(laite.siru.Rikkeet().empty()) << laite.siru.Rikkeet().front();
  }
}

// The chip that named itself is written with its own burn delay, whatever
// the option; one that did not, with the front end's.
TEST(Kirjoitustyö, PolttoviiveTunnistetunSirunOmaTaiEtupään) {
  for (const std::optional<Malli> siru :
       {std::optional<Malli>(Malli::PIC16F877A), std::optional<Malli>()}) {
    SCOPED_TRACE(siru ? MallinNimi(*siru) : std::string("not named"));
    testi::LaiteTesti laite(Malli::PIC16F877A);
    Osapuoli osapuoli(laite);
    osapuoli.siru = siru;
    Kuva(laite.tila, 0x3F72);
    Kirjoitustyö(laite.tila, Ennen(Malli::PIC16F877), {}, osapuoli);
    EXPECT_EQ(laite.linkki.AsetettuPolttoviive(),
              siru ? PiirinRivi(*siru).polttoviive : osapuoli.nimettömänViive);
  }
}

// A read's front end.
class Lukija final : public Kirjaava<LuvunOsapuoli> {
 public:
  using Kirjaava::Kirjaava;
  void Aloitetaan() override { askeleet.push_back("lue"); }
};

// A chip of a size no option has is read whole by its own sizes (its
// calibration word and every EEPROM byte), as the option's read ends: the
// ends set, the beep. A refused chip is not read at all.
TEST(Lukutyö, OmanKokoinenLuetaanKokonaanJaHylättyEiLainkaan) {
  testi::LaiteTesti laite(Malli::PIC12F675);
  laite.siru.AsetaOhjelmaSana(0, 0x2805);
  laite.siru.AsetaDataTavu(0x7F, 0x5A);
  Lukija lukija(laite);
  lukija.siru = Malli::PIC12F675;
  lukija.tunnistusHylkää = true;
  Sirunvalinta valinta = ValitseSiru(std::nullopt, 0);
  EXPECT_EQ(Lukutyö(laite.tila, valinta, lukija), Työntulos::Epäonnistui);
  EXPECT_THAT(lukija.askeleet, ElementsAre("avaa", "tunnista"));
  EXPECT_FALSE(laite.tila.OhjelmaMuisti[0].Asetettu);

  lukija.tunnistusHylkää = false;
  lukija.askeleet.clear();
  EXPECT_EQ(Lukutyö(laite.tila, valinta, lukija), Työntulos::Valmis);
  EXPECT_THAT(lukija.askeleet, ElementsAre("avaa", "tunnista", "lue"));
  EXPECT_EQ(laite.tila.OhjelmaMuisti[0].Arvo, 0x2805);
  EXPECT_EQ(laite.tila.OhjelmaMuisti[0x3FF].Arvo, laite.siru.OhjelmaSana(0x3FF));
  EXPECT_EQ(laite.tila.DataMuisti[0x7F].Arvo & 0xFF, 0x5A);
  EXPECT_EQ(laite.tila.OhjelmaLoppu, 0x3FF);
  EXPECT_EQ(laite.tila.DataMaara, 128);
  EXPECT_EQ(laite.ikkuna.piippauksia, 1);
}

}  // namespace
}  // namespace sirutin
