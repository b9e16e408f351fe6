// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sirukomennot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/sim_tila.h"
#include "device/ikkunan_tarkistus.h"
#include "device/kirjoitus_perhe.h"
#include "device/konfiguraatio.h"
#include "device/kuvan_rajat.h"
#include "device/ohjelmoi.h"
#include "device/sirun_luku.h"
#include "device/tunnistus.h"
#include "device/vertailu.h"
#include "device/viestit_laitteelle.h"
#include "link/linkki.h"
#include "tyo/kirjoitustyo.h"

namespace sirutin::cli {

namespace {

constexpr int kErojaEnintään = 20;    // vertaa lists the first differences
constexpr int kEiTyhjiäEnintään = 8;  // tunnista --tyhjyys and tyhjennä the first non-blank ones

std::string Heksa(int arvo, int numeroita) {
  char puskuri[16];
  std::snprintf(puskuri, sizeof puskuri, "%0*X", numeroita, static_cast<unsigned>(arvo));
  return puskuri;
}

// A value as the images' address map gives it: a word in four digits, an
// EEPROM byte in two.
std::string Arvo(int arvo, bool tavu) {
  return tavu ? Heksa(arvo & 0xFF, 2) : Heksa(arvo & 0xFFFF, 4);
}

// "0005=0000, 2100=A5": where the first non-blank locations are and what they hold.
std::string EiTyhjätLyhyesti(const std::vector<Ero>& paikat) {
  std::string teksti;
  const size_t n = std::min<size_t>(paikat.size(), kEiTyhjiäEnintään);
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) teksti += ", ";
    teksti += Heksa(paikat[i].osoite, 4) + "=" + Arvo(paikat[i].luettu, paikat[i].tavu);
  }
  if (paikat.size() > n) teksti += ", ...";
  return teksti;
}

// The row's description of configuration word `osoite` (0x2007, or 0x2008
// on the 87/88), or none.
const KonfigKuvaus* KonfigSanaRivillä(const Piiri& piiri, int osoite) {
  for (int i = 0; i < piiri.konfigMäärä; ++i) {
    if (piiri.konfig[i].osoite == osoite) return &piiri.konfig[i];
  }
  return nullptr;
}

// The locations of a chip read into `siru` that do not hold their erased
// value, as the chip's row sees it: the configuration words through their
// verify masks against their erased values, the calibration words of a
// 629/675 left out (they are kept).
std::vector<Ero> EiTyhjätPiirissä(const OhjelmoijaTila& siru, Malli malli) {
  const Piiri& piiri = PiirinRivi(malli);
  std::vector<Ero> paikat;
  for (const Ero& e : EiTyhjät(siru)) {
    if (e.osoite == piiri.oscCal) continue;
    const KonfigKuvaus* k = KonfigSanaRivillä(piiri, e.osoite);
    if (k && ((e.luettu ^ k->tyhjä) & k->vertailu) == 0) {
      continue;
    }
    paikat.push_back(e);
  }
  return paikat;
}

// The OSCCAL word of a chip of `malli` that has one, after a reset of its
// own; nothing on another chip or when the port failed.
std::optional<uint16_t> LueOscCal(OhjelmoijaTila& tila, Linkki& linkki, Malli malli) {
  const Piiri& piiri = PiirinRivi(malli);
  if (piiri.oscCal < 0) return std::nullopt;
  PerheLinkki p(linkki, tila, piiri);
  const std::optional<Kalibrointi> luettu = LueKalibrointi(p);
  if (!luettu) return std::nullopt;
  return luettu->oscCal;
}

int LuvunKoodi(LuvunTulos tulos) {
  if (tulos == LuvunTulos::Keskeytetty) return paluu::kKeskeytetty;
  return tulos == LuvunTulos::Valmis ? paluu::kValmis : paluu::kEpäonnistui;
}

void Rivi(std::ostream& ulos, const std::string& nimi, const std::string& arvo) {
  ulos << nimi << ": " << arvo << '\n';
}

// On an FTDI adapter, the byte rate measured for the job's first wait; a
// job without one (an identification) measures nothing and says so, with
// the rate asked for.
void LinjanopeusRivi(std::ostream& ulos, const Yhteys& yhteys) {
  if (yhteys.MitattuTahti() > 0) {
    Rivi(ulos, "linjanopeus", std::to_string(yhteys.MitattuTahti()) + " tavua/s (mitattu)");
  } else if (yhteys.PyydettyTahti() > 0) {
    Rivi(ulos, "linjanopeus",
         "ei mitattu, työssä ei ollut odotuksia (pyydetty " +
             std::to_string(yhteys.PyydettyTahti()) + " tavua/s)");
  }
}

}  // namespace

