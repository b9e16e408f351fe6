#include "ui/porttivalitsin.h"

#include <optional>

#include "ui/porttiluettelo.h"

namespace sirutin {

namespace {

// No FTDI adapter can be reached: every call fails with this text, which
// FtdiPortti passes on as the cause.
class EiFtdiä final : public FtdiLaite {
 public:
  int Luettele(std::vector<FtdiTieto>& laitteet) override {
    laitteet.clear();
    return -1;
  }
  int Avaa(const std::string&) override { return -1; }
  void Sulje() override {}
  int AsetaBittitila(uint8_t, uint8_t) override { return -1; }
  int AsetaNopeus(int) override { return -1; }
  int AsetaLatenssi(uint8_t) override { return -1; }
  int TyhjennäLuku() override { return -1; }
  int Vaihda(const uint8_t*, int, uint8_t*, int) override { return -1; }
  int UsbVirhe() const override { return 0; }
  std::string Teksti() const override {
    return "tämä Sirutin on käännetty ilman libftdi1-kirjastoa";
  }
};

}  // namespace

Porttivalitsin::Porttivalitsin(Laitenimi laitenimi, std::unique_ptr<Portti> sarjaportti,
                               FtdiTehdas ftdiTehdas)
    : laitenimi_(std::move(laitenimi)),
      sarjaportti_(std::move(sarjaportti)),
      ftdiTehdas_(std::move(ftdiTehdas)),
      käytössä_(sarjaportti_.get()) {}

void Porttivalitsin::CommPort(int16_t numero) {
  numero_ = numero;
  sarjaportti_->CommPort(numero);
}

bool Porttivalitsin::Avaa() {
  if (käytössä_->PortOpen()) return true;
  const std::optional<std::string> sarjanumero = FtdiSarjanumero(laitenimi_(numero_));
  if (!sarjanumero) {
    käytössä_ = sarjaportti_.get();
    return käytössä_->Avaa();
  }
  if (!ftdiLaite_) {
    if (ftdiTehdas_) ftdiLaite_ = ftdiTehdas_();
    if (!ftdiLaite_) ftdiLaite_ = std::make_unique<EiFtdiä>();
  }
  if (!ftdi_ || ftdiSarjanumero_ != *sarjanumero) {
    // One port on the adapter at a time: the old one, closed, goes first.
    ftdi_.reset();
    ftdi_ = std::make_unique<FtdiPortti>(*ftdiLaite_, *sarjanumero);
    ftdiSarjanumero_ = *sarjanumero;
  }
  ftdi_->CommPort(numero_);
  käytössä_ = ftdi_.get();
  return käytössä_->Avaa();
}

}  // namespace sirutin
