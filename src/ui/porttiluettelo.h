#pragma once
// The entries of the port list after "Ei valittu" and COM1-COM4: the devices
// present now. Each kind of device has a source of its own, a function that
// lists the devices of that kind; the list asks every source when it is
// opened. Another kind of device is one more source.

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

namespace sirutin {

struct Porttimerkintä {
  QString nimi;   // the text of the entry
  QString laite;  // the device the port opens; the settings remember this
  bool operator==(const Porttimerkintä&) const = default;
};

// Lists the devices of one kind that are present now.
using Porttilähde = std::function<std::vector<Porttimerkintä>()>;

// Every source's entries, source by source. A device that an earlier entry
// already gives is not listed again.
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

}  // namespace sirutin
