// SPDX-License-Identifier: GPL-3.0-or-later
#include "piirit/malli.h"

#include <algorithm>
#include <cctype>

namespace sirutin {

namespace {

bool SamaNimi(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast keeps a byte above 0x7F, as in UTF-8 input, from reaching toupper as a negative
    // value, which is undefined behaviour.
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Rounds up so a wait is never cut short: 2500 µs gives 3 ms, while 0, a step the family lacks,
// stays 0.
uint32_t Millisekunteina(uint32_t mikrot) {
  return (mikrot + 999) / 1000;
}

// A negative `n` marks a bit the row does not have; it reads as 0 and is never used as a shift
// count.
bool Bitti(uint16_t sana, int n) {
  return n >= 0 && ((sana >> n) & 1) != 0;
}

// 16F87x: whether pair `pari` protects word `solu` of a chip of `koko` words.
bool PariSuojaa(int pari, int solu, int koko, bool pieni, const SuojausTulkinta& tulkinta) {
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
        // With 8192 words, pair 10 starts at 7936 and pair 01 at 4096. Under Pari::EiMitään
        // neither branch runs, so `alku` stays at `koko` and no word matches.
        alku = pari == 2 ? koko - 256 : koko / 2;
      }
      break;
    default:
      break;
  }
  return solu >= alku;
}

}  // namespace

std::vector<std::string> Perheet() {
  std::vector<std::string> perheet;
  for (const Piiri& p : kPiirit) {
    // Comparing with the last name alone removes duplicates only because rows of one family are
    // adjacent in the table.
    if (perheet.empty() || perheet.back() != p.perhe) perheet.emplace_back(p.perhe);
  }
  return perheet;
}

std::optional<Malli> MalliNimestä(std::string_view nimi) {
  for (const auto& p : kPiirit)
    if (SamaNimi(nimi, p.nimi)) return p.malli;
  return std::nullopt;
}

std::string MallinNimi(Malli malli) {
  return PiirinRivi(malli).nimi;
}
int MallinOhjelmaKoko(Malli malli) {
  return PiirinRivi(malli).ohjelmaKoko;
}
int MallinDataKoko(Malli malli) {
  return PiirinRivi(malli).dataKoko;
}

bool MallillaToinenKonfig(Malli malli) {
  return PiirinRivi(malli).konfigMäärä == 2;
}

int MallinRyhmä(Malli malli) {
  return PiirinRivi(malli).ryhmä;
}
uint16_t MallinLaiteTunnus(Malli malli) {
  return PiirinRivi(malli).laiteTunnus;
}
uint32_t MallinOhjelmointiaika(Malli malli) {
  return Millisekunteina(PiirinRivi(malli).tyypillinen.ohjelma);
}
uint16_t MallinKonfigYkköset(Malli malli) {
  const KonfigKuvaus& k = PiirinRivi(malli).konfig[0];
  // Keeps the unimplemented bits that read 1: 0x3FFF & ~0x3BFF = 0x0400 on the 16F87x. Bits 11-9
  // of the 629/675 read 0 and so stay out.
  return static_cast<uint16_t>(k.tyhjä & ~k.toteutetut & 0x3FFF);
}

uint16_t LaiteTunnusRevisiolla(Malli malli, int revisio) {
  const Piiri& p = PiirinRivi(malli);
  return static_cast<uint16_t>(p.laiteTunnus | (revisio & p.revisioMaski));
}

std::optional<Malli> MalliLaiteTunnuksesta(uint16_t sana) {
  for (const auto& p : kPiirit) {
    // 0x0E25 with mask 0x0F becomes 0x0E20, the 16F877A. Without the onLaiteTunnus test, a blank
    // 0x3FFF would match the 16F84's row.
    if (p.onLaiteTunnus && (sana & 0x3FFF & ~p.revisioMaski) == p.laiteTunnus) return p.malli;
  }
  return std::nullopt;
}

Malli MalliIlmanLaiteTunnusta() {
  for (const auto& p : kPiirit) {
    if (!p.onLaiteTunnus) return p.malli;
  }
  return kPiirit.front().malli;  // unreachable while the 16F84 has its row
}

