// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/komennot.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "cli/paate_ikkuna.h"
#include "cli/portit.h"
#include "cli/sim_tila.h"
#include "cli/sirukomennot.h"
#include "cli/syyt.h"
#include "cli/tiedot.h"
#include "cli/yhteys.h"
#include "device/kuvan_rajat.h"
#include "device/lue.h"
#include "device/ohjelmoi.h"
#include "device/sirun_luku.h"
#include "device/tunnistus.h"
#include "device/vertailu.h"
#include "hex/lataa.h"
#include "hex/tallenna.h"
#include "link/linkki.h"
#include "sim/simuloitu_siru.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace sirutin::cli {

namespace {

int Tiedot(const Asetukset& asetukset, Ympäristö& ympäristö) {
  auto tila = std::make_unique<OhjelmoijaTila>();
  VirheVirta viestit(ympäristö.virheet);
  if (!LataaHexTiedosto(*tila, viestit, asetukset.tiedosto)) return paluu::kEpäonnistui;
  // A chip named by its option group is read as the group's first model.
  const Piiri* piiri = asetukset.piiri          ? &PiirinRivi(*asetukset.piiri)
                       : asetukset.kontrolleri ? &PiirinRivi(RyhmänRivi(*asetukset.kontrolleri).ensimmäinen)
                                               : nullptr;
  for (const auto& rivi : KuvanTiedot(*tila, piiri)) ympäristö.ulos << rivi << '\n';
  ympäristö.ulos << std::flush;
  return paluu::kValmis;
}

int Kirjoita(const Asetukset& asetukset, Ympäristö& ympäristö) {
  if (auto viesti = TilaOnTyönTiedosto(asetukset)) {
    ympäristö.virheet << *viesti << '\n' << std::flush;
    return paluu::kVääräKäyttö;
  }
  auto tila = std::make_unique<OhjelmoijaTila>();
  PääteIkkuna ikkuna(*tila, asetukset, ympäristö.ulos, ympäristö.virheet,
                     PalkkiKäyttöön(asetukset, ympäristö));
  CtrlC ctrlC;
  constexpr const char* kKeskeytetty = "Kirjoitus keskeytetty.";
  // The write always has an option: the one its sequences see.
  Sirunvalinta valinta = TyönSiru(asetukset, KysymättäTunnettu(asetukset, ympäristö));
  valinta.ryhmä = asetukset.ValittuKontrolleri();
  // Refused before the port is opened: an empty file, one that no chip it
  // may go to can hold, options that cannot form the known chip's word.
  Lataustiedot lataus;
  if (!LataaTyönTiedosto(*tila, ikkuna, valinta, asetukset, ympäristö.virheet, kEiKirjoiteta,
                         lataus)) {
    return paluu::kEpäonnistui;
  }
  if (!lataus.loppuTietue) ympäristö.virheet << kLoppuTietuePuuttuu << '\n' << std::flush;
  if (auto viesti = SanaValinnatEivätKäy(asetukset, valinta)) {
    ikkuna.Virheviesti(*viesti);
    return paluu::kVääräKäyttö;
  }

  Yhteys yhteys(*asetukset.portti, ympäristö);
  const bool todellinen = TodellinenSiru(yhteys, ympäristö);
  if (todellinen) {
    if (auto viesti = KontrolleriPuuttuu(*tila, valinta)) {
      ikkuna.Virheviesti(*viesti);
      return paluu::kVääräKäyttö;
    }
  }
  if (!Valmistele(yhteys, *tila, ikkuna, Virhekoodi::EiValittuaPorttia)) return paluu::kEpäonnistui;

  Linkki linkki(yhteys.portti(), yhteys.kello(), *tila, ikkuna);
  if (todellinen) {
    if (auto koodi = TarkistaSiru(yhteys, tila->PorttiNumero, ikkuna, asetukset, valinta)) {
      return Päätä(*koodi, kKeskeytetty, yhteys, asetukset, ympäristö);
    }
  }
  // Once the chip is decided: the file must fit it (a forced write onto
  // another chip included), and the options must describe its word.
  std::optional<std::string> eiKäy = TiedostoEiSovi(*tila, valinta, kEiKirjoiteta);
  int eiKäyKoodi = paluu::kEpäonnistui;
  if (!eiKäy) {
    eiKäy = SanaValinnatEivätKäy(asetukset, valinta);
    if (!eiKäy) eiKäy = KalibrointiEiKuulu(asetukset, valinta.malli);
    eiKäyKoodi = paluu::kVääräKäyttö;
  }
  if (eiKäy) {
    ikkuna.Virheviesti(*eiKäy);
    return Päätä(eiKäyKoodi, kKeskeytetty, yhteys, asetukset, ympäristö);
  }
  const Piiri& piiri = PiirinRivi(valinta.malli);
  for (const std::optional<std::string>& huomio :
       {KalibrointisanaTiedostossa(*tila, piiri, "kirjoittamatta"), TyhjäSanaHuomio(*tila, valinta),
        SuojausVaroitus(*tila, ikkuna, valinta)}) {
    if (huomio) ympäristö.virheet << *huomio << '\n' << std::flush;
  }
  if (auto varoitus = LukitusVaroitus(*tila, ikkuna, valinta)) {
    ympäristö.virheet << *varoitus << '\n' << std::flush;
    if (todellinen && !asetukset.salliLukitus) {
      ikkuna.Virheviesti(
          "Kontrolleria ei kirjoitettu. Jos haluat silti kirjoittaa tämän "
          "konfiguraatiosanan, anna valitsin --salli-lukitus (--pakota ei riitä).");
      return Päätä(paluu::kEpäonnistui, kKeskeytetty, yhteys, asetukset, ympäristö);
    }
  }
  // The chip's own burn delay, whatever the option chosen (--pakota, a
  // wrong --kontrolleri); the longest of any chip when it did not name itself.
  // The newer families take every time from their row.
  if (valinta.tunnistettu) {
    linkki.AsetaPolttoviive(static_cast<uint16_t>(MallinPolttoviive(*valinta.tunnistettu)));
  } else if (todellinen) {
    linkki.AsetaPolttoviive(static_cast<uint16_t>(PisinPolttoviive()));
  }

  ikkuna.AsetaOtsikko("Kirjoitetaan");
  ikkuna.AloitaToiminto();
  const KirjoituksenTulos tulos =
      Ohjelmoi(*tila, linkki, ikkuna, valinta.malli, Kalibrointivalinnat(asetukset, piiri, ikkuna));
  ikkuna.LopetaToiminto();

  int koodi = paluu::kEpäonnistui;
  if (tulos == KirjoituksenTulos::Valmis) {
    koodi = paluu::kValmis;
  } else if (tulos == KirjoituksenTulos::Keskeytetty) {
    koodi = paluu::kKeskeytetty;
  }
  return Päätä(koodi, kKeskeytetty, yhteys, asetukset, ympäristö,
               [&ikkuna] { ikkuna.NäytäValmisViesti(); });
}

// The checks made before the chip is touched: an existing file is replaced
// only when asked, and the folder must be there to take the file.
std::optional<std::string> TallennuspaikanVika(const Asetukset& asetukset) {
  namespace fs = std::filesystem;
  const fs::path polku(asetukset.tiedosto);
  std::error_code virhe;
  if (fs::is_directory(polku, virhe)) return "Tiedosto " + asetukset.tiedosto + " on kansio.";
  if (fs::exists(polku, virhe) && !asetukset.korvaa) {
    return "Tiedosto " + asetukset.tiedosto +
           " on jo olemassa. Anna --korvaa, jos haluat korvata sen.";
  }
  const fs::path kansio = polku.has_parent_path() ? polku.parent_path() : fs::path(".");
  if (!fs::is_directory(kansio, virhe)) return "Kansiota " + kansio.string() + " ei ole.";
#ifndef _WIN32
  // The save writes a temporary file next to the target and renames it: the
  // folder must take new files. Asked without creating anything, before a
  // read that may take minutes.
  if (access(kansio.c_str(), W_OK | X_OK) != 0) {
    return "Kansioon " + kansio.string() +
           " ei voi tallentaa: " + std::error_code(errno, std::generic_category()).message();
  }
#endif
  return std::nullopt;
}

std::string SuojattuEiTallenneta(const std::string& suojaus) {
  return "Kontrolleri on koodisuojattu (" + suojaus +
         "): suojatut paikat luetaan nollina. Tiedostoa ei tallenneta; anna "
         "--tallenna-suojattu, jos haluat tallentaa sen silti.";
}

int Lue(const Asetukset& asetukset, Ympäristö& ympäristö) {
  if (auto viesti = TilaOnTyönTiedosto(asetukset)) {
    ympäristö.virheet << *viesti << '\n' << std::flush;
    return paluu::kVääräKäyttö;
  }
  if (auto vika = TallennuspaikanVika(asetukset)) {
    ympäristö.virheet << *vika << '\n' << std::flush;
    return paluu::kEpäonnistui;
  }
  auto tila = std::make_unique<OhjelmoijaTila>();
  PääteIkkuna ikkuna(*tila, asetukset, ympäristö.ulos, ympäristö.virheet,
                     PalkkiKäyttöön(asetukset, ympäristö));
  CtrlC ctrlC;
  Yhteys yhteys(*asetukset.portti, ympäristö);
  yhteys.VainLuku();
  // The read command's own text: the window shows it (through Resetoi) when
  // a read cannot open the port.
  if (!Valmistele(yhteys, *tila, ikkuna, Virhekoodi::EiPorttia)) return paluu::kEpäonnistui;

  constexpr const char* kKeskeytetty = "Luku keskeytetty.";
  // The chip's own model on a real port: the read takes its size.
  Sirunvalinta valinta = TyönSiru(asetukset, KysymättäTunnettu(asetukset, ympäristö));
  Tunnistustulos tunnistettu = Tunnistustulos::Malli;
  if (TodellinenSiru(yhteys, ympäristö)) {
    uint16_t konfig = 0;
    if (auto koodi =
            TunnistaLuettava(yhteys, tila->PorttiNumero, ikkuna, valinta, konfig, &tunnistettu)) {
      return Päätä(*koodi, kKeskeytetty, yhteys, asetukset, ympäristö);
    }
    const Malli malli = valinta.malli;
    ikkuna.AsetaKontrolleri(MallinRyhmä(malli));
    // Known before the read: a protected chip's zeros are not worth its time.
    if (auto suojaus = Suojaus(malli, konfig); suojaus && !asetukset.tallennaSuojattu) {
      ikkuna.Virheviesti(SuojattuEiTallenneta(*suojaus));
      return Päätä(paluu::kEpäonnistui, kKeskeytetty, yhteys, asetukset, ympäristö);
    }
  }

  const Malli malli = valinta.malli;
  ikkuna.AsetaOtsikko("Luetaan");
  Linkki linkki(yhteys.portti(), yhteys.kello(), *tila, ikkuna);
  // A chip of a size no controller option has is read by its own sizes,
  // and the file holds the whole chip.
  LuvunTulos tulos;
  if (MallinRyhmä(malli) < 0) {
    tulos = LueKokonaan(*tila, linkki, ikkuna, malli, false);
    if (tulos == LuvunTulos::Valmis) KokoSiruLuettu(*tila, malli);
  } else {
    tulos = LueKontrolleri(*tila, linkki, ikkuna);
  }

  int koodi = paluu::kEpäonnistui;
  std::optional<std::string> suojaus;
  if (tulos == LuvunTulos::Valmis) {
    suojaus = Suojaus(malli, static_cast<uint16_t>(tila->KonfigMuisti[osoite::kKonfigSana].Arvo));
  }
  // Zeros everywhere are no chip; a protected chip's zeros are saved only
  // when asked for.
  if (tulos != LuvunTulos::Valmis) {
    if (tulos == LuvunTulos::Keskeytetty) koodi = paluu::kKeskeytetty;
  } else if (KaikkiNollia(*tila)) {
    ikkuna.Virheviesti(kEiVastaustaViesti);
  } else if (suojaus && !asetukset.tallennaSuojattu) {
    ikkuna.Virheviesti(SuojattuEiTallenneta(*suojaus));
  } else {
    std::string syy;
    if (TallennaTiedosto(*tila, asetukset.tiedosto, &syy)) {
      koodi = paluu::kValmis;
    } else {
      ympäristö.virheet << "Tiedostoa " << asetukset.tiedosto << " ei voi tallentaa: " << syy
                        << '\n'
                        << std::flush;
    }
  }
  // A blank chip without a device ID (a 16F84) reads as the data line held
  // high does with no chip at all.
  const bool epävarma = tunnistettu == Tunnistustulos::EiVoiTietää && EiTyhjät(*tila).empty();
  return Päätä(koodi, kKeskeytetty, yhteys, asetukset, ympäristö, [&] {
    if (epävarma) {
      ympäristö.virheet << "Huomio: jokainen luettu paikka on tyhjä, eikä " << MallinNimi(malli)
                        << ":llä ole laitetunnistetta: ohjelmointilaite ilman kontrolleria "
                           "antaa saman tuloksen, kun datalinja on ylhäällä.\n"
                        << std::flush;
    }
    if (suojaus) {
      ympäristö.virheet << "Huomio: kontrolleri on koodisuojattu (" << *suojaus
                        << "): suojatut paikat on tallennettu nollina.\n"
                        << std::flush;
    }
    ympäristö.ulos << "Kontrolleri luettu tiedostoon " << asetukset.tiedosto << '\n' << std::flush;
  });
}

}  // namespace

