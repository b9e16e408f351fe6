#pragma once
// The serial programming protocol made in software on the port's lines:
// bits, 6-bit commands, 16-clock data words, word reads, the reset into
// programming mode and the waits. Line order and counts are exact: a command
// is 18 line writes, a data word 48, a read 47 line operations after its
// command. Clock and data are paced only by the line operations themselves.

#include <cstdint>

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

inline constexpr const char* kPorttiEiKäytettävissä =
    "Sarjaportti ei ole käytettävissä, valitse toinen portti.";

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
  // Opens the port with PorttiNumero when it is closed, then hands it the
  // zero byte. On any failure shows the port message and returns false.
  bool Resetoi();
  // Busy wait until more than `Odota` milliseconds have passed, wrap-safe.
  void Viive(int32_t Odota);
  // The wait after a Begin Erase/Programming Cycle: 20 ms with the 16F84
  // option selected at the moment of the call, else 5 ms.
  void Polttoviive();

  // Waits until the reset byte has left the port and the chip has come out of
  // reset: the zero byte holds the chip in reset for about 30 ms at 300 bit/s,
  // and clocks sent meanwhile are lost.
  void OdotaResetinLoppu();

  // A line operation has failed since the port was opened (say, the USB
  // adapter was pulled); the sequences stop at the next word.
  bool Vikaantunut() const { return portti_.LinjaVika(); }

  Portti& portti() { return portti_; }

 private:
  Portti& portti_;
  Kello& kello_;
  OhjelmoijaTila& tila_;
  Ikkuna& ikkuna_;
};

}  // namespace sirutin
