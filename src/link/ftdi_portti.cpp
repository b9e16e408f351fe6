#include "link/ftdi_portti.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sirutin {

namespace {

// The pins of the adapter's UART in bit-bang mode.
constexpr uint8_t kTxd = 0x01;  // D0
constexpr uint8_t kRts = 0x04;  // D2, RTS#
constexpr uint8_t kCts = 0x08;  // D3, CTS#
constexpr uint8_t kDtr = 0x10;  // D4, DTR#
constexpr uint8_t kLähdöt = kTxd | kRts | kDtr;
// At rest: TXD high (no reset), RTS and DTR high pins, i.e. not asserted.
constexpr uint8_t kLepo = kTxd | kRts | kDtr;

// The zero byte at 300 bit/s is 10 bit times, 33.3 ms; the pulse is held a
// little longer so that it is never shorter than the whole byte.
constexpr uint32_t kResetinPituus = 34;

constexpr const char* kSuljettu = "FTDI-sovitin ei ole auki.";

uint8_t Aseta(uint8_t tila, uint8_t pinni, bool päällä) {
  // Active low: an asserted line is a low pin.
  return päällä ? static_cast<uint8_t>(tila & ~pinni) : static_cast<uint8_t>(tila | pinni);
}

}  // namespace

int FtdiPortti::NopeusArvo(long tahti) {
  const long arvo = std::lround(static_cast<double>(tahti) / kTahtiKerroin);
  return static_cast<int>(std::max(1L, arvo));
}

std::string FtdiPortti::EiLöydyTeksti(const std::string& sarjanumero) {
  if (sarjanumero.empty()) {
    return "FTDI-sovitinta ei löydy. Tarkista, että sovitin on kytketty USB-porttiin.";
  }
  return "FTDI-sovitinta, jonka sarjanumero on " + sarjanumero +
         ", ei löydy. Tarkista sarjanumero ja että sovitin on kytketty USB-porttiin.";
}

std::string FtdiPortti::EiLupaaTeksti() {
  return "Ei lupaa käyttää FTDI-sovitinta. Asenna udev-sääntö (paketti asentaa sen itse):\n"
         "  sudo cp data/udev/60-sirutin-ftdi.rules /etc/udev/rules.d/ && "
         "sudo udevadm control --reload-rules && sudo udevadm trigger\n"
         "ja irrota ja kytke sovitin uudelleen.";
}

std::string FtdiPortti::VarattuTeksti() {
  return "FTDI-sovitin on toisen ohjelman käytössä. Sulje se ohjelma ja yritä uudelleen.";
}

FtdiPortti::FtdiPortti(FtdiLaite& laite, std::string sarjanumero, long tahti)
    : laite_(laite),
      sarjanumero_(std::move(sarjanumero)),
      tahti_(std::clamp(tahti, kPieninTahti, kSuurinTahti)),
      tila_(kLepo) {}

FtdiPortti::~FtdiPortti() {
  Sulje();
}

bool FtdiPortti::Epäonnistui(Vika vika, std::string syy) {
  avausVika_ = vika;
  syy_ = std::move(syy);
  return false;
}

bool FtdiPortti::Avaa() {
  if (auki_) return true;
  linjaVika_ = false;
  avausVika_ = Vika::Ei;
  syy_.clear();
  if (numero_ <= 0) return Epäonnistui(Vika::EiValittu, "Porttia ei ole valittu.");

  const int tulos = laite_.Avaa(sarjanumero_);
  if (tulos < 0) {
    const int usb = laite_.UsbVirhe();
    if (usb == ftdi_koodi::kUsbPääsy) return Epäonnistui(Vika::EiLupaa, EiLupaaTeksti());
    if (usb == ftdi_koodi::kUsbVarattu || tulos == ftdi_koodi::kEiVaraudu) {
      return Epäonnistui(Vika::Varattu, VarattuTeksti());
    }
    if (tulos == ftdi_koodi::kEiLöydy) {
      return Epäonnistui(Vika::EiLöydy, EiLöydyTeksti(sarjanumero_));
    }
    return Epäonnistui(Vika::Muu, "FTDI-sovitinta ei voi avata: " + laite_.Teksti());
  }

  // Set-up. The pins are all inputs while the resting byte is written, so
  // that it reaches the output latch without ever driving a line: switching
  // straight to outputs would drive whatever the latch held (on some chips
  // all low, which asserts RTS, DTR and the reset at once).
  uint8_t näyte = 0;
  const uint8_t lepo = kLepo;
  bool kunnossa =
      laite_.AsetaLatenssi(1) >= 0 && laite_.AsetaBittitila(0x00, ftdi_tila::kSynkroninen) >= 0 &&
      laite_.AsetaNopeus(NopeusArvo(tahti_)) >= 0 && laite_.Vaihda(&lepo, 1, &näyte, 1) == 1 &&
      laite_.AsetaBittitila(kLähdöt, ftdi_tila::kSynkroninen) >= 0 && laite_.TyhjennäLuku() >= 0;
  if (kunnossa) {
    ++siirtoja_;
    auki_ = true;
    tila_ = kLepo;
    return true;
  }
  std::string syy = laite_.Teksti();
  const int usb = laite_.UsbVirhe();
  laite_.Sulje();
  if (usb == ftdi_koodi::kUsbPääsy) return Epäonnistui(Vika::EiLupaa, EiLupaaTeksti());
  // The library's text can be stale ("all fine") when the USB call itself
  // failed: an adapter pulled out says so by its code.
  if (usb == ftdi_koodi::kUsbEiLaitetta || usb == ftdi_koodi::kLaitePoissa) {
    syy = "sovitin irrotettiin";
  } else if (syy.empty() || syy == "all fine") {
    syy = "sovitin ei vastannut";
  }
  return Epäonnistui(Vika::Muu, "FTDI-sovitinta ei saa bittitilaan: " + syy);
}

