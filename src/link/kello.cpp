// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/kello.h"

#include <chrono>
#include <thread>

namespace sirutin {

uint32_t TodellinenKello::GetTickCount() {
  const auto nyt = std::chrono::steady_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(nyt).count();
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));  // modulo 2^32, as the counter wraps
}

void TodellinenKello::Torku(uint32_t jäljellä) {
  // The tick that ends the wait is between jäljellä - 1 and jäljellä ms away.
  // Sleep the part that is surely before it in one go; within its last
  // millisecond take short naps, so the wait still ends within a fraction of a
  // millisecond of that tick while the CPU stays almost idle.
  if (jäljellä > 1) {
    std::this_thread::sleep_for(std::chrono::milliseconds(jäljellä - 1));
  } else {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

}  // namespace sirutin
