// SPDX-License-Identifier: GPL-3.0-or-later
// The real FTDI backend against a model of libusb and libftdi (libusb_malli):
// exchanges in flight together get their own samples however the stream is
// cut; a failure, an unplugging, a stall or a call that is not part of the
// exchanges ends every exchange in flight, and no transfer is freed while
// libusb still holds it, nor left behind unless libusb never hands it back.
#include "link/libftdi_laite.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "link/ftdi_portti.h"
#include "link/libusb_malli.h"
#include "testinimet.h"

#if defined(__SANITIZE_ADDRESS__)
#define SIRUTIN_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIRUTIN_LSAN 1
#endif
#endif
#ifdef SIRUTIN_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace sirutin {
namespace {

using libusb_malli::M;
using ::testing::IsEmpty;

std::vector<uint8_t> Satunnaiset(size_t määrä, std::mt19937& satunnainen) {
  std::vector<uint8_t> tavut(määrä);
  for (auto& tavu : tavut) tavu = static_cast<uint8_t>(satunnainen());
  return tavut;
}

std::vector<uint8_t> Näytteet(const std::vector<uint8_t>& tavut) {
  std::vector<uint8_t> näytteet;
  for (uint8_t tavu : tavut) näytteet.push_back(libusb_malli::Näyte(tavu));
  return näytteet;
}

// An open device on a fresh model. After each test the model's rules held,
// and once the device is gone no transfer is left but those abandoned to
// libusb.
class LibFtdiLaiteTesti : public ::testing::Test {
 protected:
  void SetUp() override {
    libusb_malli::Nollaa();
    Avaa();
  }
  void TearDown() override {
    laite_.reset();
    EXPECT_THAT(M().rikkeet, IsEmpty());
    EXPECT_EQ(libusb_malli::Vuotaneita(), 0u);
  }
  void Avaa() {
    laite_.emplace(&M().kello);
    ASSERT_EQ(laite_->Avaa(""), 0);
  }
  LibFtdiLaite& L() { return *laite_; }

