// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's selections, read at the moment of use (never cached):
// the user may tick a check box while a write runs and the next word obeys it.

namespace sirutin {

class Valinnat {
 public:
  virtual ~Valinnat() = default;
  // Controller option i (0 = 16F84, 1 = 16F870/1/2, 2 = 16F873/4, 3 = 16F876/7) is selected.
  virtual bool optPIC(int i) const = 0;
  // Oscillator option i (0 = LP, 1 = XT, 2 = HS, 3 = RC) is selected.
  virtual bool optOsk(int i) const = 0;
  // Check box values: 1 ticked, 0 not ticked.
  virtual int chkVarmista() const = 0;
  virtual int chkKorjaus() const = 0;
  virtual int chkWatchDog() const = 0;
};

}  // namespace sirutin
