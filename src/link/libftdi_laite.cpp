// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/libftdi_laite.h"

#include <ftdi.h>
#include <libusb.h>
#include <sys/time.h>

#include <algorithm>
#include <deque>
#include <memory>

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
// The longest the exchange's event wait sleeps before it looks at the time
// and at the stop request.
constexpr long kHerätysMs = 100;
// The time-out of each control request (a setting, a flush, the opening's
// own requests and the strings). An adapter answers one within a few
// milliseconds; one that takes longer has failed. Short, so that after a
// stop request the request in flight and the one that puts the adapter back
// into UART mode end within a second together, however slowly it answers.
constexpr int kOhjausMs = 400;
// After a stop request, how long the transfers cancelled for it get to come
// back before they are left to libusb.
constexpr uint32_t kPysähdysMs = 100;
// The most packets one bulk-IN request asks for: 4 KiB at full speed.
constexpr size_t kPakettejaKerralla = 64;
// Bulk-IN requests kept queued while samples are wanted
// (FtdiLaite::kLukujaJonossa): when one ends, the next is already waiting on
// the endpoint, so the adapter's read buffer (256 bytes on an FT232R, about
// a millisecond of samples) always has a reader while the host hands the
// ended one back and submits it again. With a single request it would have
// none for that while, fill, and stop clocking: a stall inside a program,
// which lengthens a wait but also makes the stream look slower than the
// adapter runs.
constexpr size_t kLukujaJonossa = FtdiLaite::kLukujaJonossa;

// A transfer's end as a libusb code.
int UsbKoodi(int tila) {
  switch (tila) {
    case LIBUSB_TRANSFER_NO_DEVICE:
      return LIBUSB_ERROR_NO_DEVICE;
    case LIBUSB_TRANSFER_TIMED_OUT:
      return LIBUSB_ERROR_TIMEOUT;
    case LIBUSB_TRANSFER_CANCELLED:
      return LIBUSB_ERROR_INTERRUPTED;
    default:
      return LIBUSB_ERROR_IO;
  }
}

// libftdi's device list, freed however the search ends.
struct Lista {
  ftdi_device_list* alku = nullptr;
  ~Lista() { ftdi_list_free(&alku); }
};

std::string Merkkijono(const char* teksti) {
  return teksti != nullptr ? std::string(teksti) : std::string();
}

}  // namespace

// The exchanges in flight. Each has its own copy of the bytes and its own
// bulk-OUT transfer; the samples of all of them come through one stream of
// bulk-IN transfers, kLukujaJonossa of them queued while any exchange still
// wants samples, into one queue that hands each exchange its share by
// count. The callbacks run on this thread, inside
// libusb_handle_events_timeout_completed, so nothing here is shared between
// threads.
//
// One IN stream rather than an IN transfer per exchange: a transfer ends
// early whenever a short packet comes (the adapter's latency timer sends one
// each millisecond it has nothing more), and the samples that come next are
// taken by the transfer queued behind it, although they may still be this
// exchange's. The IN transfers of the endpoint end in the order they were
// queued, so their samples land in the queue in the order the adapter sent
// them, whoever they belong to.
//
// Memory is freed only when libusb is done with it: a transfer is "kesken"
// from its submission until its callback has run, and a failure cancels
// every transfer in flight and then waits (Korjaa) until each callback has
// run. A transfer whose callback never comes is left to libusb, buffer and
// all (Hylkää), rather than freed under it.
struct LibFtdiLaite::Virta {
  // One exchange's write.
  struct Lähtö {
    Virta* virta = nullptr;
    size_t määrä = 0;
    std::vector<uint8_t> tavut;  // the bulk-OUT transfer's buffer
    libusb_transfer* siirto = nullptr;
    bool kesken = false;  // submitted, its callback not yet run
    ~Lähtö() { libusb_free_transfer(siirto); }
  };
  // One of the sample stream's bulk-IN transfers, reused from one request to the next.
  struct Luku {
    Virta* virta = nullptr;
    std::vector<uint8_t> puskuri;
    libusb_transfer* siirto = nullptr;
    bool kesken = false;
    size_t pyydetty = 0;  // samples its request can carry
    ~Luku() { libusb_free_transfer(siirto); }
  };

  Virta(Kello& k, std::function<bool()> p) : kello(k), pysäytetty(std::move(p)) {}

