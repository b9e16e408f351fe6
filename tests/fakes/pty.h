// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pseudo-terminal pair for the tests of the real serial port and of
// sirutin-cli on a terminal: `orja` is the device path a port (or a child's
// terminal) opens, `isäntä` the far end the test reads.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace sirutin::testi {

class Pty {
 public:
  Pty() {
    isäntä = posix_openpt(O_RDWR | O_NOCTTY);
    if (isäntä < 0 || grantpt(isäntä) != 0 || unlockpt(isäntä) != 0) return;
    char nimi[128];
    if (ptsname_r(isäntä, nimi, sizeof nimi) == 0) orja = nimi;
  }
  ~Pty() { SuljeIsäntä(); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool Kunnossa() const { return isäntä >= 0 && !orja.empty(); }
  // The device's far end goes away, as when an adapter is pulled out.
  void SuljeIsäntä() {
    if (isäntä >= 0) close(isäntä);
    isäntä = -1;
  }
  // Bytes that reached the far end, waiting up to `ms` for the first one.
  std::string Lue(int ms) {
    pollfd p{isäntä, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return {};
    char puskuri[64];
    const ssize_t n = read(isäntä, puskuri, sizeof puskuri);
    return n > 0 ? std::string(puskuri, static_cast<size_t>(n)) : std::string();
  }
  // Everything the far end holds now, without waiting.
  std::string LueKaikki() {
    std::string teksti;
    char puskuri[512];
    const int liput = fcntl(isäntä, F_GETFL);
    fcntl(isäntä, F_SETFL, liput | O_NONBLOCK);
    for (;;) {
      const ssize_t n = read(isäntä, puskuri, sizeof puskuri);
      if (n <= 0) break;
      teksti.append(puskuri, static_cast<size_t>(n));
    }
    fcntl(isäntä, F_SETFL, liput);
    return teksti;
  }

  int isäntä = -1;
  std::string orja;
};

}  // namespace sirutin::testi
