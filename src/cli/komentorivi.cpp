#include "cli/komentorivi.h"

#include <array>
#include <cctype>
#include <string_view>

namespace sirutin::cli {

namespace {

// The window's first-start controller option (16F870/1/2).
constexpr int kOletusKontrolleri = 1;

std::string Isoiksi(std::string_view teksti) {
  std::string tulos(teksti);
  for (char& c : tulos) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tulos;
}

bool AlkaaIsoinKirjaimin(std::string_view teksti, std::string_view alku) {
  return teksti.size() >= alku.size() && Isoiksi(teksti.substr(0, alku.size())) == alku;
}

std::optional<int> Kontrolleri(std::string_view arvo) {
  if (AlkaaIsoinKirjaimin(arvo, "PIC")) arvo.remove_prefix(3);
  if (auto malli = MalliNimestä(arvo)) return MallinRyhmä(*malli);
  return std::nullopt;
}

std::optional<int> Oskillaattori(std::string_view arvo) {
  // In the order of the window's oscillator options.
  constexpr std::array<std::string_view, 4> kNimet{"LP", "XT", "HS", "RC"};
  const std::string iso = Isoiksi(arvo);
  for (size_t i = 0; i < kNimet.size(); ++i) {
    if (iso == kNimet[i]) return static_cast<int>(i);
  }
  return std::nullopt;
}

bool OnPolku(std::string_view arvo) {
  return arvo.find('/') != std::string_view::npos || arvo.find('\\') != std::string_view::npos;
}

// The options and the commands they belong to.
struct Valitsin {
  std::string_view nimi;
  bool arvollinen;
  bool kirjoita;
  bool lue;
};
constexpr std::array<Valitsin, 8> kValitsimet{{
    {"--portti", true, true, true},
    {"--kontrolleri", true, true, true},
    {"--oskillaattori", true, true, false},
    {"--watchdog", false, true, false},
    {"--ei-varmistusta", false, true, false},
    {"--korjaus", false, true, false},
    {"--korvaa", false, false, true},
    {"--hiljaa", false, true, true},
}};

const Valitsin* EtsiValitsin(std::string_view nimi) {
  for (const auto& v : kValitsimet) {
    if (v.nimi == nimi) return &v;
  }
  return nullptr;
}

Jäsennys Virhe(std::string syy) {
  return Jäsennys{std::nullopt, std::move(syy)};
}

}  // namespace

int Asetukset::ValittuKontrolleri() const {
  if (kontrolleri) return *kontrolleri;
  if (portti && portti->laji == PorttiValinta::Laji::Simuloitu) return MallinRyhmä(portti->malli);
  return kOletusKontrolleri;
}

std::optional<PorttiValinta> JäsennäPortti(const std::string& arvo) {
  PorttiValinta portti;
  if (AlkaaIsoinKirjaimin(arvo, "SIM:")) {
    const std::string loput = arvo.substr(4);
    // The state file's path may hold colons of its own: the model ends at the first.
    const size_t kaksoispiste = loput.find(':');
    const auto malli = MalliNimestä(std::string_view(loput).substr(0, kaksoispiste));
    if (!malli) return std::nullopt;
    portti.laji = PorttiValinta::Laji::Simuloitu;
    portti.malli = *malli;
    if (kaksoispiste != std::string::npos) {
      portti.tilaTiedosto = loput.substr(kaksoispiste + 1);
      if (portti.tilaTiedosto.empty()) return std::nullopt;
    }
    return portti;
  }
  const std::string iso = Isoiksi(arvo);
  if (iso.size() == 4 && iso.starts_with("COM") && iso[3] >= '1' && iso[3] <= '4') {
    portti.laji = PorttiValinta::Laji::Numero;
    portti.numero = iso[3] - '0';
    return portti;
  }
  if (OnPolku(arvo)) {
    portti.laji = PorttiValinta::Laji::Laite;
    portti.laite = arvo;
    return portti;
  }
  return std::nullopt;
}

Jäsennys Jäsennä(const std::vector<std::string>& sanat) {
  // --help and --version win wherever they stand (before a "--").
  for (const auto& sana : sanat) {
    if (sana == "--") break;
    if (sana == "--help" || sana == "-h" || sana == "--version") {
      Asetukset pelkkä;
      pelkkä.komento = sana == "--version" ? Komento::Versio : Komento::Ohje;
      return Jäsennys{std::move(pelkkä), {}};
    }
  }
  if (sanat.empty()) return Virhe("komento puuttuu");

  Asetukset asetukset;
  const std::string& komento = sanat.front();
  if (komento == "tiedot") {
    asetukset.komento = Komento::Tiedot;
  } else if (komento == "kirjoita") {
    asetukset.komento = Komento::Kirjoita;
  } else if (komento == "lue") {
    asetukset.komento = Komento::Lue;
  } else if (komento.starts_with("-")) {
    return Virhe("tuntematon valitsin \"" + komento + "\"");
  } else {
    return Virhe("tuntematon komento \"" + komento + "\"");
  }

  std::vector<std::string> tiedostot;
  bool valitsimetOhi = false;
  for (size_t i = 1; i < sanat.size(); ++i) {
    const std::string& sana = sanat[i];
    if (valitsimetOhi || !sana.starts_with("-") || sana == "-") {
      tiedostot.push_back(sana);
      continue;
    }
    if (sana == "--") {
      valitsimetOhi = true;
      continue;
    }
    if (!sana.starts_with("--")) return Virhe("tuntematon valitsin \"" + sana + "\"");
    const size_t yhtäsuuri = sana.find('=');
    const std::string nimi = sana.substr(0, yhtäsuuri);
    const Valitsin* valitsin = EtsiValitsin(nimi);
    if (valitsin == nullptr) return Virhe("tuntematon valitsin \"" + nimi + "\"");
    const bool kuuluu = (asetukset.komento == Komento::Kirjoita && valitsin->kirjoita) ||
                        (asetukset.komento == Komento::Lue && valitsin->lue);
    if (!kuuluu) {
      return Virhe("valitsin " + nimi + " ei kuulu komentoon " + komento);
    }
    std::string arvo;
    if (valitsin->arvollinen) {
      if (yhtäsuuri != std::string::npos) {
        arvo = sana.substr(yhtäsuuri + 1);
      } else if (i + 1 < sanat.size()) {
        arvo = sanat[++i];
      } else {
        return Virhe("valitsimelta " + nimi + " puuttuu arvo");
      }
    } else if (yhtäsuuri != std::string::npos) {
      return Virhe("valitsin " + nimi + " ei ota arvoa");
    }

    if (nimi == "--portti") {
      asetukset.portti = JäsennäPortti(arvo);
      if (!asetukset.portti) {
        return Virhe("tuntematon portti \"" + arvo +
                     "\" (COM1-COM4, laitteen polku tai sim:MALLI[:TILA])");
      }
    } else if (nimi == "--kontrolleri") {
      asetukset.kontrolleri = Kontrolleri(arvo);
      if (!asetukset.kontrolleri) {
        return Virhe("tuntematon kontrolleri \"" + arvo + "\" (16F84, 16F870 ... 16F877)");
      }
    } else if (nimi == "--oskillaattori") {
      const auto oskillaattori = Oskillaattori(arvo);
      if (!oskillaattori) {
        return Virhe("tuntematon oskillaattori \"" + arvo + "\" (LP, XT, HS tai RC)");
      }
      asetukset.oskillaattori = *oskillaattori;
    } else if (nimi == "--watchdog") {
      asetukset.watchdog = true;
    } else if (nimi == "--ei-varmistusta") {
      asetukset.varmistus = false;
    } else if (nimi == "--korjaus") {
      asetukset.korjaus = true;
    } else if (nimi == "--korvaa") {
      asetukset.korvaa = true;
    } else if (nimi == "--hiljaa") {
      asetukset.hiljaa = true;
    }
  }

  if (tiedostot.empty()) return Virhe("tiedosto puuttuu");
  if (tiedostot.size() > 1) return Virhe("ylimääräinen argumentti \"" + tiedostot[1] + "\"");
  asetukset.tiedosto = tiedostot.front();
  if (asetukset.tiedosto.empty()) return Virhe("tiedoston nimi on tyhjä");

  // There is no remembered port as in the window: a job on the wrong port
  // could reprogram whatever chip happens to sit there.
  if (asetukset.komento != Komento::Tiedot && !asetukset.portti) {
    return Virhe("portti puuttuu: anna --portti (COM1-COM4, laitteen polku tai sim:MALLI[:TILA])");
  }
  return Jäsennys{std::move(asetukset), {}};
}

}  // namespace sirutin::cli