// --- tunnista ------------------------------------------------------------------

int Tunnista(const Asetukset& asetukset, Ympäristö& ympäristö) {
  auto tila = std::make_unique<OhjelmoijaTila>();
  PääteIkkuna ikkuna(*tila, asetukset, ympäristö.ulos, ympäristö.virheet,
                     PalkkiKäyttöön(asetukset, ympäristö));
  CtrlC ctrlC;
  Yhteys yhteys(*asetukset.portti, ympäristö);
  yhteys.VainLuku();
  if (!Valmistele(yhteys, *tila, ikkuna, Virhekoodi::EiPorttia)) return paluu::kEpäonnistui;
  constexpr const char* kKeskeytetty = "Tunnistus keskeytetty.";
  Linkki linkki(yhteys.portti(), yhteys.kello(), *tila, ikkuna);
  if (!AloitaOhjelmointitila(linkki)) {
    return Päätä(paluu::kEpäonnistui, kKeskeytetty, yhteys, asetukset, ympäristö);
  }

  // Only the reads are timed: the reset byte's wait is the same on every port.
  const Lukualue alue = Lukualue::Tunnisteet();
  const auto alku = std::chrono::steady_clock::now();
  const LuvunTulos luku = LueAlue(*tila, linkki, ikkuna, alue, false);
  const std::chrono::duration<double> kesto = std::chrono::steady_clock::now() - alku;
  if (luku != LuvunTulos::Valmis) {
    return Päätä(LuvunKoodi(luku), kKeskeytetty, yhteys, asetukset, ympäristö);
  }
  const double operaatioSekunteina = kesto.count() / static_cast<double>(AlueenOperaatiot(alue));
  const LuvunTulos toinen = VarmistaTunnisteet(*tila, linkki, ikkuna, TunnisteetKuvasta(*tila));
  if (toinen != LuvunTulos::Valmis) {
    return Päätä(LuvunKoodi(toinen), kKeskeytetty, yhteys, asetukset, ympäristö);
  }

  const Tunnistus tunnistus = TulkitseTunnisteet(TunnisteetKuvasta(*tila));
  const Tunnisteet& sanat = tunnistus.sanat;
  Sirunvalinta valinta = TyönSiru(asetukset);
  Tunnistettu(valinta, tunnistus);
  const Malli malli = valinta.malli;
  std::ostream& ulos = ympäristö.ulos;
  Rivi(ulos, "laite", LaitteenKuvaus(tunnistus));
  Rivi(ulos, "tunniste", Heksa(sanat.laiteTunnus, 4));
  Rivi(ulos, "id",
       Heksa(sanat.id[0], 4) + " " + Heksa(sanat.id[1], 4) + " " + Heksa(sanat.id[2], 4) + " " +
           Heksa(sanat.id[3], 4));
  Rivi(ulos, "konfiguraatio", Heksa(sanat.konfig, 4));
  const std::optional<std::string> eiVastannut = EiVastannut(tunnistus, malli);
  const std::optional<uint16_t> oscCal =
      eiVastannut ? std::nullopt : LueOscCal(*tila, linkki, malli);
  if (linkki.Vikaantunut()) {
    IlmoitaPorttiVika(linkki, ikkuna, "Luku");
    return Päätä(paluu::kEpäonnistui, kKeskeytetty, yhteys, asetukset, ympäristö);
  }
  std::string kalibrointiVaroitus;
  if (oscCal) {
    Rivi(ulos, "osccal", Heksa(*oscCal, 4));
    if (!OnRetlw(*oscCal)) {
      kalibrointiVaroitus = "Huomio: oskillaattorin kalibrointisana (osoite " +
                            Heksa(PiirinRivi(malli).oscCal, 3) + ") on " + Heksa(*oscCal, 4) +
                            " eikä RETLW-käsky (34xx-37xx): tehtaan kalibrointi on kadonnut. "
                            "Kirjoita ja tyhjennä eivät käsittele kontrolleria, ellei arvoa "
                            "anneta valitsimella --kalibrointi OSCCAL:BG.";
    }
  }
  if (eiVastannut) {
    Rivi(ulos, "linjaoperaatio", LinjaoperaatioRivi(operaatioSekunteina, malli));
    LinjanopeusRivi(ulos, yhteys);
    ulos << std::flush;
    ympäristö.virheet << *eiVastannut << '\n' << std::flush;
    return Päätä(paluu::kEpäonnistui, kKeskeytetty, yhteys, asetukset, ympäristö);
  }
  // The words did not name the model: say for which controller the word is
  // decoded (the models of a group decode alike).
  if (tunnistus.tulos != Tunnistustulos::Malli) {
    Rivi(ulos, "oletettu-malli", RyhmänNimi(MallinRyhmä(malli)));
  }
  for (const Tieto& tieto : KonfiguraationTiedot(malli, sanat.konfig)) {
    Rivi(ulos, tieto.nimi, tieto.arvo);
  }
  Rivi(ulos, "linjaoperaatio", LinjaoperaatioRivi(operaatioSekunteina, malli));
  LinjanopeusRivi(ulos, yhteys);
  ulos << std::flush;
  if (!kalibrointiVaroitus.empty()) {
    ympäristö.virheet << kalibrointiVaroitus << '\n' << std::flush;
  }
  if (OmaKoodiKäy(malli, sanat.konfig)) {
    ympäristö.virheet << "Huomio: konfiguraatiosanan mukaan nollausnasta on I/O-käytössä ja "
                         "oskillaattori sisäinen, joten kontrolleri ajaa omaa ohjelmaansa aina, "
                         "kun sillä on käyttöjännite. Tämä ohjelmointilaite ei ehkä saa sitä "
                         "ohjelmointitilaan.\n"
                      << std::flush;
  }

  if (asetukset.tyhjyys) {
    ikkuna.AsetaOtsikko("Luetaan");
    const LuvunTulos tulos = LueKokonaan(*tila, linkki, ikkuna, malli, false);
    if (tulos != LuvunTulos::Valmis) {
      return Päätä(LuvunKoodi(tulos), kKeskeytetty, yhteys, asetukset, ympäristö);
    }
    const std::vector<Ero> paikat = EiTyhjätPiirissä(*tila, malli);
    Rivi(ulos, "tyhjä", paikat.empty() ? "kyllä" : "ei");
    if (!paikat.empty()) {
      Rivi(ulos, "ei-tyhjiä", std::to_string(paikat.size()));
      Rivi(ulos, "ensimmäiset", EiTyhjätLyhyesti(paikat));
    }
    ulos << std::flush;
  }
  return Päätä(paluu::kValmis, kKeskeytetty, yhteys, asetukset, ympäristö);
}