std::string PorttiVirhe(const std::string& viesti, const std::string& syy, bool lupaPuuttui) {
  std::string teksti = viesti;
  if (!syy.empty()) teksti += "\nSyy: " + SuomeksiSyy(syy);
#ifdef __linux__
  if (lupaPuuttui) {
    teksti +=
        "\nSarjaportit kuuluvat yleensä ryhmälle dialout. Liity siihen komennolla"
        "\n  sudo usermod -aG dialout $USER"
        "\nja kirjaudu sitten ulos ja uudelleen sisään.";
  }
#else
  (void)lupaPuuttui;
#endif
  return teksti;
}

namespace {

// A chip job's status: Ctrl-C (which every chip job watches for) ends one
// that did not finish with the shells' figure for it, in whichever phase it
// stopped: the port's opening, a transfer cut short, a word.
int Sirutyö(int koodi) {
  return CtrlC::Painettu() && koodi != paluu::kValmis ? paluu::kKeskeytetty : koodi;
}

}  // namespace

int Suorita(const Asetukset& asetukset, Ympäristö& ympäristö) {
  switch (asetukset.komento) {
    case Komento::Ohje:
      ympäristö.ulos << OhjeTeksti() << std::flush;
      return paluu::kValmis;
    case Komento::Versio:
      ympäristö.ulos << VersioTeksti() << '\n' << std::flush;
      return paluu::kValmis;
    case Komento::Tiedot:
      return Tiedot(asetukset, ympäristö);
    case Komento::Kirjoita:
      return Sirutyö(Kirjoita(asetukset, ympäristö));
    case Komento::Lue:
      return Sirutyö(Lue(asetukset, ympäristö));
    case Komento::Portit:
      return Portit(asetukset, ympäristö);
    case Komento::Piirit:
      return Piirit(ympäristö);
    case Komento::Tunnista:
      return Sirutyö(Tunnista(asetukset, ympäristö));
    case Komento::Vertaa:
      return Sirutyö(Vertaa(asetukset, ympäristö));
    case Komento::Tyhjennä:
      return Sirutyö(Tyhjennä(asetukset, ympäristö));
  }
  return paluu::kVääräKäyttö;
}

}  // namespace sirutin::cli
