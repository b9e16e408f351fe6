// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial programming protocol made in software on the port's lines:
// bits, 6-bit commands, 16-clock data words, word reads, the reset into
// programming mode and the waits. Line order and counts are exact: a command
// is 18 line writes, a data word 48, a read 47 line operations after its
// command. Clock and data are paced only by the line operations themselves.
//
// The operations go to the port as line programs (LinjaOhjelma, run by
// the port's stream, LinjaVirta) when the port streams. The ordinary
// serial port and the simulated chip do not: they get each line operation as
// its own call the moment the link makes it, so what reaches their lines,
// when, in what order and in how many calls is what it always was. A port
// that streams (Portti::Virta, an FTDI adapter in bit-bang mode) instead
// gets the operations collected into a pending program, which goes
// out (Lähetä) only when something needs it to have gone:
//  - LueSana, which needs the samples (LueMyöhemmin does not: its value
//    comes with whichever of these sends its program);
//  - every wait on the host's clock (Viive), and Resetoi and
//    OdotaResetinLoppu, so that each wait and each reset follows the
//    operations before it as it always did;
//  - the portti() accessor, for callers that use the port directly;
//  - a size cap, checked where both lines rest low (a program of queued
//    reads that reaches it goes ahead, kLukuEnnakko);
//  - Lähetä itself, which the write and read sequences call before they
//    return, so that an abort or an unverified write sends every operation.
// Neither LähetäKomento nor LähetäSana sends, and Polttoviive puts the burn
// delay into the program: a verified word (increment, load, word, Begin
// Programming, burn delay, read command, read) is one program. LähetäSana
// still lets the window events run at its end, at the same call as always,
// even though its bits may not have gone out yet.
//
// LähetäEnnakkoon sends a program ahead: the port begins it and the link
// returns without waiting for its samples (up to kEnnakko programs stay in
// flight), so that the write hands over word k+1 before word k's read-back
// has come and the adapter's lines never wait for the host's round trip.
// Its queued reads get their values when it is received: at the next
// LähetäEnnakkoon or Lähetä. Lähetä receives everything in flight.
//
// Every sequence built on the link must end in Lähetä, LueSana or a wait.

#include <cstdint>
#include <deque>
#include <vector>

#include "link/kello.h"
#include "link/portti.h"
#include "state/ikkuna.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin {

// The programming commands that this programmer sends; no other code goes out.
namespace komento {
constexpr int16_t kLataaKonfig = 0;        // Load Configuration: counter to 0x2000
constexpr int16_t kLataaOhjelma = 2;       // Load Data for Program Memory
constexpr int16_t kLataaData = 3;          // Load Data for Data Memory
constexpr int16_t kLueOhjelma = 4;         // Read Data from Program Memory
constexpr int16_t kLueData = 5;            // Read Data from Data Memory
constexpr int16_t kSeuraavaOsoite = 6;     // Increment Address
constexpr int16_t kAloitaOhjelmointi = 8;  // Begin Erase/Programming Cycle
}  // namespace komento

class Linkki {
 public:
  Linkki(Portti& portti, Kello& kello, OhjelmoijaTila& tila, Ikkuna& ikkuna)
      : portti_(portti), kello_(kello), tila_(tila), ikkuna_(ikkuna) {}

