// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The programmer's port on an FTDI USB adapter (FT232R, FT232H, an FT2232
// channel) in synchronous bit-bang mode. On an ordinary USB serial adapter
// every modem-line change and every CTS read is a USB transfer of about a
// millisecond; here the adapter's pins form a byte-wide port that takes a
// whole line program as one stream of bytes, one byte per line state, and
// returns a sample of the pins for each byte in the same transfer.
//
// The pins and what the programmer sees on them (the cable's level shifter
// turns them into the RS-232 levels of a PC's own port):
//   D0 TXD   output, idles high; held low it is the zero byte's space: reset
//   D2 RTS#  output, low = RTS asserted = the chip's clock high
//   D3 CTS#  input,  low = CTS asserted = a 1 from the chip
//   D4 DTR#  output, low = DTR asserted = a 1 to the chip
// The other pins are left as inputs.
//
// Synchronous mode: for each byte written the adapter first samples all pins,
// then drives the byte. Sample i thus shows the pins as byte i - 1 left them;
// to see the pins after the last byte of a program one more byte (a repeat of
// the last) is written.
//
// Waits inside a program are bytes that repeat the current line state:
// exact to one byte time, with no USB round trip. They are counted at the
// upper bound of the rate measured before the first of them (OdotusTahti),
// never at an assumed one.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "link/ftdi_laite.h"
#include "link/kello.h"
#include "link/portti.h"

namespace sirutin {

class FtdiPortti final : public Portti, public LinjaVirta {
 public:
  // The default line rate: 250 000 line states a second, 4 us each. The
  // programmer was made for a PC's own serial port, where the kernel
  // switches a modem line every 1-2 us and reads CTS as soon after the
  // clock's rising edge; its level shifters and the chip (setup and hold
  // 100 ns, data out within 80 ns of the clock edge) already work at that
  // pace, so 4 us per state leaves them two to four times the time they are
  // known to need. A verified word is about 167 line states and 5 ms of burn
  // delay; at this rate its line states take 0.6 ms, less than the USB round
  // trip. A slower rate can be chosen for a slow or long cable.
  static constexpr long kOletusTahti = 250000;
  static constexpr long kPieninTahti = 10000;
  static constexpr long kSuurinTahti = 1000000;

  // The value handed to ftdi_set_baudrate for `tahti` line states a second,
  // and the rate it gives. In bit-bang mode libftdi multiplies the value by
  // 4, and the FT232R clocks out bytes at 16 times the rate so set: 64 in
  // all. This is the documented figure, not a measured one; the other chip
  // types may differ and must be measured on hardware.
  static constexpr long kTahtiKerroin = 64;
  static int NopeusArvo(long tahti);
  static long TodellinenTahti(long tahti) { return NopeusArvo(tahti) * kTahtiKerroin; }

  // Why an opening failed.
  enum class Vika { Ei, EiValittu, EiLöydy, EiLupaa, Varattu, Keskeytetty, Muu };

  // `sarjanumero` empty: the first FTDI device found. `tahti` is clamped to
  // kPieninTahti-kSuurinTahti. The device and the clock are not owned. The
  // clock is the one the adapter's exchanges take time on (the real clock,
  // or the simulated adapter's); without one the rate is not measured and
  // is taken as the documented one, which only the tests of the byte stream
  // itself do.
  FtdiPortti(FtdiLaite& laite, std::string sarjanumero, long tahti = kOletusTahti,
             Kello* kello = nullptr);
  ~FtdiPortti() override;
  FtdiPortti(const FtdiPortti&) = delete;
  FtdiPortti& operator=(const FtdiPortti&) = delete;

  bool PortOpen() const override { return auki_; }
  // Opens the device, detaching its serial driver, and puts it in
  // synchronous bit-bang mode with the latency timer at 1 ms and every line
  // at rest (RTS and DTR not asserted, TXD high). Fails on CommPort 0 like
  // any port; the number selects nothing else.
  //
  // With a clock the byte rate is measured only when the first wait needs
  // it (Joutoaika, Aloita), holding the lines as they are: a read, which has
  // no wait, never spends the time, and a write measures in the second after
  // its reset. A backend that cannot tell whether its IN transfers ran dry
  // is refused here, before any line is driven. The measurement: kMittauksia
  // rounds of two exchanges, a short and a long one, timed on the clock. The
  // rate comes from the difference of the two, which cancels the round trip
  // and the flush. Time without clocks (a full read buffer, a late transfer)
  // only makes a stream look slower, so a reading is far more easily low
  // than high, and a low one would make the waits short: a round in which
  // the device saw its IN transfers run dry (or cannot tell,
  // FtdiLaite::LukuKatkoja) is thrown away, and rounds that disagree by more
  // than their bounds fail the measurement. A rate more than
  // kSallittuPoikkeama off the one asked for sets the baud value again from
  // the highest multiple the reading allows and measures again (at most
  // kKorjauksia times); a rate still above it then, or one that cannot be
  // measured, is a line fault with the reason in Syy(), before the program
  // that waits has moved a line: the chip has been reset, not changed. A
  // rate still below it is kept: it only makes every wait longer.
  // The device's stop request (FtdiLaite::AsetaPysäytys) is looked at
  // between the steps, and the device looks at it in its own waits: a stop
  // ends the opening (Vika::Keskeytetty) or the job. Whatever fails after the bit-bang
  // mode was set, the adapter is put back into UART mode unless it is gone.
  bool Avaa() override;
  // Back to the ordinary UART and to the serial driver. Also after a failed
  // transfer, a time-out or a stop: only an adapter that was unplugged is
  // not asked.
  void Sulje() override;
  void CommPort(int16_t numero) override { numero_ = numero; }

