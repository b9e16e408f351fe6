// SPDX-License-Identifier: GPL-3.0-or-later
// The link's framing, waits and reset, against a port that records every call.
#include "link/linkki.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/testi_ikkuna.h"

namespace sirutin {
namespace {

// Records line operations as text: "R1" RTS up, "D0" DTR down, "C" a CTS read,
// "O" the zero byte; with a clock, also the time of each.
class KirjaavaPortti : public Portti {
 public:
  std::vector<std::string> kirja;
  std::vector<uint32_t> ajat;
  Kello* kello = nullptr;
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
  void RTSEnable(bool p) override { Kirjaa(p ? "R1" : "R0"); }
  void DTREnable(bool p) override { Kirjaa(p ? "D1" : "D0"); }
  bool CTSHolding() override {
    Kirjaa("C");
    return cts;
  }
  bool Output() override {
    ++nollatavuja;
    Kirjaa("O");
    return auki;
  }
  bool OdotaLähetys() override { return true; }
  bool LinjaVika() const override { return false; }
  std::string Syy() const override { return {}; }

  void Kirjaa(std::string op) {
    kirja.push_back(std::move(op));
    if (kello != nullptr) ajat.push_back(kello->GetTickCount());
  }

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

// A port that takes whole programs and waits in its stream, like an FTDI
// adapter: each program is kept as a list ("W5" a 5 ms wait in the stream),
// its line operations also go to `kirja`, and CTS samples come from `jono`
// (then `cts`).
class OhjelmaPortti : public KirjaavaPortti, public LinjaVirta {
 public:
  std::vector<std::vector<std::string>> ohjelmat;
  std::deque<bool> jono;
  bool vikaSeuraavassa = false;
  bool vika = false;

  LinjaVirta* Virta() override { return this; }
  // Each program's samples are taken as it is begun and handed over when it
  // is received.
  void Aloita(const LinjaOhjelma& ohjelma, bool jatkuu) override {
    jatkuvat.push_back(jatkuu);
    std::vector<bool>& näytteet = matkalla.emplace_back();
    ohjelmat.emplace_back();
    for (const LinjaAskel& a : ohjelma.Askeleet()) {
      std::string op;
      switch (a.laji) {
        case LinjaAskel::Laji::RTS:
          op = a.arvo ? "R1" : "R0";
          break;
        case LinjaAskel::Laji::DTR:
          op = a.arvo ? "D1" : "D0";
          break;
        case LinjaAskel::Laji::CTS:
          op = "C";
          if (jono.empty()) {
            näytteet.push_back(cts);
          } else {
            näytteet.push_back(jono.front());
            jono.pop_front();
          }
          break;
        case LinjaAskel::Laji::Odota:
          op = "W" + std::to_string(a.ms);
          break;
      }
      ohjelmat.back().push_back(op);
      if (op[0] != 'W') Kirjaa(op);
    }
    if (vikaSeuraavassa) vika = true;
  }
  void Vastaanota(std::vector<bool>& näytteet) override {
    ASSERT_FALSE(matkalla.empty()) << "a program received that was never begun";
    näytteet.insert(näytteet.end(), matkalla.front().begin(), matkalla.front().end());
    matkalla.pop_front();
  }
  bool LinjaVika() const override { return vika; }

