// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the simulated chip's parts (the core in siru_ydin.cpp, the command
// sets in komennot_*.cpp, the 16F84/87x bulk erases in simuloitu_poisto.cpp,
// the serial port in simuloitu_siru.cpp) share: the command codes as the chip
// knows them (its own copy, an independent check of the programmer's), the
// erased values, the configuration addresses and the times. Only those files
// include it.

#include <cstdint>

namespace sirutin::sirun_koodit {

constexpr int kKonfigAlku = 0x2000;
constexpr int kKonfigSana = 0x2007;
constexpr uint16_t kSana = 0x3FFF;  // 14 bits; also the erased program word
constexpr uint8_t kTyhjäTavu = 0xFF;

constexpr int kLataaKonfig = 0x00;
constexpr int kLataaOhjelma = 0x02;
constexpr int kLataaData = 0x03;
constexpr int kLueOhjelma = 0x04;
constexpr int kLueData = 0x05;
constexpr int kSeuraavaOsoite = 0x06;
constexpr int kPoistonAlku1 = 0x01;  // Bulk Erase Setup1 (16F84/84A, 16F87x)
constexpr int kPoistonAlku2 = 0x07;  // Bulk Erase Setup2
// Begin Erase/Programming (16F84/87x), Begin Programming (Only) on the newer
// chips, Begin Erase on the 818/88.
constexpr int kAloitaOhjelmointi = 0x08;
constexpr int kPoistaOhjelma = 0x09;    // Bulk Erase Program Memory
constexpr int kLopeta675 = 0x0A;        // End Programming of the 629/675
constexpr int kPoistaData = 0x0B;       // Bulk Erase Data Memory
constexpr int kLopeta = 0x17;           // End Programming
constexpr int kVainOhjelmointi = 0x18;  // Begin Programming Only, externally timed
constexpr int kPiiriPoisto = 0x1F;      // Chip Erase

// A time in microseconds (Ajat) as whole milliseconds, rounded up.
inline uint32_t Ms(uint32_t mikrot) {
  return (mikrot + 999) / 1000;
}

// Milliseconds from `alku` to `nyt` on the wrapping 32-bit counter; negative
// when `alku` lies ahead (a reset byte queued behind another).
inline int32_t Kulunut(uint32_t nyt, uint32_t alku) {
  return static_cast<int32_t>(nyt - alku);
}

}  // namespace sirutin::sirun_koodit
