// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The failure of a port that stopped answering in the middle of a job.

#include <string>

#include "link/linkki.h"
#include "state/viestit.h"

namespace sirutin {

// The port stopped answering in the middle of a transfer (a pulled USB
// adapter): the failure names `toiminto` ("Ohjelmointi", "Luku") and the
// port's own cause.
Virhe PortinKatkos(Linkki& linkki, const std::string& toiminto);

// The failure shown through `viestit`, the port closed first so that the
// next operation opens it afresh (and says so plainly if it is still gone).
void IlmoitaPorttiVika(Linkki& linkki, Viestit& viestit, const std::string& toiminto);

// A line operation has failed and no message has told it yet. A failure
// told is closed with its message: by IlmoitaPorttiVika, by a job's end, and
// by a reset that could not be sent (Linkki::Resetoi shows the port's
// message itself), so a job that stops there shows one message, not two.
bool KertomatonPorttiVika(Linkki& linkki);

}  // namespace sirutin