  // One line operation: a program of one, one USB transfer.
  void RTSEnable(bool päällä) override;
  void DTREnable(bool päällä) override;
  bool CTSHolding() override;

  // The whole program as one exchange (split only past kSuurinSiirto
  // bytes), begun after the exchanges still in flight, so that its bytes
  // follow theirs on the pins without a pause. A program that nothing
  // follows (`jatkuu` false) is padded to whole read packets (kPaketti
  // samples) so that the adapter sends the last samples at once instead of
  // after its latency timer: the padding lengthens the program's last wait
  // (a wait only gets longer), or, in a program with no wait that reads and
  // ends with the lines at rest, holds that rest at its end. Other programs
  // go as they are; one that another follows needs no padding, its last
  // packet filling with the next one's samples.
  // After a failed transfer every later one fails at once without touching
  // the device: nothing waits on an adapter that is gone.
  // Before the first program with a wait after an opening, when no host
  // wait has held the measurement (Joutoaika), the rate is measured
  // (kPitkäMittausMs), the programs in flight finished first.
  void Aloita(const LinjaOhjelma& ohjelma, bool jatkuu) override;
  void Vastaanota(std::vector<bool>& näytteet) override;
  // A host wait long enough to hold it measures the rate now, when it has
  // not been since the opening and no clock edge has gone to the chip since
  // its reset: a write's second after its reset. The long exchange takes
  // OdotuksenMittausMs(ms) of the wait.
  void Joutoaika(uint32_t ms) override;
  LinjaVirta* Virta() override { return this; }

  // The reset: TXD held low for 34 ms, longer than the whole zero byte at
  // 300 bit/s, with RTS and DTR not asserted, then released. Unlike the
  // serial port's byte it has gone out when Output returns. Before the rate
  // is measured the pulse is timed on the clock: TXD falls, and it rises
  // only after the clock has run the pulse's length since the fall's samples
  // came back, whatever the rate. After the measurement it is counted in
  // bytes, which also checks the rate for free: an exchange of 34 ms of
  // bytes that ends sooner than 34 ms means the waits are too short, and
  // the reset fails (a line fault with its reason) before the next Begin.
  bool Output() override;
  bool OdotaLähetys() override { return auki_ && !linjaVika_; }

  bool LinjaVika() const override { return linjaVika_; }
  std::string Syy() const override { return syy_; }
  Vika AvausVika() const { return avausVika_; }

  // USB data transfers so far (each program, reset pulse and the set-up
  // byte is one).
  long Siirtoja() const { return siirtoja_; }
  long Tahti() const { return tahti_; }
  // The byte rate measured since the last opening (0: not measured, as in a
  // job with no wait), and the rate every wait (the reset pulse included) is
  // counted at: the upper bound of the last measurement, and after a change
  // of the baud value at least the rate the new value gives at the highest
  // multiple measured before it; never the rate asked for. That is 0 while
  // the rate is still to be measured (no wait is counted in bytes then: the
  // reset pulse is timed on the clock); without a clock, the documented
  // rate.
  long MitattuTahti() const { return mitattu_; }
  long OdotusTahti() const { return mitattava_ ? 0 : odotusTahti_; }
  // How many times the last opening set the baud value again after a
  // measurement.
  int UudelleenAsetuksia() const { return uudelleenAsetuksia_; }

  // The measurement: rounds, the two exchanges' lengths as times at the
  // expected rate, and how far the rate may be off before the baud value is
  // set again. The difference of 120 ms, read on a millisecond clock (and,
  // on a real adapter, on 1 ms USB frames), bounds the rate within 2/120,
  // under 2 %: every byte-counted wait is at most that much longer than it
  // needs to be. Two rounds, so that a long exchange made longer by a late
  // host (which would make the rate look slower and the waits shorter) is
  // not the only one; the whole measurement takes about 0.3 s, or 0.9 s
  // hidden in a write's start wait (kPisinMittausMs).
  static constexpr int kMittauksia = 2;
  // Rounds thrown away for a read buffer that may have filled, beyond
  // kMittauksia, before the measurement gives up.
  static constexpr int kUusintoja = 2;
  static constexpr long kLyhytMittausMs = 10;
  static constexpr long kPitkäMittausMs = 130;
  // The longest exchange of a measurement made in a host wait (Joutoaika): a
  // difference of 390 ms bounds the rate within about 0.5 %, and with round
  // trips of 20 ms (and their gaps and delays) the whole measurement, the
  // baud value's setting included, still fits in a second.
  static constexpr long kPisinMittausMs = 400;
  // The long exchange a host wait of `ms` holds: two fifths of it, at most
  // kPisinMittausMs; 0 when that is shorter than kPitkäMittausMs, and the
  // wait holds no measurement.
  static long OdotuksenMittausMs(uint32_t ms);
  static constexpr double kSallittuPoikkeama = 0.05;
  static constexpr int kKorjauksia = 2;
  static constexpr int kHidastuksia = 3;
  // The bytes of one measurement of a rate expected to be `odotettu` bytes a
  // second: the short and the long exchange, kMittauksia times.
  static long MittauksenTavut(long odotettu, long pitkäMs = kPitkäMittausMs);

