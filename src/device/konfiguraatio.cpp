// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/konfiguraatio.h"

#include <array>

#include "device/viestit_laitteelle.h"

namespace sirutin {

namespace {

// Chooses the configuration word to be written and turns a given word into labelled facts for
// display. KonfiguraationTiedot looks up the model's row and either decodes the 16F84 and 16F87x
// layouts itself or hands the word to UudenPiirinTiedot. Both take protection from the same
// cautious reading, and SuojatutAlueet turns the per-address answers into ranges, which
// SuojauksenKuvaus reuses. Nothing here keeps state between calls.
constexpr int kVahtikoira = 4;

const char* KylläEi(bool päällä) {
  return päällä ? "kyllä" : "ei";
}

bool Bitti(uint16_t sana, int n) {
  return ((sana >> n) & 1) != 0;
}

// Two neighbouring bits as text, the higher one first: a word with bit 12 set and bit 13 clear
// gives "01" for `alin` 12.
std::string Pari(uint16_t sana, int alin) {
  return std::string(Bitti(sana, alin + 1) ? "1" : "0") + (Bitti(sana, alin) ? "1" : "0");
}

// The protected program words as runs, "1000-1FFF"; empty when none.
std::string SuojatutAlueet(Malli malli, uint16_t sana) {
  std::string tulos;
  const int koko = MallinOhjelmaKoko(malli);
  int a = 0;
  while (a < koko) {
    if (!OhjelmaSuojattu(malli, sana, a, kVarovainenTulkinta)) {
      ++a;
      continue;
    }
    // Extends the run while the next address is also protected; the bound is tested first, so no
    // address at or past `koko` is asked about. `loppu` is inclusive, and the scan resumes just
    // after it, so each run is listed once.
    int loppu = a;
    while (loppu + 1 < koko && OhjelmaSuojattu(malli, sana, loppu + 1, kVarovainenTulkinta))
      ++loppu;
    if (!tulos.empty()) tulos += ", ";
    tulos += Heksa4(a) + "-" + Heksa4(loppu);
    a = loppu + 1;
  }
  return tulos;
}

// FOSC2:0 of the 628A, 818/819, 87/88 (bits 4, 1, 0) and 629/675 (bits 2-0).
const char* Oskillaattori3(int fosc) {
  constexpr std::array<const char*, 8> kNimet{
      "LP", "XT", "HS", "EC (ulkoinen kello)", "sisäinen", "sisäinen, CLKOUT", "RC", "RC, CLKOUT"};
  // The mask keeps the index within the eight names whatever the caller passes.
  return kNimet[fosc & 7];
}

// The words of the newer families, from the bit positions of their rows.
std::vector<Tieto> UudenPiirinTiedot(const Piiri& piiri, uint16_t sana) {
  constexpr std::array<const char*, 4> kOskillaattorit{"LP", "XT", "HS", "RC"};
  const bool kalibroitu = piiri.bitit == KonfigBitit::K675;
  std::vector<Tieto> tiedot;
  tiedot.push_back({"suojattu", KylläEi(Suojaava(piiri.malli, sana))});
  if (piiri.bitit == KonfigBitit::K87xA) {
    tiedot.push_back({"oskillaattori", kOskillaattorit[sana & 3]});
  } else if (kalibroitu) {
    tiedot.push_back({"oskillaattori", Oskillaattori3(sana & 7)});
  } else {
    // Bit 4 moves down to bit 2 and joins bits 1-0: a word ending in 0x11 gives 4 | 1 = 5,
    // "sisäinen, CLKOUT".
    tiedot.push_back({"oskillaattori", Oskillaattori3(((sana >> 2) & 4) | (sana & 3))});
  }
  // The 629/675 layout has a third oscillator bit at bit 2, which pushes the watchdog to bit 3 and
  // the power-up timer to bit 4; the others have them at 2 and 3.
  const int wdt = kalibroitu ? 3 : 2;
  tiedot.push_back({"watchdog", KylläEi(Bitti(sana, wdt))});
  tiedot.push_back({"käynnistysajastin", KylläEi(!Bitti(sana, wdt + 1))});  // active low
  // A negative bit number means the row has no such setting, so the fact is left out.
  if (piiri.mclreBitti >= 0) {
    tiedot.push_back({"nollausnasta", Bitti(sana, piiri.mclreBitti) ? "MCLR" : "I/O"});
  }
  tiedot.push_back({"alijännitenollaus", KylläEi(Bitti(sana, 6))});
  if (!kalibroitu) tiedot.push_back({"matalajänniteohjelmointi", KylläEi(Bitti(sana, 7))});
  if (piiri.bitit == KonfigBitit::K87xA || piiri.bitit == KonfigBitit::K818) {
    tiedot.push_back({"virheenjäljitin", KylläEi(!Bitti(sana, 11))});
    // Two write-protection bits here, unlike the single bit 9 of the older 16F87x: only 11 allows
    // writes everywhere, and the other three values are reported alike.
    tiedot.push_back({"ohjelmakirjoitus", ((sana >> 9) & 3) == 3 ? "sallittu" : "osin estetty"});
  }
  if (piiri.bandGap != 0) {
    // The shift brings bit 12 down to bit 0: with a mask of 0x3000, a word of 0x21FF is shown as
    // 2.
    tiedot.push_back({"band-gap", std::to_string((sana & piiri.bandGap) >> 12)});
  }
  const std::string alueet = SuojatutAlueet(piiri.malli, sana);
  tiedot.push_back({"ohjelmasuojaus", alueet.empty() ? "ei" : alueet});
  tiedot.push_back({"datasuojaus", KylläEi(DataSuojattu(piiri.malli, sana, kVarovainenTulkinta))});
  tiedot.push_back({"oma-koodi", KylläEi(OmaKoodiKäy(piiri.malli, sana))});
  return tiedot;
}

}  // namespace

bool Suojaava(Malli malli, uint16_t sana) {
  return SuojausPäällä(malli, sana, kVarovainenTulkinta);
}

int16_t KirjoitettavaKonfiguraatio(const OhjelmoijaTila& tila, const Valinnat& valinnat) {
  return KirjoitettavaKonfiguraatio(tila, valinnat, PiirinRivi(ValittuRyhmä(valinnat).ensimmäinen));
}

int16_t KirjoitettavaKonfiguraatio(const OhjelmoijaTila& tila, const Valinnat& valinnat,
                                   const Piiri& piiri) {
  const MuistiPaikka& tiedostosta = tila.KonfigMuisti[osoite::kKonfigSana];
  // A word from the file goes out unchanged; the oscillator and watchdog options matter only when
  // the file gives none.
  if (tiedostosta.Asetettu) return tiedostosta.Arvo;
  // A chip without a base is left with its erased word.
  if (piiri.konfigPohja < 0) return static_cast<int16_t>(piiri.konfig[0].tyhjä);
  // Adding works as setting bits only because the base has bits 2-0 clear. From 0x3FF0, option 1
  // and the watchdog give 0x3FF0 + 1 + 4 = 0x3FF5, which decodes as XT with the watchdog on. With
  // no option chosen the oscillator bits stay 00, LP. A new base must keep these bits zero.
  int sana = piiri.konfigPohja;
  if (valinnat.optOsk(1)) {
    sana += 1;
  } else if (valinnat.optOsk(2)) {
    sana += 2;
  } else if (valinnat.optOsk(3)) {
    sana += 3;
  }
  if (valinnat.chkWatchDog() == 1) sana += kVahtikoira;
  return static_cast<int16_t>(sana);
}

std::vector<Tieto> KonfiguraationTiedot(Malli malli, uint16_t sana) {
  const KonfigBitit bitit = PiirinRivi(malli).bitit;
  if (bitit != KonfigBitit::K84 && bitit != KonfigBitit::K87x) {
    return UudenPiirinTiedot(PiirinRivi(malli), sana);
  }
  constexpr std::array<const char*, 4> kOskillaattorit{"LP", "XT", "HS", "RC"};
  const bool pieni = bitit == KonfigBitit::K84;
  std::vector<Tieto> tiedot;
  tiedot.push_back({"suojattu", KylläEi(Suojaava(malli, sana))});
  tiedot.push_back({"oskillaattori", kOskillaattorit[sana & 3]});
  tiedot.push_back({"watchdog", KylläEi(Bitti(sana, 2))});
  tiedot.push_back({"käynnistysajastin", KylläEi(!Bitti(sana, 3))});  // PWRTE is active low
  if (pieni) {
    // Bits 13-4 are ten copies of the protection bit.
    const int cp = (sana >> 4) & 0x3FF;
    // Only ten equal bits count as a clear answer. The word 0x3F31 gives 0x3F3 here, neither 0x3FF
    // nor 0, and is shown as mixed.
    tiedot.push_back({"suojausbitit", cp == 0x3FF ? "kaikki 1"
                                      : cp == 0   ? "kaikki 0"
                                                  : "sekaisin (tulkitaan suojatuksi)"});
  } else {
    tiedot.push_back({"alijännitenollaus", KylläEi(Bitti(sana, 6))});         // BODEN
    tiedot.push_back({"matalajänniteohjelmointi", KylläEi(Bitti(sana, 7))});  // LVP
    tiedot.push_back({"virheenjäljitin", KylläEi(!Bitti(sana, 11))});         // DEBUG, active low
    // WRT: the program may write the unprotected program memory through EECON.
    tiedot.push_back({"ohjelmakirjoitus", Bitti(sana, 9) ? "sallittu" : "estetty"});
    // The 16F87x holds its protection pair twice, in bits 13-12 and 5-4. Both are shown raw, so a
    // word whose copies differ can be recognised: 0x3FCF gives "11 00".
    tiedot.push_back({"suojausparit", Pari(sana, 12) + " " + Pari(sana, 4)});
  }
  const std::string alueet = SuojatutAlueet(malli, sana);
  tiedot.push_back({"ohjelmasuojaus", alueet.empty() ? "ei" : alueet});
  tiedot.push_back({"datasuojaus", KylläEi(DataSuojattu(malli, sana, kVarovainenTulkinta))});
  return tiedot;
}

std::string SuojauksenKuvaus(Malli malli, uint16_t sana) {
  std::string kuvaus;
  const std::string alueet = SuojatutAlueet(malli, sana);
  if (!alueet.empty()) kuvaus = "ohjelmamuisti " + alueet;
  if (DataSuojattu(malli, sana, kVarovainenTulkinta))
    kuvaus += kuvaus.empty() ? "datamuisti" : ", datamuisti";
  return kuvaus;
}

}  // namespace sirutin
