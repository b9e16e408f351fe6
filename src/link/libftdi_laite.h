#pragma once
// The real FTDI adapter through libftdi1, with libusb-1.0 asked directly for
// what libftdi's own codes do not tell: whether a refused device lacks
// permission or is held by another program, and whether a failed transfer
// lost the device. A separate library, linked only by the two programs (the
// window and sirutin-cli); nothing in the core depends on libftdi.
//
// The exchanges are the program's own libusb bulk transfers on libftdi's
// handle: the read of the samples is submitted before the write, so that the
// adapter's read buffer is drained while the bytes go out and a program of
// any length runs in one round trip, and the thread sleeps in libusb's event
// wait until they complete (libftdi's own completion call would spin).
// Not yet measured on hardware: the byte rate each chip type gives for a
// baud value (FtdiPortti::kTahtiKerroin), and the exchange's own transfers,
// which are written to libusb's documented behaviour (see Vaihda) but have
// not yet run against an adapter.

#include <cstdint>
#include <string>
#include <vector>

#include "link/ftdi_laite.h"

struct ftdi_context;
struct libusb_device;

namespace sirutin {

class LibFtdiLaite final : public FtdiLaite {
 public:
  LibFtdiLaite();
  ~LibFtdiLaite() override;
  LibFtdiLaite(const LibFtdiLaite&) = delete;
  LibFtdiLaite& operator=(const LibFtdiLaite&) = delete;

  int Luettele(std::vector<FtdiTieto>& laitteet) override;
  int Avaa(const std::string& sarjanumero) override;
  void Sulje() override;
  int AsetaBittitila(uint8_t suunnat, uint8_t tila) override;
  int AsetaNopeus(int nopeus) override;
  int AsetaLatenssi(uint8_t ms) override;
  int TyhjennäLuku() override;
  int Vaihda(const uint8_t* ulos, int määrä, uint8_t* sisään, int luettavia) override;
  int UsbVirhe() const override { return usbVirhe_; }
  std::string Teksti() const override { return teksti_; }

 private:
  // Records a failure with libftdi's text; returns `koodi`.
  int Virhe(int koodi, int usb);
  // A failed call on the open device: gone from the bus, or not.
  int Tarkista(int tulos);
  // Why libusb refuses the device: LIBUSB_ERROR_ACCESS, _BUSY, or 0.
  static int MiksiEiAukea(libusb_device* laite);
  // The open device is still on the bus.
  bool Paikalla() const;

  ftdi_context* ftdi_;
  bool auki_ = false;
  int väylä_ = -1;
  int osoite_ = -1;
  int usbVirhe_ = 0;
  std::string teksti_;
  std::vector<uint8_t> saapuneet_;  // samples read and not yet handed out
  std::vector<uint8_t> puskuri_;    // the bulk-IN transfer's packets
};

}  // namespace sirutin
