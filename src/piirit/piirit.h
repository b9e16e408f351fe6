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
// A chip with factory calibration words (Piiri::oscCal) keeps them around its
// method: that is the row's calibration, not a method of its own.
enum class Kirjoitustapa {
  // Load, Begin Erase/Programming 0x08: one word erased and written, self-timed
  // (16F84/84A, 16F87x).
  Sana84,
  // 8 write latches; 0x08 erases and writes the whole block the PC is in at
  // Begin (PC<2:0> ignored), self-timed; 0x18 writes without erase and waits
  // for End Programming 0x17 (16F87xA, DS39589B §2.4).
  Lohko8,
  // One word per 0x08 "Begin Programming Only", self-timed, no erase: the chip
  // is bulk erased first (627A/628A/648A, DS41196G §2.4.4; 629/675, 630/676,
  // DS41191D §2.3.1.7).
  VainOhjelmointi,
  // 4 write latches, Begin Programming Only 0x18 ended by 0x17; 0x08 is a
  // 32-word row erase, also ended by 0x17; chip erase first (818/819, 87/88,
  // DS39603C §2.4, DS39607C §3.4).
  Lohko4
};

// How the whole chip is erased before a write.
enum class Poistotapa {
  // Not at all: each Begin Erase/Programming erases the word it writes, so
  // the write verifies and corrects word by word (16F84/84A, 16F87x). Their
  // erase command is commands 1 and 7 around a Begin (tyhjennys.h).
  Sanoittain,
  // Chip Erase 0x1F, everything and protection included (87xA, 818/819, 87/88).
  PiiriPoisto,
  // Bulk Erase Program 0x09 and Bulk Erase Data 0x0B (628A, 629/675).
  BulkPoisto
};

