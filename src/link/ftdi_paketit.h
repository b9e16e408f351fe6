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

}  // namespace sirutin::ftdi_paketit