// --- vertaa --------------------------------------------------------------------

int Vertaa(const Asetukset& asetukset, Ympäristö& ympäristö) {
  if (auto viesti = TilaOnTyönTiedosto(asetukset)) {
    ympäristö.virheet << *viesti << '\n' << std::flush;
    return paluu::kVääräKäyttö;
  }
  auto tiedosto = std::make_unique<OhjelmoijaTila>();
  VirheVirta viestit(ympäristö.virheet);
  Lataustiedot lataus;
  Sirunvalinta valinta = TyönSiru(asetukset, KysymättäTunnettu(asetukset, ympäristö));
  if (!LataaTyönTiedosto(*tiedosto, viestit, valinta, asetukset, ympäristö.virheet, kEiVerrata,
                         lataus)) {
    return paluu::kEpäonnistui;
  }

  auto siru = std::make_unique<OhjelmoijaTila>();
  PääteIkkuna ikkuna(*siru, asetukset, ympäristö.ulos, ympäristö.virheet,
                     PalkkiKäyttöön(asetukset, ympäristö));
  CtrlC ctrlC;
  Yhteys yhteys(*asetukset.portti, ympäristö);
  yhteys.VainLuku();
  if (!Valmistele(yhteys, *siru, ikkuna, Virhekoodi::EiPorttia)) return paluu::kEpäonnistui;
  constexpr const char* kKeskeytetty = "Vertailu keskeytetty.";
  // The EEPROM as far as the write writes it: up to the selected controller's
  // end, or the identified chip's.
  int dataLoppu = kRajat[asetukset.ValittuKontrolleri()].DataLoppu;
  if (TodellinenSiru(yhteys, ympäristö)) {
    uint16_t konfig = 0;
    if (auto koodi = TunnistaLuettava(yhteys, siru->PorttiNumero, ikkuna, valinta, konfig)) {
      return Päätä(*koodi, kKeskeytetty, yhteys, asetukset, ympäristö);
    }
    if (auto viesti = TiedostoEiSovi(*tiedosto, valinta, kEiVerrata)) {
      ikkuna.Virheviesti(*viesti);
      return Päätä(paluu::kEpäonnistui, kKeskeytetty, yhteys, asetukset, ympäristö);
    }
    dataLoppu = MallinDataKoko(valinta.malli) - 1;
  } else if (MallinRyhmä(valinta.malli) < 0) {
    // A simulated chip of a size no controller option has: its own EEPROM.
    dataLoppu = MallinDataKoko(valinta.malli) - 1;
  }
  const Malli malli = valinta.malli;
  const Piiri& piiri = PiirinRivi(malli);
  if (auto huomio = KalibrointisanaTiedostossa(*tiedosto, piiri, "vertaamatta")) {
    ympäristö.virheet << *huomio << '\n' << std::flush;
  }
  Linkki linkki(yhteys.portti(), yhteys.kello(), *siru, ikkuna);
  if (!AloitaOhjelmointitila(linkki)) {
    return Päätä(paluu::kEpäonnistui, kKeskeytetty, yhteys, asetukset, ympäristö);
  }
  ikkuna.AsetaOtsikko("Verrataan");
  ikkuna.AloitaToiminto();
  // The configuration word is read whether the file sets it or not: only
  // the word the chip gave tells whether it is protected.
  Lukualue alue = Lukualue::Kuvasta(*tiedosto, dataLoppu);
  alue.konfig[osoite::kKonfigSana] = true;
  const LuvunTulos luku = LueAlue(*siru, linkki, ikkuna, alue, true);
  ikkuna.LopetaToiminto();
  if (luku != LuvunTulos::Valmis) {
    return Päätä(LuvunKoodi(luku), kKeskeytetty, yhteys, asetukset, ympäristö);
  }

  // Zeros everywhere, the configuration word included, are no chip; a
  // protected chip's zeros come with a configuration word that says so.
  if (KaikkiNollia(*siru)) {
    ikkuna.Virheviesti(kEiVastaustaViesti);
    return Päätä(paluu::kEpäonnistui, kKeskeytetty, yhteys, asetukset, ympäristö);
  }
  const auto& konfig = siru->KonfigMuisti[osoite::kKonfigSana];
  if (auto suojaus =
          konfig.Asetettu ? Suojaus(malli, static_cast<uint16_t>(konfig.Arvo)) : std::nullopt) {
    ikkuna.Virheviesti("Huomio: kontrolleri on koodisuojattu (" + *suojaus +
                       "): suojatut paikat luetaan nollina.");
  }
  std::vector<Ero> erot = Erot(*tiedosto, *siru);
  // The chip's own values are no difference: the factory calibration word of
  // a 629/675 (its row's OSCCAL address), and the configuration words through
  // the chip's verify masks (the band-gap bits of a 629/675 are the chip's,
  // and the 87/88's second word stores only two bits).
  std::erase_if(erot, [&piiri](const Ero& e) {
    if (e.osoite == piiri.oscCal) return true;
    const KonfigKuvaus* k = KonfigSanaRivillä(piiri, e.osoite);
    return k && ((e.odotettu ^ e.luettu) & k->vertailu) == 0;
  });
  std::ostream& ulos = ympäristö.ulos;
  Rivi(ulos, "eroja", std::to_string(erot.size()));
  const size_t n = std::min<size_t>(erot.size(), kErojaEnintään);
  for (size_t i = 0; i < n; ++i) {
    const Ero& e = erot[i];
    Rivi(ulos, Heksa(e.osoite, 4), Arvo(e.odotettu, e.tavu) + " " + Arvo(e.luettu, e.tavu));
  }
  ulos << std::flush;
  const int koodi = erot.empty() ? paluu::kValmis : paluu::kEpäonnistui;
  return Päätä(koodi, kKeskeytetty, yhteys, asetukset, ympäristö);
}

