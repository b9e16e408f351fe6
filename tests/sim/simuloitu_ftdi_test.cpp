// SPDX-License-Identifier: GPL-3.0-or-later
// The model of the FTDI adapter by itself: time, the read buffer and its
// stall, samples left over, the output latch, pins and polarity, unplugging
// and the serial driver.
#include "sim/simuloitu_ftdi.h"
#include "sim/simuloitu_siru.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sirutin {
namespace {

using ::testing::ElementsAre;
using Laji = SimuloituSiru::Operaatio::Laji;

class SovitinTesti : public ::testing::Test {
 protected:
  // Opened and in synchronous mode with TXD, RTS# and DTR# as outputs,
  // resting, at 3906 (249 984 bytes a second).
  void Valmista() {
    ASSERT_EQ(sovitin.Avaa(""), 0);
    ASSERT_EQ(sovitin.AsetaBittitila(0x00, ftdi_tila::kSynkroninen), 0);
    ASSERT_EQ(sovitin.AsetaNopeus(3906), 0);
    ASSERT_EQ(Vaihda({0x15}).size(), 1u);
    ASSERT_EQ(sovitin.AsetaBittitila(0x15, ftdi_tila::kSynkroninen), 0);
    siru.TyhjennäNauhoitus();
  }
  std::vector<uint8_t> Vaihda(const std::vector<uint8_t>& ulos) {
    std::vector<uint8_t> sisään(ulos.size());
    const int n = sovitin.Vaihda(ulos.data(), static_cast<int>(ulos.size()), sisään.data(),
                                 static_cast<int>(sisään.size()));
    if (n < 0) return {};
    return sisään;
  }
  std::vector<Laji> Lajit() const {
    std::vector<Laji> tulos;
    for (const auto& o : siru.Nauhoitus()) tulos.push_back(o.laji);
    return tulos;
  }