  // One clock: RTS up, DTR = bit, RTS down (the chip takes the bit on the fall).
  void LähetäBitti(bool bitti);
  // The low 6 bits of `komento`, least significant first.
  void LähetäKomento(int16_t komento);
  // Start bit 0, the low 14 bits of `sana` least significant first, stop bit 0;
  // then pending window events run once.
  void LähetäSana(int16_t sana);
  // Read command (5 when DataTila, else 4), then 16 clocks with the chip's 14
  // bits sampled on CTS while the clock is high in clocks 2-15; then pending
  // window events run once. Result 0..16383.
  int16_t LueSana();
  // LueSana's line operations and window events, with the value landing in
  // `kohde` when the pending program goes out instead of before the call
  // returns. No read depends on an earlier one, so on a streaming port a
  // whole chip's read goes out in a few large programs (up to
  // kEnimmäisLukuOperaatiot) instead of one round trip per word. On a port
  // without streaming it is LueSana, value and all. `kohde` must outlive the
  // next Lähetä, which every sequence ends in.
  void LueMyöhemmin(int16_t& kohde);
  // Opens the port with PorttiNumero when it is closed, then hands it the
  // zero byte. On any failure shows the port message and returns false.
  bool Resetoi();
  // Sends what is pending, then busy waits until more than `Odota`
  // milliseconds have passed, wrap-safe. A streaming port may do work of its
  // own in the wait (LinjaVirta::Joutoaika); the wait then ends no sooner.
  void Viive(int32_t Odota);
  // Viive that lets the window events run every kPollausväli ms of it (not
  // at its start) and ends early, false, when the job has been asked to stop
  // (Keskeytys). A sequence's long waits (a second after the reset) would
  // otherwise keep an abort waiting.
  bool KeskeytettäväViive(int32_t Odota);
  static constexpr uint32_t kPollausväli = 50;
  // The wait after a Begin Erase/Programming Cycle: the one set with
  // AsetaPolttoviive, else the row's (Piiri::polttoviive) of the first chip
  // of the option selected at the moment of the call. A port that waits
  // in its own stream gets it as an Odota step of the pending program;
  // any other port waits with Viive.
  void Polttoviive();
  // A burn delay of `ms` whatever the option: the one of the chip that has
  // named itself. 0 goes back to the option's.
  void AsetaPolttoviive(uint16_t ms) { polttoviive_ = ms; }
  // The delay set with AsetaPolttoviive, 0 when none is.
  uint16_t AsetettuPolttoviive() const { return polttoviive_; }
  // The same wait of `viive` ms, for the sequences of the newer chip
  // families, which take their times from the chip's row.
  void Polttoviive(uint16_t viive);

  // Waits until the reset byte has left the port and the chip has come out of
  // reset: the zero byte holds the chip in reset for about 30 ms at 300 bit/s,
  // and clocks sent meanwhile are lost.
  void OdotaResetinLoppu();

  // Hands the pending line program to the port now, and waits until every
  // program sent has come back: every queued read has its value.
  void Lähetä();
  // Hands the pending program to a streaming port without waiting for it,
  // then waits for the programs sent before it until no more than kEnnakko
  // are in flight. Does nothing on a port without streaming, where nothing
  // is ever pending.
  void LähetäEnnakkoon();
  static constexpr int kEnnakko = 1;
  // The programs of queued reads (and nothing that waits) that stay in
  // flight when one has grown to the read cap: one read program lasts about
  // 55 ms at the adapter's default rate, far longer than a USB round trip,
  // so the next one always arrives before the adapter runs dry.
  static constexpr int kLukuEnnakko = 1;
  // Reads queued with LueMyöhemmin whose values have not come yet: those of
  // the pending program and of the programs in flight, the newest last.
  size_t Saapumatta() const { return jonossa_.size(); }

  // A line operation has failed since the port was opened (say, the USB
  // adapter was pulled); the sequences stop at the next word. It tells what
  // the port has reported so far and sends nothing: a failure inside a
  // program still pending shows at the first check after that program has
  // gone out. On a port without streaming that is the word it happened in.
  // On a streaming port LueSana sends its program before it returns, so the
  // failure shows at the end of that read. A verified write sends each word
  // ahead (LähetäEnnakkoon) and receives it when the next word has been
  // sent, so a failure in word k shows after word k+kEnnakko has been sent:
  // at most kEnnakko words past it (kSanojaVioinOhiVarmistaen). Reads
  // queued with LueMyöhemmin go out at kEnimmäisLukuOperaatiot, so a read
  // sees the failure at most that program's words (kLukujaVioinOhi) later. An
  // unverified write sends only at the cap (kEnimmäisOdotus of burn delays
  // or kEnimmäisOperaatiot line operations, whichever comes first), so it
  // collects at most one capped program past the failure before it sees
  // it: 20 words at the 5 ms burn delay, 5 at 20 ms (kSanojaVioinOhi).
  bool Vikaantunut() const { return portti_.LinjaVika(); }

