// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The millisecond tick counter behind every wait. The real one follows a
// monotonic clock; tests use a fake that moves only when someone waits, so a
// 40-second write runs in a blink and a simulated chip sees the same time.

#include <cstdint>

namespace sirutin {

class Kello {
 public:
  virtual ~Kello() = default;
  // Milliseconds since an arbitrary start, modulo 2^32.
  virtual uint32_t GetTickCount() = 0;
  // Called between two readings of a wait that still has `jäljellä`
  // milliseconds to go: sleep briefly so the wait does not burn a core, but
  // wake well before the next tick that could end it.
  virtual void Torku(uint32_t jäljellä) = 0;
};

// The real counter: std::chrono::steady_clock in milliseconds.
class TodellinenKello final : public Kello {
 public:
  uint32_t GetTickCount() override;
  void Torku(uint32_t jäljellä) override;
};

// A simulated counter that more than the waits can move: a simulated USB
// adapter moves it by the time its transfers take.
class SiirrettäväKello : public Kello {
 public:
  virtual void Siirrä(uint32_t ms) = 0;
};

// A counter that moves only by Torku (one millisecond a call) or Siirrä.
class TestiKello final : public SiirrettäväKello {
 public:
  explicit TestiKello(uint32_t alku = 0) : nyt_(alku) {}
  uint32_t GetTickCount() override { return nyt_; }
  void Torku(uint32_t) override { ++nyt_; }
  void Siirrä(uint32_t ms) override { nyt_ += ms; }

 private:
  uint32_t nyt_;
};

// A simulated counter for whole jobs: time moves only when somebody waits or
// a simulated transfer takes time, and a wait ends in one step. A simulated
// chip checks its programming times against the same counter, so it sees
// exactly the waits that a real chip would.
class HyppäväKello final : public SiirrettäväKello {
 public:
  uint32_t GetTickCount() override { return nyt_; }
  void Torku(uint32_t jäljellä) override { nyt_ += jäljellä > 0 ? jäljellä : 1; }
  void Siirrä(uint32_t ms) override { nyt_ += ms; }

 private:
  uint32_t nyt_ = 0;
};

}  // namespace sirutin
