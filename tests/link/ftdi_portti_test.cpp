// SPDX-License-Identifier: GPL-3.0-or-later
// The FTDI backend against a recording device: the set-up, the pin map and
// its polarity, the sampling one byte behind, waits and the reset as bytes,
// and the user's messages for each failure libftdi and libusb report.
#include "link/ftdi_portti.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "testinimet.h"

namespace sirutin {
namespace {

constexpr uint8_t kLepo = 0x15;  // TXD high, RTS# and DTR# high: nothing asserted

// Records every call. In its synchronous mode sample i shows the pins as byte
// i - 1 left them, and CTS# follows DTR# (a chip that echoes the data line).
class NauhoittavaLaite : public FtdiLaite {
 public:
  std::vector<std::string> kutsut;
  std::vector<std::vector<uint8_t>> siirrot;
  uint8_t pinnit = 0xFF;
  int avausKoodi = 0;
  int avausUsb = 0;
  int vaihtoVirhe = 0;  // usb code of failing transfers; 0 = they work
  bool bittitilaEpäonnistuu = false;
  int bittitilaUsb = 0;  // usb code of a failing AsetaBittitila
  std::string teksti = "kirjaston oma teksti";
  int usb = 0;

  int Luettele(std::vector<FtdiTieto>&) override { return 0; }
  int Avaa(const std::string& sarjanumero) override {
    kutsut.push_back("avaa:" + sarjanumero);
    usb = avausUsb;
    return avausKoodi;
  }
  void Sulje() override { kutsut.push_back("sulje"); }
  int AsetaBittitila(uint8_t suunnat, uint8_t tila) override {
    char teksti[32];
    std::snprintf(teksti, sizeof teksti, "bittitila:%02X/%02X", suunnat, tila);
    kutsut.push_back(teksti);
    if (!bittitilaEpäonnistuu) return 0;
    usb = bittitilaUsb;
    return -1;
  }
  int AsetaNopeus(int nopeus) override {
    kutsut.push_back("nopeus:" + std::to_string(nopeus));
    return 0;
  }
  int AsetaLatenssi(uint8_t ms) override {
    kutsut.push_back("latenssi:" + std::to_string(ms));
    return 0;
  }
  int TyhjennäLuku() override {
    kutsut.push_back("tyhjennä");
    return 0;
  }
  int Vaihda(const uint8_t* ulos, int määrä, uint8_t* sisään, int luettavia) override {
    kutsut.push_back("vaihda");
    if (vaihtoVirhe != 0) {
      usb = vaihtoVirhe;
      return -1;
    }
    EXPECT_EQ(luettavia, määrä);
    siirrot.emplace_back(ulos, ulos + määrä);
    for (int i = 0; i < määrä; ++i) {
      sisään[i] = pinnit;
      pinnit = static_cast<uint8_t>((ulos[i] & ~0x08) | ((ulos[i] & 0x10) ? 0x08 : 0));
    }
    return määrä;
  }
  int UsbVirhe() const override { return usb; }
  std::string Teksti() const override { return teksti; }
};

class FtdiPorttiTesti : public ::testing::Test {
 protected:
  void SetUp() override {
    portti.CommPort(1);
    ASSERT_TRUE(portti.Avaa());
    laite.kutsut.clear();
    laite.siirrot.clear();
  }
  const std::vector<uint8_t>& Viimeinen() { return laite.siirrot.back(); }

