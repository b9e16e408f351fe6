// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder and the command framing as the chip decodes it: exact line
// operations per command, data word and read; only the low 6 bits of a
// command and the low 14 bits of a word reach the line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "testipenkki.h"

namespace sirutin {
namespace {

using testi::Testipenkki;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Laji = SimuloituSiru::Operaatio::Laji;

struct Op {
  Laji laji;
  bool arvo;
  bool operator==(const Op&) const = default;
};

void PrintTo(const Op& o, std::ostream* os) {
  static const char* const kNimet[] = {"RTS", "DTR", "CTS", "Output", "Avaa", "Sulje"};
  *os << kNimet[static_cast<int>(o.laji)] << '=' << o.arvo;
}

std::vector<Op> Operaatiot(const SimuloituSiru& siru) {
  std::vector<Op> tulos;
  for (const auto& o : siru.Nauhoitus()) tulos.push_back({o.laji, o.arvo});
  return tulos;
}

// The operations of LähetäBitti for each bit of `arvo`, least significant first.
std::vector<Op> Bitit(int arvo, int määrä) {
  std::vector<Op> tulos;
  for (int i = 0; i < määrä; ++i) {
    tulos.push_back({Laji::RTS, true});
    tulos.push_back({Laji::DTR, ((arvo >> i) & 1) != 0});
    tulos.push_back({Laji::RTS, false});
  }
  return tulos;
}

class NauhoitusTesti : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(p.Käynnistä());
    p.siru.TyhjennäNauhoitus();
    alku = p.siru.LinjaOperaatioita();
  }
  long Lisäys() const { return p.siru.LinjaOperaatioita() - alku; }

  Testipenkki p;
  long alku = 0;
};

TEST_F(NauhoitusTesti, CommandIsEighteenLineWritesLowBitFirst) {
  p.linkki.LähetäKomento(70);  // 0b1000110: only the low six bits go out
  EXPECT_EQ(Operaatiot(p.siru), Bitit(6, 6));
  EXPECT_EQ(Lisäys(), 18);
  ASSERT_EQ(p.siru.Komennot().size(), 1u);
  EXPECT_EQ(p.siru.Komennot()[0].koodi, 6);
  EXPECT_EQ(p.siru.PC(), 1);
}

TEST_F(NauhoitusTesti, DataWordIsFortyEightLineWritesAndBits14And15NeverGoOut) {
  p.linkki.LähetäKomento(komento::kLataaOhjelma);
  p.siru.TyhjennäNauhoitus();
  p.linkki.LähetäSana(static_cast<int16_t>(0xD555));
  std::vector<Op> odotettu = Bitit(0, 1);  // start bit
  for (const Op& o : Bitit(0x1555, 14)) odotettu.push_back(o);
  for (const Op& o : Bitit(0, 1)) odotettu.push_back(o);  // stop bit
  EXPECT_EQ(Operaatiot(p.siru), odotettu);
  EXPECT_EQ(Lisäys(), 18 + 48);
  ASSERT_EQ(p.siru.Komennot().size(), 1u);
  EXPECT_EQ(p.siru.Komennot()[0].data, 0x1555);
}

TEST_F(NauhoitusTesti, ReadIsFortySevenOperationsAfterItsCommand) {
  p.siru.AsetaOhjelmaSana(0, 0x2C93);
  EXPECT_EQ(p.LueOhjelma(), 0x2C93);
  const auto kaikki = Operaatiot(p.siru);
  ASSERT_EQ(kaikki.size(), 18u + 47u);
  EXPECT_EQ(std::vector<Op>(kaikki.begin(), kaikki.begin() + 18), Bitit(komento::kLueOhjelma, 6));
  // DTR released, one clock unsampled, 14 clocks each sampling CTS while
  // high, one closing clock.
  std::vector<Op> odotettu = {{Laji::DTR, false}, {Laji::RTS, true}, {Laji::RTS, false}};
  for (int i = 0; i < 14; ++i) {
    odotettu.push_back({Laji::RTS, true});
    odotettu.push_back({Laji::CTS, ((0x2C93 >> i) & 1) != 0});
    odotettu.push_back({Laji::RTS, false});
  }
  odotettu.push_back({Laji::RTS, true});
  odotettu.push_back({Laji::RTS, false});
  EXPECT_EQ(std::vector<Op>(kaikki.begin() + 18, kaikki.end()), odotettu);
  EXPECT_EQ(Lisäys(), 18 + 47);
  EXPECT_THAT(p.siru.Rikkeet(), IsEmpty());
}

TEST_F(NauhoitusTesti, OffStopsRecordingButNotCounting) {
  p.siru.Nauhoita(false);
  p.siru.TyhjennäKomennot();
  p.Kirjoita(komento::kLataaOhjelma, 0x0123);
  EXPECT_THAT(p.siru.Nauhoitus(), IsEmpty());
  EXPECT_THAT(p.siru.Komennot(), IsEmpty());
  EXPECT_EQ(Lisäys(), 18 + 48 + 18);
  EXPECT_EQ(p.siru.OhjelmaSana(0), 0x0123);  // the chip works all the same
  p.siru.Nauhoita(true);
  p.Seuraava();
  EXPECT_EQ(p.siru.Nauhoitus().size(), 18u);
}

// The recorder keeps port operations with their times on the injected clock.
TEST(Nauhoitus, PortOperationsWithTheirTimes) {
  Testipenkki p(Malli::PIC16F877, 500);
  ASSERT_TRUE(p.Käynnistä());
  p.Seuraava();
  p.siru.Sulje();
  const auto& n = p.siru.Nauhoitus();
  ASSERT_EQ(n.size(), 2u + 18u + 1u);
  EXPECT_EQ(n[0].laji, Laji::Avaa);
  EXPECT_TRUE(n[0].arvo);
  EXPECT_EQ(n[0].aika, 500u);
  EXPECT_EQ(n[1].laji, Laji::Output);
  EXPECT_EQ(n[1].aika, 500u);
  // OdotaResetinLoppu: the byte's 34 ms, then Viive(34) ends after 35 more.
  EXPECT_EQ(n[2].aika, 500u + 34u + 35u);
  EXPECT_EQ(n.back().laji, Laji::Sulje);
  EXPECT_FALSE(p.siru.PortOpen());
}

// Decoded commands carry the counter before they took effect and their words.
TEST(Komennot, CodeWordAndCounterAsDecoded) {
  Testipenkki p;
  p.siru.AsetaKonfigSana(0x2001, 0x0ABC);
  ASSERT_TRUE(p.Käynnistä());
  p.Seuraava(2);
  p.Konfiguraatioon();
  p.Seuraava();
  p.LueOhjelma();
  using K = SimuloituSiru::Komento;
  auto Sama = [](const K& k, int koodi, std::optional<uint16_t> data, int pc) {
    return k.koodi == koodi && k.data == data && k.pc == pc;
  };
  const auto& k = p.siru.Komennot();
  ASSERT_EQ(k.size(), 5u);
  EXPECT_TRUE(Sama(k[0], 6, std::nullopt, 0));
  EXPECT_TRUE(Sama(k[1], 6, std::nullopt, 1));
  EXPECT_TRUE(Sama(k[2], 0, 0x3FFF, 2));
  EXPECT_TRUE(Sama(k[3], 6, std::nullopt, 0x2000));
  EXPECT_TRUE(Sama(k[4], 4, 0x0ABC, 0x2001));
}

}  // namespace
}  // namespace sirutin
