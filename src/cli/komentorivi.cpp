// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/komentorivi.h"

#include <array>
#include <cctype>
#include <string_view>

#include "link/ftdi_portti.h"

namespace sirutin::cli {

namespace {

// The window's first-start controller option (16F870/1/2).
constexpr int kOletusKontrolleri = 1;

// The cast to unsigned char matters because std::toupper is undefined for the negative values a
// plain char can hold, such as the UTF-8 bytes of an ä where char is signed.
std::string Isoiksi(std::string_view teksti) {
  std::string tulos(teksti);
  for (char& c : tulos) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tulos;
}

// Only `teksti` is folded, so `alku` must be given in upper case: "pic16F84" starts with "PIC",
// while a prefix written "pic" would match nothing.
bool AlkaaIsoinKirjaimin(std::string_view teksti, std::string_view alku) {
  return teksti.size() >= alku.size() && Isoiksi(teksti.substr(0, alku.size())) == alku;
}

std::optional<int> Kontrolleri(std::string_view arvo) {
  if (AlkaaIsoinKirjaimin(arvo, "PIC")) arvo.remove_prefix(3);
  // A chip of a size no option has names no option.
  if (auto malli = MalliNimestä(arvo); malli && MallinRyhmä(*malli) >= 0)
    return MallinRyhmä(*malli);
  // Not yet an error: Jäsennä also asks KontrolleriPiiri and refuses the value only when both come
  // back empty.
  return std::nullopt;
}

// Any chip of the table, with or without PIC, in either case.
std::optional<Malli> KontrolleriPiiri(std::string_view arvo) {
  if (AlkaaIsoinKirjaimin(arvo, "PIC")) arvo.remove_prefix(3);
  return MalliNimestä(arvo);
}

std::optional<int> Oskillaattori(std::string_view arvo) {
  // In the order of the window's oscillator options.
  constexpr std::array<std::string_view, 4> kNimet{"LP", "XT", "HS", "RC"};
  const std::string iso = Isoiksi(arvo);
  for (size_t i = 0; i < kNimet.size(); ++i) {
    // The index is the option number, so the order of kNimet is part of the result: "xt" gives 1,
    // the default of Asetukset::oskillaattori.
    if (iso == kNimet[i]) return static_cast<int>(i);
  }
  return std::nullopt;
}

bool OnPolku(std::string_view arvo) {
  // Judged by the text alone, without looking at the file system: "/dev/ttyUSB0" counts as a path,
  // a bare "ttyUSB0" does not.
  return arvo.find('/') != std::string_view::npos || arvo.find('\\') != std::string_view::npos;
}

// The commands by name, and which of them take a file and a port.
struct KomennonTiedot {
  std::string_view nimi;
  Komento komento;
  bool tiedosto;
  bool portti;
};
// Ohje and Versio have no row, since Jäsennä picks them out before it looks up a command. Keep the
// size equal to the number of rows: a spare element would have an empty name and Komento::Tiedot,
// and an empty word would then find it.
constexpr std::array<KomennonTiedot, 8> kKomennot{{
    {"tiedot", Komento::Tiedot, true, false},
    {"kirjoita", Komento::Kirjoita, true, true},
    {"lue", Komento::Lue, true, true},
    {"vertaa", Komento::Vertaa, true, true},
    {"tunnista", Komento::Tunnista, false, true},
    {"tyhjennä", Komento::Tyhjennä, false, true},
    {"portit", Komento::Portit, false, false},
    {"piirit", Komento::Piirit, false, false},
}};

const KomennonTiedot* EtsiKomento(std::string_view nimi) {
  // Another spelling for a keyboard without ä.
  if (nimi == "tyhjenna") nimi = "tyhjennä";
  for (const auto& k : kKomennot) {
    if (k.nimi == nimi) return &k;
  }
  return nullptr;
}

// The options and the commands they belong to, as a mask of commands.
constexpr unsigned Bitti(Komento k) {
  // The enumerator's value is the bit's position: Tiedot gives 1, Kirjoita 2, Lue 4. Komento
  // therefore must not have more enumerators than unsigned has bits.
  return 1u << static_cast<unsigned>(k);
}
constexpr unsigned kKirjoita = Bitti(Komento::Kirjoita);
constexpr unsigned kLue = Bitti(Komento::Lue);
// Used twice: as the permission of the options common to all chip jobs, and as the answer of
// Asetukset::Sirutyö. A command added here changes both.
constexpr unsigned kSirutyöt =
    kKirjoita | kLue | Bitti(Komento::Vertaa) | Bitti(Komento::Tunnista) | Bitti(Komento::Tyhjennä);

struct Valitsin {
  std::string_view nimi;
  bool arvollinen;
  unsigned komennot;
};
// A row only admits an option and says whether it takes a value; its effect is in the chain of
// names in Jäsennä. A row without a branch there would be accepted and do nothing.
constexpr std::array<Valitsin, 16> kValitsimet{{
    {"--portti", true, kSirutyöt},
    {"--kontrolleri", true, kSirutyöt | Bitti(Komento::Tiedot)},
    {"--oskillaattori", true, kKirjoita},
    {"--watchdog", false, kKirjoita},
    {"--ei-varmistusta", false, kKirjoita},
    {"--korjaus", false, kKirjoita},
    {"--korvaa", false, kLue},
    {"--tallenna-suojattu", false, kLue},
    {"--hiljaa", false, kSirutyöt},
    {"--tyhjyys", false, Bitti(Komento::Tunnista)},
    {"--pakota", false, kKirjoita},
    {"--salli-lukitus", false, kKirjoita},
    {"--ei-tarkistusta", false, Bitti(Komento::Tyhjennä)},
    {"--tilasto", false, kSirutyöt},
    {"--ftdi-tahti", true, kSirutyöt},
    {"--kalibrointi", true, kKirjoita | Bitti(Komento::Tyhjennä)},
}};

const Valitsin* EtsiValitsin(std::string_view nimi) {
  for (const auto& v : kValitsimet) {
    if (v.nimi == nimi) return &v;
  }
  return nullptr;
}

constexpr const char* kPorttiOhje =
    "COM1-COM4, laitteen polku, ftdi[:SARJANUMERO], sim:MALLI[:TILA] tai sim-ftdi:MALLI[:TILA]";

Jäsennys Virhe(std::string syy) {
  return Jäsennys{std::nullopt, std::move(syy)};
}

// A whole number within the FTDI backend's range of line rates.
std::optional<long> Tahti(const std::string& arvo) {
  // Nine digits at most keep std::stol from overflowing even where long has 32 bits (999999999 <
  // 2147483647). Without the digit check below, std::stol would also take a sign, leading blanks
  // or trailing text such as "12abc".
  if (arvo.empty() || arvo.size() > 9) return std::nullopt;
  for (char c : arvo) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  const long tahti = std::stol(arvo);
  if (tahti < FtdiPortti::kPieninTahti || tahti > FtdiPortti::kSuurinTahti) return std::nullopt;
  return tahti;
}

}  // namespace

// An explicit option wins over the simulated model. A chip named by --kontrolleri that belongs to
// no option leaves `kontrolleri` empty, so the result then comes from the later rules and does not
// describe that chip; `piiri` does.
int Asetukset::ValittuKontrolleri() const {
  if (kontrolleri) return *kontrolleri;
  if (portti && portti->Simuloitu() && MallinRyhmä(portti->malli) >= 0) {
    return MallinRyhmä(portti->malli);
  }
  return kOletusKontrolleri;
}

bool Asetukset::Sirutyö() const {
  return (kSirutyöt & Bitti(komento)) != 0;
}

// The forms are tried from the most specific to the widest. The simulated ones must come before
// the path test, or the slashes in "sim:16F84:/tmp/tila.hex" would make the whole value a device
// path.
std::optional<PorttiValinta> JäsennäPortti(const std::string& arvo) {
  PorttiValinta portti;
  const bool simFtdi = AlkaaIsoinKirjaimin(arvo, "SIM-FTDI:");
  if (simFtdi || AlkaaIsoinKirjaimin(arvo, "SIM:")) {
    // 9 and 4 are the lengths of "SIM-FTDI:" and "SIM:". The rest is cut from `arvo`, not from an
    // upper-cased copy, so the state file's path keeps its case.
    const std::string loput = arvo.substr(simFtdi ? 9 : 4);
    // The state file's path may hold colons of its own: the model ends at the first.
    const size_t kaksoispiste = loput.find(':');
    std::string_view nimi = std::string_view(loput).substr(0, kaksoispiste);
    // The comma is sought only before the first colon, so a path may contain commas.
    // "16F877,kohina:tila.hex" splits into the model 16F877, the line state kohina and the file
    // tila.hex. An empty or unknown line state makes the whole value invalid.
    if (const size_t pilkku = nimi.find(','); pilkku != std::string_view::npos) {
      const std::string_view linja = nimi.substr(pilkku + 1);
      if (linja == "ylhäällä") {
        portti.linja = PorttiValinta::Linja::Ylhäällä;
      } else if (linja == "alhaalla") {
        portti.linja = PorttiValinta::Linja::Alhaalla;
      } else if (linja == "kohina") {
        portti.linja = PorttiValinta::Linja::Kohina;
      } else {
        return std::nullopt;
      }
      nimi = nimi.substr(0, pilkku);
    }
    const auto malli = MalliNimestä(nimi);
    if (!malli) return std::nullopt;
    portti.laji = simFtdi ? PorttiValinta::Laji::SimuloituFtdi : PorttiValinta::Laji::Simuloitu;
    portti.malli = *malli;
    if (kaksoispiste != std::string::npos) {
      portti.tilaTiedosto = loput.substr(kaksoispiste + 1);
      // "sim:16F84" is a chip without a state file, but "sim:16F84:" announces one and names none.
      if (portti.tilaTiedosto.empty()) return std::nullopt;
    }
    return portti;
  }
  const std::string iso = Isoiksi(arvo);
  if (iso == "FTDI" || (iso.starts_with("FTDI:") && iso.size() > 5)) {
    portti.laji = PorttiValinta::Laji::Ftdi;
    if (iso.size() > 5) portti.laite = arvo.substr(5);  // the serial number as given
    return portti;
  }
  // The length is tested first, so iso[3] exists. COM5 and COM10 fit no form here and end as
  // unknown ports.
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

std::optional<AnnettuKalibrointi> JäsennäKalibrointi(const std::string& arvo) {
  const size_t kaksoispiste = arvo.find(':');
  // The colon at index 1-4 means one to four hex digits, so the value fits uint16_t. In "3454:2"
  // it stands at index 4.
  if (kaksoispiste == std::string::npos || kaksoispiste == 0 || kaksoispiste > 4) {
    return std::nullopt;
  }
  const std::string heksa = arvo.substr(0, kaksoispiste);
  // Each character is checked because std::stoul would also accept a sign, blanks or a 0x prefix.
  for (char c : heksa) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  const unsigned long oscCal = std::stoul(heksa, nullptr, 16);
  // Everything after the first colon, so a second colon makes it too long and fails the length
  // test. "3854:2" fails on the word instead: 0x3854 & 0x3C00 is 0x3800.
  const std::string bandGap = arvo.substr(kaksoispiste + 1);
  // A RETLW (11 01xx xxxx xxxx) and a two-bit field.
  if ((oscCal & 0x3C00) != 0x3400 || bandGap.size() != 1 || bandGap[0] < '0' || bandGap[0] > '3') {
    return std::nullopt;
  }
  return AnnettuKalibrointi{static_cast<uint16_t>(oscCal), bandGap[0] - '0'};
}

// After the help scan the first word fixes the command, the loop reads options and collects
// operands, and the checks that need the whole line come last. The first error ends the parse, so
// a line with several faults reports one.
Jäsennys Jäsennä(const std::vector<std::string>& sanat) {
  // --help and --version win wherever they stand (before a "--").
  for (const auto& sana : sanat) {
    if (sana == "--") break;
    if (sana == "--help" || sana == "-h" || sana == "--version") {
      Asetukset pelkkä;
      pelkkä.komento = sana == "--version" ? Komento::Versio : Komento::Ohje;
      // Only the command is set; the file and the port stay empty and have not been checked.
      return Jäsennys{std::move(pelkkä), {}};
    }
  }
  // Must precede sanat.front(), which is undefined for an empty vector.
  if (sanat.empty()) return Virhe("komento puuttuu");

  Asetukset asetukset;
  const std::string& komento = sanat.front();
  const KomennonTiedot* tiedot = EtsiKomento(komento);
  if (tiedot == nullptr) {
    if (komento.starts_with("-")) return Virhe("tuntematon valitsin \"" + komento + "\"");
    return Virhe("tuntematon komento \"" + komento + "\"");
  }
  asetukset.komento = tiedot->komento;

  std::vector<std::string> tiedostot;
  // Held back until the loop is over, because --ftdi-tahti may stand before the --portti it
  // belongs to.
  std::optional<long> tahti;
  bool valitsimetOhi = false;
  for (size_t i = 1; i < sanat.size(); ++i) {
    const std::string& sana = sanat[i];
    // A lone "-" and an empty word count as operands too; the empty one is refused later as a file
    // name.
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
    // For "kirjoita --korvaa" the masks are 4 and 2, which share no bit, so the option is refused.
    if ((valitsin->komennot & Bitti(asetukset.komento)) == 0) {
      return Virhe("valitsin " + nimi + " ei kuulu komentoon " + komento);
    }
    std::string arvo;
    if (valitsin->arvollinen) {
      if (yhtäsuuri != std::string::npos) {
        arvo = sana.substr(yhtäsuuri + 1);
      } else if (i + 1 < sanat.size()) {
        // The next word is taken whatever it looks like, even with a leading dash, and ++i keeps
        // the loop from reading it again as an option.
        arvo = sanat[++i];
      } else {
        return Virhe("valitsimelta " + nimi + " puuttuu arvo");
      }
    } else if (yhtäsuuri != std::string::npos) {
      return Virhe("valitsin " + nimi + " ei ota arvoa");
    }

    if (nimi == "--portti") {
      asetukset.portti = JäsennäPortti(arvo);
      // Checked at once, since an empty optional would later look as if --portti had not been
      // given.
      if (!asetukset.portti) {
        return Virhe("tuntematon portti \"" + arvo + "\" (" + kPorttiOhje + ")");
      }
    } else if (nimi == "--kontrolleri") {
      asetukset.kontrolleri = Kontrolleri(arvo);
      asetukset.piiri = KontrolleriPiiri(arvo);
      if (!asetukset.kontrolleri && !asetukset.piiri) {
        return Virhe("tuntematon kontrolleri \"" + arvo +
                     "\" (16F84, 16F877, 16F877A, 16F628A, 16F88, 12F675 ...; "
                     "sirutin-cli piirit luettelee kaikki)");
      }
    } else if (nimi == "--oskillaattori") {
      const auto oskillaattori = Oskillaattori(arvo);
      if (!oskillaattori) {
        return Virhe("tuntematon oskillaattori \"" + arvo + "\" (LP, XT, HS tai RC)");
      }
      asetukset.oskillaattori = *oskillaattori;
      // Tells a chosen XT from the default XT, which leave the same value in `oskillaattori`.
      asetukset.konfigValinnat = true;
    } else if (nimi == "--watchdog") {
      asetukset.watchdog = true;
      asetukset.konfigValinnat = true;
    } else if (nimi == "--ei-varmistusta") {
      asetukset.varmistus = false;
    } else if (nimi == "--korjaus") {
      asetukset.korjaus = true;
    } else if (nimi == "--korvaa") {
      asetukset.korvaa = true;
    } else if (nimi == "--tallenna-suojattu") {
      asetukset.tallennaSuojattu = true;
    } else if (nimi == "--hiljaa") {
      asetukset.hiljaa = true;
    } else if (nimi == "--tyhjyys") {
      asetukset.tyhjyys = true;
    } else if (nimi == "--pakota") {
      asetukset.pakota = true;
    } else if (nimi == "--salli-lukitus") {
      asetukset.salliLukitus = true;
    } else if (nimi == "--ei-tarkistusta") {
      asetukset.tarkistus = false;
    } else if (nimi == "--tilasto") {
      asetukset.tilasto = true;
    } else if (nimi == "--kalibrointi") {
      asetukset.kalibrointi = JäsennäKalibrointi(arvo);
      if (!asetukset.kalibrointi) {
        return Virhe("virheellinen kalibrointi \"" + arvo +
                     "\" (OSCCAL:BG, esim. 3454:2: OSCCAL-sana heksana 3400-37FF, "
                     "band-gap-bitit 0-3)");
      }
    } else if (nimi == "--ftdi-tahti") {
      tahti = Tahti(arvo);
      if (!tahti) {
        return Virhe("virheellinen tahti \"" + arvo + "\" (linjatiloja sekunnissa, " +
                     std::to_string(FtdiPortti::kPieninTahti) + "-" +
                     std::to_string(FtdiPortti::kSuurinTahti) + ")");
      }
    }
  }

  if (tiedot->tiedosto) {
    if (tiedostot.empty()) return Virhe("tiedosto puuttuu");
    asetukset.tiedosto = tiedostot.front();
    if (asetukset.tiedosto.empty()) return Virhe("tiedoston nimi on tyhjä");
    // The first operand is the file; what remains after the erase is surplus. For a command
    // without a file, the first operand is surplus already.
    tiedostot.erase(tiedostot.begin());
  }
  if (!tiedostot.empty()) return Virhe("ylimääräinen argumentti \"" + tiedostot.front() + "\"");

  // There is no remembered port as in the window: a job on the wrong port
  // could reprogram whatever chip happens to sit there.
  if (tiedot->portti && !asetukset.portti) {
    return Virhe(std::string("portti puuttuu: anna --portti (") + kPorttiOhje + ")");
  }
  if (tahti) {
    // `portti` holds a value here: --ftdi-tahti is allowed only for the kSirutyöt commands, and
    // each of those has `portti` true in kKomennot, so a missing port has already returned an
    // error. Allowing the option for a command without a port would break this dereference.
    const auto laji = asetukset.portti->laji;
    if (laji != PorttiValinta::Laji::Ftdi && laji != PorttiValinta::Laji::SimuloituFtdi) {
      return Virhe("valitsin --ftdi-tahti kuuluu vain porteille ftdi ja sim-ftdi");
    }
    asetukset.portti->tahti = *tahti;
  }
  return Jäsennys{std::move(asetukset), {}};
}

}  // namespace sirutin::cli
