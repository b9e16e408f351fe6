// The adapter's read packets: the status bytes at the head of every packet
// are dropped and the samples kept in order across packet boundaries, and a
// read asks for just the packets that carry the samples still to come.
#include "link/ftdi_paketit.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sirutin