  static constexpr int kSuurinSiirto = 1 << 16;
  // Samples in one USB read packet: 64 bytes less the two status bytes.
  static constexpr size_t kPaketti = 62;

  // The user's texts.
  static std::string NopeusTeksti(long mitattu, long odotettu);
  // Every round may have stalled (`tiedossa` false: the device cannot tell).
  static std::string KatkosTeksti(bool tiedossa);
  // The rounds' rates disagree beyond their bounds.
  static std::string RistiriitaTeksti(long pienin, long suurin);
  static std::string EiLöydyTeksti(const std::string& sarjanumero);
  static std::string EiLupaaTeksti();
  static std::string VarattuTeksti();

 private:
  bool Epäonnistui(Vika vika, std::string syy);
  // A failed transfer: the line fault and its cause.
  void SiirtoVika();
  // The opening failed after the device was opened: the adapter back into
  // UART mode unless it is gone, the device closed, and the cause.
  bool AvausEpäonnistui();
  // Writes `tavut` and reads one sample for each; false on failure. Only
  // with no program in flight.
  bool Siirrä(const std::vector<uint8_t>& tavut, std::vector<uint8_t>& näytteet);
  // The same without the line fault: `määrä` bytes in transfers of up to
  // kSuurinSiirto, all begun before the first is waited for; false when any
  // failed.
  bool Vaihto(const uint8_t* tavut, size_t määrä, uint8_t* näytteet);
  // Receives every program still in flight, their samples dropped.
  void VastaanotaKaikki();
  long OdotusTavuja(uint32_t ms) const;
  // Pads tavut_ to whole packets (see Aloita); `loppu` is the state at its end,
  // `täyteKohta` the end of its last wait (npos: none) and `täyteTila` the
  // state held there.
  void Täytä(uint8_t loppu, size_t täyteKohta, uint8_t täyteTila);
  // One measurement at baud value `arvo`: the central estimate and the upper
  // bound in bytes a second.
  enum class Mittaus { Onnistui, Katkos, Vika };
  // Katkos: every round may have stalled; Vika: the device failed (then
  // mittausLaiteVika_), the rounds disagreed or the rate was lost in the
  // clock's resolution (the reason, if any, in syy_).
  Mittaus Mittaa(int arvo, long odotettu, long pitkäMs, long& keski, long& yläraja);
  // The rate measured and the baud value set from it; false (with the
  // reason) when it cannot be made right.
  bool AsetaTahti(long pitkäMs);
  // The measurement after an opening, with nothing of it in flight; false,
  // with the line fault and its reason, when no wait can be counted.
  bool MittaaTahti(long pitkäMs);
  // The reset pulse before the rate is measured, timed on the clock.
  bool KellonNollaus(uint8_t reset);

  FtdiLaite& laite_;
  std::string sarjanumero_;
  long tahti_;
  Kello* kello_;
  int arvo_ = 0;  // the baud value in use
  long mitattu_ = 0;
  long odotusTahti_ = 0;
  int uudelleenAsetuksia_ = 0;
  bool mittausLaiteVika_ = false;  // the measurement failed on the device, not on the rate
  bool mitattava_ = false;         // opened with a clock, the rate not measured yet
  bool kellotettu_ = false;        // a clock edge went to the chip since its reset
  int16_t numero_ = 0;
  bool auki_ = false;
  bool linjaVika_ = false;
  bool irti_ = false;  // a transfer found the adapter unplugged
  Vika avausVika_ = Vika::Ei;
  std::string syy_;
  uint8_t tila_;  // the pins as the last byte left them
  long siirtoja_ = 0;
  std::vector<uint8_t> tavut_;
  std::vector<uint8_t> näytteet_;
  std::vector<size_t> kohdat_;
  // A program begun and not yet received: its exchanges' lengths (one per
  // kSuurinSiirto bytes; none when it failed or had no bytes), its samples'
  // places among its bytes, its CTS steps.
  // Finished ahead of its Vastaanota (MittaaTahti): its samples in `tulos`.
  struct Matkalla {
    std::vector<int> siirrot;
    std::vector<size_t> kohdat;
    long näytteitä = 0;
    bool noudettu = false;
    std::vector<bool> tulos;
  };
  // Finishes the exchanges of `matka`: its samples, or the line fault.
  void Nouda(Matkalla& matka);
  std::deque<Matkalla> matkalla_;
};

}  // namespace sirutin
