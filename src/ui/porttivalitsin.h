// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's one port. The entry it is opened with decides what it opens:
// an FTDI adapter in bit-bang mode for an entry that names one
// ("ftdi:SARJANUMERO", ui/porttiluettelo.h), the serial port for every other.
// The choice is made at each opening, from the number the port was last
// given and the entry that number names then; until the first opening, and
// after an opening of the serial port, everything goes to the serial port.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/ftdi_laite.h"
#include "link/ftdi_portti.h"
#include "link/kello.h"
#include "link/portti.h"

namespace sirutin {

class Porttivalitsin final : public VälittäväPortti {
 public:
  // The device that the entry of a number names ("" for none).
  using Laitenimi = std::function<std::string(int16_t numero)>;
  // Makes the FTDI adapter, once, when an FTDI entry is first opened. None
  // (or a null result): FTDI entries cannot be opened.
  using FtdiTehdas = std::function<std::unique_ptr<FtdiLaite>()>;

  // `kello`: the clock an FTDI adapter's rate is measured on.
  Porttivalitsin(Laitenimi laitenimi, std::unique_ptr<Portti> sarjaportti, FtdiTehdas ftdiTehdas,
                 Kello& kello);
  ~Porttivalitsin() override = default;
  Porttivalitsin(const Porttivalitsin&) = delete;
  Porttivalitsin& operator=(const Porttivalitsin&) = delete;

  // An open port stays as it is. A closed one opens what the entry of the
  // number names: the FTDI adapter with that serial number at the default
  // line rate, or the serial port.
  bool Avaa() override;
  // Told to the serial port at once and to the FTDI port at its opening.
  void CommPort(int16_t numero) override;
  // The FTDI adapter is in use (the last opening was of an FTDI entry).
  bool FtdiKäytössä() const { return ftdi_ && &Kohde() == ftdi_.get(); }
  // Closes the FTDI adapter, if it is the port in use and open: back to the
  // ordinary UART with every line at rest and the adapter's serial driver
  // attached again. The serial port stays open between jobs; an adapter held
  // in bit-bang mode would keep its /dev/ttyUSB* node away from every other
  // program.
  void VapautaFtdi();
  // Everything else, Syy included (the serial port's cause or the FTDI
  // backend's), goes to the port in use.

 private:
  Laitenimi laitenimi_;
  std::unique_ptr<Portti> sarjaportti_;
  FtdiTehdas ftdiTehdas_;
  // The FTDI port refers to its adapter: declared after it, gone before it.
  std::unique_ptr<FtdiLaite> ftdiLaite_;
  std::unique_ptr<FtdiPortti> ftdi_;
  std::string ftdiSarjanumero_;
  Kello& kello_;
  int16_t numero_ = 0;
};

}  // namespace sirutin
