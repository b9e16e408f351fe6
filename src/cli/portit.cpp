#include "cli/portit.h"

#include <QSerialPortInfo>

#include "cli/yhteys.h"
#include "link/ftdi_portti.h"

namespace sirutin::cli {

namespace {

constexpr quint16 kFtdiValmistaja = 0x0403;

std::vector<SarjaporttiTieto> Sarjaportit() {
  std::vector<SarjaporttiTieto> tulos;
  // Read from the system's device lists; nothing is opened.
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    SarjaporttiTieto tieto;
#ifdef _WIN32
    tieto.nimi = info.portName().toStdString();
#else
    tieto.nimi = info.systemLocation().toStdString();
#endif
    tieto.kuvaus = info.description().toStdString();
    tieto.sarjanumero = info.serialNumber().toStdString();
    tieto.ftdi = info.hasVendorIdentifier() && info.vendorIdentifier() == kFtdiValmistaja;
    tulos.push_back(tieto);
  }
  return tulos;
}

}  // namespace

std::string PortitTeksti(const std::vector<SarjaporttiTieto>& sarjaportit, int ftdiTulos,
                         const std::vector<FtdiTieto>& ftdit, const std::string& ftdiSyy) {
  std::string teksti = "Sarjaportit (--portti NIMI):\n";
  if (sarjaportit.empty()) teksti += "  ei yhtään\n";
  for (const auto& p : sarjaportit) {
    teksti += "  " + p.nimi;
    std::string lisä = p.kuvaus;
    if (!p.sarjanumero.empty()) {
      lisä += std::string(lisä.empty() ? "" : ", ") + "sarjanumero " + p.sarjanumero;
    }
    if (p.ftdi) lisä += std::string(lisä.empty() ? "" : ", ") + "FTDI: myös bittitilassa";
    if (!lisä.empty()) teksti += "  (" + lisä + ")";
    teksti += '\n';
  }

  teksti += "FTDI-sovittimet bittitilassa (--portti ftdi:SARJANUMERO):\n";
  if (ftdiTulos < 0) {
    teksti += "  FTDI-sovittimia ei voi etsiä: " + ftdiSyy + '\n';
  } else if (ftdit.empty()) {
    teksti += "  ei yhtään\n";
  }
  bool lupaPuuttui = false;
  for (const auto& f : ftdit) {
    const std::string paikka =
        "väylä " + std::to_string(f.väylä) + ", laite " + std::to_string(f.osoite);
    if (!f.luettavissa) {
      teksti += "  ?  (sarjanumeroa ei voi lukea: ei lupaa käyttää laitetta; " + paikka + ")\n";
      lupaPuuttui = true;
      continue;
    }
    teksti += "  " + (f.sarjanumero.empty() ? std::string("(ei sarjanumeroa)") : f.sarjanumero);
    teksti += "  (" + (f.kuvaus.empty() ? std::string() : f.kuvaus + ", ") + paikka + ")\n";
  }
  if (lupaPuuttui) teksti += FtdiPortti::EiLupaaTeksti() + '\n';
  return teksti;
}

int Portit(const Asetukset& asetukset, Ympäristö& ympäristö) {
  (void)asetukset;
  std::vector<FtdiTieto> ftdit;
  const auto laite = UusiFtdiLaite();
  const int tulos = laite->Luettele(ftdit);
  ympäristö.ulos << PortitTeksti(Sarjaportit(), tulos, ftdit, laite->Teksti()) << std::flush;
  return paluu::kValmis;
}

}  // namespace sirutin::cli
