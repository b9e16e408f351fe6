// SPDX-License-Identifier: GPL-3.0-or-later
// The erase of the whole chip against the simulated chip: every family,
// protected or not, ends blank; the procedure's commands and wait.
#include "device/tyhjennys.h"

#include <gtest/gtest.h>

#include <vector>

#include "device/konfiguraatio.h"
#include "device/sirun_luku.h"
#include "device/vertailu.h"
#include "laite_testi.h"
#include "testinimet.h"

namespace sirutin {
namespace {

using testi::LaiteTesti;

// Every location programmed, then the configuration word; the chip acts on
// it at once.
void Ohjelmoi(SimuloituSiru& siru, uint16_t konfig) {
  // Each location holds its own index, so word 0 holds 0 and word 0x1FFF holds 0x1FFF; none equals
  // the erased value 0x3FFF.
  for (int i = 0; i < siru.OhjelmaKoko(); ++i) siru.AsetaOhjelmaSana(i, static_cast<uint16_t>(i));
  for (int j = 0; j < 4; ++j) siru.AsetaKonfigSana(0x2000 + j, static_cast<uint16_t>(j));
  // With 256 bytes, byte 255 gets 0xFF, which already equals an erased byte; the other bytes
  // differ from it.
  for (int h = 0; h < siru.DataKoko(); ++h) siru.AsetaDataTavu(h, static_cast<uint8_t>(h));
  siru.AsetaKonfigSana(0x2007, konfig);
}

// The chip as the protocol reads it after a new reset: what is not blank.
std::vector<Ero> EiTyhjätLuettuna(LaiteTesti& t) {
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(AloitaOhjelmointitila(t.linkki));
  const Lukualue alue = Lukualue::KokoSiru(t.siru.OhjelmaKoko(), t.siru.DataKoko());
  EXPECT_EQ(LueAlue(t.tila, t.linkki, t.ikkuna, alue, false), LuvunTulos::Valmis);
  return EiTyhjät(t.tila);
}

struct PoistoTapaus {
  Malli malli;
  uint16_t konfig;
};

// The plain TESTs below share this name but not this class; the parameterised cases run under the
// prefix Perheet/.
class Tyhjennys : public ::testing::TestWithParam<PoistoTapaus> {};

TEST_P(Tyhjennys, LeavesEveryFamilyBlankProtectedOrNot) {
  LaiteTesti t(GetParam().malli);
  Ohjelmoi(t.siru, GetParam().konfig);
  // Without this check, a chip that was blank from the start would pass the test.
  ASSERT_FALSE(EiTyhjätLuettuna(t).empty());
  // The read above also sent commands and moved the lines, so the record is emptied and the
  // operation count noted just before the erase.
  t.siru.TyhjennäKomennot();
  const long ennen = t.siru.LinjaOperaatioita();

  ASSERT_TRUE(
      TyhjennäSiru(t.linkki, t.ikkuna, static_cast<int32_t>(MallinPoistoaika(GetParam().malli))));
  std::vector<int> koodit;
  for (const auto& k : t.siru.Komennot()) koodit.push_back(k.koodi);
  // Compared before the chip is read again, since that read would add its own commands to the
  // list.
  EXPECT_EQ(koodit, (std::vector<int>{0, 6, 6, 6, 6, 6, 6, 6, 1, 7, 8, 1, 7}));
  EXPECT_EQ(t.siru.LinjaOperaatioita() - ennen, TyhjennyksenOperaatiot());

  EXPECT_TRUE(EiTyhjätLuettuna(t).empty());
  // Read straight from the simulated chip: bits set in the family's mask are ignored, and the rest
  // of the 14 must be ones.
  EXPECT_EQ(t.siru.KonfigSana(0x2007) | MallinKonfigYkköset(GetParam().malli), 0x3FFF);
  EXPECT_TRUE(t.ikkuna.virheet.empty());
  // The streamed front() is evaluated only when the check fails, so it never runs on an empty
  // list.
  EXPECT_TRUE(t.siru.Rikkeet().empty()) << t.siru.Rikkeet().front();
}

INSTANTIATE_TEST_SUITE_P(
    Perheet, Tyhjennys,
    ::testing::Values(PoistoTapaus{Malli::PIC16F84, 0x000D}, PoistoTapaus{Malli::PIC16F84, 0x3FF1},
                      PoistoTapaus{Malli::PIC16F84A, 0x0001},
                      PoistoTapaus{Malli::PIC16F870, 0x0F01},
                      PoistoTapaus{Malli::PIC16F873, 0x1F11},
                      PoistoTapaus{Malli::PIC16F877, 0x2E21},
                      PoistoTapaus{Malli::PIC16F876, 0x3F72}),
    [](const auto& info) {
      // Names must be unique within the suite; the configuration word tells the two PIC16F84 cases
      // apart.
      return testi::Testinimi({testi::Piiri(info.param.malli), testi::Heksa(info.param.konfig)});
    });

TEST(Tyhjennys, WaitShorterThanTheEraseSpoilsIt) {
  LaiteTesti t(Malli::PIC16F877);
  Ohjelmoi(t.siru, 0x0F01);
  t.siru.AsetaPoistoaika(20);  // a slower chip than the documents allow
  // The call still succeeds with a wait of 8 against the 20 set above: the shortfall shows only in
  // the chip's own record and its protection.
  ASSERT_TRUE(TyhjennäSiru(t.linkki, t.ikkuna, 8));
  EXPECT_FALSE(t.siru.Rikkeet().empty());
  EXPECT_TRUE(Suojaava(Malli::PIC16F877, t.siru.KonfigSana(0x2007)));
}

TEST(Tyhjennys, PortFailingIsReported) {
  LaiteTesti t(Malli::PIC16F84);
  t.siru.VikaannuOperaatioidenJälkeen(100);
  EXPECT_FALSE(TyhjennäSiru(t.linkki, t.ikkuna, 10));
  // Fatal, because the next lines index the first entry.
  ASSERT_EQ(t.ikkuna.ilmoitukset.size(), 1u);
  EXPECT_EQ(t.ikkuna.ilmoitukset[0].koodi, Virhekoodi::PorttiKatkesi);
  EXPECT_EQ(t.ikkuna.ilmoitukset[0].toiminto, "Tyhjennys");
}

TEST(Tyhjennys, ResetFailingSendsNothing) {
  LaiteTesti t(Malli::PIC16F84);
  t.tila.PorttiNumero = 0;
  EXPECT_FALSE(TyhjennäSiru(t.linkki, t.ikkuna, 10));
  // The missing port stops the procedure before its first command.
  EXPECT_TRUE(t.siru.Komennot().empty());
  EXPECT_EQ(t.ikkuna.ilmoitukset, std::vector<Virhe>{{.koodi = Virhekoodi::EiPorttia}});
}

}  // namespace
}  // namespace sirutin
