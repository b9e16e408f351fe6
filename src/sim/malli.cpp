#include "sim/malli.h"

#include <array>
#include <cctype>

namespace sirutin {

namespace {

struct MallinTiedot {
  Malli malli;
  const char* nimi;
  int ohjelmaKoko;
  int dataKoko;
  int ryhmä;
  uint16_t laiteTunnus;
  uint32_t ohjelmointiaika;
  uint16_t konfigYkköset;
};

// Device IDs: the part number in bits 13-5, revision (bits 4-0) left at 0.
constexpr std::array<MallinTiedot, 9> kMallit{{
    {Malli::PIC16F84, "16F84", 1024, 64, 0, 0x3FFF, 10, 0x0000},
    {Malli::PIC16F84A, "16F84A", 1024, 64, 0, 0x0560, 4, 0x0000},
    {Malli::PIC16F870, "16F870", 2048, 64, 1, 0x0D00, 4, 0x0400},
    {Malli::PIC16F871, "16F871", 2048, 64, 1, 0x0D20, 4, 0x0400},
    {Malli::PIC16F872, "16F872", 2048, 64, 1, 0x08E0, 4, 0x0400},
    {Malli::PIC16F873, "16F873", 4096, 128, 2, 0x0960, 4, 0x0400},
    {Malli::PIC16F874, "16F874", 4096, 128, 2, 0x0920, 4, 0x0400},
    {Malli::PIC16F876, "16F876", 8192, 256, 3, 0x09E0, 4, 0x0400},
    {Malli::PIC16F877, "16F877", 8192, 256, 3, 0x09A0, 4, 0x0400},
}};

const MallinTiedot& Tiedot(Malli malli) {
  for (const auto& t : kMallit)
    if (t.malli == malli) return t;
  return kMallit.front();  // unreachable: every enumerator has a row
}

bool SamaNimi(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::optional<Malli> MalliNimestä(std::string_view nimi) {
  for (const auto& t : kMallit)
    if (SamaNimi(nimi, t.nimi)) return t.malli;
  return std::nullopt;
}

std::string MallinNimi(Malli malli) {
  return Tiedot(malli).nimi;
}
int MallinOhjelmaKoko(Malli malli) {
  return Tiedot(malli).ohjelmaKoko;
}
int MallinDataKoko(Malli malli) {
  return Tiedot(malli).dataKoko;
}
int MallinRyhmä(Malli malli) {
  return Tiedot(malli).ryhmä;
}
uint16_t MallinLaiteTunnus(Malli malli) {
  return Tiedot(malli).laiteTunnus;
}
uint32_t MallinOhjelmointiaika(Malli malli) {
  return Tiedot(malli).ohjelmointiaika;
}
uint16_t MallinKonfigYkköset(Malli malli) {
  return Tiedot(malli).konfigYkköset;
}

}  // namespace sirutin
