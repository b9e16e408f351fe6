// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The packets in which an FTDI adapter sends its samples to the host. Every
// bulk-IN packet begins with two modem-status bytes and carries up to the
// endpoint's packet size less those two in samples (62 on a full-speed
// adapter, 510 on a high-speed one). A transfer of several packets holds them
// back to back, each full but the last. The adapter also sends a packet of
// status bytes alone each time its latency timer expires with nothing to
// send.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace sirutin::ftdi_paketit {

constexpr size_t kTilatavuja = 2;

// Appends to `näytteet` the samples of `pituus` bytes received in one
// bulk-IN transfer of `paketti`-byte packets, without the status bytes.
void LisääNäytteet(const uint8_t* raaka, size_t pituus, size_t paketti,
                   std::vector<uint8_t>& näytteet);

// The length of the next bulk-IN request while `puuttuu` samples are still
// to come: just the whole packets that carry them, at most `enintään`
// packets. A transfer ends when its request is filled or a short packet
// comes; a request longer than the samples would wait for the adapter's
// latency timer to send that short packet after the last full one.
size_t Pyyntö(size_t puuttuu, size_t paketti, size_t enintään);

// The samples of the exchanges in flight, in the one stream the adapter
// sends them in. The adapter drives the exchanges' bytes in the order they
// were written and returns one sample for each, so the samples belong to the
// exchanges by count alone: the oldest exchange's `määrä` bytes own the
// first `määrä` samples, the next exchange the ones after, however the
// packets and transfers cut the stream. Samples past every exchange begun
// stay for the next one.
class Näytejono {
 public:
  // An exchange of `määrä` bytes is on its way.
  void Aloitettu(size_t määrä);
  // One bulk-IN transfer's `pituus` bytes of `paketti`-byte packets came.
  void Saapui(const uint8_t* raaka, size_t pituus, size_t paketti);
  // Samples still to come for the exchanges begun.
  size_t Puuttuu() const;
  // Samples still to come before the oldest exchange not yet whole is: what
  // the next read asks for, so that it ends, and hands that exchange its
  // samples, while the exchanges behind it are still being driven.
  size_t PuuttuuVanhimmalta() const;
  // Exchanges begun and not yet taken.
  size_t Kesken() const { return määrät_.size(); }
  // Every sample of the oldest exchange has come.
  bool VanhinSaapunut() const;
  // Copies out the oldest exchange's samples and forgets it; its byte
  // count. Only after VanhinSaapunut().
  size_t Ota(uint8_t* sisään);
  // Samples that have ever come: grows while the stream moves.
  uint64_t Saapuneita() const { return saapuneita_; }
  // Drops every exchange and every sample.
  void Tyhjennä();

 private:
  std::deque<size_t> määrät_;      // the exchanges begun, oldest first
  std::vector<uint8_t> näytteet_;  // samples not yet taken, oldest first
  size_t halutaan_ = 0;            // the sum of määrät_
  uint64_t saapuneita_ = 0;
};

}  // namespace sirutin::ftdi_paketit
