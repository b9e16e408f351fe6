// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/porttivalitsin.h"

#include <optional>

#include "ui/porttiluettelo.h"

namespace sirutin {

// Forwards port calls to either the serial port or an FTDI port, and chooses between them in Avaa.
// CommPort only records the number; the next opening looks up its device name and switches the
// target before opening it. The base is bound to the serial port before the pointer is moved into
// its member, which leaves the port object itself where it was.
Porttivalitsin::Porttivalitsin(Laitenimi laitenimi, std::unique_ptr<Portti> sarjaportti,
                               FtdiTehdas ftdiTehdas, Kello& kello)
    : VälittäväPortti(*sarjaportti),
      laitenimi_(std::move(laitenimi)),
      sarjaportti_(std::move(sarjaportti)),
      ftdiTehdas_(std::move(ftdiTehdas)),
      kello_(kello) {}

void Porttivalitsin::CommPort(int16_t numero) {
  numero_ = numero;
  sarjaportti_->CommPort(numero);
}

void Porttivalitsin::VapautaFtdi() {
  if (FtdiKäytössä() && ftdi_->PortOpen()) ftdi_->Sulje();
}

bool Porttivalitsin::Avaa() {
  // An open port keeps its target even if the number has changed since; the new number counts only
  // after a close.
  if (Kohde().PortOpen()) return true;
  const std::optional<std::string> sarjanumero = FtdiSarjanumero(laitenimi_(numero_));
  if (!sarjanumero) {
    VaihdaKohde(*sarjaportti_);
    return sarjaportti_->Avaa();
  }
  if (!ftdiLaite_) {
    if (ftdiTehdas_) ftdiLaite_ = ftdiTehdas_();
    if (!ftdiLaite_)
      ftdiLaite_ =
          std::make_unique<EiFtdiLaitetta>("tämä Sirutin on käännetty ilman libftdi1-kirjastoa");
  }
  // The same serial number reuses the port object; the adapter object is kept for every number.
  if (!ftdi_ || ftdiSarjanumero_ != *sarjanumero) {
    // One port on the adapter at a time: the old one, closed, goes first.
    ftdi_.reset();
    ftdi_ =
        std::make_unique<FtdiPortti>(*ftdiLaite_, *sarjanumero, FtdiPortti::kOletusTahti, &kello_);
    ftdiSarjanumero_ = *sarjanumero;
  }
  ftdi_->CommPort(numero_);
  VaihdaKohde(*ftdi_);
  return ftdi_->Avaa();
}

}  // namespace sirutin
