// SPDX-License-Identifier: GPL-3.0-or-later
#include "tyo/sirunvalinta.h"

#include "device/kuvan_rajat.h"
#include "piirit/piirit.h"

namespace sirutin {

namespace {

// Settles which chip a job goes by and checks the file's image against it. ValitseSiru makes the
// choice from what is known beforehand, and Tunnistettu revises it once the chip has been asked.
// The two file checks match those stages: the early one uses the known chips or the table's outer
// limits, the later one valinta.malli. Refusals come back as text, and an empty optional means no
// objection.
std::optional<std::string> MuistinUlkopuolella(const OhjelmoijaTila& kuva, Malli malli,
                                               const char* seuraus) {
  return KuvaMuistinUlkopuolella(kuva, MallinOhjelmaKoko(malli), MallinDataKoko(malli),
                                 MallinNimi(malli), MallillaToinenKonfig(malli), seuraus);
}

}  // namespace

std::string Sirunvalinta::Nimi() const {
  if (tunnistettu) return MallinNimi(*tunnistettu);
  return ValitunNimi();
}

std::string Sirunvalinta::ValitunNimi() const {
  if (nimetty) return MallinNimi(*nimetty);
  return ryhmä ? RyhmänNimi(*ryhmä) : std::string("tunnistamaton kontrolleri");
}

Sirunvalinta ValitseSiru(std::optional<Malli> nimetty, std::optional<int> ryhmä,
                         std::optional<Malli> tunnettu) {
  Sirunvalinta valinta;
  valinta.nimetty = nimetty;
  valinta.ryhmä = ryhmä;
  valinta.tunnistettu = tunnettu;
  // The order is known chip, named chip, option, largest chip. The argument of value_or is
  // evaluated first, so RyhmänMalli runs for a set ryhmä even when a chip is known.
  valinta.malli = tunnettu.value_or(nimetty.value_or(ryhmä ? RyhmänMalli(*ryhmä) : SuurinMalli()));
  return valinta;
}

void Tunnistettu(Sirunvalinta& valinta, const Tunnistus& tunnistus) {
  // Assigned even when empty, so a chip known beforehand is dropped if identification gives no
  // model, and Nimi falls back to ValitunNimi.
  valinta.tunnistettu = tunnistus.malli;
  if (tunnistus.malli) {
    valinta.malli = *tunnistus.malli;
  } else if (valinta.nimetty) {
    valinta.malli = *valinta.nimetty;
  } else {
    valinta.malli = TyönMalli(tunnistus, valinta.ryhmä);
  }
}

std::optional<std::string> NimettyEriSiru(const Sirunvalinta& valinta, bool pakota) {
  if (pakota || !valinta.nimetty || !valinta.tunnistettu ||
      *valinta.nimetty == *valinta.tunnistettu) {
    return std::nullopt;
  }
  return "Ohjelmointilaitteessa on " + MallinNimi(*valinta.tunnistettu) +
         ", mutta valittu kontrolleri on " + MallinNimi(*valinta.nimetty) + ".";
}

std::optional<std::string> TiedostoEiSoviEnnenAvausta(const OhjelmoijaTila& kuva,
                                                      const Sirunvalinta& valinta,
                                                      const char* seuraus) {
  // The chip named first: the user's choice is what the file is meant for.
  for (const std::optional<Malli>& tunnettu : {valinta.nimetty, valinta.tunnistettu}) {
    if (!tunnettu) continue;
    // Fitting the named chip is not enough: a known chip is checked too.
    if (auto viesti = MuistinUlkopuolella(kuva, *tunnettu, seuraus)) return viesti;
  }
  if (valinta.tunnistettu || valinta.nimetty) return std::nullopt;
  // Identification decides: only what no chip of the table holds is refused
  // now, named by the largest chip (the largest in both memories).
  const Piiri& suurin = PiirinRivi(SuurinMalli());
  bool toinenKonfig = false;
  // One row with two configuration words sets the flag, since the chip found later may be that
  // one.
  for (const Piiri& p : kPiirit) toinenKonfig = toinenKonfig || p.konfigMäärä > 1;
  return KuvaMuistinUlkopuolella(kuva, suurin.ohjelmaKoko, suurin.dataKoko, suurin.nimi,
                                 toinenKonfig, seuraus);
}

std::optional<std::string> TiedostoEiSovi(const OhjelmoijaTila& kuva, const Sirunvalinta& valinta,
                                          const char* seuraus) {
  return MuistinUlkopuolella(kuva, valinta.malli, seuraus);
}

}  // namespace sirutin
