// The link's framing, waits and reset, against a port that records every call.
#include "link/linkki.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/testi_ikkuna.h"

namespace sirutin {
namespace {

// Records line operations as text: "R1" RTS up, "D0" DTR down, "C" a CTS read.
class KirjaavaPortti : public Portti {
 public:
  std::vector<std::string> kirja;
  std::vector<int16_t> commPortit;
  bool auki = false;
  bool avausOnnistuu = true;
  bool cts = false;
  int avauksia = 0;
  int nollatavuja = 0;

  bool PortOpen() const override { return auki; }
  bool Avaa() override {
    ++avauksia;
    auki = avausOnnistuu && !commPortit.empty() && commPortit.back() != 0;
    return auki;
  }
  void Sulje() override { auki = false; }
  void CommPort(int16_t numero) override { commPortit.push_back(numero); }
  void RTSEnable(bool p) override { kirja.push_back(p ? "R1" : "R0"); }
  void DTREnable(bool p) override { kirja.push_back(p ? "D1" : "D0"); }
  bool CTSHolding() override {
    kirja.push_back("C");
    return cts;
  }
  bool Output() override {
    ++nollatavuja;
    return auki;
  }
  bool OdotaLähetys() override { return true; }
  bool LinjaVika() const override { return false; }
  std::string Syy() const override { return {}; }

