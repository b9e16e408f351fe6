// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real serial port, on QSerialPort. QSerialPort opens the device, sets the
// line (300 bit/s, 8N1, no flow control) and sends the reset byte; the modem
// lines are switched and read straight on the native handle, one system call
// per line operation. QSerialPort's own setRequestToSend and
// setDataTerminalReady read the lines before changing them: two calls per
// change, and on a USB adapter two round trips on the bus, which would halve
// the clock rate.
//
// The reset byte goes through QSerialPort's write notifier, so a
// QCoreApplication must exist before Output is called (without one the byte
// still goes out, but Qt warns on every write). No event loop has to run.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QtCore/qglobal.h>

#include "link/portti.h"

QT_FORWARD_DECLARE_CLASS(QSerialPort)

namespace sirutin {

// The system calls of the line operations, behind a seam so that tests can
// count them and make them fail. Each call is exactly one system call.
class LinjaKutsut {
 public:
  virtual ~LinjaKutsut() = default;
#ifdef _WIN32
  // kahva is the port's HANDLE, toiminto SETRTS/CLRRTS/SETDTR/CLRDTR; false on
  // failure with GetLastError set.
  virtual bool EscapeCommFunction(void* kahva, unsigned long toiminto);
  // tila gets the MS_*_ON bits; false on failure with GetLastError set.
  virtual bool GetCommModemStatus(void* kahva, unsigned long* tila);
#else
  // TIOCMBIS/TIOCMBIC with TIOCM_* bits in *arvo, or TIOCMGET into *arvo.
  // -1 with errno set on failure, as ::ioctl.
  virtual int ioctl(int fd, unsigned long pyyntö, int* arvo);
#endif
};

class Sarjaportti final : public Portti {
 public:
  // Turns a port number into a device name; "" when there is no such port.
  using Nimeäjä = std::function<std::string(int16_t numero)>;

  // COM1-COM4 are the platform's first four serial ports: "COMn" on Windows,
  // "/dev/ttyS(n-1)" elsewhere. "" for 0 and for numbers outside 1-4.
  static std::string OletusNimi(int16_t numero);

  // kutsut: the line calls to use, not owned; nullptr = the real system calls.
  explicit Sarjaportti(Nimeäjä nimeäjä = OletusNimi, LinjaKutsut* kutsut = nullptr);
  ~Sarjaportti() override;
  Sarjaportti(const Sarjaportti&) = delete;
  Sarjaportti& operator=(const Sarjaportti&) = delete;

  // Opens this device path instead of the numbered port (the command-line
  // front end's --portti /dev/ttyUSB0). "" = use CommPort and the Nimeäjä.
  void AsetaLaite(std::string polku);

  bool PortOpen() const override;
  // Opening an open port leaves it as it is and succeeds. After opening RTS
  // and DTR are cleared; when the device refuses that, the port still opens
  // and the refusal is recorded in LinjaVika.
  bool Avaa() override;
  void Sulje() override;
  void CommPort(int16_t numero) override;

  // On a closed port these record a fault (there is nothing to switch).
  void RTSEnable(bool päällä) override;
  void DTREnable(bool päällä) override;
  bool CTSHolding() override;

  // Writes the byte to the device before returning: it is not left in
  // QSerialPort's buffer for the event loop.
  bool Output() override;
  // QSerialPort's buffer out, then tcdrain (Windows: FlushFileBuffers).
  bool OdotaLähetys() override;

  bool LinjaVika() const override { return linjaVika_; }
  std::string Syy() const override { return syy_; }
  // The last failed Avaa failed for lack of permission on the device (on
  // Linux, typically not being in the group that owns the serial devices).
  // Never true on Windows, where a refused COM port means it is in use.
  bool LupaPuuttui() const { return lupaPuuttui_; }

 private:
  bool AvausEpäonnistui(std::string syy, bool lupa);
  // Records a failed line call with the system's error text.
  void KirjaaLinjaVika();
#ifdef _WIN32
  void Vaihda(unsigned long toiminto);
#else
  void Vaihda(unsigned long pyyntö, int bitit);
#endif

  Nimeäjä nimeäjä_;
  std::unique_ptr<LinjaKutsut> omatKutsut_;  // the real calls, when none were given
  LinjaKutsut* kutsut_;
  std::unique_ptr<QSerialPort> portti_;
  std::string laite_;
  int16_t numero_ = 0;
  bool linjaVika_ = false;
  bool lupaPuuttui_ = false;
  std::string syy_;
};

}  // namespace sirutin
