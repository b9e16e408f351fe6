// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 629/675 and 630/676's commands: those of the 628A family
// (komennot_vain_ohjelmointi.h), with Begin Programming Only 0x18 ended by
// End Programming 0x0A (Piiri::lopetus), a data byte erased before it is
// programmed (DS41191D §2.3.1.7), and the factory calibration: a new chip
// holds its OSCCAL word (a RETLW) at the row's Piiri::oscCal and band-gap
// bits (Piiri::bandGap) in its configuration word. The bulk erase takes
// both, like any other word: keeping them is the programmer's job.

#include "sim/komennot_vain_ohjelmointi.h"

namespace sirutin {

class KalibroidutKomennot final : public VainOhjelmointiKomennot {
 public:
  using VainOhjelmointiKomennot::VainOhjelmointiKomennot;

  void Tehtaalta(SirunMuistit& muisti) override;

 protected:
  bool DatatavuPoistetaanEnsin() const override { return true; }
};

}  // namespace sirutin
