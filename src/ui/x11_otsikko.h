// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The title of a window without one, on X11.

class QWindow;

namespace sirutin {

// Leaves both titles of `ikkuna`'s native window empty. Qt's X11 backend
// gives a window whose title is empty the application's name as its
// _NET_WM_NAME (and nothing as WM_NAME), so task switchers list it as a
// second window of the application's name. Elsewhere (another platform, or a
// build without xcb) nothing is done.
void TyhjäX11Otsikko(QWindow& ikkuna);

}  // namespace sirutin
