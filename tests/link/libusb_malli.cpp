// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/libusb_malli.h"

#include <ftdi.h>
#include <libusb.h>
#include <sys/time.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace sirutin::libusb_malli {
namespace {

// Stands in for the USB libraries on a single shared state, `malli`, which the extern "C"
// functions and the helpers here both change. Submitting puts a transfer in `lennossa` and on its
// endpoint's queue, and cancelling only marks it. The event wait then goes through Tapahtuma,
// which drives OUT bytes into `puskuri` as samples, packs samples into IN transfers and ends at
// most one transfer. An ended transfer passes through Irrota, which clears its queue entries, and
// Kuittaa, which runs its callback. Nollaa has to come before each test, since the state outlives
// them.
Malli malli;

// Fake handles: the code under test only passes them back.
libusb_context* const kKonteksti = reinterpret_cast<libusb_context*>(0x10);
libusb_device* const kLaite = reinterpret_cast<libusb_device*>(0x20);
libusb_device_handle* const kKahva = reinterpret_cast<libusb_device_handle*>(0x30);
constexpr unsigned char kLukuPiste = 0x81;       // libftdi's out_ep: the adapter's IN endpoint
constexpr unsigned char kKirjoitusPiste = 0x02;  // libftdi's in_ep
constexpr size_t kTilatavuja = 2;

bool Sisään(const libusb_transfer* siirto) {
  return (siirto->endpoint & LIBUSB_ENDPOINT_IN) != 0;
}

void Rike(const std::string& mitä) {
  malli.rikkeet.push_back(mitä);
}

// A setting reaches the device: nothing its caller still waits for may be in flight.
void Asetus(const char* kutsu) {
  // Only transfers with a non-null user_data count, so a setting made while abandoned transfers
  // are still in flight is no breach.
  if (Odotettuja() != 0) Rike(std::string(kutsu) + " siirtojen ollessa kesken");
}

// Takes a transfer off its endpoint.
void Irrota(libusb_transfer* siirto) {
  malli.täytetty.erase(siirto);
  malli.sisään.erase(std::remove(malli.sisään.begin(), malli.sisään.end(), siirto),
                     malli.sisään.end());
  // `ulosKulutettu` belongs to the front OUT transfer, so it is cleared while `siirto` can still
  // be recognised as the front, before the erase below. Otherwise the next transfer would start
  // part-way through its bytes.
  if (!malli.ulos.empty() && malli.ulos.front() == siirto) malli.ulosKulutettu = 0;
  malli.ajetut.erase(std::remove(malli.ajetut.begin(), malli.ajetut.end(), siirto),
                     malli.ajetut.end());
  malli.ulos.erase(std::remove(malli.ulos.begin(), malli.ulos.end(), siirto), malli.ulos.end());
}

// Runs a transfer's callback.
void Kuittaa(libusb_transfer* siirto) {
  // All bookkeeping is cleared before the callback runs, so the callback may submit the same
  // transfer again or free it. Were it still in `lennossa`, either would be recorded as a breach.
  malli.lennossa.erase(siirto);
  malli.perutut.erase(siirto);
  malli.kuittaamatta.erase(
      std::remove_if(malli.kuittaamatta.begin(), malli.kuittaamatta.end(),
                     [siirto](const auto& k) { return k.first == siirto; }),
      malli.kuittaamatta.end());
  siirto->callback(siirto);
}

// Hands a transfer back: it leaves its endpoint now, and reaches its
// callback now or, with kuittausViive, that many event waits later.
void Palauta(libusb_transfer* siirto, libusb_transfer_status tila) {
  Irrota(siirto);
  siirto->status = tila;
  // A failed transfer reports no bytes, whatever length the caller of Palauta had set. A COMPLETED
  // one keeps its `actual_length`, so that must be set beforehand.
  if (tila != LIBUSB_TRANSFER_COMPLETED) siirto->actual_length = 0;
  if (malli.kuittausViive > 0 && tila == LIBUSB_TRANSFER_COMPLETED) {
    // Until its delayed callback the transfer stays in `lennossa`, though it is off its endpoint:
    // freeing or resubmitting it is still a breach.
    malli.kuittaamatta.emplace_back(siirto, malli.kuittausViive);
    return;
  }
  Kuittaa(siirto);
}

uint32_t Millisekunteina(const timeval* odotus) {
  // Fractions of a millisecond are dropped: 1 s and 250 900 us give 1250, and a timeout under 1000
  // us does not move the clock at all.
  return static_cast<uint32_t>(odotus->tv_sec * 1000 + odotus->tv_usec / 1000);
}

// The event wait when nothing comes: the clock moves by its timeout, as
// libusb's sleeps.
int Nukkuu(const timeval* odotus) {
  malli.kello.Siirrä(Millisekunteina(odotus));
  return 0;
}

// A slow adapter: the event wait ends only when the transfer at hand has
// taken kierrosMs, the clock moving by the wait's timeout meanwhile. True
// when it may go on.
bool Kierros(const timeval* odotus) {
  Malli& m = malli;
  if (m.kierrosMs == 0) return true;
  // With `kierrosMs` 50 and waits of 20 ms, the first two waits move the clock 20 each and return
  // false. The third finds 10 left, moves the clock only by that, clears `kertynyt` and returns
  // true.
  const uint32_t jäljellä = m.kierrosMs - m.kertynyt;
  if (jäljellä > Millisekunteina(odotus)) {
    m.kello.Siirrä(Millisekunteina(odotus));
    m.kertynyt += Millisekunteina(odotus);
    return false;
  }
  m.kello.Siirrä(jäljellä);
  m.kertynyt = 0;
  return true;
}

// A control request of a slow adapter: false, after libftdi's time-out, when
// it takes longer than that.
bool Ohjaus(const ftdi_context* ftdi) {
  Malli& m = malli;
  const auto aikakatkaisu = static_cast<uint32_t>(ftdi->usb_write_timeout);
  if (m.kierrosMs > aikakatkaisu) {
    m.kello.Siirrä(aikakatkaisu);
    return false;
  }
  m.kello.Siirrä(m.kierrosMs);
  return true;
}

// One packet of up to `määrä` samples at the IN transfer's end.
void Paketti(libusb_transfer* siirto, int& pituus, size_t määrä) {
  // The caller must make sure that `puskuri` holds `määrä` samples and that a packet still fits in
  // the buffer; neither is checked here. With `määrä` 0 the packet is the two status bytes alone.
  siirto->buffer[pituus] = 0x31;  // the modem and line status bytes
  siirto->buffer[pituus + 1] = 0x60;
  for (size_t i = 0; i < määrä; ++i) {
    siirto->buffer[pituus + 2 + static_cast<int>(i)] = malli.puskuri.front();
    malli.puskuri.pop_front();
  }
  pituus += static_cast<int>(kTilatavuja + määrä);
}

// One event: the first transfer that ends is handed back.
int Tapahtuma(const timeval* odotus) {
  Malli& m = malli;
  if (m.kuuro) return Nukkuu(odotus);
  // All the counts go down at each wait but only the front is looked at, as entries are appended
  // in the order the transfers ended. With a delay of 1, a transfer that ends in one wait gets its
  // callback in the next.
  for (auto& k : m.kuittaamatta) --k.second;
  if (!m.kuittaamatta.empty() && m.kuittaamatta.front().second <= 0) {
    Kuittaa(m.kuittaamatta.front().first);
    return 0;
  }
  // Cancellations come before the unplugged and stalled cases, so they still come back then.
  // `perutut` is ordered by pointer, so several come back in that order and not in the order they
  // were cancelled. Samples already packed into a cancelled read are lost with it.
  if (!m.perutut.empty()) {
    libusb_transfer* siirto = *m.perutut.begin();
    Irrota(siirto);
    siirto->status = LIBUSB_TRANSFER_CANCELLED;
    siirto->actual_length = 0;
    Kuittaa(siirto);
    return 0;
  }
  if (m.irti) {
    if (!m.ajetut.empty()) {
      Palauta(m.ajetut.front(), LIBUSB_TRANSFER_COMPLETED);
    } else if (!m.sisään.empty()) {
      Palauta(m.sisään.front(), m.irtiTila);
    } else if (!m.ulos.empty()) {
      Palauta(m.ulos.front(), LIBUSB_TRANSFER_NO_DEVICE);
    } else {
      return Nukkuu(odotus);
    }
    return 0;
  }
  if (m.jumissa) return Nukkuu(odotus);
  if (m.ulos.empty() && m.ajetut.empty() && m.sisään.empty()) return Nukkuu(odotus);
  // Nothing ends in this wait, but Kierros has moved the clock, so a caller that polls against a
  // deadline gets there.
  if (!Kierros(odotus)) return 0;
  // With `myöhässä`, an odd draw leaves the finished write unreported and lets the adapter go on,
  // so its samples may reach the reader before its own completion does.
  if (!m.ajetut.empty() && (!m.myöhässä || m.satunnainen() % 2 == 0)) {
    Palauta(m.ajetut.front(), LIBUSB_TRANSFER_COMPLETED);
    return 0;
  }

  // The adapter drives the queued bytes while its buffer has room.
  while (!m.ulos.empty() && m.puskuri.size() < m.puskuriKoko) {
    libusb_transfer* siirto = m.ulos.front();
    // The index counts writes ended by driving, not cancelled ones. The chosen write is caught
    // before any of its bytes are driven, so it yields no samples. Of 10 bytes it reports 5 when
    // `vajaaUlos` is set, while for a STALL Palauta sets the count to 0.
    if (m.ulosIndeksi == m.kaatuvaUlos) {
      ++m.ulosIndeksi;
      siirto->actual_length = siirto->length / 2;
      Palauta(siirto, m.vajaaUlos ? LIBUSB_TRANSFER_COMPLETED : LIBUSB_TRANSFER_STALL);
      return 0;
    }
    const size_t jäljellä = static_cast<size_t>(siirto->length) - m.ulosKulutettu;
    // The cut is at least 1, because the loop condition leaves room and a queued write has bytes
    // left, so the loop moves on each time. With 300 of 384 samples held and 150 bytes left, the
    // room of 84 limits a draw of 100.
    const size_t pala = std::min({m.puskuriKoko - m.puskuri.size(), jäljellä,
                                  static_cast<size_t>(1 + m.satunnainen() % 100)});
    for (size_t i = 0; i < pala; ++i)
      m.puskuri.push_back(Näyte(siirto->buffer[m.ulosKulutettu + i]));
    m.ulosKulutettu += pala;
    if (m.tahti > 0) {
      // Whole milliseconds go to the clock and the rest is carried over, so small cuts lose no
      // time to rounding. At `tahti` 3000, 10 bytes take 3333 us: the clock moves 3 ms and 333 us
      // stay.
      m.ajoaika += pala * 1000000 / static_cast<uint64_t>(m.tahti);
      m.kello.Siirrä(static_cast<uint32_t>(m.ajoaika / 1000));
      m.ajoaika %= 1000;
    }
    // Counted once, when the buffer fills with no read queued; later waits with the buffer still
    // full do not enter this loop.
    if (m.puskuri.size() >= m.puskuriKoko && m.sisään.empty()) ++m.pysähdyksiä;
    if (m.ulosKulutettu == static_cast<size_t>(siirto->length)) {
      ++m.ulosIndeksi;
      siirto->actual_length = siirto->length;
      m.ulos.pop_front();
      m.ulosKulutettu = 0;
      m.ajetut.push_back(siirto);
    }
  }
  if (m.sisään.empty()) {
    if (!m.ajetut.empty()) {
      Palauta(m.ajetut.front(), LIBUSB_TRANSFER_COMPLETED);
      return 0;
    }
    // Writes left here mean a full buffer that no read empties. The wait then returns at once
    // without sleeping.
    return m.ulos.empty() ? Nukkuu(odotus) : 0;
  }
  // Full packets as the samples fill them; a short one (the latency timer)
  // only when nothing more is being driven or the buffer is full.
  libusb_transfer* siirto = m.sisään.front();
  // A new transfer starts at 0, and the reference keeps its fill level from one event to the next.
  int& pituus = m.täytetty[siirto];
  const size_t tilaa = m.paketti - kTilatavuja;
  while (pituus < siirto->length && m.puskuri.size() >= tilaa) Paketti(siirto, pituus, tilaa);
  bool loppui = pituus == siirto->length;
  // With 384 samples, no more writes and a 512-byte read, six packets of 62 samples leave 12, and
  // a short packet of 14 bytes ends the read at 398. The full-buffer case matters when
  // `puskuriKoko` is below one packet's samples: without it neither side could go on.
  if (!loppui && (m.ulos.empty() || m.puskuri.size() >= m.puskuriKoko)) {
    Paketti(siirto, pituus, std::min(tilaa, m.puskuri.size()));
    loppui = true;
  }
  if (loppui) {
    // Copied out before Palauta, whose Irrota erases the map entry that `pituus` refers to.
    siirto->actual_length = pituus;
    Palauta(siirto, LIBUSB_TRANSFER_COMPLETED);
  } else if (!m.ajetut.empty()) {
    Palauta(m.ajetut.front(), LIBUSB_TRANSFER_COMPLETED);
  }
  return 0;
}

}  // namespace