// --- tyhjennä ------------------------------------------------------------------

int Tyhjennä(const Asetukset& asetukset, Ympäristö& ympäristö) {
  auto tila = std::make_unique<OhjelmoijaTila>();
  PääteIkkuna ikkuna(*tila, asetukset, ympäristö.ulos, ympäristö.virheet,
                     PalkkiKäyttöön(asetukset, ympäristö));
  CtrlC ctrlC;
  Yhteys yhteys(*asetukset.portti, ympäristö);
  if (!Valmistele(yhteys, *tila, ikkuna, Virhekoodi::EiPorttia)) return paluu::kEpäonnistui;
  constexpr const char* kKeskeytetty = "Tyhjennys keskeytetty.";
  Linkki linkki(yhteys.portti(), yhteys.kello(), *tila, ikkuna);

  // The words that name the chip stay readable under code protection: the
  // erase takes the wait of the chip's family, and the check its size.
  Tunnistus tunnistus;
  const LuvunTulos tunnistettu = TunnistaSiru(*tila, linkki, ikkuna, tunnistus, "Tyhjennys");
  if (tunnistettu != LuvunTulos::Valmis) {
    return Päätä(LuvunKoodi(tunnistettu), kKeskeytetty, yhteys, asetukset, ympäristö);
  }
  Sirunvalinta valinta = TyönSiru(asetukset);
  Tunnistettu(valinta, tunnistus);
  const Malli malli = valinta.malli;
  if (auto eiVastannut = EiVastannut(tunnistus, malli)) {
    ikkuna.Virheviesti(*eiVastannut);
    return Päätä(paluu::kEpäonnistui, kKeskeytetty, yhteys, asetukset, ympäristö);
  }
  // The erase waits as long as the chip needs: its own time when it has
  // named itself (or is the simulated one), never a chosen group's; else the
  // longest of any chip it could be. The newer families erase by their own
  // procedure, which keeps a 629/675's calibration words.
  std::optional<Malli> oma = tunnistus.malli;
  if (!oma && !TodellinenSiru(yhteys, ympäristö)) oma = yhteys.siru()->malli();
  const Piiri& rivi = PiirinRivi(oma.value_or(malli));
  if (auto viesti = KalibrointiEiKuulu(asetukset, rivi.malli)) {
    ikkuna.Virheviesti(*viesti);
    return Päätä(paluu::kVääräKäyttö, kKeskeytetty, yhteys, asetukset, ympäristö);
  }
  if (!TyhjennäPerhe(*tila, linkki, ikkuna, rivi, Kalibrointivalinnat(asetukset, rivi, ikkuna),
                     oma.has_value())) {
    return Päätä(paluu::kEpäonnistui, kKeskeytetty, yhteys, asetukset, ympäristö);
  }

  ikkuna.AsetaOtsikko("Tarkistetaan");
  const LuvunTulos luku =
      LueKokonaan(*tila, linkki, ikkuna, malli, !asetukset.tarkistus, "Tyhjennys");
  if (luku != LuvunTulos::Valmis) {
    return Päätä(LuvunKoodi(luku), kKeskeytetty, yhteys, asetukset, ympäristö);
  }
  const std::vector<Ero> paikat = EiTyhjätPiirissä(*tila, malli);
  if (!paikat.empty()) {
    ikkuna.Virheviesti("Kontrolleri ei tyhjentynyt: " + std::to_string(paikat.size()) +
                       " paikkaa ei ole tyhjiä (" + EiTyhjätLyhyesti(paikat) + ").");
    return Päätä(paluu::kEpäonnistui, kKeskeytetty, yhteys, asetukset, ympäristö);
  }
  // Said only once the simulated chip's state file holds the erased chip
  // too, and only what was seen: all 3FFF from a chip that did not name
  // itself is also what a missing chip with its data line high reads.
  std::string teksti;
  if (!asetukset.tarkistus) {
    teksti =
        "Kontrolleri tyhjennetty; vain konfiguraatiosana luettiin (3FFF), muuta ei "
        "tarkistettu.";
  } else if (oma) {
    teksti = "Kontrolleri tyhjennetty ja tarkistettu: " + MallinNimi(*oma) + " on tyhjä.";
  } else {
    teksti = "Kontrolleri tyhjennetty ja tarkistettu " + MallinNimi(malli) +
             ":n kokoiselta alueelta: jokainen paikka on tyhjä.";
  }
  if (tunnistus.tulos == Tunnistustulos::EiVoiTietää && TodellinenSiru(yhteys, ympäristö)) {
    teksti =
        "Tyhjennys tehtiin ja jokainen luettu paikka on tyhjä, mutta sitä, oliko "
        "ohjelmointilaitteessa kontrolleria, ei voi tietää: jokainen tunnistesana oli jo ennen "
        "tyhjennystä 3FFF, ja 16F84, jolla ei ole laitetunnistetta, näyttää samalta kuin "
        "ohjelmointilaite ilman kontrolleria, kun datalinja on ylhäällä.";
  }
  return Päätä(paluu::kValmis, kKeskeytetty, yhteys, asetukset, ympäristö, [&] {
    ympäristö.ulos << teksti << '\n' << std::flush;
  });
}