  Kello& kello;
  std::function<bool()> pysäytetty;  // the job's stop request
  libusb_context* konteksti = nullptr;
  libusb_device_handle* kahva = nullptr;
  unsigned char kirjoitusPiste = 0;
  unsigned char lukuPiste = 0;
  size_t paketti = 64;

  std::deque<std::unique_ptr<Lähtö>> lähdöt;  // begun and not yet finished, oldest first
  std::vector<std::unique_ptr<Luku>> luvut;   // up to kLukujaJonossa
  ftdi_paketit::Näytejono näytteet;
  uint64_t kirjoitettuja = 0;  // writes ended: progress, as samples are
  // IN transfers that ended with none other queued while samples were still
  // to come (LukuKatkoja): the adapter's buffer had no reader until the next
  // request reached it.
  long katkoja = 0;
  int herää = 0;  // a callback ran: the event wait may return
  // The first failure; every exchange in flight ends with it, and nothing
  // new begins until all of them have.
  int virhe = 0;
  int usbVirhe = 0;  // what UsbVirhe() says of it, found once
  bool kerrottu = false;

  bool Kesken() const {
    if (std::any_of(luvut.begin(), luvut.end(), [](const auto& l) { return l->kesken; })) {
      return true;
    }
    return std::any_of(lähdöt.begin(), lähdöt.end(), [](const auto& l) { return l->kesken; });
  }

  // Records the first failure and cancels every transfer in flight; their
  // callbacks still have to run (Korjaa). The samples are dropped: with an
  // exchange lost, the count no longer says whose they are.
  void Kaatui(int koodi) {
    if (virhe == 0) virhe = koodi < 0 ? koodi : LIBUSB_ERROR_IO;
    näytteet.Tyhjennä();
    for (auto& l : lähdöt) {
      if (l->kesken) libusb_cancel_transfer(l->siirto);
    }
    for (auto& l : luvut) {
      if (l->kesken) libusb_cancel_transfer(l->siirto);
    }
  }

  // The samples from `kohta` in the stream of the exchanges not yet taken
  // to the end of the exchange that sample falls in (0 past the last).
  size_t VaihdonLoppuun(size_t kohta) const {
    size_t raja = 0;
    for (const auto& l : lähdöt) {
      raja += l->määrä;
      if (raja > kohta) return raja - kohta;
    }
    return 0;
  }

  // Keeps kLukujaJonossa IN transfers queued while samples are still wanted:
  // 0, or libusb's code when one cannot be submitted. Each request asks
  // only for the samples up to the end of the exchange that its first
  // sample falls in, counted past what the requests queued before it can
  // carry: the first one ends as the oldest exchange not yet whole is, so
  // that Valmis can hand it out and the caller begin the next exchange while
  // the ones behind it are still being driven. A request for every sample
  // wanted would end only with the last exchange, and the adapter would idle
  // before the next one came. Past the last exchange a request asks for one
  // packet: it keeps the buffer read should the ones before it end short.
  int LueLisää() {
    if (virhe != 0) return 0;
    for (;;) {
      const size_t puuttuu = näytteet.Puuttuu();
      if (puuttuu == 0) return 0;
      size_t jonossa = 0, tulossa = 0;
      Luku* vapaa = nullptr;
      for (auto& l : luvut) {
        if (l->kesken) {
          ++jonossa;
          tulossa += l->pyydetty;
        } else if (vapaa == nullptr) {
          vapaa = l.get();
        }
      }
      if (jonossa >= kLukujaJonossa) return 0;
      if (vapaa == nullptr) {
        auto uusi = std::make_unique<Luku>();
        uusi->virta = this;
        uusi->siirto = libusb_alloc_transfer(0);
        if (uusi->siirto == nullptr) return LIBUSB_ERROR_NO_MEM;
        uusi->puskuri.resize(paketti * kPakettejaKerralla);
        vapaa = uusi.get();
        luvut.push_back(std::move(uusi));
      }
      size_t halutaan = 0;
      for (const auto& l : lähdöt) halutaan += l->määrä;
      const size_t saapunut = halutaan - std::min(halutaan, puuttuu);
      const size_t pyyntö =
          ftdi_paketit::Pyyntö(VaihdonLoppuun(saapunut + tulossa), paketti, kPakettejaKerralla);
      libusb_fill_bulk_transfer(vapaa->siirto, kahva, lukuPiste, vapaa->puskuri.data(),
                                static_cast<int>(pyyntö), SisäänValmis, vapaa, 0);
      const int tulos = libusb_submit_transfer(vapaa->siirto);
      vapaa->kesken = tulos == 0;
      vapaa->pyydetty = pyyntö / paketti * (paketti - ftdi_paketit::kTilatavuja);
      if (tulos != 0) return tulos;
    }
  }

