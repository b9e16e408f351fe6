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
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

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
    laite_.emplace();
    ASSERT_EQ(laite_->Avaa(""), 0);
  }
  LibFtdiLaite& L() { return *laite_; }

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
};

void PrintTo(const PutkiTapaus& t, std::ostream* ulos) {
  *ulos << t.nimi;
}

class Putki : public LibFtdiLaiteTesti, public ::testing::WithParamInterface<PutkiTapaus> {
 protected:
  void SetUp() override {
    libusb_malli::Nollaa();
    M().paketti = GetParam().paketti;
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
  EXPECT_EQ(libusb_malli::Odotettuja(), 0u);
  EXPECT_EQ(libusb_malli::Vuotaneita(), 1u);  // the IN transfer, kept for the next read
}

INSTANTIATE_TEST_SUITE_P(LibFtdi, Putki,
                         ::testing::Values(PutkiTapaus{"yksi", 1, 64}, PutkiTapaus{"kaksi", 2, 64},
                                           PutkiTapaus{"kolme", 3, 64},
                                           PutkiTapaus{"seitseman", 7, 64},
                                           PutkiTapaus{"kolme_suurnopeus", 3, 512}),
                         [](const auto& info) { return testi::Testinimi({info.param.nimi}); });

// The read asks only for the oldest exchange's samples, so Valmis returns
// as soon as they are in: with three exchanges in flight, the newest is
// still wholly queued and the one before it still being driven. A read for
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
    EXPECT_GT(libusb_malli::UlosJonossa(), tavut.size()) << "vaihto " << k;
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
  EXPECT_EQ(libusb_malli::Odotettuja(), 0u);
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
  EXPECT_EQ(libusb_malli::Odotettuja(), 0u);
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

// ---- An adapter that stops. The modelled event wait sleeps as libusb's
// does, so these take the code's timeout in real time.

TEST_F(LibFtdiLaiteTesti, AStalledAdapterEndsTheExchangesWithATimeout) {
  const std::vector<uint8_t> tavut(100, 1);
  std::vector<uint8_t> näytteet;
  M().jumissa = true;
  ASSERT_EQ(Aloita(tavut), 100);
  ASSERT_EQ(Aloita(tavut), 100);
  const auto alku = std::chrono::steady_clock::now();
  EXPECT_EQ(Valmis(tavut, näytteet), LIBUSB_ERROR_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - alku, std::chrono::seconds(5));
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
    EXPECT_EQ(Valmis(tavut, näytteet), LIBUSB_ERROR_TIMEOUT);
    EXPECT_EQ(Valmis(tavut, näytteet), LIBUSB_ERROR_TIMEOUT);
  }
  EXPECT_EQ(M().lennossa.size(), 3u) << "two writes and the read, still libusb's";
  EXPECT_EQ(libusb_malli::Odotettuja(), 0u) << "abandoned: their callbacks find no exchange";
  laite_.reset();  // closed with them still in flight
  // libusb hands them back at last: their callbacks touch nothing freed.
  libusb_malli::PalautaOrvot();
  EXPECT_TRUE(M().lennossa.empty());
}

}  // namespace
}  // namespace sirutin
