/*
 * Answers questions about a chip model from one constant table, and works out from a configuration
 * word which memory is protected. The plain getters look up the model's row and return one field
 * of it; the reverse lookups, from a name or a device ID word, scan the same rows and return
 * nullopt when none matches. The protection tests build on the getters, with the caller's
 * SuojausTulkinta settling the cases that can be read more than one way. Nothing here is modified
 * after start-up, so calls may come in any order.
 */
#include "sim/malli.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace sirutin {

namespace {

// Rows are found by the malli field, so their order need not follow the enum. ohjelmaKoko must be
// a power of two, because OhjelmaSuojattu uses it as an address mask.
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

constexpr uint16_t kRevisio = 0x001F;  // bits 4-0 of the device ID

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
    // toupper is undefined for negative values other than EOF, hence the casts: a plain char may
    // be signed.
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

uint16_t LaiteTunnusRevisiolla(Malli malli, int revisio) {
  if (malli == Malli::PIC16F84) return MallinLaiteTunnus(malli);
  return static_cast<uint16_t>(MallinLaiteTunnus(malli) | (revisio & kRevisio));
}

std::optional<Malli> MalliLaiteTunnuksesta(uint16_t sana) {
  for (const auto& t : kMallit) {
    // Bits above 13 and the revision are masked off first: 0x0563 becomes 0x0560, the 16F84A.
    if (t.malli != Malli::PIC16F84 && (sana & 0x3FFF & ~kRevisio) == t.laiteTunnus) return t.malli;
  }
  return std::nullopt;
}

uint32_t MallinPoistoaika(Malli malli) {
  return MallinRyhmä(malli) == 0 ? 10 : 8;
}

uint32_t MallinPolttoviive(Malli malli) {
  return MallinRyhmä(malli) == 0 ? 20 : 5;
}

uint32_t PisinPoistoaika() {
  uint32_t pisin = 0;
  for (const auto& t : kMallit) pisin = std::max(pisin, MallinPoistoaika(t.malli));
  return pisin;
}

uint32_t PisinPolttoviive() {
  uint32_t pisin = 0;
  for (const auto& t : kMallit) pisin = std::max(pisin, MallinPolttoviive(t.malli));
  return pisin;
}

bool OhjelmaSuojattu(Malli malli, uint16_t konfig, int osoite, const SuojausTulkinta& tulkinta) {
  const int koko = MallinOhjelmaKoko(malli);
  if (MallinRyhmä(malli) == 0) {
    // Ten protection bits, 13-4: all ones is unprotected, all zeros protected, and a mixture is
    // left to tulkinta. The address plays no part in this group.
    const int bitit = (konfig >> 4) & 0x3FF;
    if (bitit == 0x3FF) return false;
    return bitit == 0 || tulkinta.sekabititSuojaavat;
  }
  // Addresses past the end wrap: with 4096 words, 0x1005 is checked as word 5.
  const int solu = osoite & (koko - 1);
  const bool pieni = MallinRyhmä(malli) == 1;
  // The code protection pair is held twice, in bits 13-12 and 5-4; either copy is enough to
  // protect the word.
  for (const int pari : {(konfig >> 12) & 3, (konfig >> 4) & 3}) {
    int alku = koko;  // first protected word; koko = none
    switch (pari) {
      case 0:
        alku = 0;
        break;
      case 1:
      case 2:
        if (pieni && tulkinta.pari870 == SuojausTulkinta::Pari::KokoMuisti) {
          alku = 0;
        } else if (!pieni || tulkinta.pari870 == SuojausTulkinta::Pari::Yläosa) {
          // With 8192 words, pair 2 protects from 7936 and pair 1 from 4096.
          alku = pari == 2 ? koko - 256 : koko / 2;
        }
        break;
      default:
        break;
    }
    // solu is always below koko, so an alku left at koko never matches.
    if (solu >= alku) return true;
  }
  return false;
}

bool DataSuojattu(Malli malli, uint16_t konfig, const SuojausTulkinta& tulkinta) {
  switch (malli) {
    case Malli::PIC16F84:
      // Address 0 stands for the whole memory, as group 0 ignores the address.
      return tulkinta.data84Suojattu && OhjelmaSuojattu(malli, konfig, 0, tulkinta);
    case Malli::PIC16F84A:
      return OhjelmaSuojattu(malli, konfig, 0, tulkinta);
    default:
      return (konfig & 0x0100) == 0;
  }
}

bool SuojausPäällä(Malli malli, uint16_t konfig, const SuojausTulkinta& tulkinta) {
  // The top word is covered by every protected range.
  return OhjelmaSuojattu(malli, konfig, MallinOhjelmaKoko(malli) - 1, tulkinta) ||
         DataSuojattu(malli, konfig, tulkinta);
}

}  // namespace sirutin
