// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real FTDI adapter through libftdi1, with libusb-1.0 asked directly for
// what libftdi's own codes do not tell: whether a refused device lacks
// permission or is held by another program, and whether a failed transfer
// lost the device. A separate library, linked only by the two programs (the
// window and sirutin-cli); nothing in the core depends on libftdi.
//
// The exchanges are the program's own asynchronous libusb bulk transfers on
// libftdi's handle. Aloita hands an exchange's bytes to a bulk-OUT transfer
// of its own and returns at once, so that the next exchange is queued on the
// endpoint behind it and the adapter never idles while the host waits for
// samples. One bulk-IN stream, FtdiLaite::kLukujaJonossa reads of it queued while any
// exchange still wants samples (so that the adapter's small read buffer
// never waits for a read while the host resubmits one), gathers the
// samples of all of them in the order they come, and Valmis hands the
// oldest exchange its share by count (ftdi_paketit::Näytejono): not a read
// per exchange, since a read cut short by a short packet and submitted
// again would queue behind the next exchange's read, which would then take
// this exchange's remaining samples. A failure
// cancels every transfer in flight and waits until libusb has handed each
// back before anything is freed; every exchange still in flight then fails.
// The thread sleeps in libusb's event wait until a transfer completes,
// waking at least every 100 ms to look at the time and at the job's stop
// request; it never spins (libftdi's own completion call would). Every
// control request (a setting, a flush, the opening's own) has a short
// time-out of its own, so that a stop request is acted on, and the adapter
// put back into UART mode, within a second however slowly it answers.
// Not yet measured on hardware: the byte rate each chip type gives for a
// baud value (FtdiPortti::kTahtiKerroin), and the transfers themselves,
// which are written to libusb's documented behaviour (see Aloita) but have
// not yet run against an adapter: neither the stream of exchanges in flight
// together nor the cancelling and reaping after a failure or an unplugging.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/ftdi_laite.h"
#include "link/kello.h"

struct ftdi_context;
struct libusb_device;

namespace sirutin {

class LibFtdiLaite final : public FtdiLaite {
 public:
  // `kello`: the clock every time-out is counted on (not owned); nullptr, the
  // real one.
  explicit LibFtdiLaite(Kello* kello = nullptr);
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
  // Aloita and Valmis when `luettavia` is `määrä`; a write alone, whose
  // samples stay in the adapter until TyhjennäLuku, when it is 0; any other
  // count is refused (LIBUSB_ERROR_INVALID_PARAM).
  int Vaihda(const uint8_t* ulos, int määrä, uint8_t* sisään, int luettavia) override;
  int Aloita(const uint8_t* ulos, int määrä) override;
  int Valmis(uint8_t* sisään, int määrä) override;
  long LukuKatkoja() const override;
  int UsbVirhe() const override { return usbVirhe_; }
  std::string Teksti() const override { return teksti_; }

 private:
  // Records a failure with libftdi's text; returns `koodi`.
  int Virhe(int koodi, int usb);
  // One of libftdi's control requests on the open device, after the
  // exchanges in flight have been reaped: its result, and on failure the
  // cause (gone from the bus, no answer within its time-out, or other).
  int Ohjaus(const std::function<int()>& pyyntö);
  // Why libusb refuses the device: LIBUSB_ERROR_ACCESS, _BUSY, or 0.
  static int MiksiEiAukea(libusb_device* laite);
  // The open device is still on the bus.
  bool Paikalla() const;
  // A failure of the exchanges: the code returned, with UsbVirhe() and
  // Teksti() set.
  int Ilmoita();
  // Cancels and reaps whatever is in flight and forgets the exchanges, before
  // a call that is not part of them reaches the device.
  void Pysäytä();

  // The exchanges in flight and their transfers (libftdi_laite.cpp).
  struct Virta;

  std::unique_ptr<Kello> omaKello_;
  Kello* kello_;
  ftdi_context* ftdi_;
  bool auki_ = false;
  // A control request went unanswered: the serial driver is not given the
  // device back at closing, since its set-up would wait on it for seconds.
  bool vastaamaton_ = false;
  int väylä_ = -1;
  int osoite_ = -1;
  int usbVirhe_ = 0;
  std::string teksti_;
  std::unique_ptr<Virta> virta_;
};

}  // namespace sirutin
