// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clock for the in-process tests of a job stopped by a signal.

#include <csignal>
#include <cstdint>
#include <utility>
#include <vector>

#include "link/kello.h"

namespace sirutin::cli {

// The simulated chip's clock, which sends `signaalit` to this process once
// the job's time passes `hetki` ms: Ctrl-C, or what a session or a service
// manager sends. It can be moved, so it serves behind the simulated FTDI
// adapter too.
class SignaaliKello final : public SiirrettäväKello {
 public:
  SignaaliKello(uint32_t hetki, std::vector<int> signaalit)
      : hetki_(hetki), signaalit_(std::move(signaalit)) {}
  uint32_t GetTickCount() override {
    if (!lähetetty_ && nyt_ >= hetki_) {
      lähetetty_ = true;
      for (int signaali : signaalit_) std::raise(signaali);
    }
    return nyt_;
  }
  void Torku(uint32_t jäljellä) override { nyt_ += jäljellä > 0 ? jäljellä : 1; }
  void Siirrä(uint32_t ms) override { nyt_ += ms; }
  bool lähetetty() const { return lähetetty_; }

 private:
  uint32_t hetki_;
  std::vector<int> signaalit_;
  uint32_t nyt_ = 0;
  bool lähetetty_ = false;
};

}  // namespace sirutin::cli
