// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entries of the port list after "Ei valittu" and COM1-COM4: the devices
// present now. Each kind of device has a source of its own, a function that
// lists the devices of that kind; the list asks every source when it is
// opened. Another kind of device is one more source.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "link/ftdi_laite.h"

namespace sirutin {

struct Porttimerkintä {
  QString nimi;   // the text of the entry
  QString laite;  // the device the port opens; the settings remember this
  // Why the entry cannot be chosen ("" when it can): a device that is there
  // but cannot be opened, shown greyed out with this as its tooltip.
  QString syy = {};
  bool operator==(const Porttimerkintä&) const = default;
};

// Lists the devices of one kind that are present now.
using Porttilähde = std::function<std::vector<Porttimerkintä>()>;

// Every source's entries, source by source. A device that an earlier entry
// already gives is not listed again (entries that cannot be chosen have no
// device and are all kept).
std::vector<Porttimerkintä> KerääPortit(const std::vector<Porttilähde>& lähteet);

// The serial adapters present, from the system's own list. On Linux the USB
// and ACM devices, found by listing `laitekansio`: no device is opened to
// look at it (opening a serial port switches its lines). On Windows the COM
// ports from COM5 on; the argument is not used there.
std::vector<Porttimerkintä> Sarjasovittimet(const QString& laitekansio = QStringLiteral("/dev"));

// The rules behind Sarjasovittimet, on names alone, for both platforms.
// Linux: the file names ttyUSBn and ttyACMn in `kansio`, as full paths.
// Windows: the port names COMn with n of 5 or more. Both in the order of the
// name and then the number (ttyUSB2 before ttyUSB10).
std::vector<Porttimerkintä> LinuxinSarjasovittimet(const QString& kansio,
                                                   const QStringList& tiedostot);
std::vector<Porttimerkintä> WindowsinSarjasovittimet(const QStringList& portit);

// An FTDI adapter in bit-bang mode is a device of its own, named
// "ftdi:SARJANUMERO" as sirutin-cli's --portti takes it.
inline constexpr const char* kFtdiEtuliite = "ftdi:";

// The FTDI adapters that `laite` lists, one entry each ("FTDI A50285BI
// (nopea)"), in the order of their serial numbers. An adapter whose serial
// number cannot be read (no permission: the udev rule is missing) gets an
// entry that cannot be chosen, after the others, with the reason and its fix
// (as sirutin-cli portit says it); one that has no serial number gets none:
// an entry, and the settings, must name the one adapter it opens. Nothing
// when the listing fails. Listing opens no adapter for use; `laite` must not have
// one open (libftdi would read the strings through it).
std::vector<Porttimerkintä> FtdiSovittimet(FtdiLaite& laite);

// The entry that the lists above would give the device `laite` when it is
// present: an FTDI adapter's fast entry, a serial adapter's by its name.
// Nothing for a name that no list of this platform gives (the window shows a
// saved device that is absent now by this entry, and forgets other names).
std::optional<Porttimerkintä> Merkintä(const QString& laite);

// What the closed list shows of the chosen entry of `laite`: an FTDI
// adapter's fast entry by its serial number alone ("FTDI A50285BI"), which
// fits the field where the open list's "(nopea)" would not; any other entry
// as `nimi`.
QString SuljettuTeksti(const QString& laite, const QString& nimi);

// The serial number of the FTDI adapter that a device name names; nothing
// for any other device, and for "ftdi:" without a number.
std::optional<std::string> FtdiSarjanumero(const std::string& laite);

}  // namespace sirutin