// Where the fields of configuration word 0x2007 sit: what `tiedot` decodes.
enum class KonfigBitit {
  K84,    // FOSC1:0, WDTE 2, PWRTE 3, CP bits 13-4 (16F84/84A)
  K87x,   // as K84 and BODEN 6, LVP 7, WRT 9, DEBUG 11, CP pairs 13-12, 5-4
  K87xA,  // FOSC1:0, WDTE 2, PWRTE 3, BODEN 6, LVP 7, WRT 10-9, DEBUG 11, CP 13
  K628A,  // FOSC2 4 and FOSC1:0, WDTE 2, PWRTE 3, MCLRE 5, BOREN 6, LVP 7, CP 13
  K818,   // as K628A and WRT 10-9, DEBUG 11
  K675    // FOSC2:0, WDTE 3, PWRTE 4, MCLRE 5, BODEN 6, CP 7, band-gap 13-12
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

// One chip. Rows are written with designated initialisers; a field with a
// default is left out where the chip has no such thing.
struct Piiri {
  Malli malli;
  const char* nimi;  // "16F877A": as --kontrolleri and sim: take it
  // The family as every text names it ("16F870–877", "16F627A/628A/648A"):
  // rows of one family are written the same way and follow each other.
  const char* perhe;
  // The word at 0x2006 with revision 0, when onLaiteTunnus; a chip without
  // one (16F84) reads an unprogrammed 0x3FFF there.
  uint16_t laiteTunnus = 0x3FFF;
  bool onLaiteTunnus = true;
  uint16_t revisioMaski = 0;  // 0x1F, or 0x0F on the chips with a four-bit revision
  int ohjelmaKoko;            // program words
  int dataKoko;               // EEPROM bytes
  // The window's controller option of the same size that may write the chip,
  // -1 when no option has its size.
  int ryhmä = -1;
  std::array<KonfigKuvaus, 2> konfig;  // konfigMäärä of them
  int konfigMäärä = 1;
  KonfigBitit bitit;
  Suojaustapa suojaus;
  int suojausBitti = -1;  // YksiBitti: the CP bit
  Datasuojaus datasuojaus = Datasuojaus::CpdBitti;
  int dataSuojausBitti = -1;  // CpdBitti: the CPD bit
  Kirjoitustapa kirjoitus;
  int salpoja = 1;      // write latches a Begin writes together
  int16_t lopetus = 0;  // the End Programming command; 0: the family has none
  Poistotapa poisto;
  // Poistotapa::Sanoittain: the program memory and the data EEPROM are bulk
  // erased each with its own command (Bulk Erase Program 0x09, Bulk Erase
  // Data 0x0B, then Begin), and the procedure 1 7 Begin erases only the whole
  // chip (16F84/84A). False: that procedure is the only bulk erase and erases
  // what the latch and the counter say (16F87x).
  bool omatMassapoistot = false;
  Ajat maksimi;      // the documents' longest times: what the programmer waits
  Ajat tyypillinen;  // typical times (the simulated chip's default)
  // The wait in milliseconds after each Begin Erase/Programming of a word
  // the 16F84/87x write burns; on the other families their longest word or
  // byte write, which is what a chip that has not named itself must get.
  uint16_t polttoviive;
  // The configuration word a file without one is written with, before the
  // oscillator and watchdog options are added (oscillator LP, watchdog off);
  // -1: such a file leaves the erased word.
  int konfigPohja = -1;
  // The factory calibration: the program word of the OSCCAL RETLW (-1 none)
  // and the configuration bits set at the factory (band-gap, 0 none). The
  // write and the erase read them before they erase and write them back.
  int oscCal = -1;
  uint16_t bandGap = 0;
  PcKierto kierto;
  int konfigLoppu;  // last implemented configuration address
  // Lock-out: with bit mclreBitti = 0 and (konfig & sisäOskMaski) == sisäOskArvo
  // (FOSC 100 or 101, the internal oscillator) the chip runs its own code
  // whenever it has power. mclreBitti -1: no MCLRE bit, MCLR always resets.
  int mclreBitti = -1;
  uint16_t sisäOskMaski = 0;
  uint16_t sisäOskArvo = 0;
  // The erase may leave the ID words: whether Chip Erase takes them is
  // unsure (DS39589B §2.5.1.3 against §2.5.2.1), so the write and the erase
  // always write them, the file's or the erased 0x3FFF.
  bool tunnuksetAina = false;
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

// A wait of `mikrot` µs in whole milliseconds, rounded up.
constexpr uint16_t Ms(uint32_t mikrot) {
  return static_cast<uint16_t>((mikrot + 999) / 1000);
}
// The burn delay of a family that takes its times from its row: the longer
// of its word and byte writes.
constexpr uint16_t PisinKirjoitus(const Ajat& a) {
  return Ms(a.ohjelma > a.data ? a.ohjelma : a.data);
}

// The families' rows. 16F84/84A: bits 13-4 are ten copies of CP.
constexpr Piiri Rivi84(Malli m, const char* n, uint16_t id, bool tunnus, uint16_t revisio,
                       Datasuojaus datasuojaus, Ajat maksimi, Ajat tyypillinen) {
  return {.malli = m,
          .nimi = n,
          .perhe = "16F84/84A",
          .laiteTunnus = id,
          .onLaiteTunnus = tunnus,
          .revisioMaski = revisio,
          .ohjelmaKoko = 1024,
          .dataKoko = 64,
          .ryhmä = 0,
          .konfig = {Konfig(0x3FFF, 0x3FFF, 0x3FFF), kEiToista},
          .bitit = KonfigBitit::K84,
          .suojaus = Suojaustapa::Bitit84,
          .datasuojaus = datasuojaus,
          .kirjoitus = Kirjoitustapa::Sana84,
          .poisto = Poistotapa::Sanoittain,
          .omatMassapoistot = true,
          .maksimi = maksimi,
          .tyypillinen = tyypillinen,
          // Twice the 16F84's typical 10 ms: the 84A, whose maximum is 8,
          // is given the same.
          .polttoviive = 20,
          // No protection, power-up timer on, watchdog off, LP.
          .konfigPohja = 0x3FF0,
          .kierto = PcKierto::Nollaan,
          .konfigLoppu = 0x200F};
}
// 16F87x: bit 10 reads 1; CPD bit 8.
constexpr Piiri Rivi87x(Malli m, const char* n, uint16_t id, int ohjelma, int data, int ryhmä,
                        Suojaustapa suojaus) {
  return {.malli = m,
          .nimi = n,
          .perhe = "16F870–877",
          .laiteTunnus = id,
          .revisioMaski = kRev5,
          .ohjelmaKoko = ohjelma,
          .dataKoko = data,
          .ryhmä = ryhmä,
          .konfig = {Konfig(0x3BFF, 0x3FFF, 0x3BFF), kEiToista},
          .bitit = KonfigBitit::K87x,
          .suojaus = suojaus,
          .dataSuojausBitti = 8,
          .kirjoitus = Kirjoitustapa::Sana84,
          .poisto = Poistotapa::Sanoittain,
          .maksimi = k87xMaks,
          .tyypillinen = k87xTyyp,
          .polttoviive = 5,  // the typical 4 ms and one more
          // As the 16F84's, with brown-out and low-voltage programming off.
          .konfigPohja = 0x3F30,
          .kierto = PcKierto::Nollaan,
          .konfigLoppu = 0x200F};
}
// 87xA: single CP bit 13; bits 12 and 5-4 read 1 (DS39589B Reg. 3-1). The
// implemented configuration space ends at 0x200F per §2.1 (§2.4.2.7 says 0x201F).
constexpr Piiri Rivi87xA(Malli m, const char* n, uint16_t id, int ohjelma, int data, int ryhmä) {
  return {.malli = m,
          .nimi = n,
          .perhe = "16F873A–877A",
          .laiteTunnus = id,
          .revisioMaski = kRev4,
          .ohjelmaKoko = ohjelma,
          .dataKoko = data,
          .ryhmä = ryhmä,
          .konfig = {Konfig(0x2FCF, 0x3FFF, 0x2FCF), kEiToista},
          .bitit = KonfigBitit::K87xA,
          .suojaus = Suojaustapa::YksiBitti,
          .suojausBitti = 13,
          .dataSuojausBitti = 8,
          .kirjoitus = Kirjoitustapa::Lohko8,
          .salpoja = 8,
          .lopetus = 0x17,
          .poisto = Poistotapa::PiiriPoisto,
          .maksimi = k87xAMaks,
          .tyypillinen = k87xATyyp,
          .polttoviive = PisinKirjoitus(k87xAMaks),
          .kierto = PcKierto::Nollaan,
          .konfigLoppu = 0x200F,
          .tunnuksetAina = true};
}
// 628A, 818/819, 87/88: MCLRE bit 5, FOSC2 bit 4, FOSC1:0 bits 1-0.
constexpr Piiri Rivi628A(Malli m, const char* n, uint16_t id, int ohjelma, int data) {
  return {.malli = m,
          .nimi = n,
          .perhe = "16F627A/628A/648A",
          .laiteTunnus = id,
          .revisioMaski = kRev5,
          .ohjelmaKoko = ohjelma,
          .dataKoko = data,
          .konfig = {Konfig(0x21FF, 0x3FFF, 0x21FF), kEiToista},
          .bitit = KonfigBitit::K628A,
          .suojaus = Suojaustapa::YksiBitti,
          .suojausBitti = 13,
          .dataSuojausBitti = 8,
          .kirjoitus = Kirjoitustapa::VainOhjelmointi,
          .poisto = Poistotapa::BulkPoisto,
          .maksimi = k628AMaks,
          .tyypillinen = k628AMaks,
          .polttoviive = PisinKirjoitus(k628AMaks),
          .kierto = PcKierto::MuistinLopussa,
          .konfigLoppu = 0x200F,
          .mclreBitti = 5,
          .sisäOskMaski = 0x0012,
          .sisäOskArvo = 0x0010};
}
constexpr Piiri Rivi818(Malli m, const char* n, uint16_t id, int ohjelma, int data, bool kaksi) {
  return {.malli = m,
          .nimi = n,
          .perhe = kaksi ? "16F87/88" : "16F818/819",
          .laiteTunnus = id,
          .revisioMaski = kRev4,
          .ohjelmaKoko = ohjelma,
          .dataKoko = data,
          .konfig = {Konfig(0x3FFF, 0x3FFF, 0x3FFF), kaksi ? kToinen88 : kEiToista},
          .konfigMäärä = kaksi ? 2 : 1,
          .bitit = KonfigBitit::K818,
          .suojaus = Suojaustapa::YksiBitti,
          .suojausBitti = 13,
          .dataSuojausBitti = 8,
          .kirjoitus = Kirjoitustapa::Lohko4,
          .salpoja = 4,
          .lopetus = 0x17,
          .poisto = Poistotapa::PiiriPoisto,
          .maksimi = kaksi ? k88Maks : k818Maks,
          .tyypillinen = kaksi ? k88Tyyp : k818Tyyp,
          .polttoviive = PisinKirjoitus(kaksi ? k88Maks : k818Maks),
          .kierto = PcKierto::Konfigiin,
          .konfigLoppu = 0x201F,
          .mclreBitti = 5,
          .sisäOskMaski = 0x0012,
          .sisäOskArvo = 0x0010};
}
// 629/675, 630/676: CP bit 7, MCLRE bit 5, FOSC2:0 bits 2-0, bits 11-9 read 0;
// OSCCAL in the top program word, band-gap in bits 13-12.
constexpr Piiri Rivi675(Malli m, const char* n, const char* perhe, uint16_t id, int ohjelma = 1024,
                        int data = 128) {
  return {.malli = m,
          .nimi = n,
          .perhe = perhe,
          .laiteTunnus = id,
          .revisioMaski = kRev5,
          .ohjelmaKoko = ohjelma,
          .dataKoko = data,
          .konfig = {Konfig(0x31FF, 0x31FF, 0x01FF), kEiToista},
          .bitit = KonfigBitit::K675,
          .suojaus = Suojaustapa::YksiBitti,
          .suojausBitti = 7,
          .dataSuojausBitti = 8,
          .kirjoitus = Kirjoitustapa::VainOhjelmointi,
          .lopetus = 0x0A,
          .poisto = Poistotapa::BulkPoisto,
          .maksimi = k675Maks,
          .tyypillinen = k675Tyyp,
          .polttoviive = PisinKirjoitus(k675Maks),
          .oscCal = ohjelma - 1,
          .bandGap = 0x3000,
          .kierto = PcKierto::Nollaan,
          .konfigLoppu = 0x201F,
          .mclreBitti = 5,
          .sisäOskMaski = 0x0006,
          .sisäOskArvo = 0x0004};
}

}  // namespace piiri

// Every chip, its length deduced. Device IDs: the part number, revision bits
// left 0.
inline constexpr auto kPiirit = std::to_array<Piiri>({
    piiri::Rivi84(Malli::PIC16F84, "16F84", 0x3FFF, false, 0, Datasuojaus::Ohjelma84,
                  piiri::k84Maks, piiri::k84Tyyp),
    piiri::Rivi84(Malli::PIC16F84A, "16F84A", 0x0560, true, piiri::kRev5,
                  Datasuojaus::OhjelmanMukana, piiri::k84AMaks, piiri::k84ATyyp),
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
});

// One controller option of the window.
struct KontrolleriRyhmä {
  const char* nimi;          // "16F870/1/2": as messages name the option
  const char* ikkunaTeksti;  // the radio button's text with its & accelerator
  int16_t ohjelmaLoppu;      // last program address
  int16_t dataLoppu;         // last data EEPROM address
  // The first model of the option: its row gives the burn delay and the
  // configuration word the options build on.
  Malli ensimmäinen;
};

// Options 0-3.
inline constexpr std::array<KontrolleriRyhmä, 4> kRyhmät{{
    {"16F84", "16F8&4", 1023, 63, Malli::PIC16F84},
    {"16F870/1/2", "16F87&0/1/2", 2047, 63, Malli::PIC16F870},
    {"16F873/4", "16F87&3/4", 4095, 127, Malli::PIC16F873},
    {"16F876/7", "16F876/&7", 8191, 255, Malli::PIC16F876},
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
