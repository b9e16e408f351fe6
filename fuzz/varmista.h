// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fuzz targets' check: a broken invariant is a crash that libFuzzer
// keeps as a finding, with the invariant's text on standard error.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "state/viestit.h"

namespace sirutin::fuzz {

[[noreturn]] inline void Rikottu(const char* ehto, const char* tiedosto, int rivi) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", tiedosto, rivi, ehto);
  std::abort();
}

#define VARMISTA(ehto) \
  ((ehto) ? static_cast<void>(0) : ::sirutin::fuzz::Rikottu(#ehto, __FILE__, __LINE__))

// For a target's own checks: their comparisons are no coverage to chase,
// and tracing them would only slow the run.
#define EI_KATTAVUUTTA __attribute__((no_sanitize("coverage")))

// Keeps every message shown.
class Kirjaaja final : public Viestit {
 public:
  void Virheviesti(const std::string& viesti) override { viestit.push_back(viesti); }
  std::vector<std::string> viestit;
};

}  // namespace sirutin::fuzz
