// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated chip (siru_ydin.h) behind a serial port: the port interface
// of the real programmer with the port's own states (open, busy, unplugged)
// and texts. RTS and DTR become the chip's clock and data pins, CTS samples
// its data pin, and the zero byte at 300 bit/s pulls MCLR low. Every port
// operation goes into the chip's recording.
//
// The class is the chip as well (its memories, settings and faults are the
// core's), so a test or a sim: port builds one object and reaches both.

#include <cstdint>
#include <string>

#include "link/kello.h"
#include "link/portti.h"
#include "piirit/malli.h"
#include "sim/siru_ydin.h"

namespace sirutin {

class SimuloituSiru final : public SiruYdin, public Portti {
 public:
  SimuloituSiru(Malli malli, Kello& kello) : SiruYdin(malli, kello), kello_(kello) {}

  // Portti. Avaa fails when CommPort is 0 or negative, when AsetaVarattu made
  // the port busy, or while the port is unplugged; Syy() tells which. Line
  // operations on a closed port change nothing, read CTS low and are recorded
  // as violations.
  bool PortOpen() const override { return auki_; }
  bool Avaa() override;
  void Sulje() override;
  void CommPort(int16_t numero) override { porttiNumero_ = numero; }
  void RTSEnable(bool päällä) override;
  void DTREnable(bool päällä) override;
  bool CTSHolding() override;
  // The zero byte: the chip is held in reset from now until the start bit and
  // eight zero bits have gone out (30 ms at 300 bit/s). A byte handed over
  // while another is still on the line follows it.
  bool Output() override;
  // Waits with Kello::Torku until the last byte, stop bit included (34 ms),
  // has left the line.
  bool OdotaLähetys() override;
  bool LinjaVika() const override { return linjaVika_; }
  std::string Syy() const override { return syy_; }

  // CTS as the pin shows it now (what CTSHolding would return), without
  // counting or recording a line operation.
  bool CTSPinni() const { return auki_ && !irrotettu_ && Datapinni(); }

  // After `n` more line operations (RTS, DTR, CTS) the port is unplugged:
  // every later line operation fails without effect, LinjaVika() becomes true,
  // CTS reads low, Output and Avaa fail. A negative `n` plugs it back in.
  void VikaannuOperaatioidenJälkeen(int n);
  // Avaa fails as on a port that another program holds.
  void AsetaVarattu(bool varattu) { varattu_ = varattu; }

 private:
  using Laji = Operaatio::Laji;
  // Common part of RTS/DTR/CTS: counting and the port's own checks. False
  // when the operation does not reach the pins.
  bool AloitaLinjaOperaatio(uint32_t nyt);

  Kello& kello_;
  bool auki_ = false;
  int16_t porttiNumero_ = 0;
  bool linjaVika_ = false;
  std::string syy_;
  int irrotukseen_ = -1;  // line operations left before unplugging; -1 never
  bool irrotettu_ = false;
  bool varattu_ = false;
  // The last byte handed over began at tavunAlku_.
  bool lähetetty_ = false;
  uint32_t tavunAlku_ = 0;
};

}  // namespace sirutin