  // The port itself, with nothing pending: whatever the caller does with it
  // comes after every operation the link was given before.
  Portti& portti() {
    Lähetä();
    return portti_;
  }

  // The cap on a pending program: it goes out at the next point where both
  // lines rest low once it holds this many line operations or milliseconds
  // of waits (the port may pause between two programs, and a line must not
  // stay high across a pause). An unverified write on a port that waits in
  // its stream would otherwise collect the whole program memory. 4096
  // operations are about 16 ms of line states on an FTDI adapter, 100 ms of
  // waits 20 burn delays.
  static constexpr long kEnimmäisOperaatiot = 4096;
  static constexpr uint32_t kEnimmäisOdotus = 100;
  // The words an unverified write on a streaming port may collect past a
  // port failure before it is reported, at the 5 ms burn delay (each word
  // has one burn delay, so the cap on waits bounds them).
  static constexpr int kSanojaVioinOhi = kEnimmäisOdotus / 5;
  // The same for a verified write: the words sent ahead.
  static constexpr int kSanojaVioinOhiVarmistaen = kEnnakko;
  // The cap on a program that holds queued reads: about 55 ms of line
  // states at an FTDI adapter's default rate (CTS samples are no line
  // states of their own), one USB transfer. A read
  // burns nothing, so a longer program only delays when a failure shows.
  // A program that reached the cap goes ahead (kLukuEnnakko) and is received
  // once the next one has reached it too, so a failure shows at most
  // kLukuEnnakko + 1 programs of reads later: kLukujaVioinOhi locations (a
  // read and its increment are 83 line operations).
  static constexpr long kEnimmäisLukuOperaatiot = 16000;
  static constexpr int kLukujaVioinOhi =
      (kLukuEnnakko + 1) * (kEnimmäisLukuOperaatiot / 83 + 1);

 private:
  // The wait about to begin, offered to a streaming port that is open.
  void Joutoaika(int32_t Odota);
  void RTS(bool päällä) {
    if (portti_.Virta() != nullptr) {
      odottava_.RTS(päällä);
    } else {
      portti_.RTSEnable(päällä);
    }
  }
  void DTR(bool päällä) {
    if (portti_.Virta() != nullptr) {
      odottava_.DTR(päällä);
    } else {
      portti_.DTREnable(päällä);
    }
  }
  void CTS() {
    if (portti_.Virta() != nullptr) {
      odottava_.CTS();
    } else {
      näytteet_.push_back(portti_.CTSHolding());
    }
  }
  // End of a command, a word or a burn delay: both lines are low, so a
  // program that has grown to the cap can go out here.
  void Levossa();
  // LähetäEnnakkoon with up to `ennakko` programs left in flight.
  void LähetäEnnakkoon(int ennakko);
  // A read's line operations after its command; CTS samples 14 bits.
  void LuvunOperaatiot();
  // Hands the `määrä` oldest queued reads their values from the front of
  // näytteet_.
  void JaaLuetut(size_t määrä);

  Portti& portti_;
  Kello& kello_;
  OhjelmoijaTila& tila_;
  Ikkuna& ikkuna_;
  LinjaOhjelma odottava_;
  uint16_t polttoviive_ = 0;    // 0: by the controller option
  std::vector<bool> näytteet_;  // samples of the programs sent since LueSana began
  // Hands the pending program to the port, in flight.
  void AloitaOdottava(bool jatkuu);
  // Hands the oldest program in flight's queued reads their values.
  void VastaanotaVanhin();
  // The queued reads of the programs in flight.
  size_t LukujaMatkalla() const;

  std::vector<int16_t*> jonossa_;  // reads without a value, in order: in flight, then pending
  std::deque<size_t> matkalla_;    // the programs in flight, oldest first: their queued reads
};

}  // namespace sirutin
