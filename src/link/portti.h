#pragma once
// The serial port as the programmer sees it: RTS is the clock, DTR the data to
// the controller, CTS the data back, and one zero byte on the transmit line is
// the reset into programming mode. Three implementations: the real port
// (Sarjaportti, on Qt), the simulated chip (SimuloituSiru) and an FTDI
// adapter in bit-bang mode (FtdiPortti).

#include <cstdint>
#include <string>
#include <vector>

namespace sirutin {

// One step of a line program.
struct LinjaAskel {
  enum class Laji : uint8_t { RTS, DTR, CTS, Odota };
  Laji laji;
  bool arvo = false;  // RTS, DTR: asserted
  uint16_t ms = 0;    // Odota: the lines stay as they are for exactly this long
};

// Line operations in the order they must reach the lines, handed to the port
// in one piece: the link collects a whole step (a command with its data word,
// a command with its read, the burn delay between them) before the port sees
// any of it.
class LinjaOhjelma {
 public:
  void RTS(bool päällä) { Lisää({LinjaAskel::Laji::RTS, päällä, 0}); }
  void DTR(bool päällä) { Lisää({LinjaAskel::Laji::DTR, päällä, 0}); }
  // A CTS sample, taken after the operations before it have taken effect.
  void CTS() {
    Lisää({LinjaAskel::Laji::CTS, false, 0});
    ++näytteitä_;
  }
  // Only for a port whose OdottaaVirrassa() is true.
  void Odota(uint16_t ms) {
    askeleet_.push_back({LinjaAskel::Laji::Odota, false, ms});
    odotusta_ += ms;
  }

  const std::vector<LinjaAskel>& Askeleet() const { return askeleet_; }
  bool Tyhjä() const { return askeleet_.empty(); }
  // RTS, DTR and CTS steps; CTS steps alone; milliseconds of Odota.
  long Linjaoperaatioita() const { return operaatioita_; }
  long Näytteitä() const { return näytteitä_; }
  uint32_t Odotusta() const { return odotusta_; }
  void Tyhjennä() {
    askeleet_.clear();
    operaatioita_ = näytteitä_ = 0;
    odotusta_ = 0;
  }

 private:
  void Lisää(LinjaAskel askel) {
    askeleet_.push_back(askel);
    ++operaatioita_;
  }

  std::vector<LinjaAskel> askeleet_;
  long operaatioita_ = 0;
  long näytteitä_ = 0;
  uint32_t odotusta_ = 0;
};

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

  // Runs `ohjelma` in order and appends one sample to `näytteet` for each CTS
  // step (true = asserted). The default makes one RTSEnable, DTREnable or
  // CTSHolding call per step, which on the real serial port is one system
  // call per line operation, exactly as if the link had made them itself. A
  // port that can take a whole program in one transfer overrides it; a
  // failure then shows in LinjaVika after Aja returns, and the samples of a
  // failed program read false.
  virtual void Aja(const LinjaOhjelma& ohjelma, std::vector<bool>& näytteet);
  // The port runs a whole program in one transfer and can hold the lines
  // still for an exact time inside it, so Odota steps may be given to it and
  // the link collects whole steps for it. Other ports get no Odota step (the
  // link waits on the host instead) and each line operation as it is made.
  virtual bool OdottaaVirrassa() const { return false; }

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
