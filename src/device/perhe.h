// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps shared by the write and the erase of the chip families: the
// family's commands, its waits from the chip's row, the erase that reaches
// every memory, and the factory calibration words kept across it. Each
// family's write of program memory, ID and configuration words and data
// EEPROM is in a file of its own (kirjoitus_lohko8.cpp, kirjoitus_lohko4.cpp,
// kirjoitus_sana.cpp, kirjoitus_sana84.cpp).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "device/sirun_luku.h"
#include "link/linkki.h"
#include "piirit/piirit.h"
#include "state/ikkuna.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin {

// Commands of the newer families beyond those of komento::.
namespace perhekomento {
constexpr int16_t kVainOhjelmointi = 0x18;  // Begin Programming Only, externally timed
constexpr int16_t kPoistaOhjelma = 0x09;    // Bulk Erase Program Memory
constexpr int16_t kPoistaData = 0x0B;       // Bulk Erase Data Memory
constexpr int16_t kPiiriPoisto = 0x1F;      // Chip Erase
}  // namespace perhekomento

// The factory calibration of a 629/675: the OSCCAL word and the band-gap bits
// of the configuration word, as read before an erase.
struct Kalibrointi {
  uint16_t oscCal = 0x3FFF;
  uint16_t bandGap = 0;
};

// OSCCAL holds a RETLW: 11 01xx xxxx xxxx (DS41191D §2.3.1.9 note 2).
constexpr bool OnRetlw(uint16_t sana) {
  return (sana & 0x3C00) == 0x3400;
}

// The memories a write puts into the chip: the file's words, with the
// calibration words of the chip in place of whatever the file has there.
struct Kirjoitettava {
  const OhjelmoijaTila& kuva;
  const Piiri& piiri;
  std::optional<Kalibrointi> kalibrointi;
  int ohjelmaLoppu;  // last program word of the pass
  int dataLoppu;     // last EEPROM byte of the pass

  // Program word `a` to write, or none when the file leaves it unset.
  std::optional<uint16_t> Ohjelma(int a) const;
  // ID word `j` (0-3), or none; on a chip whose erase may leave the ID
  // words (Piiri::tunnuksetAina) the erased 0x3FFF for one the file leaves unset.
  std::optional<uint16_t> Tunnus(int j) const;
  // The configuration word to write, or none: the erased word stays. On a
  // chip with band-gap bits they always come from the chip.
  std::optional<uint16_t> Konfig() const;
  // The 87/88's second configuration word (0x2008), or none: the erased
  // word stays. Always none on a chip without one.
  std::optional<uint16_t> ToinenKonfig() const;
  std::optional<uint8_t> Data(int h) const;
  // The file's words as it gives them, all 16 bits, or none when unset: the
  // 16F84/87x write sends them so and verifies all 16 bits, so that a file
  // word with bit 14 or 15 set never verifies.
  std::optional<int16_t> OhjelmaTiedostosta(int a) const;
  std::optional<int16_t> TunnusTiedostosta(int j) const;
  std::optional<int16_t> DataTiedostosta(int h) const;
};

// The link and the chip's row, with the family's commands and waits.
class PerheLinkki {
 public:
  PerheLinkki(Linkki& linkki, OhjelmoijaTila& tila, const Piiri& piiri)
      : linkki_(linkki), tila_(tila), piiri_(piiri) {}

  Linkki& linkki() { return linkki_; }
  const Piiri& piiri() const { return piiri_; }
  // The number the port is opened with.
  int16_t PorttiNumero() const { return tila_.PorttiNumero; }

