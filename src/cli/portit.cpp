// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/portit.h"

#include <algorithm>
#include <fstream>
#include <utility>

#ifdef _WIN32
#include <QSerialPortInfo>
#endif

#include "cli/yhteys.h"
#include "link/ftdi_portti.h"

namespace sirutin::cli {

namespace {

#ifdef _WIN32
// The Linux listing compares the same vendor number as text, "0403", so the two must change
// together.
constexpr quint16 kFtdiValmistaja = 0x0403;

// One of the two definitions of Sarjaportit is compiled, so Portit calls it without asking which
// system it is on. This one leaves eiCts false, as the cdc-acm driver is Linux's.
std::vector<SarjaporttiTieto> Sarjaportit() {
  std::vector<SarjaporttiTieto> tulos;
  // Read from the registry; nothing is opened.
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    SarjaporttiTieto tieto;
    tieto.nimi = info.portName().toStdString();
    tieto.kuvaus = info.description().toStdString();
    tieto.sarjanumero = info.serialNumber().toStdString();
    tieto.ftdi = info.hasVendorIdentifier() && info.vendorIdentifier() == kFtdiValmistaja;
    tulos.push_back(tieto);
  }
  return tulos;
}
#else
std::vector<SarjaporttiTieto> Sarjaportit() {
  return LinuxinSarjaportit("/dev", "/sys/class/tty");
}
#endif

}  // namespace

namespace {

// The first line of a sysfs attribute file, "" when there is none.
std::string Attribuutti(const std::filesystem::path& tiedosto) {
  // A stream that did not open leaves the line empty. getline drops the line feed, so callers can
  // compare the result directly with "0" or "0403".
  std::ifstream virta(tiedosto);
  std::string rivi;
  std::getline(virta, rivi);
  return rivi;
}

}  // namespace

bool CdcAcm(const std::filesystem::path& laite, const std::filesystem::path& sysTty) {
  namespace fs = std::filesystem;
  const std::string nimi = laite.filename().string();
  std::error_code virhe;
  // The link's last component is the driver's name. An error here only means that sysfs gives no
  // answer, and the node's name decides instead.
  const fs::path ajuri = fs::read_symlink(sysTty / nimi / "device" / "driver", virhe);
  if (!virhe && !ajuri.empty()) return ajuri.filename() == "cdc_acm";
  return nimi.starts_with("ttyACM");
}

std::string EiCtsTeksti(const std::string& laite) {
  return "Sovitin " + laite +
         " ei välitä CTS-linjaa: Linuxin cdc-acm-ajuri näyttää sen aina asetettuna, joten "
         "kontrollerin vastausta ei voi lukea sen kautta. Käytä tavallista sarjaporttia tai "
         "FTDI-sovitinta (sirutin-cli portit).";
}

