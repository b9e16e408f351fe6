// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial port as the programmer sees it: RTS is the clock, DTR the data to
// the controller, CTS the data back, and one zero byte on the transmit line is
// the reset into programming mode. Three implementations: the real port
// (Sarjaportti, on Qt), the simulated chip (SimuloituSiru) and an FTDI
// adapter in bit-bang mode (FtdiPortti). A port that passes everything on to
// another (the window's port choice, a counter, a test's log) derives from
// VälittäväPortti.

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
  // Only for a port that streams (Portti::Virta): no other port can time it.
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

// The streaming capability of a port: it runs a whole line program in one
// transfer and holds the lines still for an exact time inside it (Odota),
// and it can take the next program while the samples of the one before are
// still on their way back, so that the lines never pause for the host in
// between. A port has it whole or not at all (Portti::Virta), so a port that
// passes on whether it streams also passes on the programs, waits and all.
class LinjaVirta {
 public:
  // Begins `ohjelma` after the programs begun before it and returns once it
  // is on its way, without waiting for its samples. `jatkuu`: another
  // program will be begun before this one is received, so its last samples
  // come with that one's first and need not be hurried out.
  virtual void Aloita(const LinjaOhjelma& ohjelma, bool jatkuu) = 0;
  // Waits for the oldest program begun and not yet received, and appends one
  // sample to `näytteet` for each of its CTS steps (true = asserted). Every
  // program begun is received, in order. A failure shows in the port's
  // LinjaVika once the program it happened in has been received (or
  // sooner), and the samples of a failed program read false.
  virtual void Vastaanota(std::vector<bool>& näytteet) = 0;

  // The host is about to wait `ms` milliseconds on its own clock with nothing
  // in flight, and counts the wait from before this call: a stream may spend
  // up to that long on work of its own that moves no line (FtdiPortti
  // measures its byte rate here, before the first program that waits), and
  // time it spends beyond it only lengthens the wait.
  virtual void Joutoaika(uint32_t ms) { (void)ms; }
  // A whole program, begun and received, with nothing else in flight.
  void Aja(const LinjaOhjelma& ohjelma, std::vector<bool>& näytteet) {
    Aloita(ohjelma, false);
    Vastaanota(näytteet);
  }

 protected:
  ~LinjaVirta() = default;
};

class Portti {
 public:
  virtual ~Portti() = default;

  // True while the port is open.
  virtual bool PortOpen() const = 0;
  // Opens the port selected by CommPort at 300 bit/s, 8N1, RTS and DTR not
  // asserted. False when it cannot be opened (port 0, missing, busy, no
  // permission); Syy() then tells why. Opening clears LinjaVika.
  virtual bool Avaa() = 0;
  // Closes the port; closing a closed port does nothing.
  virtual void Sulje() = 0;
  // Selects the port for the next opening. What the number names is the
  // port's own: a COM number on Windows, an index into the list of devices
  // elsewhere, and for an FTDI adapter only "open" (any number above 0; the
  // adapter is chosen by its serial number). 0 (none) is accepted without
  // error and makes the next opening fail.
  virtual void CommPort(int16_t numero) = 0;

  // Line operations. Each takes effect when it returns. A failure on an open
  // port (an unplugged USB adapter) is recorded in LinjaVika, never ignored.
  virtual void RTSEnable(bool päällä) = 0;  // clock
  virtual void DTREnable(bool päällä) = 0;  // data out, asserted = 1
  virtual bool CTSHolding() = 0;            // data in, asserted = 1

  // The port's streaming capability, or nullptr when it has none. A port
  // without it gets each line operation as its own call (on the real serial
  // port one system call each) and never a wait: the link waits on the
  // host's clock instead.
  virtual LinjaVirta* Virta() { return nullptr; }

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

// The port's streaming capability, for a line program that only a stream
// can run. A port without it (the port may have changed since, as the
// window's choice does at an opening) is a fault of the caller, which throws
// rather than drop the program's waits in silence.
LinjaVirta& VirtaTaiVika(Portti& portti);

// A port that passes every call on to another (its target). A derived class
// overrides only what it adds to; whatever it does not override reaches the
// target unchanged. It streams exactly when its target does, and its
// Aloita and Vastaanota then pass the whole program on, waits included: a
// forwarder cannot pass on the capability and drop the programs.
class VälittäväPortti : public Portti, public LinjaVirta {
 public:
  explicit VälittäväPortti(Portti& kohde) : kohde_(&kohde) {}

  bool PortOpen() const override { return kohde_->PortOpen(); }
  bool Avaa() override { return kohde_->Avaa(); }
  void Sulje() override { kohde_->Sulje(); }
  void CommPort(int16_t numero) override { kohde_->CommPort(numero); }
  void RTSEnable(bool päällä) override { kohde_->RTSEnable(päällä); }
  void DTREnable(bool päällä) override { kohde_->DTREnable(päällä); }
  bool CTSHolding() override { return kohde_->CTSHolding(); }
  LinjaVirta* Virta() final { return kohde_->Virta() != nullptr ? this : nullptr; }
  // Only while the target streams; reaching them otherwise is a fault of the
  // caller, which throws rather than drop the program's waits.
  void Aloita(const LinjaOhjelma& ohjelma, bool jatkuu) override;
  void Vastaanota(std::vector<bool>& näytteet) override;
  void Joutoaika(uint32_t ms) override;
  bool Output() override { return kohde_->Output(); }
  bool OdotaLähetys() override { return kohde_->OdotaLähetys(); }
  bool LinjaVika() const override { return kohde_->LinjaVika(); }
  std::string Syy() const override { return kohde_->Syy(); }

 protected:
  Portti& Kohde() const { return *kohde_; }
  void VaihdaKohde(Portti& kohde) { kohde_ = &kohde; }

 private:
  Portti* kohde_;
};

}  // namespace sirutin
