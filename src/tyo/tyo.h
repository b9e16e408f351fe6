// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the write and the read jobs share with the front end that runs them:
// how a job ended, and the parts every job leaves to the front end (opening
// the port, identifying the chip in it).

#include <optional>

#include "link/linkki.h"
#include "state/ikkuna.h"
#include "tyo/sirunvalinta.h"

namespace sirutin {

// How a job ended. Every refusal and failure has shown its message.
enum class Työntulos {
  Valmis,
  Keskeytetty,  // the user stopped it
  Epäonnistui,  // the chip was refused, a check failed or the port failed
  VääräKäyttö,  // refused for the options given (sirutin-cli's exit 2)
};

// How a job ended, from how its write or read sequence ended
// (KirjoituksenTulos, LuvunTulos: Valmis, Keskeytetty, Epäonnistui).
template <class Tulos>
Työntulos TyönTulos(Tulos tulos) {
  if (tulos == Tulos::Valmis) return Työntulos::Valmis;
  return tulos == Tulos::Keskeytetty ? Työntulos::Keskeytetty : Työntulos::Epäonnistui;
}

// The front end's side of a job.
class Työnosapuoli {
 public:
  virtual ~Työnosapuoli() = default;

  // Messages, progress and the selections the job reads.
  virtual Ikkuna& ikkuna() = 0;
  // Opens the port, with the front end's own checks of `valinta` (the
  // choice known before the chip is asked) before it. Nothing when it is
  // open; else how the job ends.
  virtual std::optional<Työntulos> AvaaPortti(const Sirunvalinta& valinta) = 0;
  // The link to the chip, once the port is open.
  virtual Linkki& linkki() = 0;
  // Identifies the chip on the open port with a reset of its own, refuses
  // one the job must not touch (the message shown, or the user said no) and
  // completes `valinta` with what the chip told. Nothing to go on; else how
  // the job ends.
  virtual std::optional<Työntulos> Tunnista(Sirunvalinta& valinta) = 0;
};

}  // namespace sirutin