void FtdiPortti::Sulje() {
  if (!auki_) return;
  auki_ = false;
  // An unplugged adapter has nothing to switch back; closing still frees it.
  if (!linjaVika_) laite_.AsetaBittitila(0x00, ftdi_tila::kSarja);
  laite_.Sulje();
  tila_ = kLepo;
}

void FtdiPortti::SiirtoVika() {
  linjaVika_ = true;
  const int usb = laite_.UsbVirhe();
  if (usb == ftdi_koodi::kUsbEiLaitetta || usb == ftdi_koodi::kLaitePoissa) {
    syy_ = "FTDI-sovitin irrotettiin kesken työn";
  } else if (usb == ftdi_koodi::kUsbAikakatkaisu) {
    syy_ = "FTDI-sovitin lakkasi vastaamasta (USB-siirron aikakatkaisu)";
  } else {
    syy_ = "USB-siirto FTDI-sovittimeen epäonnistui: " + laite_.Teksti();
  }
}

long FtdiPortti::OdotusTavuja(uint32_t ms) const {
  // Counted at the rate the adapter really runs, rounded up: never shorter.
  const long long tavuja = (static_cast<long long>(ms) * TodellinenTahti(tahti_) + 999) / 1000;
  return static_cast<long>(tavuja);
}

bool FtdiPortti::Siirrä(const std::vector<uint8_t>& tavut, std::vector<uint8_t>& näytteet) {
  näytteet.assign(tavut.size(), 0);
  size_t alku = 0;
  while (alku < tavut.size()) {
    const int määrä = static_cast<int>(std::min<size_t>(tavut.size() - alku, kSuurinSiirto));
    ++siirtoja_;
    if (laite_.Vaihda(tavut.data() + alku, määrä, näytteet.data() + alku, määrä) != määrä) {
      SiirtoVika();
      return false;
    }
    alku += static_cast<size_t>(määrä);
  }
  return true;
}

void FtdiPortti::Aja(const LinjaOhjelma& ohjelma, std::vector<bool>& näytteet) {
  const size_t ensimmäinen = näytteet.size();
  näytteet.resize(ensimmäinen + static_cast<size_t>(ohjelma.Näytteitä()), false);
  if (!auki_) {
    linjaVika_ = true;
    syy_ = kSuljettu;
    return;
  }
  if (linjaVika_) return;

  // One byte per RTS or DTR step. A CTS step wants the pins as the bytes
  // before it left them: the sample taken before the next byte is driven.
  tavut_.clear();
  kohdat_.clear();
  uint8_t tila = tila_;
  for (const LinjaAskel& askel : ohjelma.Askeleet()) {
    switch (askel.laji) {
      case LinjaAskel::Laji::RTS:
        tila = Aseta(tila, kRts, askel.arvo);
        tavut_.push_back(tila);
        break;
      case LinjaAskel::Laji::DTR:
        tila = Aseta(tila, kDtr, askel.arvo);
        tavut_.push_back(tila);
        break;
      case LinjaAskel::Laji::CTS:
        kohdat_.push_back(tavut_.size());
        break;
      case LinjaAskel::Laji::Odota:
        tavut_.insert(tavut_.end(), static_cast<size_t>(OdotusTavuja(askel.ms)), tila);
        break;
    }
  }
  // A sample after the last byte needs one more byte to be taken.
  if (!kohdat_.empty() && kohdat_.back() == tavut_.size()) tavut_.push_back(tila);
  if (tavut_.empty()) return;

  if (!Siirrä(tavut_, näytteet_)) return;
  tila_ = tila;
  for (size_t i = 0; i < kohdat_.size(); ++i) {
    näytteet[ensimmäinen + i] = (näytteet_[kohdat_[i]] & kCts) == 0;
  }
}

void FtdiPortti::RTSEnable(bool päällä) {
  LinjaOhjelma ohjelma;
  ohjelma.RTS(päällä);
  std::vector<bool> ei;
  Aja(ohjelma, ei);
}

void FtdiPortti::DTREnable(bool päällä) {
  LinjaOhjelma ohjelma;
  ohjelma.DTR(päällä);
  std::vector<bool> ei;
  Aja(ohjelma, ei);
}

bool FtdiPortti::CTSHolding() {
  LinjaOhjelma ohjelma;
  ohjelma.CTS();
  std::vector<bool> näyte;
  Aja(ohjelma, näyte);
  return näyte.front();
}

bool FtdiPortti::Output() {
  if (!auki_) {
    syy_ = kSuljettu;
    return false;
  }
  if (linjaVika_) return false;
  // Clock and data must be low when the chip leaves reset.
  const uint8_t reset = static_cast<uint8_t>((tila_ | kRts | kDtr) & ~kTxd);
  tavut_.assign(static_cast<size_t>(OdotusTavuja(kResetinPituus)), reset);
  tavut_.push_back(kLepo);
  if (!Siirrä(tavut_, näytteet_)) return false;
  tila_ = kLepo;
  return true;
}

}  // namespace sirutin