  // Nothing in flight but the reads kept queued for the next exchange.
  static ::testing::AssertionResult VainLukujaJonossa() {
    const size_t lukuja = libusb_malli::LukujaOdotettuja();
    if (libusb_malli::Odotettuja() == lukuja &&
        lukuja <= static_cast<size_t>(FtdiLaite::kLukujaJonossa)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << libusb_malli::Odotettuja() << " siirtoa kesken, " << lukuja << " niistä lukuja";
  }

  // Begins an exchange of `tavut` from a buffer of its own, then spoils and
  // frees that buffer: the caller may reuse it at once.
  int Aloita(std::vector<uint8_t> tavut) {
    const int tulos = L().Aloita(tavut.data(), static_cast<int>(tavut.size()));
    std::fill(tavut.begin(), tavut.end(), 0xAA);
    return tulos;
  }
  // Finishes the oldest exchange, which sent `tavut`: its samples, or its code.
  int Valmis(const std::vector<uint8_t>& tavut, std::vector<uint8_t>& näytteet) {
    näytteet.assign(tavut.size() + 1, 0xEE);  // one byte past the end stays
    const int tulos = L().Valmis(näytteet.data(), static_cast<int>(tavut.size()));
    EXPECT_EQ(näytteet.back(), 0xEE) << "Valmis kirjoitti yli";
    näytteet.pop_back();
    return tulos;
  }

  std::optional<LibFtdiLaite> laite_;
};

// ---- Exchanges in flight together.

struct PutkiTapaus {
  const char* nimi;
  int syvyys;      // exchanges in flight at once
  size_t paketti;  // the IN endpoint's packet size
  int viive = 0;   // event waits before an ended transfer reaches its callback
};

void PrintTo(const PutkiTapaus& t, std::ostream* ulos) {
  *ulos << t.nimi;
}

class Putki : public LibFtdiLaiteTesti, public ::testing::WithParamInterface<PutkiTapaus> {
 protected:
  void SetUp() override {
    libusb_malli::Nollaa();
    M().paketti = GetParam().paketti;
    M().kuittausViive = GetParam().viive;
    M().puskuriKoko = 256;  // an FT232R's read buffer
    Avaa();
  }
};

TEST_P(Putki, EveryExchangeGetsItsOwnSamples) {
  const PutkiTapaus& t = GetParam();
  std::mt19937 satunnainen(static_cast<unsigned>(t.syvyys * 1000 + t.paketti));
  M().satunnainen.seed(static_cast<unsigned>(t.syvyys));
  std::deque<std::vector<uint8_t>> kesken;
  constexpr int kVaihtoja = 250;
  int aloitettu = 0;
  for (int tehty = 0; tehty < kVaihtoja; ++tehty) {
    while (aloitettu < kVaihtoja && static_cast<int>(kesken.size()) < t.syvyys) {
      // Empty ones, short ones, and long ones that take several reads.
      const unsigned laji = satunnainen() % 10;
      const size_t määrä = laji < 2   ? 0
                           : laji < 9 ? satunnainen() % 700
                                      : 4000 + satunnainen() % 5000;
      kesken.push_back(Satunnaiset(määrä, satunnainen));
      ASSERT_EQ(Aloita(kesken.back()), static_cast<int>(määrä)) << "vaihto " << aloitettu;
      ++aloitettu;
    }
    std::vector<uint8_t> näytteet;
    ASSERT_EQ(Valmis(kesken.front(), näytteet), static_cast<int>(kesken.front().size()))
        << "vaihto " << tehty;
    ASSERT_EQ(näytteet, Näytteet(kesken.front())) << "vaihto " << tehty;
    kesken.pop_front();
  }
  EXPECT_TRUE(VainLukujaJonossa());
  // The IN transfers, kept for the next read.
  EXPECT_EQ(libusb_malli::Vuotaneita(), static_cast<size_t>(FtdiLaite::kLukujaJonossa));
  // While the host hands an ended read back, the one queued behind it
  // takes the samples: the adapter never stood with a full buffer.
  EXPECT_EQ(M().pysähdyksiä, 0) << "tapahtumia " << M().tapahtumia;
  // ...and the backend, which the rate measurement asks, saw no read run dry.
  EXPECT_EQ(laite_->LukuKatkoja(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    LibFtdi, Putki,
    ::testing::Values(PutkiTapaus{"yksi", 1, 64}, PutkiTapaus{"kaksi", 2, 64},
                      PutkiTapaus{"kolme", 3, 64}, PutkiTapaus{"seitseman", 7, 64},
                      PutkiTapaus{"kolme_suurnopeus", 3, 512},
                      PutkiTapaus{"yksi_myohassa", 1, 64, 2}, PutkiTapaus{"kolme_myohassa", 3, 64, 2},
                      PutkiTapaus{"kolme_suurnopeus_myohassa", 3, 512, 2}),
    [](const auto& info) { return testi::Testinimi({info.param.nimi}); });

// The first read asks only for the oldest exchange's samples, so Valmis
// returns as soon as they are in: with three exchanges in flight, the ones
// behind it are still being driven (the reads queued behind the first keep
// the adapter's buffer read, so it may be well into the newest). A read for
// every sample wanted would end only as the adapter runs dry.
TEST_F(LibFtdiLaiteTesti, TheOldestIsDoneWhileTheOthersAreStillDriven) {
  const std::vector<uint8_t> tavut(300, 0x44);
  std::vector<uint8_t> näytteet;
  M().myöhässä = false;  // a late write would hold Valmis back as the others are driven
  ASSERT_EQ(Aloita(tavut), 300);
  ASSERT_EQ(Aloita(tavut), 300);
  for (int k = 0; k < 50; ++k) {
    ASSERT_EQ(Aloita(tavut), 300);
    ASSERT_EQ(Valmis(tavut, näytteet), 300);
    ASSERT_EQ(näytteet, Näytteet(tavut));
    EXPECT_GT(libusb_malli::UlosJonossa(), 0u) << "vaihto " << k;
  }
  ASSERT_EQ(Valmis(tavut, näytteet), 300);
  ASSERT_EQ(Valmis(tavut, näytteet), 300);
}

// ---- One exchange at a time.

class Vaihda : public LibFtdiLaiteTesti, public ::testing::WithParamInterface<int> {};

TEST_P(Vaihda, ReturnsTheSamplesOfItsBytes) {
  std::mt19937 satunnainen(static_cast<unsigned>(GetParam()));
  const std::vector<uint8_t> tavut = Satunnaiset(static_cast<size_t>(GetParam()), satunnainen);
  std::vector<uint8_t> näytteet(tavut.size());
  ASSERT_EQ(L().Vaihda(tavut.data(), GetParam(), näytteet.data(), GetParam()), GetParam());
  EXPECT_EQ(näytteet, Näytteet(tavut));
  EXPECT_TRUE(VainLukujaJonossa());
}

INSTANTIATE_TEST_SUITE_P(LibFtdi, Vaihda, ::testing::Values(0, 1, 62, 63, 124, 500, 3968, 9000),
                         [](const auto& info) { return "n" + std::to_string(info.param); });

TEST_F(LibFtdiLaiteTesti, AWriteAloneLeavesItsSamplesUntilTheReadIsEmptied) {
  const std::vector<uint8_t> vanhat(100, 0x11), tavut(50, 0x22);
  std::vector<uint8_t> näytteet(50);
  ASSERT_EQ(L().Vaihda(vanhat.data(), 100, nullptr, 0), 100);
  EXPECT_EQ(M().puskuri.size(), 100u);  // in the adapter, read by nobody
  ASSERT_EQ(L().TyhjennäLuku(), 0);
  ASSERT_EQ(L().Vaihda(tavut.data(), 50, näytteet.data(), 50), 50);
  EXPECT_EQ(näytteet, Näytteet(tavut));
}

TEST_F(LibFtdiLaiteTesti, RefusesCallsItCannotKeep) {
  const std::vector<uint8_t> tavut(10, 0x33);
  std::vector<uint8_t> näytteet(10);
  EXPECT_EQ(L().Vaihda(tavut.data(), 10, näytteet.data(), 5), LIBUSB_ERROR_INVALID_PARAM);
  EXPECT_EQ(L().Valmis(näytteet.data(), 10), LIBUSB_ERROR_NOT_FOUND);  // nothing begun
  EXPECT_EQ(L().Aloita(tavut.data(), -1), LIBUSB_ERROR_INVALID_PARAM);
  EXPECT_TRUE(M().varatut.empty()) << "a refused call submits nothing";

  // A Valmis whose count is not the exchange's ends every exchange in flight.
  ASSERT_EQ(Aloita(tavut), 10);
  ASSERT_EQ(Aloita(tavut), 10);
  EXPECT_EQ(L().Valmis(näytteet.data(), 9), LIBUSB_ERROR_INVALID_PARAM);
  EXPECT_EQ(L().Valmis(näytteet.data(), 10), LIBUSB_ERROR_INVALID_PARAM);
  EXPECT_EQ(libusb_malli::Odotettuja(), 0u);

  L().Sulje();
  EXPECT_EQ(L().Aloita(tavut.data(), 10), ftdi_koodi::kLaitePoissa);
  EXPECT_EQ(L().AsetaNopeus(9600), ftdi_koodi::kLaitePoissa);
}

// ---- Unplugged mid-stream.

// The event wait the adapter is unplugged at, and what the read in flight
// comes back with: whatever it is, UsbVirhe names the lost device.
class Irrotus : public LibFtdiLaiteTesti,
                public ::testing::WithParamInterface<std::tuple<int, libusb_transfer_status>> {};

TEST_P(Irrotus, EndsEveryExchangeInFlightWithNoDevice) {
  M().irrotaTapahtumassa = std::get<0>(GetParam());
  M().irtiTila = std::get<1>(GetParam());
  std::mt19937 satunnainen(7);
  std::vector<std::vector<uint8_t>> lähetetyt;
  for (int i = 0; i < 3; ++i) {
    lähetetyt.push_back(Satunnaiset(4000, satunnainen));
    ASSERT_EQ(Aloita(lähetetyt.back()), 4000);
  }
  int epäonnistuneita = 0;
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> näytteet;
    const int tulos = Valmis(lähetetyt[static_cast<size_t>(i)], näytteet);
    if (tulos >= 0 && epäonnistuneita == 0) {
      // Finished before the device left: whole and right.
      EXPECT_EQ(tulos, 4000);
      EXPECT_EQ(näytteet, Näytteet(lähetetyt[static_cast<size_t>(i)])) << "vaihto " << i;
      continue;
    }
    EXPECT_LT(tulos, 0) << "vaihto " << i << " onnistui epäonnistuneen jälkeen";
    EXPECT_EQ(L().UsbVirhe(), LIBUSB_ERROR_NO_DEVICE) << "vaihto " << i;
    ++epäonnistuneita;
  }
  EXPECT_TRUE(M().irrotettuKesken) << "tapahtumia " << M().tapahtumia;
  EXPECT_GT(epäonnistuneita, 0);
  EXPECT_EQ(libusb_malli::Odotettuja(), 0u);
  EXPECT_TRUE(M().lennossa.empty()) << "every transfer came back";

  // Still gone: nothing begins.
  EXPECT_LT(Aloita(lähetetyt[0]), 0);
  EXPECT_EQ(L().UsbVirhe(), LIBUSB_ERROR_NO_DEVICE);
  std::vector<uint8_t> näytteet(10);
  EXPECT_EQ(L().Valmis(näytteet.data(), 10), LIBUSB_ERROR_NOT_FOUND);
}

// Event waits into a stream of 38: before the first write ends, between the
// writes, after the first exchange is whole, and as the last samples come.
INSTANTIATE_TEST_SUITE_P(LibFtdi, Irrotus,
                         ::testing::Combine(::testing::Values(1, 2, 3, 5, 8, 13, 21, 30, 37),
                                            ::testing::Values(LIBUSB_TRANSFER_NO_DEVICE,
                                                              LIBUSB_TRANSFER_ERROR)),
                         [](const auto& info) {
                           return "tapahtuma" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) == LIBUSB_TRANSFER_ERROR ? "_siirtovirhe"
                                                                                    : "");
                         });

// ---- A failing write.

struct KaatuvaTapaus {
  const char* nimi;
  int kaatuva;  // the write that fails, of three in flight
  bool vajaa;   // it ends short rather than stalled
};

void PrintTo(const KaatuvaTapaus& t, std::ostream* ulos) {
  *ulos << t.nimi;
}

class KaatuvaKirjoitus : public LibFtdiLaiteTesti,
                         public ::testing::WithParamInterface<KaatuvaTapaus> {};

TEST_P(KaatuvaKirjoitus, EndsTheExchangesInFlightAndTheNextOnesWork) {
  M().kaatuvaUlos = GetParam().kaatuva;
  M().vajaaUlos = GetParam().vajaa;
  std::mt19937 satunnainen(3);
  std::vector<std::vector<uint8_t>> lähetetyt;
  for (int i = 0; i < 3; ++i) {
    lähetetyt.push_back(Satunnaiset(200, satunnainen));
    ASSERT_EQ(Aloita(lähetetyt.back()), 200);
  }
  std::vector<uint8_t> näytteet;
  int epäonnistuneita = 0;
  for (int i = 0; i < 3; ++i) {
    const int tulos = Valmis(lähetetyt[static_cast<size_t>(i)], näytteet);
    if (i < GetParam().kaatuva && tulos >= 0 && epäonnistuneita == 0) {
      EXPECT_EQ(näytteet, Näytteet(lähetetyt[static_cast<size_t>(i)])) << "vaihto " << i;
      continue;
    }
    EXPECT_EQ(tulos, LIBUSB_ERROR_IO) << "vaihto " << i;
    EXPECT_EQ(L().UsbVirhe(), LIBUSB_ERROR_IO) << "the device is still there";
    if (epäonnistuneita++ == 0 && i < 2) {
      // Nothing begins behind the failure until its exchanges are finished.
      EXPECT_EQ(Aloita(lähetetyt[0]), LIBUSB_ERROR_IO);
    }
  }
  EXPECT_EQ(libusb_malli::Odotettuja(), 0u);

  // Once they are finished the next exchange begins afresh: nothing of the
  // failed ones is counted against it (the adapter's leftovers dropped here,
  // as TyhjennäLuku would).
  M().puskuri.clear();
  const std::vector<uint8_t> lyhyt(50, 0x77);
  ASSERT_EQ(Aloita(lyhyt), 50);
  ASSERT_EQ(Valmis(lyhyt, näytteet), 50);
  EXPECT_EQ(näytteet, Näytteet(lyhyt));

  ASSERT_EQ(L().TyhjennäLuku(), 0);
  ASSERT_EQ(Aloita(lähetetyt[1]), 200);
  ASSERT_EQ(Valmis(lähetetyt[1], näytteet), 200);
  EXPECT_EQ(näytteet, Näytteet(lähetetyt[1]));
}

INSTANTIATE_TEST_SUITE_P(LibFtdi, KaatuvaKirjoitus,
                         ::testing::Values(KaatuvaTapaus{"ensimmainen", 0, false},
                                           KaatuvaTapaus{"toinen", 1, false},
                                           KaatuvaTapaus{"kolmas", 2, false},
                                           KaatuvaTapaus{"ensimmainen_vajaa", 0, true},
                                           KaatuvaTapaus{"kolmas_vajaa", 2, true}),
                         [](const auto& info) { return testi::Testinimi({info.param.nimi}); });

// ---- Calls that are not part of the exchanges, with exchanges in flight.

struct KeskeytysTapaus {
  const char* nimi;
  std::function<int(std::optional<LibFtdiLaite>&)> kutsu;
  int tulos;  // what the call returns
  bool auki;  // the device is still open after it
};

void PrintTo(const KeskeytysTapaus& t, std::ostream* ulos) {
  *ulos << t.nimi;
}

class Keskeytys : public LibFtdiLaiteTesti,
                  public ::testing::WithParamInterface<KeskeytysTapaus> {};

TEST_P(Keskeytys, ReapsTheExchangesInFlightBeforeItReachesTheDevice) {
  const KeskeytysTapaus& t = GetParam();
  const std::vector<uint8_t> tavut(2000, 0x21), uudet(100, 0x5A);
  std::vector<uint8_t> näytteet;
  // The first finished, the second being driven, the third queued.
  ASSERT_EQ(Aloita(tavut), 2000);
  ASSERT_EQ(Aloita(tavut), 2000);
  ASSERT_EQ(Aloita(tavut), 2000);
  ASSERT_EQ(Valmis(tavut, näytteet), 2000);
  ASSERT_GT(libusb_malli::Odotettuja(), 0u);

  EXPECT_EQ(t.kutsu(laite_), t.tulos);
  // The model records a setting or a close made while transfers were in flight.
  EXPECT_THAT(M().rikkeet, IsEmpty());
  EXPECT_TRUE(VainLukujaJonossa());
  if (!t.auki) return;  // TearDown: nothing left behind
  EXPECT_EQ(L().Valmis(näytteet.data(), 2000), LIBUSB_ERROR_NOT_FOUND) << "exchanges forgotten";
  ASSERT_EQ(L().TyhjennäLuku(), 0);
  ASSERT_EQ(Aloita(uudet), 100);
  ASSERT_EQ(Valmis(uudet, näytteet), 100);
  EXPECT_EQ(näytteet, Näytteet(uudet));
}

using Laite = std::optional<LibFtdiLaite>;

INSTANTIATE_TEST_SUITE_P(
    LibFtdi, Keskeytys,
    ::testing::Values(
        KeskeytysTapaus{"sulje",
                        [](Laite& l) {
                          l->Sulje();
                          return 0;
                        },
                        0, false},
        KeskeytysTapaus{"nopeus", [](Laite& l) { return l->AsetaNopeus(9600); }, 0, true},
        KeskeytysTapaus{"bittitila", [](Laite& l) { return l->AsetaBittitila(0x0F, 4); }, 0, true},
        KeskeytysTapaus{"latenssi", [](Laite& l) { return l->AsetaLatenssi(1); }, 0, true},
        KeskeytysTapaus{"tyhjenna", [](Laite& l) { return l->TyhjennäLuku(); }, 0, true},
        // The adapter may still hold samples of the exchanges cut short, so
        // only the count is checked.
        KeskeytysTapaus{"vaihda",
                        [](Laite& l) {
                          std::vector<uint8_t> ulos(50, 1), sisään(50);
                          return l->Vaihda(ulos.data(), 50, sisään.data(), 50);
                        },
                        50, true},
        KeskeytysTapaus{"tuhoaja",
                        [](Laite& l) {
                          l.reset();
                          return 0;
                        },
                        0, false}),
    [](const auto& info) { return testi::Testinimi({info.param.nimi}); });

// ---- An adapter that stops. The modelled event wait moves the model's
// clock as libusb's sleeps, so these take the code's time-outs on that
// clock, not in real time.

TEST_F(LibFtdiLaiteTesti, AStalledAdapterEndsTheExchangesWithATimeout) {
  const std::vector<uint8_t> tavut(100, 1);
  std::vector<uint8_t> näytteet;
  M().jumissa = true;
  ASSERT_EQ(Aloita(tavut), 100);
  ASSERT_EQ(Aloita(tavut), 100);
  const uint32_t alku = M().kello.GetTickCount();
  EXPECT_EQ(Valmis(tavut, näytteet), LIBUSB_ERROR_TIMEOUT);
  const uint32_t kesto = M().kello.GetTickCount() - alku;
  EXPECT_GE(kesto, 5000u);
  EXPECT_LE(kesto, 5200u) << "the time-out, a wake-up late at most";
  EXPECT_EQ(L().UsbVirhe(), LIBUSB_ERROR_TIMEOUT);
  EXPECT_EQ(Valmis(tavut, näytteet), LIBUSB_ERROR_TIMEOUT);
  EXPECT_TRUE(M().lennossa.empty()) << "the cancelled transfers came back";

  M().jumissa = false;
  ASSERT_EQ(L().TyhjennäLuku(), 0);
  ASSERT_EQ(Aloita(tavut), 100);
  ASSERT_EQ(Valmis(tavut, näytteet), 100);
  EXPECT_EQ(näytteet, Näytteet(tavut));
}

TEST_F(LibFtdiLaiteTesti, TransfersThatNeverComeBackAreLeftToLibusbNotFreed) {
  const std::vector<uint8_t> tavut(100, 1);
  std::vector<uint8_t> näytteet;
  {
#ifdef SIRUTIN_LSAN
    // What is abandoned to libusb is never freed, on purpose.
    __lsan::ScopedDisabler hylätytEiVuoda;
#endif
    M().kuuro = true;
    ASSERT_EQ(Aloita(tavut), 100);
    ASSERT_EQ(Aloita(tavut), 100);
    const uint32_t alku = M().kello.GetTickCount();
    EXPECT_EQ(Valmis(tavut, näytteet), LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ(Valmis(tavut, näytteet), LIBUSB_ERROR_TIMEOUT);
    // The time-out for the stall, and as long again for the cancelled
    // transfers to come back before they are left to libusb.
    const uint32_t kesto = M().kello.GetTickCount() - alku;
    EXPECT_GE(kesto, 10000u);
    EXPECT_LE(kesto, 10400u);
  }
  EXPECT_EQ(M().lennossa.size(), 2u + FtdiLaite::kLukujaJonossa)
      << "two writes and the reads, still libusb's";
  EXPECT_EQ(libusb_malli::Odotettuja(), 0u) << "abandoned: their callbacks find no exchange";
  laite_.reset();  // closed with them still in flight
  // libusb hands them back at last: their callbacks touch nothing freed.
  libusb_malli::PalautaOrvot();
  EXPECT_TRUE(M().lennossa.empty());
}

// ---- Stopped on a slow or hung adapter: the FTDI port's opening and its
// jobs over the real backend, on the model's clock.

// An adapter: how long each transfer and control request takes, and
// whether its bulk transfers never come back.
struct SovitinTapaus {
  const char* nimi;
  uint32_t kierrosMs;
  bool jumissa;
  bool vastaa;  // answers within the control requests' time-out
};

void PrintTo(const SovitinTapaus& t, std::ostream* ulos) {
  *ulos << t.nimi;
}

const SovitinTapaus kSovittimet[] = {
    {"nopea", 0, false, true},        {"hidas_300ms", 300, false, true},
    {"hidas_2s", 2000, false, false}, {"siirrot_eivat_palaa", 0, true, true},
    {"ei_vastaa", 2000, true, false},
};

class Pysäytys : public ::testing::TestWithParam<std::tuple<SovitinTapaus, uint32_t>> {
 protected:
  void SetUp() override { libusb_malli::Nollaa(); }
  void TearDown() override {
    EXPECT_THAT(M().rikkeet, IsEmpty());
    libusb_malli::PalautaOrvot();
  }

  // Opens the FTDI port on a fresh model of adapter `t`, with a stop
  // request from `pyyntöMs` on (none when it is 0), and closes it; the time
  // it all took, and in `avaus` the opening's alone.
  uint32_t AvaaPortti(const SovitinTapaus& t, uint32_t pyyntöMs, FtdiPortti::Vika& vika,
                      uint32_t* avaus = nullptr) {
    libusb_malli::Nollaa();
    M().tahti = FtdiPortti::kOletusTahti;
    M().puskuriKoko = 256;
    M().kierrosMs = t.kierrosMs;
    M().jumissa = t.jumissa;
    const uint32_t alku = M().kello.GetTickCount();
    LibFtdiLaite laite(&M().kello);
    if (pyyntöMs > 0) {
      laite.AsetaPysäytys([alku, pyyntöMs] { return M().kello.GetTickCount() - alku >= pyyntöMs; });
    }
    FtdiPortti portti(laite, "", FtdiPortti::kOletusTahti, &M().kello);
    portti.CommPort(1);
    const bool auki = portti.Avaa();
    if (avaus != nullptr) *avaus = M().kello.GetTickCount() - alku;
    if (auki) portti.Sulje();
    vika = portti.AvausVika();
    return M().kello.GetTickCount() - alku;
  }
};

// The request comes at a time of the row's; whatever phase the opening is
// in then (libftdi's own opening, the settings), the opening ends within a
// second of it, the adapter back in UART mode with its serial driver when it
// still answers, and says it was stopped.
TEST_P(Pysäytys, TheOpeningEndsWithinASecondAndPutsTheAdapterBack) {
  const SovitinTapaus& t = std::get<0>(GetParam());
  const uint32_t pyyntöMs = std::get<1>(GetParam());
  FtdiPortti::Vika vika{};
  uint32_t omiaan = 0;  // how long the opening takes unstopped
  AvaaPortti(t, 0, vika, &omiaan);
  const uint32_t kesto = AvaaPortti(t, pyyntöMs, vika);
  EXPECT_LE(kesto, pyyntöMs + 1000) << "avaus kesti ilman pyyntöä " << omiaan;
  if (pyyntöMs < omiaan) {
    EXPECT_EQ(vika, FtdiPortti::Vika::Keskeytetty) << "avaus kesti ilman pyyntöä " << omiaan;
  } else if (!t.vastaa) {
    EXPECT_EQ(vika, FtdiPortti::Vika::Muu);  // it never answered, and says so
  }
  if (M().bittitila >= 0) {
    // It was set to bit-bang mode: it is put back, where it answers.
    EXPECT_EQ(M().suljettu, 1);
    if (t.vastaa) {
      EXPECT_EQ(M().bittitila, ftdi_tila::kSarja);
    }
    EXPECT_EQ(M().ajuriPalautettu, t.vastaa);
  }
  EXPECT_EQ(libusb_malli::Odotettuja(), 0u);
}

INSTANTIATE_TEST_SUITE_P(LibFtdi, Pysäytys,
                         ::testing::Combine(::testing::ValuesIn(kSovittimet),
                                            ::testing::Values(1u, 150u, 450u, 700u, 1000u, 1400u,
                                                              2500u, 6000u)),
                         [](const auto& info) {
                           return testi::Testinimi({std::get<0>(info.param).nimi}) + "_" +
                                  std::to_string(std::get<1>(info.param)) + "ms";
                         });

// A job on an open port whose adapter then hangs: the stop request ends the
// program in flight within a second, as a line fault that names the stop,
// and closing puts the adapter back into UART mode with its driver.
TEST(PysäytysTyössä, AHungTransferEndsWithinASecondOfTheRequest) {
  libusb_malli::Nollaa();
  M().tahti = FtdiPortti::kOletusTahti;
  bool pyydetty = false;
  {
    LibFtdiLaite laite(&M().kello);
    laite.AsetaPysäytys([&pyydetty] { return pyydetty; });
    FtdiPortti portti(laite, "", FtdiPortti::kOletusTahti, &M().kello);
    portti.CommPort(1);
    ASSERT_TRUE(portti.Avaa()) << portti.Syy();
    M().jumissa = true;
    LinjaOhjelma ohjelma;
    for (int i = 0; i < 200; ++i) {
      ohjelma.RTS(true);
      ohjelma.CTS();
      ohjelma.RTS(false);
    }
    portti.Aloita(ohjelma, false);
    portti.Aloita(ohjelma, false);
    pyydetty = true;
    const uint32_t alku = M().kello.GetTickCount();
    std::vector<bool> näytteet;
    portti.Vastaanota(näytteet);
    portti.Vastaanota(näytteet);
    EXPECT_TRUE(portti.LinjaVika());
    EXPECT_THAT(portti.Syy(), ::testing::HasSubstr("keskeytettiin"));
    portti.Sulje();
    EXPECT_LE(M().kello.GetTickCount() - alku, 1000u);
  }
  EXPECT_EQ(M().bittitila, ftdi_tila::kSarja);
  EXPECT_EQ(M().suljettu, 1);
  EXPECT_TRUE(M().ajuriPalautettu);
  EXPECT_THAT(M().rikkeet, IsEmpty());
  libusb_malli::PalautaOrvot();
}

// A stop asked for during the rate measurement in a write's start wait, on
// an adapter that answers each transfer only after 300 ms: the measurement
// ends within a second of it as a line fault that names the stop, before any
// program that waits, and closing puts the adapter back into UART mode with
// its driver.
TEST(PysäytysTyössä, TheRateMeasurementEndsWithinASecondOfTheRequest) {
  for (uint32_t pyyntöMs : {1u, 200u, 700u}) {
    SCOPED_TRACE(pyyntöMs);
    libusb_malli::Nollaa();
    M().tahti = FtdiPortti::kOletusTahti;
    M().puskuriKoko = 256;
    uint32_t pyyntö = UINT32_MAX;  // the clock when the stop is asked for
    {
      LibFtdiLaite laite(&M().kello);
      laite.AsetaPysäytys([&pyyntö] { return M().kello.GetTickCount() >= pyyntö; });
      FtdiPortti portti(laite, "", FtdiPortti::kOletusTahti, &M().kello);
      portti.CommPort(1);
      ASSERT_TRUE(portti.Avaa()) << portti.Syy();
      M().kierrosMs = 300;
      pyyntö = M().kello.GetTickCount() + pyyntöMs;
      portti.Joutoaika(1000);
      EXPECT_LE(M().kello.GetTickCount() - pyyntö, 1000u);
      EXPECT_TRUE(portti.LinjaVika());
      EXPECT_THAT(portti.Syy(), ::testing::HasSubstr("keskeytettiin"));
      EXPECT_EQ(portti.MitattuTahti(), 0);
      portti.Sulje();
      EXPECT_LE(M().kello.GetTickCount() - pyyntö, 1000u);
    }
    EXPECT_EQ(M().bittitila, ftdi_tila::kSarja);
    EXPECT_EQ(M().suljettu, 1);
    EXPECT_TRUE(M().ajuriPalautettu);
    EXPECT_EQ(libusb_malli::Odotettuja(), 0u);
    libusb_malli::PalautaOrvot();
  }
}

// The rate measurement asks the real backend whether a read ran dry; with
// reads kept queued none does, so a healthy adapter has its rate measured in
// a write's start wait rather than being refused as one that cannot tell.
TEST(LibFtdiMittaus, AHealthyAdapterHasItsRateMeasured) {
  libusb_malli::Nollaa();
  M().tahti = FtdiPortti::kOletusTahti;
  M().puskuriKoko = 256;
  M().kierrosMs = 1;
  {
    LibFtdiLaite laite(&M().kello);
    FtdiPortti portti(laite, "", FtdiPortti::kOletusTahti, &M().kello);
    portti.CommPort(1);
    ASSERT_TRUE(portti.Avaa()) << portti.Syy();
    EXPECT_EQ(portti.MitattuTahti(), 0);  // nothing measured until a wait needs it
    portti.Joutoaika(1000);
    // The model's stream runs at the pace its event waits hand the reads
    // back, whatever the baud value: slower than asked, which is kept.
    EXPECT_FALSE(portti.LinjaVika()) << portti.Syy();
    EXPECT_GT(portti.MitattuTahti(), 0);
    EXPECT_GE(portti.OdotusTahti(), portti.MitattuTahti());
    EXPECT_EQ(laite.LukuKatkoja(), 0);
    EXPECT_EQ(M().pysähdyksiä, 0);
    portti.Sulje();
  }
  EXPECT_EQ(libusb_malli::Odotettuja(), 0u);
  EXPECT_THAT(M().rikkeet, IsEmpty());
}

}  // namespace
}  // namespace sirutin
