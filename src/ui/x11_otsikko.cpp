// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/x11_otsikko.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef SIRUTIN_XCB
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>
#endif

namespace sirutin {

#ifdef SIRUTIN_XCB
namespace {

// Replaces a window's two X11 title properties with empty values over Qt's own connection, after
// asking the server for the atoms that are not predefined.
xcb_atom_t Atomi(xcb_connection_t* yhteys, const char* nimi) {
  const xcb_intern_atom_cookie_t pyyntö =
      xcb_intern_atom(yhteys, 0, static_cast<uint16_t>(std::strlen(nimi)), nimi);
  xcb_intern_atom_reply_t* vastaus = xcb_intern_atom_reply(yhteys, pyyntö, nullptr);
  if (vastaus == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atomi = vastaus->atom;
  // xcb allocates the reply with malloc and leaves freeing it to the caller.
  std::free(vastaus);
  return atomi;
}

}  // namespace
#endif

void TyhjäX11Otsikko(QWindow& ikkuna) {
  // winId() creates the native window if there is none yet, here on every platform.
  const WId tunnus = ikkuna.winId();
#ifdef SIRUTIN_XCB
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* yhteys = x11 != nullptr ? x11->connection() : nullptr;
  if (yhteys == nullptr) return;
  const xcb_atom_t nimi = Atomi(yhteys, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atomi(yhteys, "UTF8_STRING");
  if (nimi == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
  const auto ikkunaX = static_cast<xcb_window_t>(tunnus);
  // Zero elements in replace mode leave the property present but empty, not deleted.
  xcb_change_property(yhteys, XCB_PROP_MODE_REPLACE, ikkunaX, nimi, utf8, 8, 0, nullptr);
  xcb_change_property(yhteys, XCB_PROP_MODE_REPLACE, ikkunaX, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      0, nullptr);
  // xcb only queues the changes; the flush sends them without waiting for an answer.
  xcb_flush(yhteys);
#else
  (void)tunnus;
#endif
}

}  // namespace sirutin
