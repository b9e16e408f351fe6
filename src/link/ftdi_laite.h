// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few libftdi calls the FTDI backend makes, behind a seam: libftdi1 on
// the real adapter (LibFtdiLaite, in the command-line front end only) and a
// model of the adapter (SimuloituFtdi) in the tests and on sim-ftdi ports.
//
// The calls keep libftdi's conventions so that its failures pass through
// unchanged: a negative result is libftdi's own code, UsbVirhe() the libusb
// code behind it when one is known, Teksti() the library's text. FtdiPortti
// turns them into the user's messages.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sirutin {

// libftdi's and libusb's codes that FtdiPortti tells apart.
namespace ftdi_koodi {
constexpr int kEiLöydy = -3;          // opening: no such device on the bus
constexpr int kEiAukea = -4;          // opening: the device cannot be opened
constexpr int kEiVaraudu = -5;        // opening: its interface cannot be claimed
constexpr int kLaitePoissa = -666;    // the device handle is gone
constexpr int kUsbIo = -1;            // LIBUSB_ERROR_IO
constexpr int kUsbPääsy = -3;         // LIBUSB_ERROR_ACCESS: no permission
constexpr int kUsbEiLaitetta = -4;    // LIBUSB_ERROR_NO_DEVICE: unplugged
constexpr int kUsbVarattu = -6;       // LIBUSB_ERROR_BUSY: claimed elsewhere
constexpr int kUsbAikakatkaisu = -7;  // LIBUSB_ERROR_TIMEOUT
constexpr int kUsbKeskeytetty = -10;  // LIBUSB_ERROR_INTERRUPTED: the job was asked to stop
}  // namespace ftdi_koodi

// libftdi's bit modes that the backend uses.
namespace ftdi_tila {
constexpr uint8_t kSarja = 0x00;        // BITMODE_RESET: the ordinary UART
constexpr uint8_t kSynkroninen = 0x04;  // BITMODE_SYNCBB: synchronous bit-bang
}  // namespace ftdi_tila

// An FTDI adapter on the USB bus.
struct FtdiTieto {
  std::string sarjanumero;  // empty when it could not be read
  std::string kuvaus;       // the product string, e.g. "FT232R USB UART"
  int väylä = 0;            // USB bus and device address
  int osoite = 0;
  bool luettavissa = true;  // false: no permission to read its strings
};

class FtdiLaite {
 public:
  virtual ~FtdiLaite() = default;

  // The FTDI devices on the bus; the number found, or negative.
  virtual int Luettele(std::vector<FtdiTieto>& laitteet) = 0;
  // Opens the device with this serial number, or the first one found when it
  // is empty, and detaches the serial driver from it. 0 or negative
  // (ftdi_koodi::kEiLöydy when there is none).
  virtual int Avaa(const std::string& sarjanumero) = 0;
  // Closes the device and gives it back to the serial driver, so that its
  // /dev/ttyUSB* node returns. Closing a closed device does nothing.
  virtual void Sulje() = 0;
  // ftdi_set_bitmode: `suunnat` has a 1 for each pin that is an output,
  // `tila` is one of ftdi_tila.
  virtual int AsetaBittitila(uint8_t suunnat, uint8_t tila) = 0;
  // ftdi_set_baudrate, with the value as libftdi takes it.
  virtual int AsetaNopeus(int nopeus) = 0;
  // ftdi_set_latency_timer in milliseconds, 1-255.
  virtual int AsetaLatenssi(uint8_t ms) = 0;
  // ftdi_tciflush: drops the samples the adapter and the library hold.
  virtual int TyhjennäLuku() = 0;
  // Writes `määrä` bytes and reads `luettavia` bytes with both transfers in
  // flight together (libftdi's submit calls), and returns when both are
  // done: the written count, or negative. In synchronous bit-bang mode every
  // byte written yields one byte read; the adapter drives a byte only while
  // its read buffer has room for that byte's sample, so a write that runs
  // more than a buffer's worth ahead of the read stalls and times out.
  virtual int Vaihda(const uint8_t* ulos, int määrä, uint8_t* sisään, int luettavia) = 0;

  // The same exchange split in two, so that the next one can be on its way
  // before this one's samples are back: Aloita hands over `määrä` bytes (the
  // device keeps its own copy) and returns, and Valmis waits for the
  // samples of the oldest exchange begun and not yet finished, one for each
  // of its bytes, in the order the bytes were driven. Exchanges begun one
  // after another run back to back on the pins, with no pause for the host
  // in between while the next was handed over in time. Both return the
  // count, or negative; a failure may show at either, and after one every
  // exchange still in flight fails too. An Aloita that fails has begun
  // nothing and has no Valmis; every exchange begun gets its Valmis before
  // any other call (a setting, a flush, closing) reaches the device. The
  // default runs the whole exchange in Aloita with Vaihda, one at a time:
  // right, only not ahead.
  virtual int Aloita(const uint8_t* ulos, int määrä);
  virtual int Valmis(uint8_t* sisään, int määrä);

  // The bulk-IN reads a backend keeps queued while samples are wanted, so
  // that when one ends the next is already at the adapter while the host
  // hands the ended one back and queues it again: a round trip and the
  // host's gap, up to 20 ms and 2 ms on a slow bus. A read ends at the
  // latest after 64 packets (3 968 samples, 4 ms at the fastest rate the
  // port allows, 16 ms at the default one) or where an exchange ends; the
  // seven behind it cover 28 ms of full reads at that fastest rate, and a
  // stream of shorter exchanges ends them no sooner than its own bytes take.
  // Fewer would leave the adapter's read buffer (about 1 ms of samples)
  // without a reader, and the adapter would stop clocking: a wait only gets
  // longer, but the job slower, and the rate measurement throws the round
  // away.
  static constexpr int kLukujaJonossa = 8;

  // The IN transfers that have ended, since the device was opened, with
  // no other queued behind them while samples were still to come: each is
  // a moment when nothing read the adapter's buffer, which may have filled
  // and stopped the adapter's clock (a stream that then looks slower than
  // it runs). -1: the device cannot tell, a stall can never be ruled out,
  // and FtdiPortti refuses to measure the rate on it. A backend that keeps at least two IN
  // transfers queued counts, in each callback, whether it found none other still queued.
  virtual long LukuKatkoja() const { return -1; }

  // The libusb code behind the last failure (0 when not known).
  virtual int UsbVirhe() const = 0;
  // The library's text for the last failure.
  virtual std::string Teksti() const = 0;

  // The job's stop request (Ctrl-C, a signal to end). A device whose calls
  // can wait on a slow or hung adapter looks at it in those waits and ends
  // the exchanges in flight with ftdi_koodi::kUsbKeskeytetty soon after it
  // holds; the calls that put the adapter back (a setting, closing) still
  // run. Empty: nobody asks.
  void AsetaPysäytys(std::function<bool()> pyydetty) { pysäytys_ = std::move(pyydetty); }
  bool Pysäytetty() const { return pysäytys_ && pysäytys_(); }

 private:
  std::function<bool()> pysäytys_;
  std::deque<std::vector<uint8_t>> valmiit_;  // the default's samples not yet collected
};

// A build without libftdi1: no adapter can be reached, and every call fails
// with `teksti`, which FtdiPortti passes on as the cause.
class EiFtdiLaitetta final : public FtdiLaite {
 public:
  explicit EiFtdiLaitetta(std::string teksti) : teksti_(std::move(teksti)) {}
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
  std::string Teksti() const override { return teksti_; }

 private:
  std::string teksti_;
};

}  // namespace sirutin