Malli& M() {
  return malli;
}

void Nollaa() {
  PalautaOrvot();
  for (libusb_transfer* siirto : malli.varatut) std::free(siirto);
  // Read before the reset, which replaces the clock as well. The orphans above must go first too,
  // since their callbacks need the old state.
  const uint32_t nyt = malli.kello.GetTickCount();
  malli = Malli{};
  malli.kello = TestiKello(nyt);  // one clock for the whole test program
  malli.alku = nyt;
}

uint8_t Näyte(uint8_t tavu) {
  // Multiplying by an odd number modulo 256 keeps different bytes different, so a changed byte
  // shows in its sample: 40 gives 283, stored as 27.
  return static_cast<uint8_t>(tavu * 7 + 3);
}

size_t Odotettuja() {
  return static_cast<size_t>(std::count_if(malli.lennossa.begin(), malli.lennossa.end(),
                                           [](auto* s) { return s->user_data != nullptr; }));
}

size_t LukujaOdotettuja() {
  return static_cast<size_t>(std::count_if(malli.lennossa.begin(), malli.lennossa.end(), [](auto* s) {
    return s->user_data != nullptr && sirutin::libusb_malli::Sisään(s);
  }));
}

size_t Vuotaneita() {
  return static_cast<size_t>(std::count_if(malli.varatut.begin(), malli.varatut.end(), [](auto* s) {
    // An abandoned transfer is excepted only while in flight. One that was allocated and never
    // submitted counts, even with a null user_data.
    return !(malli.lennossa.count(s) != 0 && s->user_data == nullptr);
  }));
}

