// SPDX-License-Identifier: GPL-3.0-or-later
// The adapter's read packets: the status bytes at the head of every packet
// are dropped and the samples kept in order across packet boundaries, and a
// read asks for just the packets that carry the samples still to come; the
// samples of exchanges in flight together go to each exchange by count,
// however packets and transfers cut the stream.
#include "link/ftdi_paketit.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

namespace sirutin {
namespace {

constexpr uint8_t kTila0 = 0xF1;  // status bytes: no sample below is ever this
constexpr uint8_t kTila1 = 0xF2;

struct PakettiTapaus {
  const char* nimi;
  size_t paketti;
  std::vector<size_t> näytteitä;  // samples in each packet of the transfer, in order
};

class Tilatavut : public ::testing::TestWithParam<PakettiTapaus> {};

TEST_P(Tilatavut, AreDroppedAndTheSamplesKeepTheirOrder) {
  const PakettiTapaus& t = GetParam();
  std::vector<uint8_t> raaka, odotetut;
  for (size_t määrä : t.näytteitä) {
    raaka.push_back(kTila0);
    raaka.push_back(kTila1);
    for (size_t i = 0; i < määrä; ++i) {
      const auto näyte = static_cast<uint8_t>(odotetut.size() % 200);
      raaka.push_back(näyte);
      odotetut.push_back(näyte);
    }
  }
  std::vector<uint8_t> näytteet = {7};  // appended after what is already there
  ftdi_paketit::LisääNäytteet(raaka.data(), raaka.size(), t.paketti, näytteet);
  odotetut.insert(odotetut.begin(), 7);
  EXPECT_EQ(näytteet, odotetut);
}

INSTANTIATE_TEST_SUITE_P(Siirrot, Tilatavut,
                         ::testing::Values(PakettiTapaus{"tyhja", 64, {}},
                                           PakettiTapaus{"pelkka_tila", 64, {0}},
                                           PakettiTapaus{"yksi_vajaa", 64, {5}},
                                           PakettiTapaus{"yksi_taysi", 64, {62}},
                                           PakettiTapaus{"taysi_ja_vajaa", 64, {62, 62, 9}},
                                           PakettiTapaus{"taysi_ja_pelkka_tila", 64, {62, 0}},
                                           PakettiTapaus{"suurnopeus", 512, {510, 510, 1}}),
                         [](const auto& info) { return std::string(info.param.nimi); });

struct PyyntöTapaus {
  size_t puuttuu, paketti, enintään, tavuja;
};

class Pyyntö : public ::testing::TestWithParam<PyyntöTapaus> {};

TEST_P(Pyyntö, AsksForTheWholePacketsThatCarryTheSamples) {
  const PyyntöTapaus& t = GetParam();
  EXPECT_EQ(ftdi_paketit::Pyyntö(t.puuttuu, t.paketti, t.enintään), t.tavuja);
}

INSTANTIATE_TEST_SUITE_P(
    Pituudet, Pyyntö,
    ::testing::Values(PyyntöTapaus{1, 64, 64, 64}, PyyntöTapaus{62, 64, 64, 64},
                      PyyntöTapaus{63, 64, 64, 128}, PyyntöTapaus{124, 64, 64, 128},
                      PyyntöTapaus{62 * 64, 64, 64, 64 * 64},
                      PyyntöTapaus{62 * 64 + 1, 64, 64, 64 * 64}, PyyntöTapaus{510, 512, 8, 512},
                      PyyntöTapaus{511, 512, 8, 1024}),
    [](const auto& info) {
      return "n" + std::to_string(info.param.puuttuu) + "_p" + std::to_string(info.param.paketti);
    });

// One step in the life of the sample queue, and what it looks like after.
struct Askel {
  enum Laji { kAloita, kSaapuu, kOta } laji;
  std::vector<size_t> luvut;  // kAloita: the bytes; kSaapuu: samples in each
                              // packet of one transfer; kOta: the first sample
                              // expected (the samples are numbered in order)
  size_t puuttuu;             // Puuttuu() after the step
  size_t vanhimmalta;         // PuuttuuVanhimmalta() after the step
  bool vanhinSaapunut;        // VanhinSaapunut() after the step
};

Askel Aloita(size_t määrä, size_t puuttuu, size_t vanhimmalta, bool saapunut) {
  return {Askel::kAloita, {määrä}, puuttuu, vanhimmalta, saapunut};
}
Askel Saapuu(std::vector<size_t> paketit, size_t puuttuu, size_t vanhimmalta, bool saapunut) {
  return {Askel::kSaapuu, std::move(paketit), puuttuu, vanhimmalta, saapunut};
}
Askel Ota(size_t ensimmäinen, size_t puuttuu, size_t vanhimmalta, bool saapunut) {
  return {Askel::kOta, {ensimmäinen}, puuttuu, vanhimmalta, saapunut};
}

struct JonoTapaus {
  const char* nimi;
  std::vector<Askel> askeleet;
};

void PrintTo(const JonoTapaus& t, std::ostream* os) {
  *os << t.nimi;
}

class Näytejono : public ::testing::TestWithParam<JonoTapaus> {};

TEST_P(Näytejono, GivesEachExchangeItsOwnSamplesInOrder) {
  constexpr size_t kPaketti = 64;
  ftdi_paketit::Näytejono jono;
  std::deque<size_t> määrät;  // the exchanges begun, to know how many Ota gives
  size_t seuraava = 0;        // the number of the next sample the adapter sends
  for (size_t i = 0; i < GetParam().askeleet.size(); ++i) {
    const Askel& a = GetParam().askeleet[i];
    SCOPED_TRACE("askel " + std::to_string(i));
    switch (a.laji) {
      case Askel::kAloita:
        jono.Aloitettu(a.luvut[0]);
        määrät.push_back(a.luvut[0]);
        break;
      case Askel::kSaapuu: {
        std::vector<uint8_t> raaka;
        for (size_t määrä : a.luvut) {
          raaka.push_back(kTila0);
          raaka.push_back(kTila1);
          for (size_t n = 0; n < määrä; ++n)
            raaka.push_back(static_cast<uint8_t>(seuraava++ % 200));
        }
        jono.Saapui(raaka.data(), raaka.size(), kPaketti);
        break;
      }
      case Askel::kOta: {
        ASSERT_FALSE(määrät.empty());
        std::vector<uint8_t> saadut(määrät.front() + 1, 0xEE), odotetut(määrät.front());
        for (size_t k = 0; k < odotetut.size(); ++k)
          odotetut[k] = static_cast<uint8_t>((a.luvut[0] + k) % 200);
        ASSERT_EQ(jono.Ota(saadut.data()), määrät.front());
        EXPECT_EQ(saadut.back(), 0xEE) << "wrote past the exchange's samples";
        saadut.pop_back();
        EXPECT_EQ(saadut, odotetut);
        määrät.pop_front();
        break;
      }
    }
    EXPECT_EQ(jono.Puuttuu(), a.puuttuu);
    EXPECT_EQ(jono.PuuttuuVanhimmalta(), a.vanhimmalta);
    EXPECT_EQ(jono.VanhinSaapunut(), a.vanhinSaapunut);
    EXPECT_EQ(jono.Kesken(), määrät.size());
  }
  EXPECT_EQ(jono.Saapuneita(), seuraava);
}

INSTANTIATE_TEST_SUITE_P(
    Vaihdot, Näytejono,
    ::testing::Values(
        JonoTapaus{"yksi_vaihto",
                   {Aloita(5, 5, 5, false), Saapuu({3}, 2, 2, false), Saapuu({2}, 0, 0, true),
                    Ota(0, 0, 0, false)}},
        // Two exchanges' samples in one packet: the cut is by count.
        JonoTapaus{"kaksi_samassa_paketissa",
                   {Aloita(3, 3, 3, false), Aloita(4, 7, 3, false), Saapuu({7}, 0, 0, true),
                    Ota(0, 0, 0, true), Ota(3, 0, 0, false)}},
        // Transfers cut short by the latency timer's short packets, one with
        // status alone: the second exchange's samples never overtake the
        // first's, and once the first is whole the read asks for the second.
        JonoTapaus{"lyhyet_paketit_kesken",
                   {Aloita(100, 100, 100, false), Aloita(100, 200, 100, false),
                    Saapuu({62, 10}, 128, 28, false), Saapuu({0}, 128, 28, false),
                    Saapuu({28}, 100, 100, true), Saapuu({62, 38}, 0, 0, true), Ota(0, 0, 0, true),
                    Ota(100, 0, 0, false)}},
        // The next exchange begins while the oldest is still coming in.
        JonoTapaus{"seuraava_aloitetaan_kesken",
                   {Aloita(70, 70, 70, false), Saapuu({62}, 8, 8, false), Aloita(30, 38, 8, false),
                    Saapuu({38}, 0, 0, true), Ota(0, 0, 0, true), Ota(70, 0, 0, false)}},
        // The oldest is taken while the next one's samples are still coming.
        JonoTapaus{"vanhin_otetaan_ensin",
                   {Aloita(10, 10, 10, false), Aloita(10, 20, 10, false), Saapuu({15}, 5, 5, true),
                    Ota(0, 5, 5, false), Saapuu({5}, 0, 0, true), Ota(10, 0, 0, false)}},
        // Whole exchanges waiting to be taken are passed over by the next read.
        JonoTapaus{"kolme_jonossa",
                   {Aloita(5, 5, 5, false), Aloita(5, 10, 5, false), Aloita(5, 15, 5, false),
                    Saapuu({7}, 8, 3, true), Saapuu({4}, 4, 4, true), Ota(0, 4, 4, true),
                    Ota(5, 4, 4, false), Saapuu({4}, 0, 0, true), Ota(10, 0, 0, false)}},
        // Samples past every exchange begun wait for the next one.
        JonoTapaus{"ylimaaraiset_seuraavalle",
                   {Aloita(2, 2, 2, false), Saapuu({5}, 0, 0, true), Ota(0, 0, 0, false),
                    Aloita(4, 1, 1, false), Saapuu({1}, 0, 0, true), Ota(2, 0, 0, false)}},
        JonoTapaus{"tyhja_vaihto",
                   {Aloita(0, 0, 0, true), Aloita(3, 3, 3, true), Ota(0, 3, 3, false),
                    Saapuu({3}, 0, 0, true), Ota(0, 0, 0, false)}}),
    [](const auto& info) { return std::string(info.param.nimi); });

TEST(NäytejonoTyhjennys, DropsExchangesAndSamplesButKeepsTheCount) {
  ftdi_paketit::Näytejono jono;
  jono.Aloitettu(4);
  const uint8_t raaka[] = {kTila0, kTila1, 1, 2};
  jono.Saapui(raaka, sizeof raaka, 64);
  jono.Tyhjennä();
  EXPECT_EQ(jono.Kesken(), 0u);
  EXPECT_EQ(jono.Puuttuu(), 0u);
  jono.Aloitettu(1);
  EXPECT_EQ(jono.Puuttuu(), 1u) << "an old sample was kept";
  EXPECT_EQ(jono.Saapuneita(), 2u);
}

}  // namespace
}  // namespace sirutin
