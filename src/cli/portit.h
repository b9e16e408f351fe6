// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// sirutin-cli portit: the serial ports the system knows and the FTDI adapters
// on the USB bus, with the serial numbers that select them. No serial port is
// opened (one of them may be the machine's console); an FTDI adapter is only
// asked for its strings.

#include <filesystem>
#include <string>
#include <vector>

#include "cli/komennot.h"
#include "link/ftdi_laite.h"

namespace sirutin::cli {

// A serial port as the system describes it.
struct SarjaporttiTieto {
  std::string nimi;  // what --portti takes: a device path, or COMn on Windows
  std::string kuvaus;
  std::string sarjanumero;
  bool ftdi = false;   // an FTDI chip behind it (USB vendor 0x0403)
  bool eiCts = false;  // Linux's cdc-acm driver: CTS always reads as asserted
};

// The adapter of a device node (a path or a name, as /dev/ttyACM0) is run by
// Linux's cdc-acm driver, which reports CTS as always asserted: every word
// reads as 3FFF through it. Told by the driver's name in `sysTty`
// (/sys/class/tty/NAME/device/driver); when sysfs does not say, by the name,
// since only cdc-acm makes ttyACM nodes.
bool CdcAcm(const std::filesystem::path& laite, const std::filesystem::path& sysTty);

// Said of such a port in the list and before a job on it.
inline constexpr const char* kEiCtsLista =
    "cdc-acm: ei välitä CTS-linjaa, ei sovellu ohjelmoijaksi";
std::string EiCtsTeksti(const std::string& laite);

// On Linux: COM1-COM4 for the /dev/ttyS0-3 that `laitteet` holds, less
// those that `sysTty` says have no UART (never opened to see), and the USB
// adapters in `laitteet` (ttyUSB*, ttyACM*), described
// from the USB device above each in `sysTty` (/sys/class/tty). Only
// directories and sysfs attributes are read.
std::vector<SarjaporttiTieto> LinuxinSarjaportit(const std::filesystem::path& laitteet,
                                                 const std::filesystem::path& sysTty);

// The listing. `ftdiTulos` is what FtdiLaite::Luettele returned; when it is
// negative the search failed with `ftdiSyy`.
std::string PortitTeksti(const std::vector<SarjaporttiTieto>& sarjaportit, int ftdiTulos,
                         const std::vector<FtdiTieto>& ftdit, const std::string& ftdiSyy);

int Portit(const Asetukset& asetukset, Ympäristö& ympäristö);

}  // namespace sirutin::cli
