#include "link/libftdi_laite.h"

#include <ftdi.h>
#include <libusb.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>

#include "link/ftdi_paketit.h"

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
// The longest the exchange's event wait sleeps before it looks at the time.
constexpr long kHerätysMs = 100;
// The most packets one bulk-IN request asks for: 4 KiB at full speed.
constexpr size_t kPakettejaKerralla = 64;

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
  saapuneet_.clear();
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
  saapuneet_.clear();
  return Tarkista(ftdi_tciflush(ftdi_));
}

namespace {

// One exchange in flight: the bulk-OUT transfer of the bytes and the bulk-IN
// transfer of their samples, resubmitted until every sample has come. The
// callbacks run on this thread, inside libusb_handle_events_timeout_completed.
struct Vaihto {
  libusb_transfer* ulos = nullptr;
  libusb_transfer* sisään = nullptr;
  bool ulosKesken = false;
  bool sisäänKesken = false;
  int ulosTila = LIBUSB_TRANSFER_COMPLETED;
  int sisäänTila = LIBUSB_TRANSFER_COMPLETED;
  int sisäänVirhe = 0;  // a resubmission libusb refused
  std::vector<uint8_t>* näytteet = nullptr;
  size_t tarvitaan = 0;
  size_t paketti = 0;
  int valmis = 0;        // both are over: the flag the event wait looks at
  bool peruttu = false;  // a read that completes now is not submitted again

  void Päivitä() { valmis = !ulosKesken && !sisäänKesken ? 1 : 0; }
  void Peru() {
    peruttu = true;
    if (ulosKesken) libusb_cancel_transfer(ulos);
    if (sisäänKesken) libusb_cancel_transfer(sisään);
  }
};

void LIBUSB_CALL UlosValmis(libusb_transfer* siirto) {
  auto* v = static_cast<Vaihto*>(siirto->user_data);
  v->ulosKesken = false;
  v->ulosTila = siirto->status;
  if (siirto->status != LIBUSB_TRANSFER_COMPLETED) v->Peru();
  v->Päivitä();
}

void LIBUSB_CALL SisäänValmis(libusb_transfer* siirto) {
  auto* v = static_cast<Vaihto*>(siirto->user_data);
  v->sisäänKesken = false;
  v->sisäänTila = siirto->status;
  if (siirto->status == LIBUSB_TRANSFER_COMPLETED) {
    ftdi_paketit::LisääNäytteet(siirto->buffer, static_cast<size_t>(siirto->actual_length),
                                v->paketti, *v->näytteet);
    if (v->näytteet->size() < v->tarvitaan && !v->peruttu) {
      siirto->length = static_cast<int>(
          ftdi_paketit::Pyyntö(v->tarvitaan - v->näytteet->size(), v->paketti, kPakettejaKerralla));
      v->sisäänVirhe = libusb_submit_transfer(siirto);
      v->sisäänKesken = v->sisäänVirhe == 0;
    }
  }
  if (!v->sisäänKesken && v->näytteet->size() < v->tarvitaan) v->Peru();
  v->Päivitä();
}

// A transfer's end as a libusb code; 0 when it completed or was cancelled
// (for the other one's failure, or the exchange's timeout).
int UsbKoodi(int tila) {
  switch (tila) {
    case LIBUSB_TRANSFER_COMPLETED:
    case LIBUSB_TRANSFER_CANCELLED:
      return 0;
    case LIBUSB_TRANSFER_NO_DEVICE:
      return LIBUSB_ERROR_NO_DEVICE;
    case LIBUSB_TRANSFER_TIMED_OUT:
      return LIBUSB_ERROR_TIMEOUT;
    default:
      return LIBUSB_ERROR_IO;
  }
}

}  // namespace