  // The DTR value of each falling clock edge: the bits the chip latches.
  std::vector<int> LähetetytBitit() const {
    std::vector<int> bitit;
    int dtr = 0;
    for (const auto& op : kirja) {
      if (op == "D1") dtr = 1;
      if (op == "D0") dtr = 0;
      if (op == "R0") bitit.push_back(dtr);
    }
    return bitit;
  }
};

class LinkkiTesti : public ::testing::Test {
 protected:
  KirjaavaPortti portti;
  TestiKello kello;
  OhjelmoijaTila tila;
  testi::TestiIkkuna ikkuna;
  Linkki linkki{portti, kello, tila, ikkuna};
};

std::vector<int> Bitit(int arvo, int määrä) {
  std::vector<int> bitit;
  for (int i = 0; i < määrä; ++i) bitit.push_back((arvo >> i) & 1);
  return bitit;
}

TEST_F(LinkkiTesti, BitIsRtsUpDataRtsDown) {
  linkki.LähetäBitti(true);
  EXPECT_EQ(portti.kirja, (std::vector<std::string>{"R1", "D1", "R0"}));
}

TEST_F(LinkkiTesti, CommandSendsOnlyItsLowSixBitsLsbFirst) {
  for (int16_t komento : std::vector<int16_t>{0, 2, 3, 4, 5, 6, 8, 70, -1}) {
    portti.kirja.clear();
    linkki.LähetäKomento(komento);
    EXPECT_EQ(portti.kirja.size(), 18u) << komento;
    EXPECT_EQ(portti.LähetetytBitit(), Bitit(komento & 0x3F, 6)) << komento;
  }
  EXPECT_EQ(ikkuna.tapahtumia, 0);  // commands let no events run
}

TEST_F(LinkkiTesti, WordIsStartFourteenBitsStopAndLetsEventsRunOnce) {
  for (int16_t sana : std::vector<int16_t>{0x0000, 0x3FFF, 0x2805, -0x3FFF, 0x7FFF}) {
    portti.kirja.clear();
    const int ennen = ikkuna.tapahtumia;
    linkki.LähetäSana(sana);
    std::vector<int> odotettu{0};
    for (int b : Bitit(sana & 0x3FFF, 14)) odotettu.push_back(b);  // bits 14-15 never go out
    odotettu.push_back(0);
    EXPECT_EQ(portti.kirja.size(), 48u);
    EXPECT_EQ(portti.LähetetytBitit(), odotettu) << sana;
    EXPECT_EQ(ikkuna.tapahtumia, ennen + 1);
    EXPECT_EQ(portti.kirja.back(), "R0");
  }
}

TEST_F(LinkkiTesti, ReadSamplesCtsWhileTheClockIsHighInClocksTwoToFifteen) {
  for (bool dataTila : {false, true}) {
    portti.kirja.clear();
    tila.DataTila = dataTila;
    linkki.LueSana();
    const std::vector<std::string> komento(portti.kirja.begin(), portti.kirja.begin() + 18);
    const std::vector<std::string> luku(portti.kirja.begin() + 18, portti.kirja.end());
    ASSERT_EQ(luku.size(), 47u);
    EXPECT_EQ(luku[0], "D0");
    std::vector<std::string> odotettu{"D0", "R1", "R0"};
    for (int i = 0; i < 14; ++i) odotettu.insert(odotettu.end(), {"R1", "C", "R0"});
    odotettu.insert(odotettu.end(), {"R1", "R0"});
    EXPECT_EQ(luku, odotettu);
    portti.kirja = komento;
    EXPECT_EQ(portti.LähetetytBitit(), Bitit(dataTila ? 5 : 4, 6));
  }
  EXPECT_EQ(ikkuna.tapahtumia, 2);
}

TEST_F(LinkkiTesti, SilentLineReadsZeroAndStuckLineReadsAllOnes) {
  portti.cts = false;
  EXPECT_EQ(linkki.LueSana(), 0);
  portti.cts = true;
  EXPECT_EQ(linkki.LueSana(), 16383);
}

TEST_F(LinkkiTesti, ResetOpensTheChosenPortThenSendsTheZeroByte) {
  tila.PorttiNumero = 3;
  EXPECT_TRUE(linkki.Resetoi());
  EXPECT_EQ(portti.commPortit, std::vector<int16_t>{3});
  EXPECT_EQ(portti.nollatavuja, 1);
  // Already open: only the zero byte, CommPort is not written again.
  tila.PorttiNumero = 4;
  EXPECT_TRUE(linkki.Resetoi());
  EXPECT_EQ(portti.commPortit, std::vector<int16_t>{3});
  EXPECT_EQ(portti.avauksia, 1);
  EXPECT_EQ(portti.nollatavuja, 2);
  EXPECT_TRUE(ikkuna.virheet.empty());
}

TEST_F(LinkkiTesti, ResetWithoutAPortShowsTheMessageAndFails) {
  tila.PorttiNumero = 0;
  EXPECT_FALSE(linkki.Resetoi());
  EXPECT_EQ(ikkuna.virheet,
            std::vector<std::string>{"Sarjaportti ei ole käytettävissä, valitse toinen portti."});
  EXPECT_EQ(portti.nollatavuja, 0);
}

TEST_F(LinkkiTesti, WaitLastsMoreThanItsTimeAcrossTheCounterWrap) {
  struct Tapaus {
    uint32_t alku;
    int32_t odota;
  };
  for (Tapaus t : {Tapaus{0, 0}, Tapaus{100, 20}, Tapaus{0xFFFFFFF0u, 5}, Tapaus{0xFFFFFFFAu, 1000},
                   Tapaus{0xFFFFFFFFu, 0}}) {
    TestiKello k(t.alku);
    Linkki l(portti, k, tila, ikkuna);
    l.Viive(t.odota);
    EXPECT_EQ(static_cast<uint32_t>(k.GetTickCount() - t.alku), static_cast<uint32_t>(t.odota + 1))
        << t.alku << " " << t.odota;
  }
  EXPECT_EQ(ikkuna.tapahtumia, 0);  // waits let no events run
}

TEST_F(LinkkiTesti, BurnDelayFollowsTheControllerOptionAtEachCall) {
  ikkuna.pic = 0;
  uint32_t alku = kello.GetTickCount();
  linkki.Polttoviive();
  EXPECT_EQ(kello.GetTickCount() - alku, 21u);
  ikkuna.pic = 3;
  alku = kello.GetTickCount();
  linkki.Polttoviive();
  EXPECT_EQ(kello.GetTickCount() - alku, 6u);
}

}  // namespace
}  // namespace sirutin