// --- kirjoita's checks ---------------------------------------------------------

std::optional<Malli> KysymättäTunnettu(const Asetukset& asetukset, const Ympäristö& ympäristö) {
  const std::optional<PorttiValinta>& portti = asetukset.portti;
  if (!portti || !portti->Simuloitu() || portti->linja != PorttiValinta::Linja::Siru ||
      ympäristö.simuloituTodellisena) {
    return std::nullopt;
  }
  return portti->malli;
}

Sirunvalinta TyönSiru(const Asetukset& asetukset, std::optional<Malli> tunnettu) {
  // --kontrolleri's option, else the simulated chip's (ValittuKontrolleri
  // without the first-start default).
  std::optional<int> ryhmä = asetukset.kontrolleri;
  if (!ryhmä && asetukset.portti && asetukset.portti->Simuloitu() &&
      MallinRyhmä(asetukset.portti->malli) >= 0) {
    ryhmä = MallinRyhmä(asetukset.portti->malli);
  }
  return ValitseSiru(asetukset.piiri, ryhmä, tunnettu);
}

bool LataaTyönTiedosto(OhjelmoijaTila& kuva, Viestit& viestit, const Sirunvalinta& valinta,
                       const Asetukset& asetukset, std::ostream& virheet, const char* seuraus,
                       Lataustiedot& lataus) {
  if (!LataaHexTiedosto(kuva, viestit, asetukset.tiedosto, &lataus)) return false;
  if (auto viesti = TiedostoEiKelpaa(kuva, valinta, seuraus)) {
    viestit.Virheviesti(*viesti);
    return false;
  }
  if (lataus.tietueitaLopunJälkeen) virheet << kTietueitaLopunJälkeen << '\n' << std::flush;
  return true;
}