// The exchange runs on the program's own bulk transfers on libftdi's libusb
// handle rather than on libftdi's submit calls, whose ftdi_transfer_data_done
// polls libusb with a zero timeout and so keeps a CPU core busy for the whole
// job. Here the thread waits in libusb_handle_events_timeout_completed with
// a timeout of kHerätysMs: on Linux libusb blocks in poll() on the device's
// usbfs file descriptor and its own event descriptors, and the kernel wakes
// it when a transfer completes (its URBs reaped). Between completions the
// thread sleeps. The IN transfer asks for just the whole packets that carry
// the samples still to come (ftdi_paketit::Pyyntö, at most
// kPakettejaKerralla), so a stream wakes it once per that many packets,
// and a short packet, which the adapter sends at the latest when its 1 ms
// latency timer runs out, at most once a millisecond: microseconds of work
// for each wake-up, nothing like a core. The same completions that end the
// wait also bring the last samples at once: the request ends on the last
// full packet, not on the next short one.
//
// A transfer of its own has no timeout (a long program at the slowest rate
// takes longer than any fixed one); instead the exchange fails when no
// sample has come, and the write has not ended, for kAikakatkaisuMs. A
// stalled adapter still sends status packets every millisecond, so a libusb
// timeout on the IN transfer would never fire anyway.
int LibFtdiLaite::Vaihda(const uint8_t* ulos, int määrä, uint8_t* sisään, int luettavia) {
  if (!auki_) return Virhe(ftdi_koodi::kLaitePoissa, 0);
  auto Epäonnistui = [&](int usb) {
    usbVirhe_ = !Paikalla() ? LIBUSB_ERROR_NO_DEVICE : usb;
    teksti_ = Merkkijono(libusb_strerror(usb));
    return usb < 0 ? usb : LIBUSB_ERROR_IO;
  };

  // libftdi names the endpoints from the adapter's side; the direction bit
  // of each address says which is which.
  const auto kirjoitusPiste = static_cast<unsigned char>(
      (ftdi_->in_ep & LIBUSB_ENDPOINT_IN) != 0 ? ftdi_->out_ep : ftdi_->in_ep);
  const auto lukuPiste = static_cast<unsigned char>(
      (ftdi_->in_ep & LIBUSB_ENDPOINT_IN) != 0 ? ftdi_->in_ep : ftdi_->out_ep);
  const size_t paketti = ftdi_->max_packet_size > ftdi_paketit::kTilatavuja
                             ? ftdi_->max_packet_size
                             : 64;  // full speed, should the library not know

  Vaihto v;
  v.näytteet = &saapuneet_;  // what an earlier read brought past its own samples comes first
  v.tarvitaan = static_cast<size_t>(std::max(0, luettavia));
  v.paketti = paketti;
  v.ulos = libusb_alloc_transfer(0);
  v.sisään = libusb_alloc_transfer(0);
  puskuri_.resize(paketti * kPakettejaKerralla);
  struct Vapauta {
    Vaihto& v;
    ~Vapauta() {
      libusb_free_transfer(v.ulos);
      libusb_free_transfer(v.sisään);
    }
  } vapauta{v};
  if (v.ulos == nullptr || v.sisään == nullptr) return Epäonnistui(LIBUSB_ERROR_NO_MEM);

  // The read first, so that it is waiting when the first sample comes; libusb
  // only reads the buffer of an OUT transfer.
  if (saapuneet_.size() < v.tarvitaan) {
    libusb_fill_bulk_transfer(v.sisään, ftdi_->usb_dev, lukuPiste, puskuri_.data(),
                              static_cast<int>(ftdi_paketit::Pyyntö(v.tarvitaan - saapuneet_.size(),
                                                                    paketti, kPakettejaKerralla)),
                              SisäänValmis, &v, 0);
    const int tulos = libusb_submit_transfer(v.sisään);
    if (tulos < 0) return Epäonnistui(tulos);
    v.sisäänKesken = true;
  }
  int virhe = 0;
  if (määrä > 0) {
    // A write with nothing to read has libusb's own timeout; one with
    // samples to read is timed by their coming (below).
    libusb_fill_bulk_transfer(v.ulos, ftdi_->usb_dev, kirjoitusPiste,
                              const_cast<unsigned char*>(ulos), määrä, UlosValmis, &v,
                              v.tarvitaan > 0 ? 0 : kAikakatkaisuMs);
    virhe = libusb_submit_transfer(v.ulos);
    v.ulosKesken = virhe == 0;
    if (!v.ulosKesken) v.Peru();
  }
  v.Päivitä();

  using Kello = std::chrono::steady_clock;
  auto edistyi = Kello::now();
  size_t nähty = saapuneet_.size();
  bool aikakatkaisu = false;
  while (v.valmis == 0) {
    timeval odotus{0, kHerätysMs * 1000};
    const int tulos = libusb_handle_events_timeout_completed(ftdi_->usb_ctx, &odotus, &v.valmis);
    if (tulos < 0 && tulos != LIBUSB_ERROR_INTERRUPTED && virhe == 0) {
      virhe = tulos;
      v.Peru();
    }
    const auto nyt = Kello::now();
    if (saapuneet_.size() != nähty) {
      nähty = saapuneet_.size();
      edistyi = nyt;
    } else if (v.sisäänKesken && !aikakatkaisu &&
               nyt - edistyi > std::chrono::milliseconds(kAikakatkaisuMs)) {
      aikakatkaisu = true;
      v.Peru();
    }
  }

  if (virhe == 0 && aikakatkaisu) virhe = LIBUSB_ERROR_TIMEOUT;
  if (virhe == 0) virhe = v.sisäänVirhe;
  // The transfer that failed first names the cause; the other was cancelled.
  if (virhe == 0 && määrä > 0) virhe = UsbKoodi(v.ulosTila);
  if (virhe == 0) virhe = UsbKoodi(v.sisäänTila);
  if (virhe == 0 && määrä > 0 && v.ulos->actual_length != määrä) virhe = LIBUSB_ERROR_IO;
  if (virhe == 0 && saapuneet_.size() < v.tarvitaan) virhe = LIBUSB_ERROR_IO;
  if (virhe != 0) {
    saapuneet_.clear();
    return Epäonnistui(virhe);
  }
  std::copy_n(saapuneet_.begin(), static_cast<long>(v.tarvitaan), sisään);
  saapuneet_.erase(saapuneet_.begin(), saapuneet_.begin() + static_cast<long>(v.tarvitaan));
  return std::max(0, määrä);
}

}  // namespace sirutin
