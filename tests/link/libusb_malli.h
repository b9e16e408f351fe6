// SPDX-License-Identifier: GPL-3.0-or-later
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
// - the IN stream: the IN transfers queued on the endpoint fill in order, in
//   packets of `paketti` bytes, each with 2 status bytes, full packets as
//   the samples come and a short one (the adapter's latency timer) only when
//   nothing more is being driven or its buffer is full. A buffer that fills
//   while no IN transfer is queued stops the adapter: counted in
//   `pysähdyksiä`;
// - the host's delay in handing a transfer back: with `kuittausViive`, a
//   transfer that has ended on the bus reaches its callback only that many
//   event waits later, while the adapter drives on;
// - cancellation: a cancelled transfer comes back CANCELLED at the next event;
// - unplugging at a chosen event: the writes already driven come back
//   COMPLETED, the read `irtiTila` and the other writes NO_DEVICE;
//   submissions fail and the device leaves the device list;
// - a stalled adapter (nothing driven, nothing sent back, only cancellations);
// - a failing OUT transfer (the n-th comes back STALL, or short);
// - cancellations that never come back (the event wait only sleeps);
// - time, on the model's clock (`kello`, which the code under test is given):
//   when nothing comes, the event wait moves it by its timeout, as libusb's
//   sleeps; a slow adapter (`kierrosMs`) takes that long for each transfer
//   handed back and each control request, and a control request slower
//   than libftdi's time-out fails after the time-out; with `tahti` the bytes
//   driven take their time too. Should a wait go on
//   for kAikaraja of the model's time, the model records it and lets the
//   adapter answer again, so that code that would wait for ever ends, and
//   fails, instead of hanging the test;
// - the adapter's mode (`bittitila`) and whether closing gave the device back
//   to the serial driver (`ajuriPalautettu`).
// One event wait hands back at most one transfer. Breaches of libusb's rules
// (a transfer freed while in flight, a setting made while transfers are in
// flight) are recorded in `rikkeet`, never aborted on, so that a test can
// assert there are none.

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

#include "link/kello.h"

namespace sirutin::libusb_malli {

constexpr uint32_t kAikaraja = 10 * 60 * 1000;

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
  uint32_t kierrosMs = 0;       // each transfer and control request takes this long
  long tahti = 0;               // bytes driven a second (0: in no time)
  int kuittausViive = 0;        // event waits between a transfer's end and its callback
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
  std::deque<std::pair<libusb_transfer*, int>> kuittaamatta;  // ended, callback in n waits
  uint32_t kertynyt = 0;                     // of the slow adapter's current transfer
  uint64_t ajoaika = 0;                      // of the bytes driven, in us not yet on the clock
  int ulosIndeksi = 0;                       // OUT transfers ended so far
  int tapahtumia = 0;                        // event waits so far
  bool irti = false;
  bool irrotettuKesken = false;  // unplugged with a transfer in flight
  long pysähdyksiä = 0;          // events the adapter stood with a full buffer and no reader
  int bittitila = -1;            // the last mode set (-1 none)
  int suljettu = 0;              // closings
  bool ajuriPalautettu = false;  // the last closing gave the device back to the driver
  TestiKello kello{0};           // the time the code under test sees
  uint32_t alku = 0;             // kello at Nollaa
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
// The IN transfers among them: the reads kept queued between exchanges.
size_t LukujaOdotettuja();
// Allocated transfers not freed, abandoned ones excepted.
size_t Vuotaneita();
// Bytes of the OUT transfers queued and not yet driven.
size_t UlosJonossa();
// Hands the transfers still in flight back to their callbacks, as libusb
// would when the device is finally closed, and frees the abandoned ones.
void PalautaOrvot();

}  // namespace sirutin::libusb_malli
