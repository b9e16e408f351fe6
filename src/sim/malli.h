#pragma once
// The chips the simulator models and what differs between them: memory sizes,
// the device ID word, the typical erase+write time and the configuration bits
// that are not implemented.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
  PIC16F877
};

// "16F84", "16F84A", "16F870" ... "16F877", letters in either case.
std::optional<Malli> MalliNimestä(std::string_view nimi);
std::string MallinNimi(Malli malli);
int MallinOhjelmaKoko(Malli malli);  // program words: 1024, 2048, 4096 or 8192
int MallinDataKoko(Malli malli);     // data EEPROM bytes: 64, 128 or 256
// The controller option the model belongs to: 16F84/84A 0, 16F870/1/2 1,
// 16F873/4 2, 16F876/7 3.
int MallinRyhmä(Malli malli);
// The word at 0x2006 with revision 0. The 16F84 has no device ID and reads
// an unprogrammed 0x3FFF there.
uint16_t MallinLaiteTunnus(Malli malli);
// Typical self-timed erase+write cycle in milliseconds: 16F84 10, the rest 4.
uint32_t MallinOhjelmointiaika(Malli malli);
// Configuration word bits that are not implemented and read as 1: bit 10 on
// the 16F87x, none on the 16F84/84A (all 14 bits stored there).
uint16_t MallinKonfigYkköset(Malli malli);

}  // namespace sirutin