  TestiKello kello{1000};
  SimuloituSiru siru{Malli::PIC16F877, kello};
  SimuloituFtdi sovitin{siru, kello};
};

// Exchanges begun ahead run back to back on the pins: the round trip is paid
// once, where the host waits with nothing in flight, and a short last packet
// waits the latency timer only when nothing fills it. Each case begins
// exchanges of `pituudet` bytes, keeping at most `ennakko` in flight ahead
// of the one it waits for, and takes the adapter's time in microseconds.
struct Ennakko {
  const char* nimi;
  std::vector<int> pituudet;
  int ennakko;
  double odotettuUs;
};

class EnnakkoTesti : public SovitinTesti, public ::testing::WithParamInterface<Ennakko> {};

TEST_P(EnnakkoTesti, RoundTripAndLatencyOnlyWhereTheStreamStops) {
  Valmista();
  kello.Siirrä(1);  // start on a whole millisecond
  const uint32_t alku = kello.GetTickCount();
  const auto& pituudet = GetParam().pituudet;
  std::vector<std::vector<uint8_t>> ulos, sisään;
  for (size_t i = 0; i < pituudet.size(); ++i) {
    // A running count in the data pin's latch, so that each sample tells
    // which byte it follows.
    std::vector<uint8_t> tavut;
    for (int j = 0; j < pituudet[i]; ++j)
      tavut.push_back(static_cast<uint8_t>(0x05 | ((j & 1) << 4)));
    ulos.push_back(tavut);
  }
  sisään.resize(pituudet.size());
  size_t valmiit = 0;
  auto Valmis = [&] {
    sisään[valmiit].resize(static_cast<size_t>(pituudet[valmiit]));
    ASSERT_EQ(sovitin.Valmis(sisään[valmiit].data(), pituudet[valmiit]), pituudet[valmiit]);
    ++valmiit;
  };
  for (size_t i = 0; i < pituudet.size(); ++i) {
    ASSERT_EQ(sovitin.Aloita(ulos[i].data(), pituudet[i]), pituudet[i]);
    while (i + 1 - valmiit > static_cast<size_t>(GetParam().ennakko)) Valmis();
  }
  while (valmiit < pituudet.size()) Valmis();
  const double kulunutUs = (kello.GetTickCount() - alku) * 1000.0;
  EXPECT_NEAR(kulunutUs, GetParam().odotettuUs, 1000.0);
  // Every exchange has one sample per byte, each showing the byte before.
  uint8_t edellinen = 0x15;  // the resting byte Valmista left
  for (size_t i = 0; i < pituudet.size(); ++i) {
    ASSERT_EQ(sisään[i].size(), ulos[i].size());
    for (size_t j = 0; j < ulos[i].size(); ++j) {
      EXPECT_EQ(sisään[i][j] & 0x10, edellinen & 0x10) << i << "/" << j;
      edellinen = ulos[i][j];
    }
  }
  EXPECT_EQ(sovitin.Puskurissa(), 0u);
}

// At 249 984 bytes a second a byte is 4.000256 us; the round trip is 1 ms
// and the latency timer 16 ms (the adapter's default, not set here).
INSTANTIATE_TEST_SUITE_P(
    Sovitin, EnnakkoTesti,
    ::testing::Values(
        // One after another: a round trip each, and a latency timer each for
        // their short last packets.
        Ennakko{"OneAtATime", std::vector<int>(10, 1500), 0, 10 * (1000 + 1500 * 4.000256 + 16000)},
        // One ahead: the bytes run on, one round trip and one latency timer
        // at the end.
        Ennakko{"OneAhead", std::vector<int>(10, 1500), 1, 1000 + 15000 * 4.000256 + 16000},
        // Whole packets need no latency timer, ahead or not.
        Ennakko{"WholePackets", std::vector<int>(10, 1240), 1, 1000 + 12400 * 4.000256}),
    [](const auto& info) { return std::string(info.param.nimi); });

TEST_F(SovitinTesti, ATransferTakesTheRoundTripAndOneByteTimePerByte) {
  Valmista();
  const uint32_t alku = kello.GetTickCount();
  // Whole packets of samples, so no latency timer.
  Vaihda(std::vector<uint8_t>(2790, 0x15));
  // 0.5 ms + 2790 x 4.000256 us + 0.5 ms = 12.16 ms.
  EXPECT_EQ(kello.GetTickCount() - alku, 12u);
  kello.Siirrä(3);  // a host wait: the next transfer starts at a whole ms
  const uint32_t toinen = kello.GetTickCount();
  Vaihda(std::vector<uint8_t>(186, 0x15));  // 1.744 ms
  EXPECT_EQ(kello.GetTickCount() - toinen, 1u);
  Vaihda(std::vector<uint8_t>(186, 0x15));  // the 0.744 ms left over counts
  EXPECT_EQ(kello.GetTickCount() - toinen, 3u);
}

// The samples go back in packets of 62: a last packet that is not full waits
// for the latency timer.
TEST_F(SovitinTesti, ALastPacketNotFullWaitsForTheLatencyTimer) {
  Valmista();
  ASSERT_EQ(sovitin.AsetaLatenssi(10), 0);
  struct Tapaus {
    int tavuja;
    bool odottaa;
  };
  for (Tapaus t : {Tapaus{61, true}, Tapaus{62, false}, Tapaus{1240, false}, Tapaus{1241, true}}) {
    kello.Siirrä(1);
    const uint32_t alku = kello.GetTickCount();
    ASSERT_EQ(Vaihda(std::vector<uint8_t>(static_cast<size_t>(t.tavuja), 0x15)).size(),
              static_cast<size_t>(t.tavuja));
    // At most 6 ms of round trip and bytes; the timer adds its 10.
    EXPECT_EQ(kello.GetTickCount() - alku >= 10, t.odottaa) << t.tavuja;
  }
}

TEST_F(SovitinTesti, AWriteRunningAheadOfItsReadStallsAndTimesOut) {
  Valmista();
  const std::vector<uint8_t> ulos(600, 0x15);
  const uint32_t alku = kello.GetTickCount();
  const long ennen = sovitin.Tavuja();
  EXPECT_LT(sovitin.Vaihda(ulos.data(), 600, nullptr, 0), 0);
  EXPECT_EQ(sovitin.UsbVirhe(), ftdi_koodi::kUsbAikakatkaisu);
  EXPECT_EQ(sovitin.Tavuja() - ennen, 256);  // as far as the read buffer took samples
  EXPECT_EQ(sovitin.Puskurissa(), 256u);
  EXPECT_GE(kello.GetTickCount() - alku, 1000u);
  // Written and read together, any length goes through.
  EXPECT_EQ(sovitin.TyhjennäLuku(), 0);
  EXPECT_EQ(Vaihda(std::vector<uint8_t>(20000, 0x15)).size(), 20000u);
}

TEST_F(SovitinTesti, SamplesNobodyReadShiftTheNextReadUntilFlushed) {
  Valmista();
  const std::vector<uint8_t> ulos{0x05, 0x15, 0x05};  // DTR up, down, up
  ASSERT_EQ(sovitin.Vaihda(ulos.data(), 3, nullptr, 0), 3);
  EXPECT_EQ(sovitin.Puskurissa(), 3u);
  // The next read gets the old samples first (the pins before each of those
  // bytes: at rest, then DTR# and the echoed CTS# low, then at rest), and
  // its own samples are left behind in turn.
  EXPECT_THAT(Vaihda({0x15, 0x15, 0x15}), ElementsAre(0xFF, 0xE7, 0xFF));
  EXPECT_EQ(sovitin.Puskurissa(), 3u);
  sovitin.TyhjennäLuku();
  EXPECT_EQ(sovitin.Puskurissa(), 0u);
}

TEST_F(SovitinTesti, EachSampleShowsThePinsBeforeItsByteIsDriven) {
  Valmista();
  // The chip is not driving its data pin: CTS shows DTR back.
  const auto näytteet = Vaihda({0x05, 0x11, 0x15, 0x15});
  ASSERT_EQ(näytteet.size(), 4u);
  EXPECT_EQ(näytteet[0] & 0x1D, 0x1D);  // resting: TXD, RTS#, CTS#, DTR# high
  EXPECT_EQ(näytteet[1] & 0x1D, 0x05);  // DTR# low, and CTS# low with it
  EXPECT_EQ(näytteet[2] & 0x1D, 0x19);  // RTS# low, DTR# and CTS# high again
  EXPECT_EQ(näytteet[3] & 0x1D, 0x1D);
  EXPECT_EQ(näytteet[0] & 0xE2, 0xE2);  // the other pins are inputs, pulled up
  // The chip saw each change once: DTR up, DTR down with RTS up (DTR first),
  // RTS down.
  std::vector<std::pair<Laji, bool>> muutokset;
  for (const auto& o : siru.Nauhoitus()) muutokset.push_back({o.laji, o.arvo});
  EXPECT_THAT(muutokset, ElementsAre(std::pair{Laji::DTR, true}, std::pair{Laji::DTR, false},
                                     std::pair{Laji::RTS, true}, std::pair{Laji::RTS, false}));
}

TEST_F(SovitinTesti, OutputsSwitchedOnDriveWhatTheLatchHolds) {
  ASSERT_EQ(sovitin.Avaa(""), 0);
  siru.TyhjennäNauhoitus();
  // Straight to outputs with nothing written: the latch is all low, which
  // asserts the reset, DTR and RTS at once.
  ASSERT_EQ(sovitin.AsetaBittitila(0x15, ftdi_tila::kSynkroninen), 0);
  EXPECT_THAT(Lajit(), ElementsAre(Laji::Output, Laji::DTR, Laji::RTS));
}

TEST_F(SovitinTesti, TxdFallingStartsTheResetByte) {
  Valmista();
  Vaihda(std::vector<uint8_t>(8500, 0x14));
  Vaihda({0x15});
  EXPECT_THAT(Lajit(), ElementsAre(Laji::Output));
  kello.Siirrä(2);
  EXPECT_TRUE(siru.Ohjelmointitilassa());
}

TEST_F(SovitinTesti, DriverIsDetachedOnlyWhileOpenAndTheSerialNumberSelects) {
  EXPECT_FALSE(sovitin.AjuriIrrotettu());
  EXPECT_EQ(sovitin.Avaa("TOINEN"), ftdi_koodi::kEiLöydy);
  EXPECT_FALSE(sovitin.AjuriIrrotettu());
  ASSERT_EQ(sovitin.Avaa("SIRU0001"), 0);
  EXPECT_TRUE(sovitin.AjuriIrrotettu());
  EXPECT_EQ(Lajit().back(), Laji::Avaa);
  sovitin.Sulje();
  EXPECT_FALSE(sovitin.AjuriIrrotettu());
  EXPECT_EQ(Lajit().back(), Laji::Sulje);
  std::vector<FtdiTieto> laitteet;
  EXPECT_EQ(sovitin.Luettele(laitteet), 1);
  EXPECT_EQ(laitteet[0].sarjanumero, "SIRU0001");
}

TEST_F(SovitinTesti, PulledOutInTheMiddleOfATransfer) {
  Valmista();
  const long ennen = sovitin.Tavuja();
  sovitin.IrrotaTavujenJälkeen(3);
  const std::vector<uint8_t> ulos{0x11, 0x15, 0x11, 0x15, 0x11};
  std::vector<uint8_t> sisään(5);
  EXPECT_LT(sovitin.Vaihda(ulos.data(), 5, sisään.data(), 5), 0);
  EXPECT_EQ(sovitin.UsbVirhe(), ftdi_koodi::kUsbEiLaitetta);
  EXPECT_EQ(sovitin.Tavuja() - ennen, 3);
  EXPECT_EQ(Lajit().back(), Laji::Sulje);  // the lines dropped
  std::vector<FtdiTieto> laitteet;
  EXPECT_EQ(sovitin.Luettele(laitteet), 0);
  sovitin.Sulje();
  EXPECT_EQ(sovitin.Avaa(""), ftdi_koodi::kEiLöydy);
  sovitin.IrrotaTavujenJälkeen(-1);
  EXPECT_EQ(sovitin.Avaa(""), 0);
}

TEST_F(SovitinTesti, AHungAdapterFailsAfterItsTimeout) {
  Valmista();
  sovitin.AsetaJumissa(true);
  const uint32_t alku = kello.GetTickCount();
  EXPECT_TRUE(Vaihda({0x15}).empty());
  EXPECT_EQ(sovitin.UsbVirhe(), ftdi_koodi::kUsbAikakatkaisu);
  EXPECT_EQ(kello.GetTickCount() - alku, 1000u);
}

}  // namespace
}  // namespace sirutin