uint32_t MallinPoistoaika(Malli malli) {
  return Millisekunteina(PiirinRivi(malli).maksimi.bulkPoisto);
}

uint32_t MallinPolttoviive(Malli malli) {
  return PiirinRivi(malli).polttoviive;
}

uint32_t PisinPoistoaika() {
  uint32_t pisin = 0;
  for (const Piiri& p : kPiirit) {
    // MallinPoistoaika covers only the bulk erase, so the chip erase is added here; a family
    // without one contributes 0.
    pisin = std::max({pisin, MallinPoistoaika(p.malli), Millisekunteina(p.maksimi.piiriPoisto)});
  }
  return pisin;
}

uint32_t PisinPolttoviive() {
  uint32_t pisin = 0;
  for (const Piiri& p : kPiirit) pisin = std::max(pisin, MallinPolttoviive(p.malli));
  return pisin;
}

bool OhjelmaSuojattu(Malli malli, uint16_t konfig, int osoite, const SuojausTulkinta& tulkinta) {
  const Piiri& p = PiirinRivi(malli);
  // The mask wraps the address only because every size is a power of two: 0x0405 on a 1024-word
  // chip is word 5.
  const int solu = osoite & (p.ohjelmaKoko - 1);
  switch (p.suojaus) {
    case Suojaustapa::Bitit84: {
      const int bitit = (konfig >> 4) & 0x3FF;
      // 0x3F31 gives 0x3F3 here, a mixed field, so `sekabititSuojaavat` decides.
      if (bitit == 0x3FF) return false;
      return bitit == 0 || tulkinta.sekabititSuojaavat;
    }
    case Suojaustapa::Parit87x:
    case Suojaustapa::Parit870: {
      const bool pieni = p.suojaus == Suojaustapa::Parit870;
      return PariSuojaa((konfig >> 12) & 3, solu, p.ohjelmaKoko, pieni, tulkinta) ||
             PariSuojaa((konfig >> 4) & 3, solu, p.ohjelmaKoko, pieni, tulkinta);
    }
    case Suojaustapa::YksiBitti:
      // `solu` is never negative, so an `oscCal` of -1 exempts no word.
      return solu != p.oscCal && !Bitti(konfig, p.suojausBitti);
  }
  return true;
}

bool DataSuojattu(Malli malli, uint16_t konfig, const SuojausTulkinta& tulkinta) {
  const Piiri& p = PiirinRivi(malli);
  switch (p.datasuojaus) {
    case Datasuojaus::Ohjelma84:
      // Word 0 can stand for the whole memory because the rows using this case have Bitit84
      // protection, which ignores the address.
      return tulkinta.data84Suojattu && OhjelmaSuojattu(malli, konfig, 0, tulkinta);
    case Datasuojaus::OhjelmanMukana:
      return OhjelmaSuojattu(malli, konfig, 0, tulkinta);
    case Datasuojaus::CpdBitti:
      return !Bitti(konfig, p.dataSuojausBitti);
  }
  return true;
}

bool SuojausPäällä(Malli malli, uint16_t konfig, const SuojausTulkinta& tulkinta) {
  // Every protected range covers the first word below the top (the top word
  // of a 629/675 is OSCCAL, which protection leaves readable).
  const int koko = MallinOhjelmaKoko(malli);
  return OhjelmaSuojattu(malli, konfig, koko - 1, tulkinta) ||
         OhjelmaSuojattu(malli, konfig, koko - 2, tulkinta) ||
         DataSuojattu(malli, konfig, tulkinta);
}

bool OmaKoodiKäy(Malli malli, uint16_t konfig) {
  const Piiri& p = PiirinRivi(malli);
  // This return must come first: without an MCLRE bit the mask and value are both 0, and the test
  // below would be true for every word.
  if (p.mclreBitti < 0) return false;
  return !Bitti(konfig, p.mclreBitti) && (konfig & p.sisäOskMaski) == p.sisäOskArvo;
}

}  // namespace sirutin