  // Sleeps in libusb's event wait until `valmis()` holds, waking every
  // kHerätysMs to look at the time and the stop request. With no sample
  // come and no write ended for kAikakatkaisuMs the exchanges fail with
  // LIBUSB_ERROR_TIMEOUT, as they do when the event wait fails; a stop
  // request ends them with LIBUSB_ERROR_INTERRUPTED. False when a wait
  // after a failure does not end (the transfers cancelled for it do not
  // come back within the time-out, or within kPysähdysMs after a stop
  // request).
  template <typename Ehto>
  bool Odota(Ehto valmis) {
    uint32_t edistyi = kello.GetTickCount();
    uint64_t näytteitä = näytteet.Saapuneita();
    uint64_t kirjoituksia = kirjoitettuja;
    while (!valmis()) {
      const bool pysäytys = pysäytetty();
      if (pysäytys && virhe == 0) {
        Kaatui(LIBUSB_ERROR_INTERRUPTED);
        edistyi = kello.GetTickCount();
        continue;
      }
      herää = 0;
      timeval odotus{0, kHerätysMs * 1000};
      const int tulos = libusb_handle_events_timeout_completed(konteksti, &odotus, &herää);
      if (tulos < 0 && tulos != LIBUSB_ERROR_INTERRUPTED) {
        // The event wait itself failed: it may fail again at once, and
        // waiting on would spin; nothing more comes back.
        if (virhe != 0) return false;
        Kaatui(tulos);
      }
      const uint32_t nyt = kello.GetTickCount();
      const uint32_t raja = pysäytys ? kPysähdysMs : static_cast<uint32_t>(kAikakatkaisuMs);
      if (näytteet.Saapuneita() != näytteitä || kirjoitettuja != kirjoituksia) {
        näytteitä = näytteet.Saapuneita();
        kirjoituksia = kirjoitettuja;
        edistyi = nyt;
      } else if (static_cast<uint32_t>(nyt - edistyi) > raja) {
        if (virhe != 0) return false;
        Kaatui(LIBUSB_ERROR_TIMEOUT);
        edistyi = nyt;  // the cancelled transfers get as long to come back
      }
    }
    return true;
  }

  // Waits until every transfer in flight, cancelled by Kaatui, has been
  // handed back.
  void Korjaa() {
    if (!Odota([this] { return !Kesken(); })) Hylkää();
  }

  // Leaves to libusb the transfers it never handed back: their callbacks
  // find no exchange, and their memory is never freed.
  void Hylkää() {
    for (auto& l : lähdöt) {
      if (!l->kesken) continue;
      l->siirto->user_data = nullptr;
      l->siirto = nullptr;
      l->kesken = false;
      static_cast<void>(new std::vector<uint8_t>(std::move(l->tavut)));  // the same heap block
    }
    for (auto& l : luvut) {
      if (!l->kesken) continue;
      l->siirto->user_data = nullptr;
      static_cast<void>(l.release());
    }
    luvut.erase(std::remove(luvut.begin(), luvut.end(), nullptr), luvut.end());
  }

  static void LIBUSB_CALL UlosValmis(libusb_transfer* siirto) {
    auto* l = static_cast<Lähtö*>(siirto->user_data);
    if (l == nullptr) return;  // left to libusb (Hylkää)
    Virta& v = *l->virta;
    l->kesken = false;
    v.herää = 1;
    ++v.kirjoitettuja;
    if (v.virhe != 0) return;  // cancelled for a failure already recorded
    if (siirto->status != LIBUSB_TRANSFER_COMPLETED) {
      v.Kaatui(UsbKoodi(siirto->status));
    } else if (siirto->actual_length != siirto->length) {
      v.Kaatui(LIBUSB_ERROR_IO);
    }
  }

