// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/komennot.h"

#include <cerrno>
#include <filesystem>
#include <functional>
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
#include "device/sirun_luku.h"
#include "device/tunnistus.h"
#include "device/vertailu.h"
#include "hex/lataa.h"
#include "hex/tallenna.h"
#include "link/linkki.h"
#include "sim/simuloitu_siru.h"
#include "tyo/kirjoitustyo.h"
#include "tyo/lukutyo.h"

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

// The exit status of a job that ended with `tulos`.
int Paluukoodi(Työntulos tulos) {
  switch (tulos) {
    case Työntulos::Valmis:
      return paluu::kValmis;
    case Työntulos::Keskeytetty:
      return paluu::kKeskeytetty;
    case Työntulos::Epäonnistui:
      return paluu::kEpäonnistui;
    case Työntulos::VääräKäyttö:
      return paluu::kVääräKäyttö;
  }
  return paluu::kEpäonnistui;
}

// How a job ended when a check refused it with exit status `koodi`.
Työntulos TulosKoodista(int koodi) {
  if (koodi == paluu::kKeskeytetty) return Työntulos::Keskeytetty;
  return koodi == paluu::kVääräKäyttö ? Työntulos::VääräKäyttö : Työntulos::Epäonnistui;
}

// The parts of a job that are sirutin-cli's own: the port of --portti,
// opened only after the option checks, and the identification of a real
// chip. A job that opened the port ends through Päätä.
class PäätteenTyö {
 public:
  PäätteenTyö(const Asetukset& asetukset, Ympäristö& ympäristö, OhjelmoijaTila& tila,
              PääteIkkuna& ikkuna)
      : asetukset_(asetukset), ympäristö_(ympäristö), tila_(tila), ikkuna_(ikkuna) {}

  // Opens the port, `vainLuku` for a job that only reads the chip.
  std::optional<Työntulos> Avaa(bool vainLuku, Virhekoodi porttivirhe,
                                const std::function<std::optional<Työntulos>()>& ennen = {}) {
    yhteys_ = std::make_unique<Yhteys>(*asetukset_.portti, ympäristö_);
    if (vainLuku) yhteys_->VainLuku();
    todellinen_ = TodellinenSiru(*yhteys_, ympäristö_);
    if (ennen) {
      if (auto tulos = ennen()) return tulos;
    }
    if (!Valmistele(*yhteys_, tila_, ikkuna_, porttivirhe)) return Työntulos::Epäonnistui;
    linkki_ = std::make_unique<Linkki>(yhteys_->portti(), yhteys_->kello(), tila_, ikkuna_);
    return std::nullopt;
  }

  // The exit status of the job that ended with `tulos`; `valmis` runs on success.
  int Päätä(Työntulos tulos, const char* keskeytetty, const std::function<void()>& valmis = {}) {
    if (!linkki_) return Paluukoodi(tulos);
    return cli::Päätä(Paluukoodi(tulos), keskeytetty, *yhteys_, asetukset_, ympäristö_, valmis);
  }

  Linkki& linkki() { return *linkki_; }
  Yhteys& yhteys() { return *yhteys_; }
  bool todellinen() const { return todellinen_; }

 private:
  const Asetukset& asetukset_;
  Ympäristö& ympäristö_;
  OhjelmoijaTila& tila_;
  PääteIkkuna& ikkuna_;
  std::unique_ptr<Yhteys> yhteys_;
  std::unique_ptr<Linkki> linkki_;
  bool todellinen_ = false;
};

// kirjoita: asks nothing. The load's warnings and the notes are printed; the
// lock-out warning refuses the write on a real chip without --salli-lukitus.
class PäätteenKirjoitus final : public KirjoituksenOsapuoli {
 public:
  PäätteenKirjoitus(const Asetukset& asetukset, Ympäristö& ympäristö, OhjelmoijaTila& tila,
                    PääteIkkuna& ikkuna)
      : asetukset_(asetukset),
        ympäristö_(ympäristö),
        tila_(tila),
        ikkuna_(ikkuna),
        työ_(asetukset, ympäristö, tila, ikkuna) {}

  PäätteenTyö& työ() { return työ_; }

  Ikkuna& ikkuna() override { return ikkuna_; }
  Linkki& linkki() override { return työ_.linkki(); }

