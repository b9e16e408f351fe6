// SPDX-License-Identifier: GPL-3.0-or-later
// Sirutin: programs PIC16F84 and PIC16F870-877 controllers through a simple
// programmer on a serial port or on an FTDI adapter in bit-bang mode. The
// main window does everything; there is no command line, environment
// variable or configuration file of its own.

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QSettings>

#include "link/ftdi_laite.h"
#include "link/kello.h"
#include "link/sarjaportti.h"
#include "ui/form1.h"
#include "ui/kuvake.h"
#include "ui/porttiluettelo.h"
#include "ui/qt_dialogit.h"
#ifdef SIRUTIN_LIBFTDI
#include "link/libftdi_laite.h"
#endif

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // Past a file-size limit (ulimit -f) a write fails with EFBIG instead of
  // ending the program: the save then says why and removes its temporary file.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  QApplication sovellus(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sirutin"));
  QApplication::setWindowIcon(sirutin::SirutinKuvake());
  sirutin::AsennaSuomi(sovellus);

  QSettings asetukset(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sirutin"),
                      QStringLiteral("Sirutin"));
  sirutin::TodellinenKello kello;
  sirutin::QtDialogit dialogit;
  std::vector<sirutin::Porttilähde> lähteet{[] { return sirutin::Sarjasovittimet(); }};
  std::function<std::unique_ptr<sirutin::FtdiLaite>()> ftdiTehdas;
#ifdef SIRUTIN_LIBFTDI
  // The list has an adapter of its own, never opened: libftdi reads the
  // strings of every device through the open one when it has one.
  sirutin::LibFtdiLaite ftdiLuettelo;
  lähteet.push_back([&ftdiLuettelo] { return sirutin::FtdiSovittimet(ftdiLuettelo); });
  ftdiTehdas = [] { return std::make_unique<sirutin::LibFtdiLaite>(); };
#endif
  sirutin::Form1 ikkuna({[](sirutin::Form1::Laitenimi laitenimi) {
                           return std::make_unique<sirutin::Sarjaportti>(std::move(laitenimi));
                         },
                         kello, dialogit, asetukset, std::move(lähteet), std::move(ftdiTehdas)});
  ikkuna.show();
  return QApplication::exec();
}
