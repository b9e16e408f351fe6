#pragma once
// The serial port as the programmer sees it: RTS is the clock, DTR the data to
// the controller, CTS the data back, and one zero byte on the transmit line is
// the reset into programming mode. Two implementations: the real port
// (Sarjaportti, on Qt) and the simulated chip (SimuloituSiru).

#include <cstdint>
#include <string>

namespace sirutin {

class Portti {
 public:
  virtual ~Portti() = default;

  // True while the port is open.
  virtual bool PortOpen() const = 0;
  // Opens the port numbered by CommPort at 300 bit/s, 8N1, RTS and DTR not
  // asserted. False when it cannot be opened (port 0, missing, busy, no
  // permission); Syy() then tells why. Opening clears LinjaVika.
  virtual bool Avaa() = 0;
  // Closes the port; closing a closed port does nothing.
  virtual void Sulje() = 0;
  // Selects the port for the next opening: 1-4 for COM1-COM4; 0 (none) is
  // accepted without error and makes the next opening fail.
  virtual void CommPort(int16_t numero) = 0;

  // Line operations. Each takes effect when it returns. A failure on an open
  // port (an unplugged USB adapter) is recorded in LinjaVika, never ignored.
  virtual void RTSEnable(bool päällä) = 0;  // clock
  virtual void DTREnable(bool päällä) = 0;  // data out, asserted = 1
  virtual bool CTSHolding() = 0;            // data in, asserted = 1

  // Hands one zero byte to the port and returns without waiting for it to go
  // out. False when the port refuses it.
  virtual bool Output() = 0;
  // Waits until every byte handed over has left the transmit line. False when
  // the port cannot tell.
  virtual bool OdotaLähetys() = 0;

  // A line operation has failed since the port was opened.
  virtual bool LinjaVika() const = 0;
  // The system's own text for the last failure (empty when none).
  virtual std::string Syy() const = 0;
};

}  // namespace sirutin
