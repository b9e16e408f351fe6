// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every chip the programmer knows, one row each, and the window's four
// controller options as rows of the same kind. Pure data: the programmer's
// sequences, the simulated chip, the command line and the windows all read
// these rows, so a new chip of a known family is one more row.

#include <array>
#include <cstdint>

namespace sirutin {

enum class Malli {
  PIC16F84,
  PIC16F84A,
  PIC16F870,
  PIC16F871,
  PIC16F872,
  PIC16F873,
  PIC16F874,
  PIC16F876,
  PIC16F877,
  PIC16F873A,
  PIC16F874A,
  PIC16F876A,
  PIC16F877A,
  PIC16F627A,
  PIC16F628A,
  PIC16F648A,
  PIC16F818,
  PIC16F819,
  PIC16F87,
  PIC16F88,
  PIC12F629,
  PIC12F675,
  PIC16F630,
  PIC16F676
};

// How program memory is written: each family has its own command sequence.
enum class Kirjoitustapa {
  // Load, Begin Erase/Programming 0x08: one word erased and written, self-timed
  // (16F84/84A, 16F87x).
  Sana84,
  // 8 write latches; 0x08 erases and writes the whole block the PC is in at
  // Begin (PC<2:0> ignored), self-timed; 0x18 writes without erase and waits
  // for End Programming 0x17 (16F87xA, DS39589B §2.4).
  Lohko8,
  // One word per 0x08 "Begin Programming Only", self-timed, no erase: the chip
  // is bulk erased first (627A/628A/648A, DS41196G §2.4.4).
  VainOhjelmointi,
  // 4 write latches, Begin Programming Only 0x18 ended by 0x17; 0x08 is a
  // 32-word row erase, also ended by 0x17; chip erase first (818/819, 87/88,
  // DS39603C §2.4, DS39607C §3.4).
  Lohko4,
  // As VainOhjelmointi (0x18 ends with 0x0A), with the factory calibration
  // words read before any erase and written back (629/675, 630/676, DS41191D).
  Kalibroitu
};

// What the code protection bits of the configuration word cover.
enum class Suojaustapa {
  Bitit84,   // bits 13-4 together cover all program memory (16F84/84A)
  Parit87x,  // CP1:CP0 in bits 13-12 and 5-4: 00 all, 01 top half, 10 top 256 words
  Parit870,  // the same pairs on the 2K chips, where 01 and 10 are not defined
  YksiBitti  // one bit (suojausBitti), 0 protects all program memory
};

// What protects the data EEPROM.
enum class Datasuojaus {
  Ohjelma84,       // the program protection, when SuojausTulkinta::data84Suojattu (16F84)
  OhjelmanMukana,  // always with the program protection (16F84A)
  CpdBitti         // its own bit (dataSuojausBitti), 0 protects
};

// Where Increment Address takes the PC. Configuration space is implemented
// from 0x2000 to konfigLoppu; past it the low bits reach program memory.
enum class PcKierto {
  // 0x1FFF -> 0x0000; in configuration space bit 13 stays set, 0x3FFF ->
  // 0x2000 (16F84/84A, 16F87x, 16F87xA, 629/675).
  Nollaan,
  // To 0x0000 at the end of implemented memory; Increment never sets bit 13
  // (627A/628A/648A, DS41196G §2.1).
  MuistinLopussa,
  // Unimplemented addresses alias memory; 0x1FFF steps into 0x2000
  // (818/819, 87/88, DS39603C §2.1).
  Konfigiin
};

// One configuration word.
struct KonfigKuvaus {
  uint16_t osoite;      // 0x2007 or 0x2008
  uint16_t toteutetut;  // the bits the chip stores
  uint16_t tyhjä;       // what an erased word reads (unimplemented bits as they read)
  uint16_t vertailu;    // the bits a verify compares
};

// Times of one family in microseconds; 0 where the family has no such step.
struct Ajat {
  uint32_t ohjelma;      // one program write (block, group or word)
  uint32_t data;         // one EEPROM byte
  uint32_t bulkPoisto;   // Bulk Erase Program or Data
  uint32_t piiriPoisto;  // Chip Erase (0x1F)
};

struct Piiri {
  Malli malli;
  const char* nimi;       // "16F877A": as --kontrolleri and sim: take it
  // The family as every text names it ("16F870–877", "16F627A/628A/648A"):
  // rows of one family are written the same way and follow each other.
  const char* perhe;
  uint16_t laiteTunnus;   // the word at 0x2006 with revision 0; 0x3FFF: none (16F84)
  uint16_t revisioMaski;  // 0x1F, or 0x0F on the chips with a four-bit revision
  int ohjelmaKoko;        // program words
  int dataKoko;           // EEPROM bytes
  // The window's controller option of the same size that may write the chip,
  // -1 when no option has its size.
  int ryhmä;
  std::array<KonfigKuvaus, 2> konfig;  // konfigMäärä of them
  int konfigMäärä;
  Suojaustapa suojaus;
  int suojausBitti;  // YksiBitti: the CP bit
  Datasuojaus datasuojaus;
  int dataSuojausBitti;  // CpdBitti: the CPD bit
  Kirjoitustapa kirjoitus;
  Ajat maksimi;      // the documents' longest times: what the programmer waits
  Ajat tyypillinen;  // typical times (the simulated chip's default)
  int oscCal;        // program word of the factory oscillator calibration (RETLW), -1 none
  uint16_t bandGap;  // configuration word bits set at the factory (band-gap), 0 none
  PcKierto kierto;
  int konfigLoppu;  // last implemented configuration address
  // Lock-out: with bit mclreBitti = 0 and (konfig & sisäOskMaski) == sisäOskArvo
  // (FOSC 100 or 101, the internal oscillator) the chip runs its own code
  // whenever it has power. mclreBitti -1: no MCLRE bit, MCLR always resets.
  int mclreBitti;
  uint16_t sisäOskMaski;
  uint16_t sisäOskArvo;
  // The erase may leave the ID words: whether Chip Erase takes them is
  // unsure (DS39589B §2.5.1.3 against §2.5.2.1), so the write and the erase
  // always write them, the file's or the erased 0x3FFF.
  bool tunnuksetAina;
  // The bits a user sets for the running chip. FOSC1:0 are bits 1-0 on every
  // chip; FOSC2 sits at bit 4 on the 628A, 818/819 and 87/88 and at bit 2 on
  // the 629/675 family (-1: the 16F84/87x have FOSC1:0 only). The watchdog
  // enable is bit 2, except bit 3 on the 629/675 family. The defaults are the
  // 16F84/87x layout.
  int fosc2Bitti = -1;
  int vahtikoiraBitti = 2;
};

namespace piiri {

constexpr KonfigKuvaus Konfig(uint16_t toteutetut, uint16_t tyhjä, uint16_t vertailu) {
  return {0x2007, toteutetut, tyhjä, vertailu};
}
constexpr KonfigKuvaus kToinen88{0x2008, 0x0003, 0x3FFF, 0x0003};  // 87/88: IESO, FCMEN
constexpr KonfigKuvaus kEiToista{0, 0, 0, 0};

// DS30262E: 16F84 20 ms at most, 16F84A 8; the bulk erase waits 10 ms.
constexpr Ajat k84Maks{20000, 20000, 10000, 0};
constexpr Ajat k84Tyyp{10000, 10000, 10000, 0};
constexpr Ajat k84AMaks{8000, 8000, 10000, 0};
constexpr Ajat k84ATyyp{4000, 4000, 10000, 0};
// DS39025F: 4 ms typical, 8 ms at most.
constexpr Ajat k87xMaks{8000, 8000, 8000, 0};
constexpr Ajat k87xTyyp{4000, 4000, 8000, 0};
// DS39589B Table 6-1: 0x08 8 ms at most, chip erase 8 ms. The EEPROM and bulk
// erase have no maximum there: the chip erase's 8 ms is taken.
constexpr Ajat k87xAMaks{8000, 8000, 8000, 8000};
constexpr Ajat k87xATyyp{4000, 4000, 4000, 4000};
// DS41196G Table 4-1 gives maximums only.
constexpr Ajat k628AMaks{4000, 6000, 6000, 0};
// DS39603C Table 6-1: externally timed, 1 ms at VDD >= 4.5 V, 2 ms below.
constexpr Ajat k818Maks{2000, 2000, 2000, 8000};
constexpr Ajat k818Tyyp{1000, 1000, 2000, 8000};
// DS39607C Table 7-1: bulk and chip erase 10 ms (DS39607B: 2 and 8).
constexpr Ajat k88Maks{2000, 2000, 10000, 10000};
constexpr Ajat k88Tyyp{1000, 1000, 2000, 8000};
// DS41191D Table 5-1.
constexpr Ajat k675Maks{2500, 6000, 8000, 0};
constexpr Ajat k675Tyyp{2000, 5000, 4000, 0};

constexpr uint16_t kRev5 = 0x1F;
constexpr uint16_t kRev4 = 0x0F;

// 628A, 818/819, 87/88: MCLRE bit 5, FOSC2 bit 4, FOSC1:0 bits 1-0.
constexpr Piiri Rivi628A(Malli m, const char* n, uint16_t id, int ohjelma, int data) {
  return {m,
          n,
          "16F627A/628A/648A",
          id,
          kRev5,
          ohjelma,
          data,
          -1,
          {Konfig(0x21FF, 0x3FFF, 0x21FF), kEiToista},
          1,
          Suojaustapa::YksiBitti,
          13,
          Datasuojaus::CpdBitti,
          8,
          Kirjoitustapa::VainOhjelmointi,
          k628AMaks,
          k628AMaks,
          -1,
          0,
          PcKierto::MuistinLopussa,
          0x200F,
          5,
          0x0012,
          0x0010,
          false,
          4,
          2};
}
constexpr Piiri Rivi818(Malli m, const char* n, uint16_t id, int ohjelma, int data, bool kaksi) {
  return {m,
          n,
          kaksi ? "16F87/88" : "16F818/819",
          id,
          kRev4,
          ohjelma,
          data,
          -1,
          {Konfig(0x3FFF, 0x3FFF, 0x3FFF), kaksi ? kToinen88 : kEiToista},
          kaksi ? 2 : 1,
          Suojaustapa::YksiBitti,
          13,
          Datasuojaus::CpdBitti,
          8,
          Kirjoitustapa::Lohko4,
          kaksi ? k88Maks : k818Maks,
          kaksi ? k88Tyyp : k818Tyyp,
          -1,
          0,
          PcKierto::Konfigiin,
          0x201F,
          5,
          0x0012,
          0x0010,
          false,
          4,
          2};
}
// 629/675, 630/676: CP bit 7, MCLRE bit 5, FOSC2:0 bits 2-0, bits 11-9 read 0.
constexpr Piiri Rivi675(Malli m, const char* n, const char* perhe, uint16_t id) {
  return {m,
          n,
          perhe,
          id,
          kRev5,
          1024,
          128,
          -1,
          {Konfig(0x31FF, 0x31FF, 0x01FF), kEiToista},
          1,
          Suojaustapa::YksiBitti,
          7,
          Datasuojaus::CpdBitti,
          8,
          Kirjoitustapa::Kalibroitu,
          k675Maks,
          k675Tyyp,
          0x3FF,
          0x3000,
          PcKierto::Nollaan,
          0x201F,
          5,
          0x0006,
          0x0004,
          false,
          2,
          3};
}
// 87xA: single CP bit 13; bits 12 and 5-4 read 1 (DS39589B Reg. 3-1). The
// implemented configuration space ends at 0x200F per §2.1 (§2.4.2.7 says 0x201F).
constexpr Piiri Rivi87xA(Malli m, const char* n, uint16_t id, int ohjelma, int data, int ryhmä) {
  return {m,
          n,
          "16F873A–877A",
          id,
          kRev4,
          ohjelma,
          data,
          ryhmä,
          {Konfig(0x2FCF, 0x3FFF, 0x2FCF), kEiToista},
          1,
          Suojaustapa::YksiBitti,
          13,
          Datasuojaus::CpdBitti,
          8,
          Kirjoitustapa::Lohko8,
          k87xAMaks,
          k87xATyyp,
          -1,
          0,
          PcKierto::Nollaan,
          0x200F,
          -1,
          0,
          0,
          true};
}
// 16F87x: bit 10 reads 1; CPD bit 8.
constexpr Piiri Rivi87x(Malli m, const char* n, uint16_t id, int ohjelma, int data, int ryhmä,
                        Suojaustapa suojaus) {
  return {m,
          n,
          "16F870–877",
          id,
          kRev5,
          ohjelma,
          data,
          ryhmä,
          {Konfig(0x3BFF, 0x3FFF, 0x3BFF), kEiToista},
          1,
          suojaus,
          -1,
          Datasuojaus::CpdBitti,
          8,
          Kirjoitustapa::Sana84,
          k87xMaks,
          k87xTyyp,
          -1,
          0,
          PcKierto::Nollaan,
          0x200F,
          -1,
          0,
          0,
          false};
}

}  // namespace piiri

// Device IDs: the part number, revision bits left 0.
inline constexpr std::array<Piiri, 24> kPiirit{{
    {Malli::PIC16F84,
     "16F84",
     "16F84/84A",
     0x3FFF,
     0,
     1024,
     64,
     0,
     {piiri::Konfig(0x3FFF, 0x3FFF, 0x3FFF), piiri::kEiToista},
     1,
     Suojaustapa::Bitit84,
     -1,
     Datasuojaus::Ohjelma84,
     -1,
     Kirjoitustapa::Sana84,
     piiri::k84Maks,
     piiri::k84Tyyp,
     -1,
     0,
     PcKierto::Nollaan,
     0x200F,
     -1,
     0,
     0,
     false},
    {Malli::PIC16F84A,
     "16F84A",
     "16F84/84A",
     0x0560,
     piiri::kRev5,
     1024,
     64,
     0,
     {piiri::Konfig(0x3FFF, 0x3FFF, 0x3FFF), piiri::kEiToista},
     1,
     Suojaustapa::Bitit84,
     -1,
     Datasuojaus::OhjelmanMukana,
     -1,
     Kirjoitustapa::Sana84,
     piiri::k84AMaks,
     piiri::k84ATyyp,
     -1,
     0,
     PcKierto::Nollaan,
     0x200F,
     -1,
     0,
     0,
     false},
    piiri::Rivi87x(Malli::PIC16F870, "16F870", 0x0D00, 2048, 64, 1, Suojaustapa::Parit870),
    piiri::Rivi87x(Malli::PIC16F871, "16F871", 0x0D20, 2048, 64, 1, Suojaustapa::Parit870),
    piiri::Rivi87x(Malli::PIC16F872, "16F872", 0x08E0, 2048, 64, 1, Suojaustapa::Parit870),
    piiri::Rivi87x(Malli::PIC16F873, "16F873", 0x0960, 4096, 128, 2, Suojaustapa::Parit87x),
    piiri::Rivi87x(Malli::PIC16F874, "16F874", 0x0920, 4096, 128, 2, Suojaustapa::Parit87x),
    piiri::Rivi87x(Malli::PIC16F876, "16F876", 0x09E0, 8192, 256, 3, Suojaustapa::Parit87x),
    piiri::Rivi87x(Malli::PIC16F877, "16F877", 0x09A0, 8192, 256, 3, Suojaustapa::Parit87x),
    piiri::Rivi87xA(Malli::PIC16F873A, "16F873A", 0x0E40, 4096, 128, 2),
    piiri::Rivi87xA(Malli::PIC16F874A, "16F874A", 0x0E60, 4096, 128, 2),
    piiri::Rivi87xA(Malli::PIC16F876A, "16F876A", 0x0E00, 8192, 256, 3),
    piiri::Rivi87xA(Malli::PIC16F877A, "16F877A", 0x0E20, 8192, 256, 3),
    piiri::Rivi628A(Malli::PIC16F627A, "16F627A", 0x1040, 1024, 128),
    piiri::Rivi628A(Malli::PIC16F628A, "16F628A", 0x1060, 2048, 128),
    piiri::Rivi628A(Malli::PIC16F648A, "16F648A", 0x1100, 4096, 256),
    piiri::Rivi818(Malli::PIC16F818, "16F818", 0x04C0, 1024, 128, false),
    piiri::Rivi818(Malli::PIC16F819, "16F819", 0x04E0, 2048, 256, false),
    piiri::Rivi818(Malli::PIC16F87, "16F87", 0x0720, 4096, 256, true),
    piiri::Rivi818(Malli::PIC16F88, "16F88", 0x0760, 4096, 256, true),
    piiri::Rivi675(Malli::PIC12F629, "12F629", "12F629/675", 0x0F80),
    piiri::Rivi675(Malli::PIC12F675, "12F675", "12F629/675", 0x0FC0),
    piiri::Rivi675(Malli::PIC16F630, "16F630", "16F630/676", 0x10C0),
    piiri::Rivi675(Malli::PIC16F676, "16F676", "16F630/676", 0x10E0),
}};

// One controller option of the window.
struct KontrolleriRyhmä {
  const char* nimi;          // "16F870/1/2": as messages name the option
  const char* ikkunaTeksti;  // the radio button's text with its & accelerator
  int16_t ohjelmaLoppu;      // last program address
  int16_t dataLoppu;         // last data EEPROM address
  Malli ensimmäinen;         // the first model of the option
  uint16_t polttoviive;      // ms after each Begin Erase/Programming of a write
  int16_t konfigPohja;       // the configuration word the options build on, oscillator LP
};

// Options 0-3. konfigPohja: no protection, power-up timer on, watchdog off,
// LP; on the 16F87x also brown-out and low-voltage programming off.
inline constexpr std::array<KontrolleriRyhmä, 4> kRyhmät{{
    {"16F84", "16F8&4", 1023, 63, Malli::PIC16F84, 20, 0x3FF0},
    {"16F870/1/2", "16F87&0/1/2", 2047, 63, Malli::PIC16F870, 5, 0x3F30},
    {"16F873/4", "16F87&3/4", 4095, 127, Malli::PIC16F873, 5, 0x3F30},
    {"16F876/7", "16F876/&7", 8191, 255, Malli::PIC16F876, 5, 0x3F30},
}};

// The option a first start selects, and the one taken when none is selected.
inline constexpr int kOletusRyhmä = 1;

// The row of `malli`.
constexpr const Piiri& PiirinRivi(Malli malli) {
  for (const auto& p : kPiirit)
    if (p.malli == malli) return p;
  return kPiirit.front();  // unreachable: every enumerator has a row
}

// The row of controller option `ryhmä`; an index outside 0-3 gives the default.
constexpr const KontrolleriRyhmä& RyhmänRivi(int ryhmä) {
  return ryhmä >= 0 && ryhmä < static_cast<int>(kRyhmät.size()) ? kRyhmät[ryhmä]
                                                                : kRyhmät[kOletusRyhmä];
}

}  // namespace sirutin