  std::vector<bool> jatkuvat;  // each program's `jatkuu`
  std::deque<std::vector<bool>> matkalla;
};

// One verified program word as the write sends it: increment, load command,
// the word, Begin Programming, the burn delay, the read-back.
int16_t VarmistettuSana(Linkki& linkki, int16_t sana) {
  linkki.LähetäKomento(komento::kSeuraavaOsoite);
  linkki.LähetäKomento(komento::kLataaOhjelma);
  linkki.LähetäSana(sana);
  linkki.LähetäKomento(komento::kAloitaOhjelmointi);
  linkki.Polttoviive();
  return linkki.LueSana();
}

// Whether RTS and DTR both rest low after `ohjelma`, starting from both low.
bool LevossaLopussa(const std::vector<std::string>& ohjelma) {
  bool rts = false, dtr = false;
  for (const auto& op : ohjelma) {
    if (op[0] == 'R') rts = op[1] == '1';
    if (op[0] == 'D') dtr = op[1] == '1';
  }
  return !rts && !dtr;
}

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
  EXPECT_EQ(ikkuna.ilmoitukset, std::vector<Virhe>{{.koodi = Virhekoodi::EiPorttia}});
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

// On the ordinary port every line operation is its own call, made the moment
// the link makes it: before the events of its word and before any wait.
TEST_F(LinkkiTesti, OrdinaryPortGetsEachOperationAsItIsMade) {
  portti.kello = &kello;
  ikkuna.pic = 3;
  int ennenTapahtumaa = -1;
  ikkuna.tapahtumassa = [&](int) {
    if (ennenTapahtumaa < 0) ennenTapahtumaa = static_cast<int>(portti.kirja.size());
  };
  const uint32_t alku = kello.GetTickCount();
  VarmistettuSana(linkki, 0x2805);
  ASSERT_EQ(portti.kirja.size(), 167u);
  EXPECT_EQ(ennenTapahtumaa, 18 + 18 + 48);  // the word was on the line when events ran
  for (size_t i = 0; i < portti.ajat.size(); ++i) {
    // Everything up to Begin Programming before the burn delay, the read after it.
    EXPECT_EQ(portti.ajat[i] - alku, i < 18 * 3 + 48 ? 0u : 6u) << i;
  }
}

TEST_F(LinkkiTesti, StreamingPortGetsAVerifiedWordAsOneProgramWithTheBurnDelayInside) {
  ikkuna.pic = 3;
  VarmistettuSana(linkki, 0x2805);  // the ordinary port, for reference
  const std::vector<std::string> viite = portti.kirja;
  const int viiteTapahtumat = ikkuna.tapahtumia;

  OhjelmaPortti virta;
  testi::TestiIkkuna ikkuna2;
  ikkuna2.pic = 3;
  TestiKello kello2;
  Linkki linkki2(virta, kello2, tila, ikkuna2);
  for (int i = 0; i < 14; ++i) virta.jono.push_back(((0x2C93 >> i) & 1) != 0);
  int ohjelmiaTapahtumassa = -1;
  ikkuna2.tapahtumassa = [&](int n) {
    if (n == 1) ohjelmiaTapahtumassa = static_cast<int>(virta.ohjelmat.size());
  };
  EXPECT_EQ(VarmistettuSana(linkki2, 0x2805), 0x2C93);

  ASSERT_EQ(virta.ohjelmat.size(), 1u);
  EXPECT_EQ(ohjelmiaTapahtumassa, 0);  // the word's events ran before it went out
  EXPECT_EQ(ikkuna2.tapahtumia, viiteTapahtumat);
  EXPECT_EQ(virta.kirja, viite);  // the same operations in the same order
  const auto& ohjelma = virta.ohjelmat[0];
  ASSERT_EQ(ohjelma.size(), 168u);
  EXPECT_EQ(ohjelma[18 * 3 + 48], "W5");  // right after Begin Programming
  EXPECT_EQ(kello2.GetTickCount(), 0u);   // no wait on the host
}

TEST_F(LinkkiTesti, BurnDelayInTheStreamFollowsTheControllerOptionAtEachCall) {
  OhjelmaPortti virta;
  Linkki l(virta, kello, tila, ikkuna);
  ikkuna.pic = 0;
  l.Polttoviive();
  ikkuna.pic = 2;
  l.Polttoviive();
  l.Lähetä();
  ASSERT_EQ(virta.ohjelmat.size(), 1u);
  EXPECT_EQ(virta.ohjelmat[0], (std::vector<std::string>{"W20", "W5"}));
  EXPECT_EQ(kello.GetTickCount(), 0u);
}

// Each of these needs what came before it to have reached the lines.
TEST_F(LinkkiTesti, PendingOperationsGoOutBeforeEveryHostWaitResetAndDirectUse) {
  struct Tapaus {
    const char* nimi;
    std::function<void(Linkki&)> toiminto;
    std::vector<std::string> perään;  // what the port records after the command
  };
  const std::vector<Tapaus> tapaukset{
      {"Viive", [](Linkki& l) { l.Viive(3); }, {}},
      {"Resetoi", [](Linkki& l) { l.Resetoi(); }, {"O"}},
      {"OdotaResetinLoppu", [](Linkki& l) { l.OdotaResetinLoppu(); }, {}},
      {"portti", [](Linkki& l) { l.portti().DTREnable(true); }, {"D1"}},
      {"Lähetä", [](Linkki& l) { l.Lähetä(); }, {}},
      {"LueSana", [](Linkki& l) { l.LueSana(); }, {}},
  };
  for (const auto& t : tapaukset) {
    OhjelmaPortti virta;
    virta.auki = true;
    TestiKello k(50);
    virta.kello = &k;
    Linkki l(virta, k, tila, ikkuna);
    l.LähetäKomento(komento::kSeuraavaOsoite);
    l.LähetäSana(0x1234);
    EXPECT_TRUE(virta.kirja.empty()) << t.nimi;
    t.toiminto(l);
    ASSERT_GE(virta.kirja.size(), 18u + 48u) << t.nimi;
    EXPECT_EQ(virta.ohjelmat.size(), 1u) << t.nimi;
    if (t.nimi != std::string("LueSana")) {
      virta.kirja.erase(virta.kirja.begin(), virta.kirja.begin() + 66);
      EXPECT_EQ(virta.kirja, t.perään) << t.nimi;
    }
    EXPECT_EQ(virta.ajat.front(), 50u) << t.nimi;  // before any wait began
  }
}

TEST_F(LinkkiTesti, LongProgramsGoOutAtTheCapWhereBothLinesRest) {
  OhjelmaPortti virta;
  ikkuna.pic = 3;
  Linkki l(virta, kello, tila, ikkuna);
  // An unverified write: the only flush is the cap.
  for (int i = 0; i < 50; ++i) {
    l.LähetäKomento(komento::kLataaOhjelma);
    l.LähetäSana(0x3FFF);  // DTR high for 14 bits in a row
    l.LähetäKomento(komento::kAloitaOhjelmointi);
    l.Polttoviive();
    l.LähetäKomento(komento::kSeuraavaOsoite);
  }
  // Then a long run of increments without waits.
  for (int i = 0; i < 600; ++i) l.LähetäKomento(komento::kSeuraavaOsoite);
  l.Lähetä();

  ASSERT_GE(virta.ohjelmat.size(), 4u);
  long operaatioita = 0;
  int odotuksia = 0;
  for (const auto& ohjelma : virta.ohjelmat) {
    EXPECT_TRUE(LevossaLopussa(ohjelma));
    long omat = 0, odotusta = 0;
    for (const auto& op : ohjelma) {
      if (op[0] == 'W') {
        odotusta += std::stoi(op.substr(1));
        ++odotuksia;
      } else {
        ++omat;
      }
    }
    EXPECT_LT(omat, Linkki::kEnimmäisOperaatiot + 48);
    EXPECT_LT(odotusta, static_cast<long>(Linkki::kEnimmäisOdotus) + 20);
    operaatioita += omat;
  }
  EXPECT_EQ(operaatioita, 50 * (18 + 48 + 18 + 18) + 600 * 18);
  EXPECT_EQ(odotuksia, 50);
  EXPECT_EQ(virta.kirja.size(), static_cast<size_t>(operaatioita));
}

// A read's 14 bits as CTS samples, least significant first.
void LisääSanaJonoon(std::deque<bool>& jono, int sana) {
  for (int b = 0; b < 14; ++b) jono.push_back(((sana >> b) & 1) != 0);
}

int Sana(int i) {
  return (i * 37 + 5) & 0x3FFF;
}

// Queued reads on a streaming port: each gets the value LueSana would have
// read, only once its program has gone out; the lines are LueSana's; the
// programs end at rest and stay within the read cap; a LueSana after them in
// the same program gets its own value.
TEST_F(LinkkiTesti, QueuedReadsGetTheirValuesWhenTheirProgramGoesOut) {
  constexpr int kLukuja = 400;  // over two read caps of reads and increments
  auto Aja = [&](OhjelmaPortti& virta, bool jonoon) {
    for (int i = 0; i <= kLukuja; ++i) LisääSanaJonoon(virta.jono, Sana(i));
    Linkki l(virta, kello, tila, ikkuna);
    std::vector<int16_t> arvot(kLukuja, -1);
    for (int i = 0; i < kLukuja; ++i) {
      if (jonoon) {
        l.LueMyöhemmin(arvot[i]);
      } else {
        arvot[i] = l.LueSana();
      }
      l.LähetäKomento(komento::kSeuraavaOsoite);
    }
    if (jonoon) {
      EXPECT_EQ(arvot.back(), -1);  // still in the pending program
    }
    EXPECT_EQ(l.LueSana(), Sana(kLukuja));
    for (int i = 0; i < kLukuja; ++i) EXPECT_EQ(arvot[i], Sana(i)) << i;
  };
  OhjelmaPortti yksittäin, jonossa;
  Aja(yksittäin, false);
  const int tapahtumia = ikkuna.tapahtumia;
  Aja(jonossa, true);
  EXPECT_EQ(ikkuna.tapahtumia, 2 * tapahtumia);  // the window events as often
  EXPECT_EQ(jonossa.kirja, yksittäin.kirja);
  ASSERT_EQ(jonossa.ohjelmat.size(), 3u);
  for (const auto& ohjelma : jonossa.ohjelmat) {
    EXPECT_TRUE(LevossaLopussa(ohjelma));
    EXPECT_LT(static_cast<long>(ohjelma.size()), Linkki::kEnimmäisLukuOperaatiot + 18 + 65);
  }
}

// A read program that has grown to the cap goes ahead: the link collects the
// next one while it is in flight, never more than kLukuEnnakko of them, and
// every value lands in its own entry once its program is received.
TEST_F(LinkkiTesti, ReadProgramsAtTheCapGoAheadAndTheirValuesLandInOrder) {
  constexpr int kLukuja = 1000;  // five read caps of reads and increments
  OhjelmaPortti virta;
  for (int i = 0; i < kLukuja; ++i) LisääSanaJonoon(virta.jono, Sana(i));
  Linkki l(virta, kello, tila, ikkuna);
  std::vector<int16_t> arvot(kLukuja, -1);
  size_t enitenMatkalla = 0;
  for (int i = 0; i < kLukuja; ++i) {
    l.LueMyöhemmin(arvot[i]);
    l.LähetäKomento(komento::kSeuraavaOsoite);
    enitenMatkalla = std::max(enitenMatkalla, virta.matkalla.size());
    ASSERT_LE(virta.matkalla.size(), static_cast<size_t>(Linkki::kLukuEnnakko)) << i;
    // The reads without a value are exactly the newest ones.
    const size_t saapuneet = static_cast<size_t>(i + 1) - l.Saapumatta();
    for (size_t k = 0; k < saapuneet; ++k) ASSERT_EQ(arvot[k], Sana(static_cast<int>(k))) << i;
    for (size_t k = saapuneet; k <= static_cast<size_t>(i); ++k) ASSERT_EQ(arvot[k], -1) << i;
  }
  EXPECT_EQ(enitenMatkalla, static_cast<size_t>(Linkki::kLukuEnnakko));
  l.Lähetä();
  EXPECT_EQ(l.Saapumatta(), 0u);
  EXPECT_TRUE(virta.matkalla.empty());
  for (int i = 0; i < kLukuja; ++i) EXPECT_EQ(arvot[i], Sana(i)) << i;
  // Only the last program, which nothing follows, is begun as the last.
  ASSERT_GE(virta.jatkuvat.size(), 5u);
  EXPECT_FALSE(virta.jatkuvat.back());
  for (size_t k = 0; k + 1 < virta.jatkuvat.size(); ++k) EXPECT_TRUE(virta.jatkuvat[k]) << k;
}

// Words sent ahead: each verified word's program is begun before the one
// before it is received, so when LähetäEnnakkoon returns the word before has
// its read-back and this one has not; at most kEnnakko programs stay in
// flight; only a program nothing follows is begun as the last (`jatkuu`
// false); Lähetä brings every read-back home.
TEST_F(LinkkiTesti, WordsSentAheadGetTheirReadBacksOneWordLater) {
  constexpr int kSanoja = 6;
  OhjelmaPortti virta;
  for (int i = 0; i < kSanoja; ++i) LisääSanaJonoon(virta.jono, Sana(i));
  Linkki l(virta, kello, tila, ikkuna);
  std::deque<int16_t> luetut;
  for (int i = 0; i < kSanoja; ++i) {
    l.LähetäKomento(komento::kLataaOhjelma);
    l.LähetäSana(static_cast<int16_t>(Sana(i)));
    l.LähetäKomento(komento::kAloitaOhjelmointi);
    l.Polttoviive(5);
    l.LueMyöhemmin(luetut.emplace_back(-1));
    l.LähetäEnnakkoon();
    EXPECT_EQ(l.Saapumatta(), static_cast<size_t>(Linkki::kEnnakko)) << i;
    EXPECT_EQ(virta.matkalla.size(), static_cast<size_t>(Linkki::kEnnakko)) << i;
    EXPECT_EQ(luetut.back(), -1) << i;
    if (i > 0) {
      EXPECT_EQ(luetut[i - 1], Sana(i - 1)) << i;
    }
  }
  l.LähetäKomento(komento::kSeuraavaOsoite);
  l.Lähetä();
  EXPECT_EQ(l.Saapumatta(), 0u);
  EXPECT_TRUE(virta.matkalla.empty());
  for (int i = 0; i < kSanoja; ++i) EXPECT_EQ(luetut[i], Sana(i)) << i;
  ASSERT_EQ(virta.ohjelmat.size(), static_cast<size_t>(kSanoja + 1));
  EXPECT_EQ(virta.jatkuvat, std::vector<bool>({true, true, true, true, true, true, false}));
}

// On a port without streaming a queued read is LueSana: the same line
// operations, and its value before the call returns.
TEST_F(LinkkiTesti, QueuedReadOnAPortWithoutStreamingReadsAtOnce) {
  portti.cts = true;
  linkki.LueSana();
  const std::vector<std::string> luku = portti.kirja;
  portti.kirja.clear();
  int16_t arvo = -1;
  linkki.LueMyöhemmin(arvo);
  EXPECT_EQ(arvo, 16383);
  EXPECT_EQ(portti.kirja, luku);
  EXPECT_EQ(ikkuna.tapahtumia, 2);
}

TEST_F(LinkkiTesti, FailureInsideAPendingProgramShowsOnceItHasGoneOut) {
  OhjelmaPortti virta;
  virta.vikaSeuraavassa = true;
  Linkki l(virta, kello, tila, ikkuna);
  l.LähetäKomento(komento::kLataaOhjelma);
  l.LähetäSana(0x0100);
  EXPECT_FALSE(l.Vikaantunut());
  l.Lähetä();
  EXPECT_TRUE(l.Vikaantunut());
}

// Passes everything on, as the window's port choice and the job's counter do.
class Välittäjä final : public VälittäväPortti {
 public:
  explicit Välittäjä(Portti& kohde) : VälittäväPortti(kohde) {}
};

// A forwarder streams exactly when its target does, and a whole verified
// word through it reaches the target as it would directly: the burn delay in
// the stream, or on the host's clock, never lost.
TEST_F(LinkkiTesti, ForwarderKeepsTheTargetsStreamingWhole) {
  struct Tapaus {
    const char* nimi;
    bool virta;
    int välittäjiä;
  };
  for (const Tapaus& t : {Tapaus{"Tavallinen", false, 1}, Tapaus{"Virta", true, 1},
                          Tapaus{"VirtaKahdenTakana", true, 2}}) {
    SCOPED_TRACE(t.nimi);
    OhjelmaPortti virta;
    KirjaavaPortti tavallinen;
    KirjaavaPortti& kohde = t.virta ? static_cast<KirjaavaPortti&>(virta) : tavallinen;
    kohde.kello = &kello;
    Välittäjä sisempi(kohde);
    Välittäjä ulompi(sisempi);
    Portti& portti = t.välittäjiä == 2 ? static_cast<Portti&>(ulompi) : sisempi;
    EXPECT_EQ(portti.Virta() != nullptr, t.virta);

    ikkuna.pic = 3;
    const uint32_t alku = kello.GetTickCount();
    Linkki l(portti, kello, tila, ikkuna);
    VarmistettuSana(l, 0x2805);
    EXPECT_EQ(kohde.kirja.size(), 167u);
    if (t.virta) {
      ASSERT_EQ(virta.ohjelmat.size(), 1u);
      EXPECT_EQ(virta.ohjelmat[0][18 * 3 + 48], "W5");
      EXPECT_EQ(kello.GetTickCount(), alku);
    } else {
      EXPECT_EQ(kohde.ajat.back() - alku, 6u);  // the read after the host's wait
    }
  }
}

// A program that reaches a port which cannot stream is a fault of its caller,
// and it is loud: its waits are never skipped in silence.
TEST(VälittäväPortti, ProgramForATargetThatDoesNotStreamThrows) {
  KirjaavaPortti tavallinen;
  Välittäjä välittäjä(tavallinen);
  LinjaOhjelma ohjelma;
  ohjelma.RTS(true);
  ohjelma.Odota(5);
  ohjelma.RTS(false);
  std::vector<bool> näytteet;
  EXPECT_THROW(välittäjä.Aja(ohjelma, näytteet), std::logic_error);
  EXPECT_TRUE(tavallinen.kirja.empty());
}

}  // namespace
}  // namespace sirutin