// The list has the COM ports first, then ttyUSB, then ttyACM, each by number. A `laitteet` that
// cannot be opened gives no adapters, not an error.
std::vector<SarjaporttiTieto> LinuxinSarjaportit(const std::filesystem::path& laitteet,
                                                 const std::filesystem::path& sysTty) {
  namespace fs = std::filesystem;
  std::vector<SarjaporttiTieto> tulos;
  // COM1-COM4 where the system has /dev/ttyS0-3, by the folder alone:
  // opening one would raise RTS and DTR and may disturb the machine's
  // console. A node whose sysfs type is 0 (the kernel's PORT_UNKNOWN) has no
  // UART behind it.
  for (int n = 1; n <= 4; ++n) {
    const std::string nimi = "ttyS" + std::to_string(n - 1);
    std::error_code puuttuu;
    // A missing type file reads as "", not "0", so the port stays on the list when sysfs tells
    // nothing.
    if (!fs::exists(laitteet / nimi, puuttuu) || Attribuutti(sysTty / nimi / "type") == "0") {
      continue;
    }
    // The device path goes in as the description, so the listing shows "COM1  (/dev/ttyS0)".
    tulos.push_back({"COM" + std::to_string(n), "/dev/" + nimi, "", false});
  }
  // USB adapters by their device names; what they are comes from sysfs.
  std::vector<std::pair<std::string, int>> sovittimet;
  std::error_code virhe;
  for (const auto& e : fs::directory_iterator(laitteet, virhe)) {
    const std::string nimi = e.path().filename().string();
    for (const std::string alku : {"ttyUSB", "ttyACM"}) {
      // substr throws when it starts past the end, hence the min: "tty" gives "" and is passed
      // over, "ttyUSB12" gives "12".
      const std::string numero = nimi.substr(std::min(nimi.size(), alku.size()));
      // At most five digits, so stoi below cannot overflow.
      if (nimi.starts_with(alku) && !numero.empty() && numero.size() < 6 &&
          std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        sovittimet.emplace_back(nimi, std::stoi(numero));
      }
    }
  }
  // A directory comes in no set order. Numbers are compared as numbers: ttyUSB2 comes before
  // ttyUSB10, which a comparison of the names would turn round.
  std::sort(sovittimet.begin(), sovittimet.end(), [](const auto& a, const auto& b) {
    const bool usbA = a.first.starts_with("ttyUSB"), usbB = b.first.starts_with("ttyUSB");
    return usbA != usbB ? usbA : a.second < b.second;
  });
  for (const auto& [nimi, numero] : sovittimet) {
    SarjaporttiTieto tieto;
    tieto.nimi = (laitteet / nimi).string();
    tieto.eiCts = CdcAcm(nimi, sysTty);
    // The USB device is a few levels above the tty's device: the first
    // folder up that has a vendor number.
    fs::path kansio = fs::canonical(sysTty / nimi / "device", virhe);
    for (int taso = 0; !virhe && taso < 4 && !kansio.empty(); ++taso) {
      // A file that is merely missing leaves `virhe` clear and the climb goes on; any other error
      // ends it. The device's own folder and three above it are looked at.
      if (fs::exists(kansio / "idVendor", virhe)) {
        tieto.kuvaus = Attribuutti(kansio / "product");
        tieto.sarjanumero = Attribuutti(kansio / "serial");
        tieto.ftdi = Attribuutti(kansio / "idVendor") == "0403";
        break;
      }
      kansio = kansio.parent_path();
    }
    tulos.push_back(tieto);
  }
  return tulos;
}

// Builds the text from its arguments alone and touches no device.
std::string PortitTeksti(const std::vector<SarjaporttiTieto>& sarjaportit, int ftdiTulos,
                         const std::vector<FtdiTieto>& ftdit, const std::string& ftdiSyy) {
  std::string teksti = "Sarjaportit (--portti NIMI):\n";
  if (sarjaportit.empty()) teksti += "  ei yhtään\n";
  for (const auto& p : sarjaportit) {
    teksti += "  " + p.nimi;
    // The parts known of a port are joined with commas, each adding one only when something stands
    // before it; with no parts, the parentheses are left out too.
    std::string lisä = p.kuvaus;
    if (!p.sarjanumero.empty()) {
      lisä += std::string(lisä.empty() ? "" : ", ") + "sarjanumero " + p.sarjanumero;
    }
    if (p.ftdi) lisä += std::string(lisä.empty() ? "" : ", ") + "FTDI: myös bittitilassa";
    if (p.eiCts) lisä += std::string(lisä.empty() ? "" : ", ") + kEiCtsLista;
    if (!lisä.empty()) teksti += "  (" + lisä + ")";
    teksti += '\n';
  }

  teksti += "FTDI-sovittimet bittitilassa (--portti ftdi:SARJANUMERO):\n";
  // A failed search gives its cause instead of "ei yhtään", which would claim that the bus was
  // searched.
  if (ftdiTulos < 0) {
    teksti += "  FTDI-sovittimia ei voi etsiä: " + ftdiSyy + '\n';
  } else if (ftdit.empty()) {
    teksti += "  ei yhtään\n";
  }
  // Remembered over the loop so that the advice on permissions comes once, after the list, however
  // many adapters lack them.
  bool lupaPuuttui = false;
  for (const auto& f : ftdit) {
    // Bus and address tell apart adapters whose serial number is missing or unreadable.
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

// Returns kValmis even when the FTDI search fails: the failure is a line in the listing, and the
// serial ports are still shown.
int Portit(const Asetukset& asetukset, Ympäristö& ympäristö) {
  (void)asetukset;
  std::vector<FtdiTieto> ftdit;
  const auto laite = UusiFtdiLaite();
  // The search runs in a statement of its own because the order in which a call's arguments are
  // evaluated is not fixed, and both `ftdit` and Teksti() must be read after it.
  const int tulos = laite->Luettele(ftdit);
  ympäristö.ulos << PortitTeksti(Sarjaportit(), tulos, ftdit, laite->Teksti()) << std::flush;
  return paluu::kValmis;
}

}  // namespace sirutin::cli
