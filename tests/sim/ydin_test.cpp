// SPDX-License-Identifier: GPL-3.0-or-later
// The chip's core driven by its pin events alone, with no port in front of
// it, and the FTDI adapter on the core's pins with no serial port between.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "link/ftdi_laite.h"
#include "link/kello.h"
#include "sim/simuloitu_ftdi.h"
#include "sim/simuloitu_siru.h"
#include "sim/siru_ydin.h"
#include "testinimet.h"

namespace sirutin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Laji = SirunKirjanpito::Operaatio::Laji;

// The programmer's side of the pins, with the time standing still between
// events as on a fast host.
class Pinnit {
 public:
  explicit Pinnit(SiruYdin& siru, TestiKello& kello) : siru_(siru), kello_(kello) {}

  // MCLR low for the reset byte, then both pins low until it ends.
  void Nollaa() {
    siru_.Nollaa(kello_.GetTickCount(), kello_.GetTickCount());
    kello_.Siirrä(30);
  }
  // Bits go out least significant first, each taken on the clock's falling
  // edge.
  void Komento(int koodi) {
    for (int i = 0; i < 6; ++i) Bitti(((koodi >> i) & 1) != 0);
    Data(false);
  }
  // A start bit, 14 data bits and a stop bit.
  void Sana(uint16_t sana) {
    Bitti(false);
    for (int i = 0; i < 14; ++i) Bitti(((sana >> i) & 1) != 0);
    Bitti(false);
    Data(false);
  }
  // The chip shows bit n after the rising edge of clock n + 2.
  uint16_t Lue() {
    uint16_t sana = 0;
    for (int reuna = 1; reuna <= 16; ++reuna) {
      Kello(true);
      if (reuna >= 2 && reuna <= 15 && siru_.LueDatapinni(kello_.GetTickCount()))
        sana |= static_cast<uint16_t>(1u << (reuna - 2));
      Kello(false);
    }
    return sana;
  }
  void Odota(uint32_t ms) { kello_.Siirrä(ms); }

 private:
  // The data bit is set while the clock is high, as the link does.
  void Bitti(bool arvo) {
    Kello(true);
    Data(arvo);
    Kello(false);
  }
  void Data(bool arvo) { siru_.AsetaData(arvo, kello_.GetTickCount()); }
  void Kello(bool arvo) { siru_.AsetaKello(arvo, kello_.GetTickCount()); }

  SiruYdin& siru_;
  TestiKello& kello_;
};

// A load, Begin Programming and a read back: the 16F84/87x decoding and a
// newer family's, each with its own load and read commands.
struct PinniTapaus {
  Malli malli;
  int lataus;
  int luku;
  uint16_t arvo;
};

class YdinPinneillä : public ::testing::TestWithParam<PinniTapaus> {};

TEST_P(YdinPinneillä, WritesAndReadsBackWithNoPortInFront) {
  const PinniTapaus& t = GetParam();
  TestiKello kello{1000};
  SiruYdin siru{t.malli, kello};
  Pinnit pinnit{siru, kello};
  pinnit.Nollaa();
  pinnit.Komento(t.lataus);
  pinnit.Sana(t.arvo);
  EXPECT_TRUE(siru.Ohjelmointitilassa());
  pinnit.Komento(0x08);  // Begin (Erase/)Programming, self-timed
  pinnit.Odota(30);
  pinnit.Komento(t.luku);
  EXPECT_EQ(pinnit.Lue(), t.arvo);
  const bool data = t.lataus == 0x03;
  EXPECT_EQ(data ? siru.DataTavu(0) : siru.OhjelmaSana(0), t.arvo);
  EXPECT_THAT(siru.Rikkeet(), IsEmpty());
  // The commands decoded are recorded as on either adapter.
  ASSERT_EQ(siru.Komennot().size(), 3u);
  EXPECT_EQ(siru.Komennot()[0].data, t.arvo);
  EXPECT_EQ(siru.Komennot()[2].data, t.arvo);
}

INSTANTIATE_TEST_SUITE_P(Perheet, YdinPinneillä,
                         ::testing::Values(PinniTapaus{Malli::PIC16F84, 0x02, 0x04, 0x1ABC},
                                           PinniTapaus{Malli::PIC16F877, 0x03, 0x05, 0x5A},
                                           PinniTapaus{Malli::PIC16F628A, 0x02, 0x04, 0x0123}),
                         [](const auto& info) { return testi::Piiri(info.param.malli); });

// A clock edge reaching a chip held in reset is a violation of the pins,
// whoever drives them.
TEST(YdinPinneillä, ClockDuringTheResetIsRecorded) {
  TestiKello kello{1000};
  SiruYdin siru{Malli::PIC16F877, kello};
  siru.Nollaa(1000, 1000);
  siru.AsetaKello(true, 1010);
  siru.AsetaKello(false, 1010);
  ASSERT_EQ(siru.Rikkeet().size(), 1u);
  EXPECT_NE(siru.Rikkeet()[0].find("resetin aikana"), std::string::npos);
}

// The FTDI adapter drives the core's pins itself: a chip whose serial face
// is busy (as another program holding its port) is still reached, enters
// programming mode at the end of the reset pulse, and nothing is recorded
// as a line operation on a closed port.
TEST(FtdiYtimellä, NeedsNoSerialPortBetween) {
  TestiKello kello{1000};
  SimuloituSiru siru{Malli::PIC16F877, kello};
  siru.AsetaVarattu(true);
  SimuloituFtdi sovitin{siru, kello};
  auto Vaihda = [&](std::vector<uint8_t> ulos) {
    std::vector<uint8_t> sisään(ulos.size());
    const int n = static_cast<int>(ulos.size());
    return sovitin.Vaihda(ulos.data(), n, sisään.data(), n) == n;
  };
  // Outputs switched on over a latch that asserts nothing.
  ASSERT_EQ(sovitin.Avaa(""), 0);
  ASSERT_EQ(sovitin.AsetaBittitila(0x00, ftdi_tila::kSynkroninen), 0);
  ASSERT_EQ(sovitin.AsetaNopeus(3906), 0);
  ASSERT_TRUE(Vaihda({0x15}));
  ASSERT_EQ(sovitin.AsetaBittitila(0x15, ftdi_tila::kSynkroninen), 0);
  std::vector<uint8_t> nollaus(8500, 0x14);  // TXD low for 34 ms: the reset
  nollaus.push_back(0x15);
  ASSERT_TRUE(Vaihda(nollaus));
  kello.Siirrä(2);
  EXPECT_TRUE(siru.Ohjelmointitilassa());
  EXPECT_FALSE(siru.PortOpen());
  EXPECT_THAT(siru.Rikkeet(), IsEmpty());
  std::vector<Laji> lajit;
  for (const auto& o : siru.Nauhoitus()) lajit.push_back(o.laji);
  EXPECT_THAT(lajit, ElementsAre(Laji::Avaa, Laji::Output));
}

}  // namespace
}  // namespace sirutin