size_t UlosJonossa() {
  size_t tavuja = 0;
  for (const auto* siirto : malli.ulos) tavuja += static_cast<size_t>(siirto->length);
  // Cannot go below zero: `ulosKulutettu` is cleared whenever the front write leaves the queue.
  return tavuja - malli.ulosKulutettu;
}

void PalautaOrvot() {
  // A copy, because Kuittaa erases from `lennossa` and a callback may change it further.
  const std::vector<libusb_transfer*> orvot(malli.lennossa.begin(), malli.lennossa.end());
  for (libusb_transfer* siirto : orvot) {
    // Read before the callback, which may free a transfer that still has an owner. A callback must
    // not free one whose user_data is null, as that is done below.
    const bool hylätty = siirto->user_data == nullptr;
    Irrota(siirto);
    siirto->status = LIBUSB_TRANSFER_CANCELLED;
    siirto->actual_length = 0;
    Kuittaa(siirto);
    if (hylätty) {  // nobody else ever frees it
      malli.varatut.erase(siirto);
      std::free(siirto);
    }
  }
}

}  // namespace sirutin::libusb_malli

using namespace sirutin::libusb_malli;

extern "C" {

// libftdi1: one adapter on the bus, opened as a full-speed device.
struct ftdi_context* ftdi_new(void) {
  auto* ftdi = static_cast<ftdi_context*>(std::calloc(1, sizeof(ftdi_context)));
  ftdi->usb_ctx = kKonteksti;
  return ftdi;
}
void ftdi_free(struct ftdi_context* ftdi) {
  std::free(ftdi);
}
const char* ftdi_get_error_string(struct ftdi_context*) {
  return "ftdi-virhe";
}
int ftdi_usb_find_all(struct ftdi_context*, struct ftdi_device_list** lista, int, int) {
  *lista = static_cast<ftdi_device_list*>(std::calloc(1, sizeof(ftdi_device_list)));
  (*lista)->dev = kLaite;
  return 1;
}
void ftdi_list_free(struct ftdi_device_list** lista) {
  std::free(*lista);
  *lista = nullptr;
}
int ftdi_usb_get_strings(struct ftdi_context*, struct libusb_device*, char*, int, char*, int, char*,
                         int) {
  return 0;
}
int ftdi_usb_open_dev(struct ftdi_context* ftdi, struct libusb_device*) {
  // Its own two requests: the reset and the baud rate.
  if (!sirutin::libusb_malli::Ohjaus(ftdi) || !sirutin::libusb_malli::Ohjaus(ftdi)) return -6;
  ftdi->usb_dev = kKahva;
  ftdi->in_ep = kKirjoitusPiste;
  ftdi->out_ep = kLukuPiste;
  ftdi->max_packet_size = static_cast<unsigned int>(M().paketti);
  return 0;
}
int ftdi_usb_close(struct ftdi_context* ftdi) {
  Asetus("ftdi_usb_close");
  ++M().suljettu;
  M().ajuriPalautettu = ftdi->module_detach_mode == AUTO_DETACH_REATACH_SIO_MODULE;
  return 0;
}
int ftdi_set_bitmode(struct ftdi_context* ftdi, unsigned char, unsigned char tila) {
  Asetus("ftdi_set_bitmode");
  // An unplugged adapter fails at once without moving the clock, and `bittitila` changes only when
  // the request succeeds.
  if (M().irti) return -2;
  if (!sirutin::libusb_malli::Ohjaus(ftdi)) return -1;
  M().bittitila = tila;
  return 0;
}
int ftdi_set_baudrate(struct ftdi_context* ftdi, int) {
  Asetus("ftdi_set_baudrate");
  if (M().irti) return -2;
  return sirutin::libusb_malli::Ohjaus(ftdi) ? 0 : -2;
}
int ftdi_set_latency_timer(struct ftdi_context* ftdi, unsigned char) {
  Asetus("ftdi_set_latency_timer");
  if (M().irti) return -3;
  return sirutin::libusb_malli::Ohjaus(ftdi) ? 0 : -2;
}
int ftdi_tciflush(struct ftdi_context* ftdi) {
  Asetus("ftdi_tciflush");
  if (M().irti) return -1;
  if (!sirutin::libusb_malli::Ohjaus(ftdi)) return -1;
  // Drops only the samples still in the adapter; those already packed into a queued read stay
  // there.
  M().puskuri.clear();
  return 0;
}

// libusb-1.0.
uint8_t libusb_get_bus_number(libusb_device*) {
  return 1;
}
uint8_t libusb_get_device_address(libusb_device*) {
  return 5;
}
int libusb_open(libusb_device*, libusb_device_handle**) {
  return LIBUSB_ERROR_ACCESS;
}
void libusb_close(libusb_device_handle*) {}
int libusb_kernel_driver_active(libusb_device_handle*, int) {
  return 0;
}
int libusb_claim_interface(libusb_device_handle*, int) {
  return 0;
}
int libusb_release_interface(libusb_device_handle*, int) {
  return 0;
}
ssize_t libusb_get_device_list(libusb_context*, libusb_device*** lista) {
  *lista = static_cast<libusb_device**>(std::calloc(2, sizeof(libusb_device*)));
  // The list is allocated even when empty, as the caller still frees it. The zeroed second entry
  // ends it when the device is present.
  if (M().irti) return 0;
  (*lista)[0] = kLaite;
  return 1;
}
void libusb_free_device_list(libusb_device** lista, int) {
  std::free(lista);
}

libusb_transfer* libusb_alloc_transfer(int) {
  auto* siirto = static_cast<libusb_transfer*>(std::calloc(1, sizeof(libusb_transfer)));
  M().varatut.insert(siirto);
  return siirto;
}
void libusb_free_transfer(libusb_transfer* siirto) {
  if (siirto == nullptr) return;
  Malli& m = M();
  if (m.varatut.count(siirto) == 0) {
    Rike("libusb_free_transfer: tuntematon siirto");
    return;
  }
  if (m.lennossa.count(siirto) != 0) {
    Rike("libusb_free_transfer: siirto kesken");  // kept: libusb still holds it
    return;
  }
  m.varatut.erase(siirto);
  std::free(siirto);
}
int libusb_submit_transfer(libusb_transfer* siirto) {
  Malli& m = M();
  if (m.lennossa.count(siirto) != 0) {
    Rike("libusb_submit_transfer: siirto jo kesken");
    return LIBUSB_ERROR_BUSY;
  }
  if (m.irti) return LIBUSB_ERROR_NO_DEVICE;
  if (sirutin::libusb_malli::Sisään(siirto)) {
    // Tapahtuma relies on this: it writes whole packets while the fill is below `length`, so 100
    // bytes with 64-byte packets would overrun the buffer.
    if (siirto->length <= 0 || static_cast<size_t>(siirto->length) % m.paketti != 0) {
      Rike("libusb_submit_transfer: IN-siirto ei ole kokonaisia paketteja");
      return LIBUSB_ERROR_INVALID_PARAM;
    }
    m.sisään.push_back(siirto);
  } else {
    if (siirto->length <= 0) {
      Rike("libusb_submit_transfer: tyhjä OUT-siirto");
      return LIBUSB_ERROR_INVALID_PARAM;
    }
    m.ulos.push_back(siirto);
  }
  m.lennossa.insert(siirto);
  return 0;
}
int libusb_cancel_transfer(libusb_transfer* siirto) {
  Malli& m = M();
  if (m.lennossa.count(siirto) == 0 || m.perutut.count(siirto) != 0) return LIBUSB_ERROR_NOT_FOUND;
  // Ended on the bus, not yet handed back: it comes back as it ended.
  if (std::any_of(m.kuittaamatta.begin(), m.kuittaamatta.end(),
                  [siirto](const auto& k) { return k.first == siirto; })) {
    return LIBUSB_ERROR_NOT_FOUND;
  }
  // Only a mark: the callback runs in a later event wait, and until then the transfer must not be
  // freed.
  m.perutut.insert(siirto);
  return 0;
}
const char* libusb_strerror(int) {
  return "usb-virhe";
}

// A write alone: its samples stay in the adapter; what does not fit stalls it.
int libusb_bulk_transfer(libusb_device_handle*, unsigned char piste, unsigned char* tavut,
                         int määrä, int* siirretty, unsigned int) {
  Malli& m = M();
  *siirretty = 0;
  if (m.irti) return LIBUSB_ERROR_NO_DEVICE;
  if ((piste & LIBUSB_ENDPOINT_IN) != 0 || Odotettuja() != 0) {
    Rike("libusb_bulk_transfer: väärä päätepiste tai siirtoja kesken");
  }
  while (*siirretty < määrä && m.puskuri.size() < m.puskuriKoko) {
    m.puskuri.push_back(sirutin::libusb_malli::Näyte(tavut[(*siirretty)++]));
  }
  // A write that fills the buffer reports a time-out with the count that did fit, and the model's
  // clock does not move.
  return *siirretty == määrä ? 0 : LIBUSB_ERROR_TIMEOUT;
}

int libusb_handle_events_timeout_completed(libusb_context* konteksti, struct timeval* odotus,
                                           int*) {
  Malli& m = M();
  if (konteksti != kKonteksti) Rike("libusb_handle_events_timeout_completed: väärä konteksti");
  // Counted before comparing, so 1 means the first wait and the default -1 never matches. That
  // same wait already behaves as unplugged.
  if (++m.tapahtumia == m.irrotaTapahtumassa) {
    m.irti = true;
    m.irrotettuKesken = !m.lennossa.empty();
  }
  // The limit runs from Nollaa, not from the start of one wait, and the unsigned difference stays
  // right when the tick counter wraps.
  if (static_cast<uint32_t>(m.kello.GetTickCount() - m.alku) > kAikaraja &&
      (m.jumissa || m.kuuro || m.kierrosMs > 0)) {
    sirutin::libusb_malli::Rike("malli: odotus ei päättynyt aikarajassa");
    m.jumissa = m.kuuro = false;
    m.kierrosMs = 0;
  }
  return sirutin::libusb_malli::Tapahtuma(odotus);
}

}  // extern "C"
