#pragma once
// sirutin-cli portit: the serial ports the system knows and the FTDI adapters
// on the USB bus, with the serial numbers that select them. No serial port is
// opened (one of them may be the machine's console); an FTDI adapter is only
// asked for its strings.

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
  bool ftdi = false;  // an FTDI chip behind it (USB vendor 0x0403)
};

// The listing. `ftdiTulos` is what FtdiLaite::Luettele returned; when it is
// negative the search failed with `ftdiSyy`.
std::string PortitTeksti(const std::vector<SarjaporttiTieto>& sarjaportit, int ftdiTulos,
                         const std::vector<FtdiTieto>& ftdit, const std::string& ftdiSyy);

int Portit(const Asetukset& asetukset, Ympäristö& ympäristö);

}  // namespace sirutin::cli