  void Komento(int16_t koodi) { linkki_.LähetäKomento(koodi); }
  void Lataa(int16_t koodi, uint16_t sana) {
    linkki_.LähetäKomento(koodi);
    linkki_.LähetäSana(static_cast<int16_t>(sana));
  }
  void Seuraava(int kertaa = 1) {
    for (int i = 0; i < kertaa; ++i) linkki_.LähetäKomento(komento::kSeuraavaOsoite);
  }
  // On to the configuration word, 0x2007 (sirun_luku.h).
  void KonfigSanaan() { sirutin::KonfigSanaan(linkki_); }
  // A wait of `mikrot` µs, rounded up to whole milliseconds.
  void Odota(uint32_t mikrot) { linkki_.Polttoviive(static_cast<uint16_t>((mikrot + 999) / 1000)); }
  // The burn delay of a word written with the self-timed Begin
  // Erase/Programming: the one the link was given for the chip that named
  // itself (Linkki::AsetaPolttoviive), else the row's.
  void Polta() {
    const uint16_t asetettu = linkki_.AsetettuPolttoviive();
    linkki_.Polttoviive(asetettu != 0 ? asetettu : piiri_.polttoviive);
  }
  // The family's End Programming after an externally timed step of `mikrot`.
  void Lopeta(uint32_t mikrot) {
    Odota(mikrot);
    Komento(piiri_.lopetus);
  }
  // Begin command `aloitus` and its wait of `mikrot` µs: Begin Programming
  // Only (0x18) is timed by the programmer and ended with End Programming,
  // the self-timed 0x08 is only waited out.
  void Ohjelmoi(int16_t aloitus, uint32_t mikrot) {
    Komento(aloitus);
    if (aloitus == perhekomento::kVainOhjelmointi) {
      Lopeta(mikrot);
    } else {
      Odota(mikrot);
    }
  }
  // Reads the word at the counter: a program or configuration word, or with
  // `data` an EEPROM byte.
  uint16_t Lue(bool data) {
    tila_.DataTila = data;
    const int16_t sana = linkki_.LueSana();
    tila_.DataTila = false;
    return static_cast<uint16_t>(sana);
  }
  // The same read queued (Linkki::LueMyöhemmin): its value lands in `kohde`
  // when the pending program goes out.
  void LueMyöhemmin(bool data, int16_t& kohde) {
    tila_.DataTila = data;
    linkki_.LueMyöhemmin(kohde);
    tila_.DataTila = false;
  }

 private:
  Linkki& linkki_;
  OhjelmoijaTila& tila_;
  const Piiri& piiri_;
};

// Reads OSCCAL and the band-gap bits after a reset of its own, whatever they
// hold (kalibrointi.h judges them). nullopt when the port failed: a reset
// that could not be sent has shown its message, a failed line operation
// has not.
std::optional<Kalibrointi> LueKalibrointi(PerheLinkki& p);

// Resets the chip and erases all of it by the family's procedure (chip erase,
// or bulk erase of program and data memory with the counter in configuration
// space so that the ID words go too; protection is lifted), then enters
// programming mode afresh. False when the port failed; as LueKalibrointi, only
// a reset that could not be sent has shown a message.
bool PoistaKaikki(PerheLinkki& p);

// Writes the configuration word last, in programming mode: Load
// Configuration, on to 0x2007 (on the 87xA with the ID words loaded again,
// since the Begin there writes the whole latch block), the word and the
// family's Begin. A word that lets the chip run its own code would keep it
// out of programming mode after the next entry, so nothing comes after it
// but its own read-back, which this returns (and on the 87/88 the second
// configuration word with KirjoitaToinenKonfig, in the same session).
uint16_t KirjoitaKonfig(PerheLinkki& p, const Kirjoitettava& k, uint16_t sana);

// Writes the 87/88's second configuration word (0x2008) as its first one is
// written and returns its read-back. `konfigSanassa`: the counter stands at
// 0x2007 (KirjoitaKonfig has just run), else it is taken there first.
uint16_t KirjoitaToinenKonfig(PerheLinkki& p, uint16_t sana, bool konfigSanassa);

// One family's write of an erased chip: program words and ID words, then
// the EEPROM bytes, from a chip just put at address 0; the configuration
// word is KirjoitaKonfig's. `askel` runs after each location and returns false to stop (an abort
// or a failed port).
using AskelKutsu = std::function<bool()>;
bool KirjoitaLohko8(PerheLinkki& p, const Kirjoitettava& k, const AskelKutsu& askel);
// The 87xA's four ID words as one block with the self-timed 0x08, which
// erases the block before it writes it; Load Configuration first puts the
// counter at 0x2000, and leaves it at 0x2003.
void KirjoitaTunnukset8(PerheLinkki& p, const std::array<uint16_t, 4>& tunnukset);
bool KirjoitaLohko4(PerheLinkki& p, const Kirjoitettava& k, const AskelKutsu& askel);
bool KirjoitaSanoittain(PerheLinkki& p, const Kirjoitettava& k, const AskelKutsu& askel);

// The parts those writes share (kirjoitus_yhteiset.cpp).
// Program memory in blocks of `salpoja` write latches from a chip at
// address 0: every latch of a block that holds a set word is loaded (an unset
// one with the erased 0x3FFF, which programs nothing), then Begin Programming
// Only and End Programming after `mikrot` µs. A block without a set word is
// passed over. Leaves the counter at the first block past the pass.
bool KirjoitaLohkot(PerheLinkki& p, const Kirjoitettava& k, const AskelKutsu& askel, int salpoja,
                    uint32_t mikrot);
// The EEPROM bytes the file sets, after an entry of their own, a byte at a
// time with Begin command `aloitus` and a wait of `mikrot` µs.
bool KirjoitaDatatavut(PerheLinkki& p, const Kirjoitettava& k, const AskelKutsu& askel,
                       int16_t aloitus, uint32_t mikrot);

}  // namespace sirutin