  static void LIBUSB_CALL SisäänValmis(libusb_transfer* siirto) {
    auto* l = static_cast<Luku*>(siirto->user_data);
    if (l == nullptr) return;  // left to libusb (Hylkää)
    Virta* v = l->virta;
    l->kesken = false;
    v->herää = 1;
    if (v->virhe != 0) return;
    if (siirto->status != LIBUSB_TRANSFER_COMPLETED) {
      v->Kaatui(UsbKoodi(siirto->status));
      return;
    }
    v->näytteet.Saapui(siirto->buffer, static_cast<size_t>(siirto->actual_length), v->paketti);
    const bool muitaJonossa =
        std::any_of(v->luvut.begin(), v->luvut.end(), [](const auto& m) { return m->kesken; });
    if (!muitaJonossa && v->näytteet.Puuttuu() > 0) ++v->katkoja;
    const int tulos = v->LueLisää();
    if (tulos < 0) v->Kaatui(tulos);
  }
};

LibFtdiLaite::LibFtdiLaite(Kello* kello)
    : omaKello_(kello == nullptr ? std::make_unique<TodellinenKello>() : nullptr),
      kello_(kello != nullptr ? kello : omaKello_.get()),
      ftdi_(ftdi_new()),
      virta_(std::make_unique<Virta>(*kello_, [this] { return Pysäytetty(); })) {
  if (ftdi_ == nullptr) return;
  // ftdi_sio off while the device is ours, back on when it is closed, so
  // that /dev/ttyUSB* returns.
  ftdi_->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
  // Before the first request: the strings and the opening's own requests
  // take the same short time-out.
  ftdi_->usb_read_timeout = kOhjausMs;
  ftdi_->usb_write_timeout = kOhjausMs;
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

int LibFtdiLaite::Ohjaus(const std::function<int()>& pyyntö) {
  if (!auki_) return Virhe(ftdi_koodi::kLaitePoissa, 0);
  Pysäytä();
  const uint32_t alku = kello_->GetTickCount();
  const int tulos = pyyntö();
  if (tulos >= 0) return tulos;
  if (!Paikalla()) return Virhe(tulos, LIBUSB_ERROR_NO_DEVICE);
  // libftdi gives no libusb code: a request that failed only after its whole
  // time-out was not answered.
  if (static_cast<uint32_t>(kello_->GetTickCount() - alku) >= static_cast<uint32_t>(kOhjausMs)) {
    vastaamaton_ = true;
    return Virhe(tulos, LIBUSB_ERROR_TIMEOUT);
  }
  return Virhe(tulos, 0);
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

  const uint32_t alku = kello_->GetTickCount();
  const int tulos = ftdi_usb_open_dev(ftdi_, valittu);
  if (tulos < 0 &&
      static_cast<uint32_t>(kello_->GetTickCount() - alku) >= static_cast<uint32_t>(kOhjausMs)) {
    // One of the opening's own requests went unanswered.
    return Virhe(ftdi_koodi::kEiAukea, LIBUSB_ERROR_TIMEOUT);
  }
  if (tulos < 0) {
    const int usb = MiksiEiAukea(valittu);
    // ftdi_usb_open_dev's -3 means a failed configuration, not a missing device.
    return Virhe(tulos == ftdi_koodi::kEiLöydy ? ftdi_koodi::kEiAukea : tulos, usb);
  }
  // libftdi names the endpoints from the adapter's side; the direction bit
  // of each address says which is which.
  Virta& v = *virta_;
  v.konteksti = ftdi_->usb_ctx;
  v.kahva = ftdi_->usb_dev;
  const bool sisäänIn = (ftdi_->in_ep & LIBUSB_ENDPOINT_IN) != 0;
  v.kirjoitusPiste = static_cast<unsigned char>(sisäänIn ? ftdi_->out_ep : ftdi_->in_ep);
  v.lukuPiste = static_cast<unsigned char>(sisäänIn ? ftdi_->in_ep : ftdi_->out_ep);
  v.paketti = ftdi_->max_packet_size > ftdi_paketit::kTilatavuja
                  ? ftdi_->max_packet_size
                  : 64;  // full speed, should the library not know
  v.luvut.clear();       // their buffers are sized for this device's packets
  väylä_ = libusb_get_bus_number(valittu);
  osoite_ = libusb_get_device_address(valittu);
  auki_ = true;
  vastaamaton_ = false;
  usbVirhe_ = 0;
  teksti_.clear();
  return 0;
}

void LibFtdiLaite::Sulje() {
  if (!auki_) return;
  Pysäytä();  // nothing freed that libusb still holds
  virta_->näytteet.Tyhjennä();
  auki_ = false;
  // ftdi_sio back on the device, unless the device stopped answering: the
  // driver's set-up would wait on it for seconds inside this call, and the
  // device comes back to the driver when it is plugged in again.
  ftdi_->module_detach_mode =
      vastaamaton_ ? AUTO_DETACH_SIO_MODULE : AUTO_DETACH_REATACH_SIO_MODULE;
  ftdi_usb_close(ftdi_);
  ftdi_->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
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
  return Ohjaus([&] { return ftdi_set_bitmode(ftdi_, suunnat, tila); });
}

int LibFtdiLaite::AsetaNopeus(int nopeus) {
  return Ohjaus([&] { return ftdi_set_baudrate(ftdi_, nopeus); });
}

int LibFtdiLaite::AsetaLatenssi(uint8_t ms) {
  return Ohjaus([&] { return ftdi_set_latency_timer(ftdi_, ms); });
}

int LibFtdiLaite::TyhjennäLuku() {
  return Ohjaus([&] {
    virta_->näytteet.Tyhjennä();
    return ftdi_tciflush(ftdi_);
  });
}

// The exchanges run on the program's own bulk transfers on libftdi's libusb
// handle rather than on libftdi's submit calls, whose ftdi_transfer_data_done
// polls libusb with a zero timeout and so keeps a CPU core busy for the whole
// job, and which give one read per write. Here the thread waits in
// libusb_handle_events_timeout_completed with a timeout of kHerätysMs: on
// Linux libusb blocks in poll() on the device's usbfs file descriptor and its
// own event descriptors, and the kernel wakes it when a transfer completes
// (its URBs reaped). Between completions the thread sleeps. The IN transfer
// asks for just the whole packets that carry the oldest unfinished
// exchange's samples still to come (ftdi_paketit::Pyyntö, at most
// kPakettejaKerralla), so a stream wakes it once per that many packets, and
// a short packet, which the adapter sends at the latest when its 1 ms
// latency timer runs out, at most once a millisecond: microseconds of work
// for each wake-up, nothing like a core.
//
// The OUT transfers of the exchanges begun queue on the endpoint in order,
// and the host controller sends each as soon as the one before has gone, so
// the adapter drives one exchange's bytes straight after the last one's
// while the host is still collecting that one's samples.
//
// A transfer has no timeout of its own (a long program at the slowest rate
// takes longer than any fixed one); instead the exchanges fail when no
// sample has come and no write has ended for kAikakatkaisuMs. A stalled
// adapter still sends status packets every millisecond, so a libusb timeout
// on the IN transfer would never fire anyway.
int LibFtdiLaite::Aloita(const uint8_t* ulos, int määrä) {
  if (!auki_) return Virhe(ftdi_koodi::kLaitePoissa, 0);
  Virta& v = *virta_;
  if (v.virhe != 0) {
    // Nothing begins behind a failure until every exchange it ended is finished.
    if (!v.lähdöt.empty()) return Ilmoita();
    v.virhe = 0;
    v.kerrottu = false;
  }
  if (määrä < 0) {
    usbVirhe_ = 0;
    teksti_ = Merkkijono(libusb_strerror(LIBUSB_ERROR_INVALID_PARAM));
    return LIBUSB_ERROR_INVALID_PARAM;
  }

  auto lähtö = std::make_unique<Virta::Lähtö>();
  lähtö->virta = &v;
  lähtö->määrä = static_cast<size_t>(määrä);
  lähtö->tavut.assign(ulos, ulos + määrä);
  if (määrä > 0) {
    lähtö->siirto = libusb_alloc_transfer(0);
    if (lähtö->siirto == nullptr) {
      v.Kaatui(LIBUSB_ERROR_NO_MEM);
      v.Korjaa();
      return Ilmoita();
    }
    libusb_fill_bulk_transfer(lähtö->siirto, v.kahva, v.kirjoitusPiste, lähtö->tavut.data(), määrä,
                              Virta::UlosValmis, lähtö.get(), 0);
  }
  // The read first, so that it is waiting when the first sample comes. Were
  // either refused, the exchange has not begun: whatever is in flight is
  // cancelled, reaped, and fails at its own Valmis.
  v.näytteet.Aloitettu(lähtö->määrä);
  int tulos = v.LueLisää();
  if (tulos == 0 && määrä > 0) {
    tulos = libusb_submit_transfer(lähtö->siirto);
    lähtö->kesken = tulos == 0;
  }
  if (tulos < 0) {
    v.Kaatui(tulos);
    v.Korjaa();
    return Ilmoita();
  }
  v.lähdöt.push_back(std::move(lähtö));
  return määrä;
}

long LibFtdiLaite::LukuKatkoja() const {
  return virta_->katkoja;
}

int LibFtdiLaite::Valmis(uint8_t* sisään, int määrä) {
  Virta& v = *virta_;
  if (v.lähdöt.empty()) {
    usbVirhe_ = 0;
    teksti_ = Merkkijono(libusb_strerror(LIBUSB_ERROR_NOT_FOUND));
    return LIBUSB_ERROR_NOT_FOUND;
  }
  const Virta::Lähtö& vanhin = *v.lähdöt.front();
  if (v.virhe == 0 && vanhin.määrä != static_cast<size_t>(std::max(0, määrä))) {
    v.Kaatui(LIBUSB_ERROR_INVALID_PARAM);  // its samples would not fit
  }
  v.Odota([&] { return v.virhe != 0 || (v.näytteet.VanhinSaapunut() && !vanhin.kesken); });
  if (v.virhe != 0) {
    v.Korjaa();
    v.lähdöt.pop_front();
    return Ilmoita();
  }
  v.näytteet.Ota(sisään);
  v.lähdöt.pop_front();  // its write has ended: libusb is done with it
  return määrä;
}

int LibFtdiLaite::Vaihda(const uint8_t* ulos, int määrä, uint8_t* sisään, int luettavia) {
  if (!auki_) return Virhe(ftdi_koodi::kLaitePoissa, 0);
  // Exchanges begun and not finished, as before any other call; the reads
  // kept queued without them stay, part of the stream this one begins.
  if (!virta_->lähdöt.empty() || luettavia != määrä) Pysäytä();
  if (luettavia == määrä) {
    const int tulos = Aloita(ulos, määrä);
    return tulos < 0 ? tulos : Valmis(sisään, määrä);
  }
  int tulos = LIBUSB_ERROR_INVALID_PARAM;
  int kirjoitettu = 0;
  if (luettavia == 0 && määrä > 0) {
    // A write alone: libusb's synchronous call, which sleeps in the same
    // event wait. Its samples stay in the adapter (and stall it once its
    // buffer is full) until TyhjennäLuku drops them.
    tulos = libusb_bulk_transfer(virta_->kahva, virta_->kirjoitusPiste,
                                 const_cast<unsigned char*>(ulos), määrä, &kirjoitettu,
                                 kAikakatkaisuMs);
    if (tulos == 0 && kirjoitettu == määrä) return määrä;
    if (tulos == 0) tulos = LIBUSB_ERROR_IO;
  }
  usbVirhe_ = tulos != LIBUSB_ERROR_INVALID_PARAM && !Paikalla() ? LIBUSB_ERROR_NO_DEVICE : tulos;
  teksti_ = Merkkijono(libusb_strerror(tulos));
  return tulos;
}

int LibFtdiLaite::Ilmoita() {
  Virta& v = *virta_;
  if (!v.kerrottu) {
    // Once per failure: the device list is walked only to tell an unplugged
    // adapter from a failed transfer.
    v.usbVirhe = !Paikalla() ? LIBUSB_ERROR_NO_DEVICE : v.virhe;
    v.kerrottu = true;
  }
  usbVirhe_ = v.usbVirhe;
  teksti_ = Merkkijono(libusb_strerror(v.virhe));
  return v.virhe;
}

void LibFtdiLaite::Pysäytä() {
  Virta& v = *virta_;
  if (v.lähdöt.empty() && !v.Kesken()) return;
  v.Kaatui(LIBUSB_ERROR_INTERRUPTED);
  v.Korjaa();
  v.lähdöt.clear();
  v.näytteet.Tyhjennä();
  v.virhe = 0;
  v.kerrottu = false;
}

}  // namespace sirutin