  NauhoittavaLaite laite;
  FtdiPortti portti{laite, "FT1"};
};

TEST(FtdiAvaus, SyncBitBangAtOneMillisecondWithoutEverDrivingALineWrong) {
  NauhoittavaLaite laite;
  FtdiPortti portti(laite, "FT1");
  portti.CommPort(1);
  ASSERT_TRUE(portti.Avaa());
  // The resting byte goes into the latch while every pin is an input; only
  // then do TXD, RTS# and DTR# become outputs.
  EXPECT_EQ(laite.kutsut,
            (std::vector<std::string>{"avaa:FT1", "latenssi:1", "bittitila:00/04", "nopeus:3906",
                                      "vaihda", "bittitila:15/04", "tyhjennä"}));
  EXPECT_EQ(laite.siirrot, (std::vector<std::vector<uint8_t>>{{kLepo}}));
  EXPECT_TRUE(portti.PortOpen());
  EXPECT_TRUE(portti.Avaa());  // already open: nothing more
  EXPECT_EQ(laite.kutsut.size(), 7u);
  laite.kutsut.clear();
  portti.Sulje();
  EXPECT_EQ(laite.kutsut, (std::vector<std::string>{"bittitila:00/00", "sulje"}));
  EXPECT_FALSE(portti.PortOpen());
}

TEST_F(FtdiPorttiTesti, ModemLinesAreActiveLowOnTheirPins) {
  portti.RTSEnable(true);
  EXPECT_EQ(Viimeinen(), std::vector<uint8_t>{0x11});  // D2 low
  portti.DTREnable(true);
  EXPECT_EQ(Viimeinen(), std::vector<uint8_t>{0x01});  // D4 low as well
  portti.RTSEnable(false);
  EXPECT_EQ(Viimeinen(), std::vector<uint8_t>{0x05});
  portti.DTREnable(false);
  EXPECT_EQ(Viimeinen(), std::vector<uint8_t>{kLepo});
  EXPECT_EQ(laite.siirrot.size(), 4u);  // one transfer each
}

TEST_F(FtdiPorttiTesti, CtsIsTheSampleTakenBeforeTheNextByteAndALastOneRepeatsTheByte) {
  LinjaOhjelma ohjelma;
  ohjelma.CTS();  // the pins as they are now
  ohjelma.DTR(true);
  ohjelma.CTS();  // after DTR went up: the echo shows it
  ohjelma.DTR(false);
  ohjelma.RTS(true);
  ohjelma.CTS();  // after the clock rose, DTR down again
  ohjelma.DTR(true);
  ohjelma.CTS();  // last: needs one more byte
  std::vector<bool> näytteet{true};
  portti.Aja(ohjelma, näytteet);
  EXPECT_EQ(näytteet, (std::vector<bool>{true, false, true, false, true}));
  EXPECT_EQ(laite.siirrot.size(), 1u);
  EXPECT_EQ(Viimeinen(), (std::vector<uint8_t>{0x05, 0x15, 0x11, 0x01, 0x01}));
  EXPECT_EQ(portti.Siirtoja(), 2);  // with the set-up byte
}

TEST_F(FtdiPorttiTesti, CtsAloneReadsThePinsWithOneByte) {
  portti.DTREnable(true);
  EXPECT_TRUE(portti.CTSHolding());
  EXPECT_EQ(Viimeinen(), std::vector<uint8_t>{0x05});
  portti.DTREnable(false);
  EXPECT_FALSE(portti.CTSHolding());
}

TEST(FtdiOdotus, AWaitIsTheHeldStateRepeatedForAtLeastItsTime) {
  struct Tapaus {
    long tahti;
    int nopeus;  // the value libftdi is given
    uint16_t ms;
    size_t tavuja;
  };
  // 3906 x 64 = 249 984 bytes a second: 5 ms is 1249.92 bytes, so 1250.
  for (Tapaus t : {Tapaus{250000, 3906, 5, 1250}, Tapaus{250000, 3906, 20, 5000},
                   Tapaus{100000, 1563, 5, 501}, Tapaus{10000, 156, 5, 50}}) {
    NauhoittavaLaite laite;
    FtdiPortti portti(laite, "", t.tahti);
    portti.CommPort(1);
    ASSERT_TRUE(portti.Avaa());
    EXPECT_EQ(laite.kutsut[3], "nopeus:" + std::to_string(t.nopeus));
    EXPECT_EQ(FtdiPortti::NopeusArvo(t.tahti), t.nopeus);
    LinjaOhjelma ohjelma;
    ohjelma.RTS(true);
    ohjelma.RTS(false);
    ohjelma.Odota(t.ms);
    ohjelma.RTS(true);
    std::vector<bool> näytteet;
    portti.Aja(ohjelma, näytteet);
    const auto& tavut = laite.siirrot.back();
    // Padded inside the wait to whole 62-sample packets: only ever longer.
    ASSERT_EQ(tavut.size(), (t.tavuja + 3 + 61) / 62 * 62) << t.tahti;
    EXPECT_EQ(tavut.front(), 0x11);
    for (size_t i = 1; i + 1 < tavut.size(); ++i) ASSERT_EQ(tavut[i], kLepo) << i;
    EXPECT_EQ(tavut.back(), 0x11);
    // Never shorter than asked at the rate the adapter really runs.
    EXPECT_GE(static_cast<double>(t.tavuja) / FtdiPortti::TodellinenTahti(t.tahti), t.ms / 1000.0);
  }
}

TEST(FtdiTahti, IsClampedToItsRange) {
  NauhoittavaLaite laite;
  EXPECT_EQ(FtdiPortti(laite, "", 10).Tahti(), FtdiPortti::kPieninTahti);
  EXPECT_EQ(FtdiPortti(laite, "", 50'000'000).Tahti(), FtdiPortti::kSuurinTahti);
}

TEST_F(FtdiPorttiTesti, ResetHoldsTxdLowLongerThanTheZeroByteWithClockAndDataLow) {
  portti.DTREnable(true);  // left up: the reset must still end with it low
  ASSERT_TRUE(portti.Output());
  const auto& tavut = Viimeinen();
  // 34 ms at 249 984 bytes a second, then TXD released.
  ASSERT_EQ(tavut.size(), 8500u + 1u);
  for (size_t i = 0; i + 1 < tavut.size(); ++i) ASSERT_EQ(tavut[i], 0x14) << i;
  EXPECT_EQ(tavut.back(), kLepo);
  EXPECT_GE(8500.0 / FtdiPortti::TodellinenTahti(FtdiPortti::kOletusTahti), 10 / 300.0);
  EXPECT_TRUE(portti.OdotaLähetys());
}

TEST_F(FtdiPorttiTesti, ALongProgramIsSplitOnlyPastTheLargestTransfer) {
  LinjaOhjelma ohjelma;
  ohjelma.Odota(300);  // 74 996 bytes, padded to 75 020: 1210 packets
  std::vector<bool> näytteet;
  portti.Aja(ohjelma, näytteet);
  ASSERT_EQ(laite.siirrot.size(), 2u);
  EXPECT_EQ(laite.siirrot[0].size(), static_cast<size_t>(FtdiPortti::kSuurinSiirto));
  EXPECT_EQ(laite.siirrot[0].size() + laite.siirrot[1].size(), 75020u);
}

// Which programs are padded to whole 62-sample packets, and where: the
// samples still show the pins at the same points of the program. A program
// that another follows before it is received is not padded: the next one's
// samples fill its last packet.
TEST_F(FtdiPorttiTesti, ProgramsArePaddedToWholePacketsOnlyWhereALineMayHoldStill) {
  struct Tapaus {
    const char* nimi;
    bool odotus;   // a wait in the middle
    bool levossa;  // ends with RTS and DTR not asserted
    bool jatkuu;   // another program follows it
    size_t tavuja;
  };
  for (Tapaus t :
       {Tapaus{"OdotusKeskellä", true, false, false, 62},
        Tapaus{"LukuLevossa", false, true, false, 62}, Tapaus{"LukuKesken", false, false, false, 4},
        Tapaus{"OdotusKeskelläJatkuu", true, false, true, 4},
        Tapaus{"LukuLevossaJatkuu", false, true, true, 4}}) {
    laite.siirrot.clear();
    LinjaOhjelma ohjelma;
    ohjelma.DTR(true);
    ohjelma.CTS();  // the echo: 1
    if (t.odotus) ohjelma.Odota(0);
    ohjelma.DTR(false);
    ohjelma.CTS();  // 0
    ohjelma.DTR(true);
    ohjelma.CTS();  // 1
    if (t.levossa) ohjelma.DTR(false);
    std::vector<bool> näytteet;
    portti.Aloita(ohjelma, t.jatkuu);
    portti.Vastaanota(näytteet);
    ASSERT_EQ(laite.siirrot.size(), 1u) << t.nimi;
    EXPECT_EQ(Viimeinen().size(), t.tavuja) << t.nimi;
    EXPECT_EQ(näytteet, (std::vector<bool>{true, false, true})) << t.nimi;
    // DTR# is low exactly while DTR is asserted, with or without the padding.
    EXPECT_EQ(Viimeinen().front(), 0x05) << t.nimi;
    EXPECT_EQ(Viimeinen().back(), t.levossa ? kLepo : 0x05) << t.nimi;
    portti.DTREnable(false);
  }
}

struct AvausTapaus {
  int koodi, usb;
  std::string sarjanumero;
  FtdiPortti::Vika vika;
  std::vector<std::string> tekstissä;
};

class AvausVirhe : public ::testing::TestWithParam<AvausTapaus> {};

TEST_P(AvausVirhe, TellsTheUserWhatToDo) {
  const AvausTapaus& t = GetParam();
  NauhoittavaLaite laite;
  laite.avausKoodi = t.koodi;
  laite.avausUsb = t.usb;
  FtdiPortti portti(laite, t.sarjanumero);
  portti.CommPort(1);
  EXPECT_FALSE(portti.Avaa());
  EXPECT_FALSE(portti.PortOpen());
  EXPECT_EQ(portti.AvausVika(), t.vika);
  for (const auto& osa : t.tekstissä) {
    EXPECT_NE(portti.Syy().find(osa), std::string::npos) << portti.Syy() << " / " << osa;
  }
  EXPECT_EQ(laite.kutsut.size(), 1u);  // nothing after the failed open
}

INSTANTIATE_TEST_SUITE_P(
    Koodit, AvausVirhe,
    ::testing::Values(
        AvausTapaus{-3, 0, "", FtdiPortti::Vika::EiLöydy, {"FTDI-sovitinta ei löydy."}},
        AvausTapaus{-3, 0, "A5XK", FtdiPortti::Vika::EiLöydy, {"sarjanumero on A5XK, ei löydy"}},
        AvausTapaus{-4,
                    -3,
                    "",
                    FtdiPortti::Vika::EiLupaa,
                    {"Ei lupaa", "/lib/udev/rules.d/60-sirutin-ftdi.rules", "ryhmälle plugdev",
                     "sudo usermod -aG plugdev $USER", "kirjaudu ulos ja uudelleen sisään",
                     "irrota ja kytke sovitin uudelleen"}},
        AvausTapaus{-8, -3, "", FtdiPortti::Vika::EiLupaa, {"udev-sääntö"}},
        AvausTapaus{-5, 0, "", FtdiPortti::Vika::Varattu, {"toisen ohjelman käytössä"}},
        AvausTapaus{-4, -6, "", FtdiPortti::Vika::Varattu, {"toisen ohjelman käytössä"}},
        AvausTapaus{-12,
                    0,
                    "",
                    FtdiPortti::Vika::Muu,
                    {"FTDI-sovitinta ei voi avata", "kirjaston oma teksti"}}),
    [](const auto& info) {
      return testi::Testinimi({"koodi" + testi::Luku(info.param.koodi),
                               "usb" + testi::Luku(info.param.usb), info.param.sarjanumero});
    });

TEST(FtdiAvaus, NoPortChosenFailsWithoutTouchingTheDevice) {
  NauhoittavaLaite laite;
  FtdiPortti portti(laite, "");
  EXPECT_FALSE(portti.Avaa());
  EXPECT_EQ(portti.AvausVika(), FtdiPortti::Vika::EiValittu);
  EXPECT_TRUE(laite.kutsut.empty());
}

TEST(FtdiAvaus, FailedSetUpClosesTheDeviceAgain) {
  NauhoittavaLaite laite;
  laite.bittitilaEpäonnistuu = true;
  FtdiPortti portti(laite, "");
  portti.CommPort(1);
  EXPECT_FALSE(portti.Avaa());
  EXPECT_EQ(portti.AvausVika(), FtdiPortti::Vika::Muu);
  EXPECT_EQ(laite.kutsut.back(), "sulje");
  EXPECT_FALSE(portti.PortOpen());
}

// The library's own text can be stale ("all fine") when the USB call failed:
// the message gives the cause by the USB code, and the library's text only
// when it says something.
TEST(FtdiAvaus, BittitilanVikaKertooTodellisenSyyn) {
  const struct {
    int usb;
    const char* teksti;
    const char* syy;
  } tapaukset[] = {
      {ftdi_koodi::kUsbEiLaitetta, "all fine", "sovitin irrotettiin"},
      {ftdi_koodi::kLaitePoissa, "all fine", "sovitin irrotettiin"},
      {0, "all fine", "sovitin ei vastannut"},
      {0, "", "sovitin ei vastannut"},
      {0, "kirjaston oma teksti", "kirjaston oma teksti"},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(std::to_string(t.usb) + " " + t.teksti);
    NauhoittavaLaite laite;
    laite.bittitilaEpäonnistuu = true;
    laite.bittitilaUsb = t.usb;
    laite.teksti = t.teksti;
    FtdiPortti portti(laite, "");
    portti.CommPort(1);
    EXPECT_FALSE(portti.Avaa());
    EXPECT_EQ(portti.Syy(), std::string("FTDI-sovitinta ei saa bittitilaan: ") + t.syy);
  }
}

struct SiirtoTapaus {
  int usb;
  const char* syy;
  bool irti;  // unplugged: closing asks nothing of it
};

class SiirtoVirhe : public ::testing::TestWithParam<SiirtoTapaus> {};

// A failed transfer is a line fault with its cause; every later operation
// fails at once without touching the device, so nothing waits on it.
// Closing then puts the adapter back into UART mode unless it was
// unplugged (the device's own time-outs keep that short on one that hangs).
TEST_P(SiirtoVirhe, IsALineFaultAndNothingTouchesTheDeviceAfterIt) {
  NauhoittavaLaite laite;
  FtdiPortti portti(laite, "");
  portti.CommPort(1);
  ASSERT_TRUE(portti.Avaa());
  laite.vaihtoVirhe = GetParam().usb;
  LinjaOhjelma ohjelma;
  ohjelma.RTS(true);
  ohjelma.CTS();
  ohjelma.RTS(false);
  std::vector<bool> näytteet;
  portti.Aja(ohjelma, näytteet);
  EXPECT_EQ(näytteet, std::vector<bool>{false});
  EXPECT_TRUE(portti.LinjaVika());
  EXPECT_EQ(portti.Syy(), GetParam().syy);
  const size_t kutsuja = laite.kutsut.size();
  portti.Aja(ohjelma, näytteet);
  EXPECT_FALSE(portti.CTSHolding());
  EXPECT_FALSE(portti.Output());
  EXPECT_FALSE(portti.OdotaLähetys());
  EXPECT_EQ(laite.kutsut.size(), kutsuja);
  EXPECT_EQ(näytteet, (std::vector<bool>{false, false}));
  portti.Sulje();
  const std::vector<std::string> sulkeminen(laite.kutsut.begin() + static_cast<long>(kutsuja),
                                            laite.kutsut.end());
  const std::vector<std::string> odotettu =
      GetParam().irti ? std::vector<std::string>{"sulje"}
                      : std::vector<std::string>{"bittitila:00/00", "sulje"};
  EXPECT_EQ(sulkeminen, odotettu);
}

INSTANTIATE_TEST_SUITE_P(
    Koodit, SiirtoVirhe,
    ::testing::Values(SiirtoTapaus{-4, "FTDI-sovitin irrotettiin kesken työn", true},
                      SiirtoTapaus{-666, "FTDI-sovitin irrotettiin kesken työn", true},
                      SiirtoTapaus{-7, "FTDI-sovitin lakkasi vastaamasta (USB-siirron aikakatkaisu)",
                                   false},
                      SiirtoTapaus{-10, "työ keskeytettiin kesken USB-siirron", false},
                      SiirtoTapaus{-1,
                                   "USB-siirto FTDI-sovittimeen epäonnistui: kirjaston oma "
                                   "teksti",
                                   false}),
    [](const auto& info) { return "usb" + testi::Luku(info.param.usb); });

TEST(FtdiSuljettu, LineOperationsOnAClosedPortAreAFault) {
  NauhoittavaLaite laite;
  FtdiPortti portti(laite, "");
  portti.RTSEnable(true);
  EXPECT_TRUE(portti.LinjaVika());
  EXPECT_FALSE(portti.Output());
  EXPECT_TRUE(laite.kutsut.empty());
}

}  // namespace
}  // namespace sirutin