bool TodellinenSiru(const Yhteys& yhteys, const Ympäristö& ympäristö) {
  return yhteys.Todellinen() || ympäristö.simuloituTodellisena;
}

std::optional<std::string> KontrolleriPuuttuu(const OhjelmoijaTila& tila,
                                              const Sirunvalinta& valinta) {
  if (tila.KonfigMuisti[osoite::kKonfigSana].Asetettu || valinta.nimetty) return std::nullopt;
  return "Tiedostossa ei ole konfiguraatiosanaa, joten se muodostetaan kontrollerin tyypistä "
         "(--kontrolleri), oskillaattorista ja watchdogista. Väärä tyyppi voi lukita "
         "kontrollerin: esimerkiksi 16F87x:n sana kytkee 16F84:n koodisuojauksen päälle. Anna "
         "kontrolleri valitsimella --kontrolleri.";
}

std::optional<std::string> SanaValinnatEivätKäy(const Asetukset& asetukset,
                                                const Sirunvalinta& valinta) {
  if (!asetukset.konfigValinnat || SanaValinnoista(valinta.malli)) return std::nullopt;
  return ValinnatEivätKuvaaSanaa(valinta);
}

std::optional<int> TarkistaSiru(Yhteys& yhteys, int16_t porttiNumero, PääteIkkuna& ikkuna,
                                const Asetukset& asetukset, Sirunvalinta& valinta) {
  auto tila = std::make_unique<OhjelmoijaTila>();
  tila->PorttiNumero = porttiNumero;
  Linkki linkki(yhteys.portti(), yhteys.kello(), *tila, ikkuna);
  Tunnistus tunnistus;
  const LuvunTulos tulos = TunnistaSiru(*tila, linkki, ikkuna, tunnistus, "Ohjelmointi");
  if (tulos != LuvunTulos::Valmis) return LuvunKoodi(tulos);
  // Without --pakota TarkistaKirjoitus refuses such a chip with its own
  // words; not even --pakota writes to a chip that did not answer.
  if (auto eiVastannut = asetukset.pakota ? EiVastannut(tunnistus, valinta.malli) : std::nullopt) {
    ikkuna.Virheviesti(*eiVastannut);
    return paluu::kEpäonnistui;
  }
  Tunnistettu(valinta, tunnistus);
  if (auto viesti = NimettyEriSiru(valinta, asetukset.pakota)) {
    ikkuna.Virheviesti(*viesti + kValitseOikeaKontrolleri);
    return paluu::kEpäonnistui;
  }
  // A chip that names itself is matched by the model above; the option
  // stands for the rest (a blank 16F84, an unknown device ID).
  const int ryhmä = tunnistus.tulos == Tunnistustulos::Malli ? MallinRyhmä(*tunnistus.malli)
                                                             : asetukset.ValittuKontrolleri();
  const KirjoituksenTarkistus tarkistus =
      TarkistaKirjoitus(tunnistus, ryhmä, asetukset.pakota, valinta.ValitunNimi());
  switch (tarkistus.lupa) {
    case Kirjoituslupa::Sallittu:
      return std::nullopt;
    case Kirjoituslupa::VääräMalli:
      ikkuna.Virheviesti(tarkistus.viesti + kValitseOikeaKontrolleri);
      break;
    case Kirjoituslupa::Suojattu:
      ikkuna.Virheviesti(tarkistus.viesti +
                         " Tyhjennä kontrolleri ensin: sirutin-cli tyhjennä --portti P.");
      break;
    case Kirjoituslupa::EiVastausta:
      ikkuna.Virheviesti(tarkistus.viesti);
      break;
  }
  return paluu::kEpäonnistui;
}

