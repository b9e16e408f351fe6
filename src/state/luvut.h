// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// 16-bit signed arithmetic as the programmer's counters use it. Every
// narrowing is explicit: a sum that does not fit is reported, never wrapped
// silently and never undefined behaviour.

#include <cstdint>
#include <optional>

namespace sirutin {

// The sum of two 16-bit values, or nothing when it leaves the 16-bit range.
inline std::optional<int16_t> Summa16(int32_t a, int32_t b) {
  const int32_t summa = a + b;
  if (summa < INT16_MIN || summa > INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(summa);
}

// The value clamped into the 16-bit signed range.
inline int16_t Rajaa16(int64_t arvo) {
  if (arvo < INT16_MIN) return INT16_MIN;
  if (arvo > INT16_MAX) return INT16_MAX;
  return static_cast<int16_t>(arvo);
}

// The low 16 bits taken as two's complement (as a 16-bit register holds them).
inline int16_t Ala16(int64_t arvo) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(arvo) & 0xFFFFu));
}

}  // namespace sirutin