  std::optional<Työntulos> AvaaPortti(const Sirunvalinta& valinta) override {
    // Options that cannot form the word of the chip known: before the port.
    if (auto viesti = SanaValinnatEivätKäy(asetukset_, valinta)) {
      ikkuna_.Virheviesti(*viesti);
      return Työntulos::VääräKäyttö;
    }
    return työ_.Avaa(false, Virhekoodi::EiValittuaPorttia, [&]() -> std::optional<Työntulos> {
      if (työ_.todellinen()) {
        if (auto viesti = KontrolleriPuuttuu(tila_, valinta)) {
          ikkuna_.Virheviesti(*viesti);
          return Työntulos::VääräKäyttö;
        }
      }
      return std::nullopt;
    });
  }

  std::optional<Työntulos> Tunnista(Sirunvalinta& valinta) override {
    if (työ_.todellinen()) {
      if (auto koodi =
              TarkistaSiru(työ_.yhteys(), tila_.PorttiNumero, ikkuna_, asetukset_, valinta)) {
        return TulosKoodista(*koodi);
      }
      return std::nullopt;
    }
    // The simulated chip is known without asking: a chip named otherwise
    // is refused as on a real port.
    if (auto viesti = NimettyEriSiru(valinta, asetukset_.pakota)) {
      ikkuna_.Virheviesti(*viesti + kValitseOikeaKontrolleri);
      return Työntulos::Epäonnistui;
    }
    return std::nullopt;
  }

  bool Jatketaanko(Kirjoitusvaroitus laji, const std::string& teksti) override {
    ympäristö_.virheet << teksti << '\n' << std::flush;
    if (laji == Kirjoitusvaroitus::Lukitus && työ_.todellinen() && !asetukset_.salliLukitus) {
      ikkuna_.Virheviesti(
          "Kontrolleria ei kirjoitettu. Jos haluat silti kirjoittaa tämän "
          "konfiguraatiosanan, anna valitsin --salli-lukitus (--pakota ei riitä).");
      return false;
    }
    return true;
  }

  void Huomio(Kirjoitushuomio, const std::string& teksti) override {
    ympäristö_.virheet << teksti << '\n' << std::flush;
  }

  std::optional<std::string> ValinnatEivätKäy(const Sirunvalinta& valinta) override {
    if (auto viesti = SanaValinnatEivätKäy(asetukset_, valinta)) return viesti;
    return KalibrointiEiKuulu(asetukset_, valinta.malli);
  }

  KalibroinninValinnat Kalibrointi(const Piiri& piiri) override {
    return Kalibrointivalinnat(asetukset_, piiri, ikkuna_);
  }

  // The longest of any chip: a real chip that did not name itself could be
  // any of them. (The simulated chip always names itself.)
  uint16_t PolttoviiveNimettömälle() const override {
    return static_cast<uint16_t>(PisinPolttoviive());
  }

  void Aloita() override {
    ikkuna_.AsetaOtsikko("Kirjoitetaan");
    ikkuna_.AloitaToiminto();
  }

 private:
  const Asetukset& asetukset_;
  Ympäristö& ympäristö_;
  OhjelmoijaTila& tila_;
  PääteIkkuna& ikkuna_;
  PäätteenTyö työ_;
};

