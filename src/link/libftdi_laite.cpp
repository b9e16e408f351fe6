#include "link/libftdi_laite.h"

#include <ftdi.h>
#include <libusb.h>
#include <sys/time.h>

namespace sirutin {

namespace {

static_assert(ftdi_koodi::kUsbIo == LIBUSB_ERROR_IO);
static_assert(ftdi_koodi::kUsbPääsy == LIBUSB_ERROR_ACCESS);
static_assert(ftdi_koodi::kUsbEiLaitetta == LIBUSB_ERROR_NO_DEVICE);
static_assert(ftdi_koodi::kUsbVarattu == LIBUSB_ERROR_BUSY);
static_assert(ftdi_koodi::kUsbAikakatkaisu == LIBUSB_ERROR_TIMEOUT);
static_assert(ftdi_tila::kSarja == BITMODE_RESET);
static_assert(ftdi_tila::kSynkroninen == BITMODE_SYNCBB);

// The longest exchange FtdiPortti makes (a program at the link's cap, at the
// slowest rate it allows) takes about half a second; a hung adapter is
// noticed after this long.
constexpr int kAikakatkaisuMs = 5000;

// libftdi's device list, freed however the search ends.
struct Lista {
  ftdi_device_list* alku = nullptr;
  ~Lista() { ftdi_list_free(&alku); }
};

std::string Merkkijono(const char* teksti) {
  return teksti != nullptr ? std::string(teksti) : std::string();
}

}  // namespace

LibFtdiLaite::LibFtdiLaite() : ftdi_(ftdi_new()) {
  // ftdi_sio off while the device is ours, back on when it is closed, so
  // that /dev/ttyUSB* returns.
  if (ftdi_ != nullptr) ftdi_->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
}

LibFtdiLaite::~LibFtdiLaite() {
  Sulje();
  if (ftdi_ != nullptr) ftdi_free(ftdi_);
}

int LibFtdiLaite::Virhe(int koodi, int usb) {
  usbVirhe_ = usb;
  teksti_ = ftdi_ != nullptr ? Merkkijono(ftdi_get_error_string(ftdi_)) : "libftdi ei käynnisty";
  return koodi;
}

int LibFtdiLaite::Tarkista(int tulos) {
  if (tulos >= 0) return tulos;
  return Virhe(tulos, Paikalla() ? 0 : LIBUSB_ERROR_NO_DEVICE);
}

int LibFtdiLaite::Luettele(std::vector<FtdiTieto>& laitteet) {
  laitteet.clear();
  if (ftdi_ == nullptr) return Virhe(-11, 0);
  Lista lista;
  // Vendor and product 0: every FTDI product libftdi knows.
  const int määrä = ftdi_usb_find_all(ftdi_, &lista.alku, 0, 0);
  if (määrä < 0) return Virhe(määrä, 0);
  for (ftdi_device_list* l = lista.alku; l != nullptr; l = l->next) {
    FtdiTieto tieto;
    tieto.väylä = libusb_get_bus_number(l->dev);
    tieto.osoite = libusb_get_device_address(l->dev);
    char valmistaja[128] = {}, kuvaus[128] = {}, sarja[128] = {};
    if (ftdi_usb_get_strings(ftdi_, l->dev, valmistaja, sizeof valmistaja, kuvaus, sizeof kuvaus,
                             sarja, sizeof sarja) == 0) {
      tieto.kuvaus = kuvaus;
      tieto.sarjanumero = sarja;
    } else {
      tieto.luettavissa = false;
    }
    laitteet.push_back(tieto);
  }
  return määrä;
}

int LibFtdiLaite::MiksiEiAukea(libusb_device* laite) {
  libusb_device_handle* kahva = nullptr;
  const int avaus = libusb_open(laite, &kahva);
  if (avaus < 0) return avaus;
  int syy = 0;
  // With no kernel driver on it, an interface that cannot be claimed is
  // held by another program.
  if (libusb_kernel_driver_active(kahva, 0) == 0) {
    const int varaus = libusb_claim_interface(kahva, 0);
    if (varaus == LIBUSB_ERROR_BUSY) {
      syy = varaus;
    } else if (varaus == 0) {
      libusb_release_interface(kahva, 0);
    }
  }
  libusb_close(kahva);
  return syy;
}

int LibFtdiLaite::Avaa(const std::string& sarjanumero) {
  if (ftdi_ == nullptr) return Virhe(-11, 0);
  Sulje();
  Lista lista;
  const int määrä = ftdi_usb_find_all(ftdi_, &lista.alku, 0, 0);
  if (määrä < 0) return Virhe(määrä, 0);

  libusb_device* valittu = nullptr;
  libusb_device* lukematon = nullptr;  // one whose serial number could not be read
  for (ftdi_device_list* l = lista.alku; l != nullptr && valittu == nullptr; l = l->next) {
    if (sarjanumero.empty()) {
      valittu = l->dev;
      break;
    }
    char sarja[128] = {}, kuvaus[128] = {}, valmistaja[128] = {};
    if (ftdi_usb_get_strings(ftdi_, l->dev, valmistaja, sizeof valmistaja, kuvaus, sizeof kuvaus,
                             sarja, sizeof sarja) < 0) {
      lukematon = l->dev;
    } else if (sarjanumero == sarja) {
      valittu = l->dev;
    }
  }
  if (valittu == nullptr) {
    // A device whose serial number stays hidden for lack of permission may
    // be the one asked for: say so rather than "not found".
    const int usb = lukematon != nullptr ? MiksiEiAukea(lukematon) : 0;
    if (usb == LIBUSB_ERROR_ACCESS) return Virhe(ftdi_koodi::kEiAukea, usb);
    return Virhe(ftdi_koodi::kEiLöydy, 0);
  }

  const int tulos = ftdi_usb_open_dev(ftdi_, valittu);
  if (tulos < 0) {
    const int usb = MiksiEiAukea(valittu);
    // ftdi_usb_open_dev's -3 means a failed configuration, not a missing device.
    return Virhe(tulos == ftdi_koodi::kEiLöydy ? ftdi_koodi::kEiAukea : tulos, usb);
  }
  ftdi_->usb_read_timeout = kAikakatkaisuMs;
  ftdi_->usb_write_timeout = kAikakatkaisuMs;
  väylä_ = libusb_get_bus_number(valittu);
  osoite_ = libusb_get_device_address(valittu);
  auki_ = true;
  usbVirhe_ = 0;
  teksti_.clear();
  return 0;
}

void LibFtdiLaite::Sulje() {
  if (!auki_) return;
  auki_ = false;
  ftdi_usb_close(ftdi_);  // and ftdi_sio back on the device
}

bool LibFtdiLaite::Paikalla() const {
  if (!auki_ || ftdi_ == nullptr) return false;
  libusb_device** laitteet = nullptr;
  const ssize_t määrä = libusb_get_device_list(ftdi_->usb_ctx, &laitteet);
  bool löytyi = false;
  for (ssize_t i = 0; i < määrä && !löytyi; ++i) {
    löytyi = libusb_get_bus_number(laitteet[i]) == väylä_ &&
             libusb_get_device_address(laitteet[i]) == osoite_;
  }
  if (laitteet != nullptr) libusb_free_device_list(laitteet, 1);
  return löytyi;
}

int LibFtdiLaite::AsetaBittitila(uint8_t suunnat, uint8_t tila) {
  if (!auki_) return Virhe(ftdi_koodi::kLaitePoissa, 0);
  return Tarkista(ftdi_set_bitmode(ftdi_, suunnat, tila));
}

int LibFtdiLaite::AsetaNopeus(int nopeus) {
  if (!auki_) return Virhe(ftdi_koodi::kLaitePoissa, 0);
  return Tarkista(ftdi_set_baudrate(ftdi_, nopeus));
}

int LibFtdiLaite::AsetaLatenssi(uint8_t ms) {
  if (!auki_) return Virhe(ftdi_koodi::kLaitePoissa, 0);
  return Tarkista(ftdi_set_latency_timer(ftdi_, ms));
}

int LibFtdiLaite::TyhjennäLuku() {
  if (!auki_) return Virhe(ftdi_koodi::kLaitePoissa, 0);
  return Tarkista(ftdi_tciflush(ftdi_));
}

int LibFtdiLaite::Vaihda(const uint8_t* ulos, int määrä, uint8_t* sisään, int luettavia) {
  if (!auki_) return Virhe(ftdi_koodi::kLaitePoissa, 0);
  auto Peru = [](ftdi_transfer_control* siirto) {
    timeval aika{1, 0};
    ftdi_transfer_data_cancel(siirto, &aika);
  };
  auto Epäonnistui = [&](int tulos) {
    const int koodi = tulos < 0 ? tulos : -1;
    const int usb = !Paikalla() ? LIBUSB_ERROR_NO_DEVICE
                                : (koodi == LIBUSB_ERROR_TIMEOUT ? LIBUSB_ERROR_TIMEOUT : 0);
    return Virhe(koodi, usb);
  };

  // The read first, so that it is waiting when the first sample comes.
  ftdi_transfer_control* luku = nullptr;
  if (luettavia > 0) {
    luku = ftdi_read_data_submit(ftdi_, sisään, luettavia);
    if (luku == nullptr) return Epäonnistui(-1);
  }
  // libftdi only reads the buffer it is given to write.
  ftdi_transfer_control* kirjoitus =
      ftdi_write_data_submit(ftdi_, const_cast<unsigned char*>(ulos), määrä);
  if (kirjoitus == nullptr) {
    if (luku != nullptr) Peru(luku);
    return Epäonnistui(-1);
  }
  const int kirjoitettu = ftdi_transfer_data_done(kirjoitus);
  if (kirjoitettu != määrä) {
    if (luku != nullptr) Peru(luku);
    return Epäonnistui(kirjoitettu);
  }
  if (luku != nullptr) {
    const int luettu = ftdi_transfer_data_done(luku);
    if (luettu != luettavia) return Epäonnistui(luettu);
  }
  return määrä;
}

}  // namespace sirutin
