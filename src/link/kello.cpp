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
  // Far from the end: sleep all but the last millisecond in one go. Near it:
  // short naps, so the wait still ends within a fraction of a millisecond of
  // the tick that ends it.
  if (jäljellä > 2) {
    std::this_thread::sleep_for(std::chrono::milliseconds(jäljellä - 2));
  } else {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

}  // namespace sirutin
