#pragma once
// A model of libusb-1.0 and libftdi1 for testing LibFtdiLaite without an
// adapter: the libraries' functions that libftdi_laite.cpp calls, defined as
// extern "C" functions over the real headers, so the test program links the
// model in their place. It models
// - transfers queued in order on each endpoint: the adapter drives the OUT
//   transfers' bytes one after another, in random cuts, while its sample
//   buffer has room, and each byte becomes one sample (Näyte); the end of
//   a write driven is reported at once or some events later, possibly after
//   its samples have come;
// - the IN stream: packets of `paketti` bytes, each with 2 status bytes, full
//   packets as the samples come and a short one (the adapter's latency
//   timer) only when nothing more is being driven or its buffer is full;
// - cancellation: a cancelled transfer comes back CANCELLED at the next event;
// - unplugging at a chosen event: the writes already driven come back
//   COMPLETED, the read `irtiTila` and the other writes NO_DEVICE;
//   submissions fail and the device leaves the device list;
// - a stalled adapter (nothing driven, nothing sent back, only cancellations);
// - a failing OUT transfer (the n-th comes back STALL, or short);
// - cancellations that never come back (the event wait only sleeps);
// - time: when nothing comes, the event wait sleeps its timeout, as
//   libusb's does, so a stall takes the code's whole timeout (seconds).
// One event wait hands back at most one transfer. Breaches of libusb's rules
// (a transfer freed while in flight, two IN transfers in flight, a setting
// made while transfers are in flight) are recorded in `rikkeet`, never
// aborted on, so that a test can assert there are none.

#include <libusb.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace sirutin::libusb_malli {

struct Malli {
  // What the test sets.
  size_t paketti = 64;          // the IN endpoint's packet size
  size_t puskuriKoko = 384;     // the adapter's sample buffer
  int irrotaTapahtumassa = -1;  // unplugged at this event wait (1 = the first)
  int kaatuvaUlos = -1;         // the OUT transfer with this index (0 = the first) stalls
  bool vajaaUlos = false;       // ... or ends COMPLETED with half its bytes sent
  // What an unplugging hands the IN transfer back with: NO_DEVICE, or an
  // error that does not name the cause.
  libusb_transfer_status irtiTila = LIBUSB_TRANSFER_NO_DEVICE;
  bool myöhässä = true;         // a write's end may be reported some events late
  bool jumissa = false;         // the adapter drives and sends nothing
  bool kuuro = false;           // cancelled transfers never come back
  std::mt19937 satunnainen{1};  // the cuts of the adapter's driving

  // The libraries' state.
  std::set<libusb_transfer*> varatut;        // allocated and not freed
  std::set<libusb_transfer*> lennossa;       // submitted, callback not yet run
  std::set<libusb_transfer*> perutut;        // cancelled, callback not yet run
  std::deque<libusb_transfer*> ulos;         // OUT transfers in submission order
  std::deque<libusb_transfer*> sisään;       // IN transfers
  size_t ulosKulutettu = 0;                  // bytes of the first OUT transfer already driven
  std::deque<libusb_transfer*> ajetut;       // OUT transfers driven, their end not yet reported
  std::map<libusb_transfer*, int> täytetty;  // bytes of an IN transfer filled so far
  std::deque<uint8_t> puskuri;               // samples in the adapter
  int ulosIndeksi = 0;                       // OUT transfers ended so far
  int tapahtumia = 0;                        // event waits so far
  bool irti = false;
  bool irrotettuKesken = false;  // unplugged with a transfer in flight
  std::vector<std::string> rikkeet;
};

// The model, reset for each test by Nollaa.
Malli& M();
// A fresh model; transfers the last test left in flight (abandoned to
// libusb) are handed back to their callbacks and freed first.
void Nollaa();
// The sample the adapter returns for a byte it drives.
uint8_t Näyte(uint8_t tavu);
// Transfers in flight whose owner still waits for them, i.e. not abandoned
// (an abandoned transfer's user_data is null).
size_t Odotettuja();
// Allocated transfers not freed, abandoned ones excepted.
size_t Vuotaneita();
// Bytes of the OUT transfers queued and not yet driven.
size_t UlosJonossa();
// Hands the transfers still in flight back to their callbacks, as libusb
// would when the device is finally closed, and frees the abandoned ones.
void PalautaOrvot();

}  // namespace sirutin::libusb_malli