// --- the factory calibration -------------------------------------------------

std::optional<std::string> KalibrointiEiKuulu(const Asetukset& asetukset, Malli malli) {
  if (!asetukset.kalibrointi || PiirinRivi(malli).oscCal >= 0) return std::nullopt;
  return "Valitsin --kalibrointi kuuluu vain kontrollereille, joilla on tehtaan kalibrointi "
         "(12F629/675, 16F630/676); " +
         MallinNimi(malli) + ":lla sitä ei ole. Kontrolleriin ei koskettu.";
}

KalibroinninValinnat Kalibrointivalinnat(const Asetukset& asetukset, const Piiri& piiri,
                                         PääteIkkuna& ikkuna) {
  KalibroinninValinnat valinnat;
  if (asetukset.kalibrointi) {
    valinnat.annettu = Kalibrointi{asetukset.kalibrointi->oscCal,
                                   BandGapBiteiksi(piiri, asetukset.kalibrointi->bandGap)};
  }
  valinnat.luettu = [&ikkuna, &piiri, annettu = valinnat.annettu](const Kalibrointi& luettu) {
    std::string rivi =
        "Kontrollerin kalibrointi ennen tyhjennystä: " + KalibrointiTeksti(piiri, luettu);
    if (OnRetlw(luettu.oscCal)) rivi += " (--kalibrointi " + KalibrointiArvo(piiri, luettu) + ")";
    ikkuna.Huomautus(rivi + ".");
    if (annettu && (annettu->oscCal != luettu.oscCal || annettu->bandGap != luettu.bandGap)) {
      ikkuna.Huomautus("Käytetään annettua kalibrointia: " + KalibrointiTeksti(piiri, *annettu) +
                       ".");
    }
  };
  valinnat.palautusKäynnissä = [](bool käynnissä) { CtrlC::PidäPalautus(käynnissä); };
  return valinnat;
}

// --- lue's and vertaa's checks ------------------------------------------------

std::optional<int> TunnistaLuettava(Yhteys& yhteys, int16_t porttiNumero, PääteIkkuna& ikkuna,
                                    Sirunvalinta& valinta, uint16_t& konfig,
                                    Tunnistustulos* tulos) {
  auto tila = std::make_unique<OhjelmoijaTila>();
  tila->PorttiNumero = porttiNumero;
  Linkki linkki(yhteys.portti(), yhteys.kello(), *tila, ikkuna);
  Tunnistus tunnistus;
  const LuvunTulos luku = TunnistaSiru(*tila, linkki, ikkuna, tunnistus);
  if (luku != LuvunTulos::Valmis) return LuvunKoodi(luku);
  if (tulos != nullptr) *tulos = tunnistus.tulos;
  if (tunnistus.tulos == Tunnistustulos::EiVastausta) {
    ikkuna.Virheviesti(kEiVastaustaViesti);
    return paluu::kEpäonnistui;
  }
  if (!tunnistus.malli && !valinta.nimetty) {
    ikkuna.Virheviesti("Kontrolleria ei voi tunnistaa sen tunnistesanoista (" +
                       LaitteenKuvaus(tunnistus) +
                       "), joten sen kokoa ei tiedetä. Anna kontrolleri valitsimella "
                       "--kontrolleri.");
    return paluu::kVääräKäyttö;
  }
  Tunnistettu(valinta, tunnistus);
  if (auto eiVastannut = EiVastannut(tunnistus, valinta.malli)) {
    ikkuna.Virheviesti(*eiVastannut);
    return paluu::kEpäonnistui;
  }
  konfig = tunnistus.sanat.konfig;
  return std::nullopt;
}

