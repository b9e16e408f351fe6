// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QIcon>

namespace sirutin {

// The window's icon: a chip with a lightning bolt, drawn at 32×32 and 16×16
// pixels in the 16 colours of the classic palette on a transparent ground.
QIcon SirutinKuvake();

}  // namespace sirutin
