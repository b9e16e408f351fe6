// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: sirutin-cli's command-line parser. The input is the
// argument words separated by NUL bytes.
//
// A parse gives either options or a reason, never both; options that come
// out are ones a command can run with: a chip job always has a port, a file
// command a non-empty file, every selection is in range.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/komentorivi.h"
#include "piirit/malli.h"
#include "varmista.h"

namespace {

using namespace sirutin;
using namespace sirutin::cli;

void TarkistaPortti(const PorttiValinta& portti) {
  switch (portti.laji) {
    case PorttiValinta::Laji::Numero:
      VARMISTA(portti.numero >= 1 && portti.numero <= 4);
      break;
    case PorttiValinta::Laji::Laite:
      VARMISTA(portti.laite.find_first_of("/\\") != std::string::npos);
      break;
    case PorttiValinta::Laji::Ftdi:
      break;
    case PorttiValinta::Laji::Simuloitu:
    case PorttiValinta::Laji::SimuloituFtdi:
      VARMISTA(portti.Simuloitu());
      VARMISTA(MalliNimestä(MallinNimi(portti.malli)) == portti.malli);
      return;
  }
  VARMISTA(!portti.Simuloitu());
  VARMISTA(portti.tilaTiedosto.empty());
}

bool Ennen(const std::vector<std::string>& sanat, const char* haettu) {
  for (const auto& sana : sanat) {
    if (sana == "--") return false;
    if (sana == haettu) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> sanat;
  const std::string syöte(reinterpret_cast<const char*>(data), size);
  if (!syöte.empty()) {
    size_t alku = 0;
    for (;;) {
      const size_t nolla = syöte.find('\0', alku);
      sanat.push_back(syöte.substr(alku, nolla - alku));
      if (nolla == std::string::npos) break;
      alku = nolla + 1;
    }
  }
  for (const auto& sana : sanat) {
    if (auto portti = JäsennäPortti(sana)) TarkistaPortti(*portti);
  }

  const Jäsennys jäsennys = Jäsennä(sanat);
  VARMISTA(jäsennys.asetukset.has_value() == jäsennys.virhe.empty());
  if (!jäsennys.asetukset) return 0;
  const Asetukset& a = *jäsennys.asetukset;

  const bool apua = Ennen(sanat, "--help") || Ennen(sanat, "-h") || Ennen(sanat, "--version");
  VARMISTA(apua == (a.komento == Komento::Ohje || a.komento == Komento::Versio));
  if (a.Sirutyö()) VARMISTA(a.portti.has_value());
  if (a.portti) {
    VARMISTA(a.Sirutyö());
    TarkistaPortti(*a.portti);
  }
  switch (a.komento) {
    case Komento::Tiedot:
    case Komento::Kirjoita:
    case Komento::Lue:
    case Komento::Vertaa:
      VARMISTA(!a.tiedosto.empty());
      break;
    case Komento::Tunnista:
    case Komento::Tyhjennä:
    case Komento::Portit:
    case Komento::Piirit:
    case Komento::Ohje:
    case Komento::Versio:
      VARMISTA(a.tiedosto.empty());
      break;
  }
  VARMISTA(a.ValittuKontrolleri() >= 0 && a.ValittuKontrolleri() <= 3);
  VARMISTA(a.oskillaattori >= 0 && a.oskillaattori <= 3);
  if (a.kontrolleri) VARMISTA(*a.kontrolleri >= 0 && *a.kontrolleri <= 3);

  // The same words parse the same way again.
  const Jäsennys uudelleen = Jäsennä(sanat);
  VARMISTA(uudelleen.asetukset.has_value());
  VARMISTA(uudelleen.asetukset->komento == a.komento);
  VARMISTA(uudelleen.asetukset->tiedosto == a.tiedosto);
  return 0;
}