bool KaikkiNollia(const OhjelmoijaTila& luettu) {
  bool jotain = false;
  auto nolla = [&jotain](const MuistiPaikka& p) {
    if (!p.Asetettu) return true;
    jotain = true;
    return p.Arvo == 0;
  };
  for (const auto& p : luettu.OhjelmaMuisti) {
    if (!nolla(p)) return false;
  }
  for (const auto& p : luettu.KonfigMuisti) {
    if (!nolla(p)) return false;
  }
  for (const auto& p : luettu.DataMuisti) {
    if (!nolla(p)) return false;
  }
  return jotain;
}

std::optional<std::string> Suojaus(Malli malli, uint16_t konfig) {
  if (!Suojaava(malli, konfig)) return std::nullopt;
  return SuojauksenKuvaus(malli, konfig);
}

// --- piirit --------------------------------------------------------------------

int Piirit(Ympäristö& ympäristö) {
  auto Tapa = [](Kirjoitustapa tapa) -> const char* {
    switch (tapa) {
      case Kirjoitustapa::Sana84:
        return "sana kerrallaan";
      case Kirjoitustapa::Lohko8:
        return "8 sanan lohkot, piirin poisto ensin";
      case Kirjoitustapa::VainOhjelmointi:
        return "sana kerrallaan, massapoisto ensin";
      case Kirjoitustapa::Lohko4:
        return "4 sanan ryhmät, piirin poisto ensin";
    }
    return "";
  };
  for (const Piiri& p : kPiirit) {
    const std::string tunniste = p.laiteTunnus == 0x3FFF ? "----" : Heksa(p.laiteTunnus, 4);
    char rivi[160];
    std::snprintf(rivi, sizeof rivi, "PIC%-8s %s  %5d sanaa  %3d tavua  %s%s", p.nimi,
                  tunniste.c_str(), p.ohjelmaKoko, p.dataKoko, Tapa(p.kirjoitus),
                  p.oscCal >= 0 ? ", kalibrointisanat säilyvät" : "");
    ympäristö.ulos << rivi << '\n';
  }
  ympäristö.ulos << std::flush;
  return paluu::kValmis;
}

// --- figures -------------------------------------------------------------------

std::string KestoTeksti(double sekunnit) {
  if (sekunnit < 1) return "alle 1 s";
  if (sekunnit < 59.5) return "noin " + std::to_string(std::lround(sekunnit)) + " s";
  const long minuutit = std::lround(sekunnit / 60);
  if (minuutit < 60) return "noin " + std::to_string(minuutit) + " min";
  return "noin " + std::to_string(minuutit / 60) + " h " + std::to_string(minuutit % 60) + " min";
}

std::string LinjaoperaatioRivi(double operaatioSekunteina, Malli malli) {
  const double mikro = operaatioSekunteina * 1e6;
  char luku[32];
  if (mikro < 0.1) {
    std::snprintf(luku, sizeof luku, "alle 0.1 µs");
  } else if (mikro < 1000) {
    std::snprintf(luku, sizeof luku, "%.1f µs", mikro);
  } else {
    std::snprintf(luku, sizeof luku, "%.1f ms", mikro / 1000);
  }
  std::string teksti = luku;
  for (char& c : teksti) {
    if (c == '.') c = ',';  // the Finnish decimal comma
  }
  return teksti + " (" + MallinNimi(malli) + ": kirjoitus " +
         KestoTeksti(Kesto(KirjoituksenTyömäärä(malli), operaatioSekunteina)) + ", luku " +
         KestoTeksti(Kesto(LuvunTyömäärä(malli), operaatioSekunteina)) + ")";
}

}  // namespace sirutin::cli