int Kirjoita(const Asetukset& asetukset, Ympäristö& ympäristö) {
  if (auto viesti = TilaOnTyönTiedosto(asetukset)) {
    ympäristö.virheet << *viesti << '\n' << std::flush;
    return paluu::kVääräKäyttö;
  }
  auto tila = std::make_unique<OhjelmoijaTila>();
  PääteIkkuna ikkuna(*tila, asetukset, ympäristö.ulos, ympäristö.virheet,
                     PalkkiKäyttöön(asetukset, ympäristö));
  CtrlC ctrlC;
  // The write always has an option: the one its sequences see.
  Sirunvalinta valinta = TyönSiru(asetukset, KysymättäTunnettu(asetukset, ympäristö));
  valinta.ryhmä = asetukset.ValittuKontrolleri();
  Lataustiedot lataus;
  if (!LataaHexTiedosto(*tila, ikkuna, asetukset.tiedosto, &lataus)) return paluu::kEpäonnistui;

  PäätteenKirjoitus kirjoitus(asetukset, ympäristö, *tila, ikkuna);
  const Työntulos tulos =
      Kirjoitustyö(*tila, valinta, {!lataus.loppuTietue, lataus.tietueitaLopunJälkeen}, kirjoitus);
  return kirjoitus.työ().Päätä(tulos, "Kirjoitus keskeytetty.",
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

// lue: a real chip is identified and its protection refused before the read.
class PäätteenLuku final : public LuvunOsapuoli {
 public:
  PäätteenLuku(const Asetukset& asetukset, Ympäristö& ympäristö, OhjelmoijaTila& tila,
               PääteIkkuna& ikkuna)
      : asetukset_(asetukset),
        tila_(tila),
        ikkuna_(ikkuna),
        työ_(asetukset, ympäristö, tila, ikkuna) {}

  PäätteenTyö& työ() { return työ_; }
  // What the chip's words told (Malli when it was not asked).
  Tunnistustulos tunnistettu() const { return tunnistettu_; }

  Ikkuna& ikkuna() override { return ikkuna_; }
  Linkki& linkki() override { return työ_.linkki(); }

  // The read command's own text: the window shows it (through Resetoi) when
  // a read cannot open the port.
  std::optional<Työntulos> AvaaPortti(const Sirunvalinta&) override {
    return työ_.Avaa(true, Virhekoodi::EiPorttia);
  }

  // The chip's own model on a real port: the read takes its size.
  std::optional<Työntulos> Tunnista(Sirunvalinta& valinta) override {
    if (!työ_.todellinen()) return std::nullopt;
    uint16_t konfig = 0;
    if (auto koodi = TunnistaLuettava(työ_.yhteys(), tila_.PorttiNumero, ikkuna_, valinta, konfig,
                                      &tunnistettu_)) {
      return TulosKoodista(*koodi);
    }
    ikkuna_.AsetaKontrolleri(MallinRyhmä(valinta.malli));
    // Known before the read: a protected chip's zeros are not worth its time.
    if (auto suojaus = Suojaus(valinta.malli, konfig); suojaus && !asetukset_.tallennaSuojattu) {
      ikkuna_.Virheviesti(SuojattuEiTallenneta(*suojaus));
      return Työntulos::Epäonnistui;
    }
    return std::nullopt;
  }

  void Aloitetaan() override { ikkuna_.AsetaOtsikko("Luetaan"); }

 private:
  const Asetukset& asetukset_;
  OhjelmoijaTila& tila_;
  PääteIkkuna& ikkuna_;
  PäätteenTyö työ_;
  Tunnistustulos tunnistettu_ = Tunnistustulos::Malli;
};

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
  constexpr const char* kKeskeytetty = "Luku keskeytetty.";
  Sirunvalinta valinta = TyönSiru(asetukset, KysymättäTunnettu(asetukset, ympäristö));
  PäätteenLuku luku(asetukset, ympäristö, *tila, ikkuna);
  const Työntulos tulos = Lukutyö(*tila, valinta, luku);
  // Refused or failed before the chip's memories were read: nothing to save.
  if (tulos != Työntulos::Valmis) return luku.työ().Päätä(tulos, kKeskeytetty);

  const Malli malli = valinta.malli;
  const std::optional<std::string> suojaus =
      Suojaus(malli, static_cast<uint16_t>(tila->KonfigMuisti[osoite::kKonfigSana].Arvo));
  // Zeros everywhere are no chip; a protected chip's zeros are saved only
  // when asked for.
  Työntulos tallennettu = Työntulos::Epäonnistui;
  if (KaikkiNollia(*tila)) {
    ikkuna.Virheviesti(kEiVastaustaViesti);
  } else if (suojaus && !asetukset.tallennaSuojattu) {
    ikkuna.Virheviesti(SuojattuEiTallenneta(*suojaus));
  } else {
    std::string syy;
    if (TallennaTiedosto(*tila, asetukset.tiedosto, &syy)) {
      tallennettu = Työntulos::Valmis;
    } else {
      ympäristö.virheet << "Tiedostoa " << asetukset.tiedosto << " ei voi tallentaa: " << syy
                        << '\n'
                        << std::flush;
    }
  }
  // A blank chip without a device ID (a 16F84) reads as the data line held
  // high does with no chip at all.
  const bool epävarma =
      luku.tunnistettu() == Tunnistustulos::EiVoiTietää && EiTyhjät(*tila).empty();
  return luku.työ().Päätä(tallennettu, kKeskeytetty, [&] {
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
