// SPDX-License-Identifier: GPL-3.0-or-later
// sirutin-cli's FTDI ports, the portit listing and --tilasto: the parts in
// process, and the built executable on the simulated FTDI adapter.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/komennot.h"
#include "cli/komentorivi.h"
#include "cli/portit.h"
#include "cli_ajo.h"
#include "link/ftdi_portti.h"
#include "sim/simuloitu_ftdi.h"
#include "sim/simuloitu_siru.h"

namespace sirutin::cli {
namespace {

using testi::AjaCli;
using testi::Ajo;
using testi::Kuva;
using testi::TilapäinenKansio;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(FtdiTahti, ValitsinKuuluuFtdiPorteille) {
  const struct {
    std::vector<std::string> sanat;
    long tahti;  // 0: a usage error
    const char* virhe;
  } tapaukset[] = {
      {{"kirjoita", "a.hex", "--portti", "ftdi", "--ftdi-tahti", "125000"}, 125000, ""},
      {{"lue", "a.hex", "--ftdi-tahti=10000", "--portti", "sim-ftdi:16F84"}, 10000, ""},
      {{"tunnista", "--portti", "ftdi:A5X", "--ftdi-tahti", "1000000"}, 1000000, ""},
      {{"kirjoita", "a.hex", "--portti", "ftdi", "--ftdi-tahti", "9999"}, 0, "virheellinen tahti"},
      {{"kirjoita", "a.hex", "--portti", "ftdi", "--ftdi-tahti", "2e5"}, 0, "virheellinen tahti"},
      {{"kirjoita", "a.hex", "--portti", "ftdi", "--ftdi-tahti", "-1"}, 0, "virheellinen tahti"},
      {{"kirjoita", "a.hex", "--portti", "COM1", "--ftdi-tahti", "50000"}, 0, "vain porteille"},
      {{"kirjoita", "a.hex", "--portti", "sim:16F84", "--ftdi-tahti", "50000"},
       0,
       "vain porteille"},
      {{"tiedot", "a.hex", "--ftdi-tahti", "50000"}, 0, "ei kuulu komentoon tiedot"},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(::testing::PrintToString(t.sanat));
    const Jäsennys j = Jäsennä(t.sanat);
    if (t.tahti == 0) {
      EXPECT_FALSE(j.asetukset);
      EXPECT_THAT(j.virhe, HasSubstr(t.virhe));
    } else {
      ASSERT_TRUE(j.asetukset) << j.virhe;
      EXPECT_EQ(j.asetukset->portti->tahti, t.tahti);
    }
  }
  // Without the option the backend's own default is used.
  EXPECT_EQ(Jäsennä({"lue", "a.hex", "--portti", "ftdi"}).asetukset->portti->tahti, 0);
}

TEST(Portit, SarjaportitJaFtdiSovittimet) {
  const std::vector<SarjaporttiTieto> sarja{
      {"/dev/ttyS0", "", "", false},
      {"/dev/ttyUSB0", "FT232R USB UART", "A50285BI", true},
      {"/dev/ttyUSB1", "USB Serial", "", false},
      {"/dev/ttyACM0", "", "", false, true},
  };
  FtdiTieto a;
  a.sarjanumero = "A50285BI";
  a.kuvaus = "FT232R USB UART";
  a.väylä = 1;
  a.osoite = 7;
  FtdiTieto b;
  b.väylä = 3;
  b.osoite = 2;
  b.luettavissa = false;
  EXPECT_EQ(PortitTeksti(sarja, 2, {a, b}, ""),
            "Sarjaportit (--portti NIMI):\n"
            "  /dev/ttyS0\n"
            "  /dev/ttyUSB0  (FT232R USB UART, sarjanumero A50285BI, FTDI: myös bittitilassa)\n"
            "  /dev/ttyUSB1  (USB Serial)\n"
            "  /dev/ttyACM0  (cdc-acm: ei välitä CTS-linjaa, ei sovellu ohjelmoijaksi)\n"
            "FTDI-sovittimet bittitilassa (--portti ftdi:SARJANUMERO):\n"
            "  A50285BI  (FT232R USB UART, väylä 1, laite 7)\n"
            "  ?  (sarjanumeroa ei voi lukea: ei lupaa käyttää laitetta; väylä 3, laite 2)\n" +
                FtdiPortti::EiLupaaTeksti() + "\n");
  EXPECT_EQ(PortitTeksti({}, 0, {}, ""),
            "Sarjaportit (--portti NIMI):\n  ei yhtään\n"
            "FTDI-sovittimet bittitilassa (--portti ftdi:SARJANUMERO):\n  ei yhtään\n");
  EXPECT_THAT(PortitTeksti({}, -1, {}, "libusb ei käynnisty"),
              HasSubstr("  FTDI-sovittimia ei voi etsiä: libusb ei käynnisty\n"));
}

// On Linux the list comes from the device folder and sysfs alone: COM1-COM4
// for the /dev/ttyS0-3 present, less those sysfs knows to have no UART (a
// /dev/ttyS* is never opened to see), then the USB adapters in number order
// with what their USB device says of them.
TEST(Portit, LinuxinListaEiAvaaPortteja) {
  namespace fs = std::filesystem;
  TilapäinenKansio kansio;
  const fs::path dev = kansio.polku() / "dev";
  const fs::path tty = kansio.polku() / "sys" / "class" / "tty";
  fs::create_directories(dev);
  fs::create_directories(tty);
  for (const char* nimi :
       {"ttyS0", "ttyS2", "ttyS3", "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyUSBx", "ttyUSB", "null"})
    std::ofstream(dev / nimi) << "";
  // ttyS1 is missing; ttyS2 has no UART behind it, ttyS3 a 16550A.
  for (const auto& [nimi, tyyppi] : {std::pair{"ttyS2", "0\n"}, std::pair{"ttyS3", "4\n"}}) {
    fs::create_directories(tty / nimi);
    std::ofstream(tty / nimi / "type") << tyyppi;
  }
  // An FTDI cable: the tty's device is an interface below the USB device.
  const fs::path usb = kansio.polku() / "sys" / "devices" / "usb1" / "1-1";
  fs::create_directories(usb / "1-1:1.0" / "ttyUSB2");
  std::ofstream(usb / "idVendor") << "0403\n";
  std::ofstream(usb / "product") << "FT232R USB UART\n";
  std::ofstream(usb / "serial") << "A50285BI\n";
  fs::create_directories(tty / "ttyUSB2");
  fs::create_directory_symlink(usb / "1-1:1.0" / "ttyUSB2", tty / "ttyUSB2" / "device");

  const auto portit = LinuxinSarjaportit(dev, tty);
  std::vector<std::string> nimet;
  for (const auto& p : portit) nimet.push_back(p.nimi);
  EXPECT_EQ(nimet,
            (std::vector<std::string>{"COM1", "COM4", (dev / "ttyUSB2").string(),
                                      (dev / "ttyUSB10").string(), (dev / "ttyACM0").string()}));
  EXPECT_EQ(portit[0].kuvaus, "/dev/ttyS0");
  EXPECT_EQ(portit[1].kuvaus, "/dev/ttyS3");
  EXPECT_EQ(portit[2].kuvaus, "FT232R USB UART");
  EXPECT_EQ(portit[2].sarjanumero, "A50285BI");
  EXPECT_TRUE(portit[2].ftdi);
  EXPECT_EQ(portit[3].kuvaus, "");  // nothing in sysfs: the name alone
  EXPECT_FALSE(portit[3].ftdi);
  // Only cdc-acm makes ttyACM nodes; the FTDI cable's driver is not it.
  EXPECT_FALSE(portit[2].eiCts);
  EXPECT_FALSE(portit[3].eiCts);
  EXPECT_TRUE(portit[4].eiCts);
}

// The driver's name in sysfs decides when there is one; the node's name
// otherwise.
TEST(Portit, CdcAcmAjurinNimestä) {
  namespace fs = std::filesystem;
  TilapäinenKansio kansio;
  const fs::path tty = kansio.polku() / "tty";
  const fs::path ajurit = kansio.polku() / "drivers";
  struct Tapaus {
    const char* nimi;
    const char* ajuri;  // nullptr: no driver link
    bool cdcAcm;
  };
  for (const Tapaus& t :
       {Tapaus{"ttyACM0", "cdc_acm", true}, Tapaus{"ttyUSB0", "cdc_acm", true},
        Tapaus{"ttyUSB1", "ch341-uart", false}, Tapaus{"ttyACM1", nullptr, true},
        Tapaus{"ttyUSB2", nullptr, false}, Tapaus{"ttyACM2", "ftdi_sio", false}}) {
    if (t.ajuri != nullptr) {
      fs::create_directories(tty / t.nimi / "device");
      fs::create_directories(ajurit / t.ajuri);
      fs::create_directory_symlink(ajurit / t.ajuri, tty / t.nimi / "device" / "driver");
    }
    EXPECT_EQ(CdcAcm(fs::path("/dev") / t.nimi, tty), t.cdcAcm) << t.nimi;
  }
}

// --- the built executable ---------------------------------------------------

// "nimi: arvo" lines of the statistics.
std::map<std::string, std::string> Tilasto(const std::string& ulos) {
  std::map<std::string, std::string> arvot;
  for (const auto& rivi : testi::Rivit(ulos)) {
    const size_t kaksoispiste = rivi.find(": ");
    if (kaksoispiste != std::string::npos) {
      arvot[rivi.substr(0, kaksoispiste)] = rivi.substr(kaksoispiste + 2);
    }
  }
  return arvot;
}

Kuva KolmeSataaSanaa() {
  Kuva kuva;
  for (int a = 0; a < 300; ++a) kuva.ohjelma[a] = (a * 77 + 1) & 0x3FFF;
  kuva.id = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};
  kuva.konfig = 0x3F72;
  kuva.data = {{0, 0x11}, {1, 0x22}};
  return kuva;
}

TEST(SimFtdi, KirjoittaaJaLukeeKutenSimuloituSiruJaKertooTilaston) {
  TilapäinenKansio kansio;
  testi::KirjoitaTiedosto(kansio / "kuva.hex", KolmeSataaSanaa().Hex());

  const Ajo suora = AjaCli(
      {"kirjoita", "kuva.hex", "--portti", "sim:16F877:suora.hex", "--tilasto"}, kansio.polku());
  const Ajo ftdi =
      AjaCli({"kirjoita", "kuva.hex", "--portti", "sim-ftdi:16F877:ftdi.hex", "--tilasto"},
             kansio.polku());
  ASSERT_EQ(suora.koodi, 0) << suora.virheet;
  ASSERT_EQ(ftdi.koodi, 0) << ftdi.virheet;
  EXPECT_EQ(testi::LueTiedosto(kansio / "ftdi.hex"), testi::LueTiedosto(kansio / "suora.hex"));
  EXPECT_EQ(ftdi.virheet, "");

  const auto s = Tilasto(suora.ulos);
  const auto f = Tilasto(ftdi.ulos);
  EXPECT_EQ(testi::Rivit(ftdi.ulos).front(), "Mikrokontrollerin ohjelmointi suoritettu");
  ASSERT_EQ(f.size(), 6u) << ftdi.ulos;
  ASSERT_EQ(s.count("linjanopeus"), 0u);
  // The model runs at the documented 64 bytes a second per baud unit; the
  // waits are counted at the measurement's upper bound, within 2 % above,
  // and the value needed no setting again.
  EXPECT_NEAR(std::stod(f.at("linjanopeus")), 3906 * 64, 3906 * 64 * 0.01);
  EXPECT_GE(std::stod(f.at("odotusten tahti")), 3906 * 64);
  EXPECT_LE(std::stod(f.at("odotusten tahti")), 3906 * 64 * 1.02);
  EXPECT_EQ(f.at("tahdin korjauksia"), "0");
  // The same line operations; on the serial path one call each and the
  // reset byte, on the FTDI adapter about one transfer per verified word.
  EXPECT_EQ(f.at("linjaoperaatiot"), s.at("linjaoperaatiot"));
  EXPECT_EQ(std::stol(s.at("siirrot")), std::stol(s.at("linjaoperaatiot")) + 1);
  const long siirrot = std::stol(f.at("siirrot"));
  EXPECT_GE(siirrot, 300 + 2);
  EXPECT_LE(siirrot, 300 + 60);  // the increments up to 0x2800 go in pieces
  // Simulated time: the 1 s start wait and 300 + 7 burn delays of 5 ms at
  // least, with the adapter's line states and round trips on top; the rate
  // is measured inside the start wait and adds nothing.
  const double kesto = std::stod(f.at("kesto"));
  EXPECT_GT(kesto, 1.0 + 307 * 0.005);
  EXPECT_LT(kesto, 1.0 + 307 * 0.009 + 0.03);

  const Ajo luku = AjaCli({"lue", "luettu.hex", "--portti", "sim-ftdi:16F877:ftdi.hex", "--hiljaa"},
                          kansio.polku());
  ASSERT_EQ(luku.koodi, 0) << luku.virheet;
  EXPECT_EQ(luku.ulos, "Kontrolleri luettu tiedostoon luettu.hex\n");  // no statistics unasked
  const Ajo luku2 =
      AjaCli({"lue", "luettu2.hex", "--portti", "sim:16F877:ftdi.hex"}, kansio.polku());
  ASSERT_EQ(luku2.koodi, 0) << luku2.virheet;
  EXPECT_EQ(testi::LueTiedosto(kansio / "luettu.hex"), testi::LueTiedosto(kansio / "luettu2.hex"));
}

TEST(SimFtdi, HitaampiTahtiVieEnemmänAikaa) {
  TilapäinenKansio kansio;
  testi::KirjoitaTiedosto(kansio / "kuva.hex", KolmeSataaSanaa().Hex());
  auto Kesto = [&](const char* tahti) {
    const Ajo ajo = AjaCli(
        {"kirjoita", "kuva.hex", "--portti", "sim-ftdi:16F877", "--tilasto", "--ftdi-tahti", tahti},
        kansio.polku());
    EXPECT_EQ(ajo.koodi, 0) << ajo.virheet;
    return std::stod(Tilasto(ajo.ulos).at("kesto"));
  };
  // 8192 increments and 300 words of about 150 line states: about 1.4 M
  // states more time at a tenth of the rate.
  EXPECT_GT(Kesto("25000") - Kesto("250000"), 1.0);
}

// tunnista has no wait, so the adapter's rate is not measured: it says so,
// with the rate asked for; --tilasto says no wait was counted in bytes. The
// serial path has no such line.
TEST(SimFtdi, TunnistaKertooEttäLinjanopeuttaEiMitattu) {
  TilapäinenKansio kansio;
  const Ajo ftdi =
      AjaCli({"tunnista", "--portti", "sim-ftdi:16F877", "--ftdi-tahti", "200000"}, kansio.polku());
  const Ajo tilasto =
      AjaCli({"tunnista", "--portti", "sim-ftdi:16F877", "--tilasto"}, kansio.polku());
  const Ajo suora = AjaCli({"tunnista", "--portti", "sim:16F877"}, kansio.polku());
  ASSERT_EQ(ftdi.koodi, 0) << ftdi.virheet;
  ASSERT_EQ(tilasto.koodi, 0) << tilasto.virheet;
  ASSERT_EQ(suora.koodi, 0) << suora.virheet;
  const auto f = Tilasto(ftdi.ulos);
  ASSERT_EQ(f.count("linjanopeus"), 1u) << ftdi.ulos;
  EXPECT_EQ(f.at("linjanopeus"), "ei mitattu, työssä ei ollut odotuksia (pyydetty 200000 tavua/s)");
  const auto t = Tilasto(tilasto.ulos);
  EXPECT_EQ(t.at("linjanopeus"), "ei mitattu");
  EXPECT_THAT(t.at("odotusten tahti"), HasSubstr("ei tavuina laskettuja odotuksia"));
  EXPECT_EQ(Tilasto(suora.ulos).count("linjanopeus"), 0u);
}

// A cdc-acm node cannot read the chip: every job that needs to says so and
// stops before the port is opened (the node here does not even exist).
TEST(Portit, CdcAcmPorttiPysäyttääTyönEnnenAvausta) {
  TilapäinenKansio kansio;
  testi::KirjoitaTiedosto(kansio / "kuva.hex", KolmeSataaSanaa().Hex());
  const std::string laite = (kansio.polku() / "ttyACM9").string();
  const std::vector<std::vector<std::string>> työt{
      {"tunnista", "--portti", laite},
      {"kirjoita", "kuva.hex", "--portti", laite},
      {"lue", "luettu.hex", "--portti", laite},
  };
  for (const auto& työ : työt) {
    const Ajo ajo = AjaCli(työ, kansio.polku());
    EXPECT_EQ(ajo.koodi, 1) << työ[0];
    EXPECT_THAT(ajo.virheet, HasSubstr("ei välitä CTS-linjaa")) << työ[0];
    EXPECT_THAT(ajo.virheet, Not(HasSubstr("Sarjaportti"))) << työ[0];
    EXPECT_FALSE(std::filesystem::exists(kansio / "luettu.hex"));
  }
}

TEST(Ftdi, PuuttuvaSovitinOnSelväVirhe) {
  TilapäinenKansio kansio;
  testi::KirjoitaTiedosto(kansio / "kuva.hex", KolmeSataaSanaa().Hex());
  // A serial number no adapter has: nothing is opened, whatever is plugged in.
  const Ajo ajo = AjaCli({"kirjoita", "kuva.hex", "--portti", "ftdi:SIRUTIN-EI-OLE", "--hiljaa"},
                         kansio.polku());
  EXPECT_EQ(ajo.koodi, 1);
  EXPECT_THAT(ajo.virheet, HasSubstr("FTDI-sovitin"));
  EXPECT_EQ(ajo.ulos, "");
}

TEST(Portit, ListaaAvaamattaMitään) {
  TilapäinenKansio kansio;
  const Ajo ajo = AjaCli({"portit"}, kansio.polku());
  EXPECT_EQ(ajo.koodi, 0) << ajo.virheet;
  EXPECT_THAT(ajo.ulos, HasSubstr("Sarjaportit (--portti NIMI):\n"));
  EXPECT_THAT(ajo.ulos, HasSubstr("FTDI-sovittimet bittitilassa (--portti ftdi:SARJANUMERO):\n"));
}

// A bus with 10 ms round trips whose host queues each IN transfer 2 ms after
// one ends. With one IN transfer (resubmitted from its callback) the
// adapter's read buffer fills between transfers and its clock stops, so a
// rate measured through it reads low; with two queued it rarely does. An
// unverified write of 20 words, the configuration word and an EEPROM byte
// lands the exact chip, or (one transfer: the measurement cannot rule out a
// stall) stops before any programming cycle with a message; no word is
// cut, and the chip never ends code-protected.
TEST(SimFtdi, HidasVäyläEiLyhennäOdotuksia) {
  TilapäinenKansio kansio;
  Kuva kuva;
  for (int i = 0; i < 20; ++i) kuva.ohjelma[i] = 0x2800 + i;
  kuva.konfig = 0x3F3A;
  kuva.data[0] = 0x5A;
  testi::KirjoitaTiedosto(kansio / "w20.hex", kuva.Hex());
  const Jäsennys j = Jäsennä({"kirjoita", kansio / "w20.hex", "--portti",
                              "sim-ftdi:16F877:" + (kansio / "siru.hex"), "--kontrolleri", "16F877",
                              "--ei-varmistusta", "--tilasto"});
  ASSERT_TRUE(j.asetukset) << j.virhe;
  for (int lukuja : {1, 2}) {
    SCOPED_TRACE(lukuja);
    std::ostringstream ulos, virheet;
    Ympäristö ympäristö{ulos, virheet};
    ympäristö.sovittimenVäylä = [lukuja](SimuloituFtdi& sovitin) {
      SimuloituFtdi::Asetukset väylä;
      väylä.kierrosaikaUs = 10000;
      väylä.uudelleenUs = 2000;
      väylä.lukuja = lukuja;
      sovitin.AsetaVäylä(väylä);
    };
    double lyhin = 1e9;
    long aloituksia = 0;
    ympäristö.portinJälkeen = [&](const SimuloituSiru& siru, const SimuloituFtdi* sovitin) {
      EXPECT_THAT(siru.Rikkeet(), ::testing::IsEmpty());
      aloituksia = siru.JaksojaAloitettu();
      for (double odotus : sovitin->AloitustenOdotukset()) lyhin = std::min(lyhin, odotus);
    };
    const int koodi = Suorita(*j.asetukset, ympäristö);
    if (koodi != paluu::kValmis && lukuja == 1) {
      EXPECT_EQ(aloituksia, 0) << virheet.str();
      EXPECT_THAT(virheet.str(), HasSubstr("Sirua ei ole muutettu")) << virheet.str();
      continue;
    }
    ASSERT_EQ(koodi, paluu::kValmis) << virheet.str();
    EXPECT_THAT(ulos.str(), HasSubstr("ohjelmointi suoritettu"));
    EXPECT_EQ(aloituksia, 20 + 4 + 1 + 1);  // the words, the ID words, the configuration, the byte
    EXPECT_GE(lyhin, 5000.0);
    // The tilasto names the rate the waits were counted at.
    EXPECT_THAT(ulos.str(), HasSubstr("odotusten tahti: "));
    const auto siru = testi::Lataa(kansio / "siru.hex");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(siru->OhjelmaMuisti[i].Arvo, 0x2800 + i) << i;
    EXPECT_EQ(siru->KonfigMuisti[7].Arvo, 0x3F3A);
    EXPECT_EQ(siru->DataMuisti[0].Arvo, 0x5A);
  }
}

}  // namespace
}  // namespace sirutin::cli
