// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of sirutin-cli in the test's own process: the command line, the
// terminal's progress bar and Ctrl-C in the middle of a job.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "cli/komennot.h"
#include "cli/komentorivi.h"
#include "cli/paate_ikkuna.h"
#include "cli/syyt.h"
#include "cli_ajo.h"
#include "device/ohjelmoi.h"
#include "hex/lataa.h"
#include "link/ftdi_laite.h"
#include "link/ftdi_portti.h"
#include "link/kello.h"
#include "link/linkki.h"
#include "signaali_kello.h"
#include "sim/simuloitu_ftdi.h"
#include "sim/simuloitu_siru.h"

namespace sirutin::cli {
namespace {

using ::testing::HasSubstr;

// --- the command line ---------------------------------------------------------

TEST(Komentorivi, OletuksetOvatIkkunanEnsimmäisenKäynnistyksen) {
  const Jäsennys j = Jäsennä({"kirjoita", "a.hex", "--portti", "/dev/ttyUSB0"});
  ASSERT_TRUE(j.asetukset) << j.virhe;
  const Asetukset& a = *j.asetukset;
  EXPECT_EQ(a.komento, Komento::Kirjoita);
  EXPECT_EQ(a.tiedosto, "a.hex");
  EXPECT_EQ(a.portti->laji, PorttiValinta::Laji::Laite);
  EXPECT_EQ(a.portti->laite, "/dev/ttyUSB0");
  EXPECT_EQ(a.ValittuKontrolleri(), 1);  // 16F870/1/2
  EXPECT_EQ(a.oskillaattori, 1);         // XT
  EXPECT_TRUE(a.varmistus);
  EXPECT_FALSE(a.korjaus);
  EXPECT_FALSE(a.watchdog);
}

TEST(Komentorivi, Valinnat) {
  const struct {
    std::vector<std::string> sanat;
    int kontrolleri;
    int oskillaattori;
  } tapaukset[] = {
      {{"kirjoita", "--portti=sim:16f84a", "a.hex"}, 0, 1},  // the model's group
      {{"kirjoita", "a.hex", "--portti", "sim:16F877:x.hex", "--kontrolleri", "16F873"}, 2, 1},
      {{"kirjoita", "a.hex", "--portti", "COM3", "--kontrolleri=pic16f876"}, 3, 1},
      {{"kirjoita", "a.hex", "--portti", "COM3", "--kontrolleri", "16F84"}, 0, 1},
      {{"kirjoita", "a.hex", "--portti", "COM3", "--oskillaattori", "lp"}, 1, 0},
      {{"kirjoita", "a.hex", "--portti", "COM3", "--oskillaattori=RC"}, 1, 3},
      {{"lue", "a.hex", "--portti", "sim:16F872"}, 1, 1},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(::testing::PrintToString(t.sanat));
    const Jäsennys j = Jäsennä(t.sanat);
    ASSERT_TRUE(j.asetukset) << j.virhe;
    EXPECT_EQ(j.asetukset->ValittuKontrolleri(), t.kontrolleri);
    EXPECT_EQ(j.asetukset->oskillaattori, t.oskillaattori);
  }
}

TEST(Komentorivi, Portit) {
  auto com = JäsennäPortti("com4");
  ASSERT_TRUE(com);
  EXPECT_EQ(com->laji, PorttiValinta::Laji::Numero);
  EXPECT_EQ(com->numero, 4);

  // The state file's path may hold colons of its own.
  auto sim = JäsennäPortti("sim:16F876:/tmp/a:b.hex");
  ASSERT_TRUE(sim);
  EXPECT_EQ(sim->laji, PorttiValinta::Laji::Simuloitu);
  EXPECT_EQ(sim->malli, Malli::PIC16F876);
  EXPECT_EQ(sim->tilaTiedosto, "/tmp/a:b.hex");

  auto ilmanTilaa = JäsennäPortti("sim:16F84");
  ASSERT_TRUE(ilmanTilaa);
  EXPECT_EQ(ilmanTilaa->tilaTiedosto, "");
  EXPECT_EQ(ilmanTilaa->linja, PorttiValinta::Linja::Siru);

  // A data line without a known chip, before the state file.
  auto ylhäällä = JäsennäPortti("sim-ftdi:16F877,ylhäällä:x.hex");
  ASSERT_TRUE(ylhäällä);
  EXPECT_EQ(ylhäällä->malli, Malli::PIC16F877);
  EXPECT_EQ(ylhäällä->linja, PorttiValinta::Linja::Ylhäällä);
  EXPECT_EQ(ylhäällä->tilaTiedosto, "x.hex");
  EXPECT_EQ(JäsennäPortti("sim:16F84,alhaalla")->linja, PorttiValinta::Linja::Alhaalla);
  EXPECT_EQ(JäsennäPortti("sim:16F84,kohina")->linja, PorttiValinta::Linja::Kohina);

  auto simFtdi = JäsennäPortti("SIM-FTDI:16f84a:x.hex");
  ASSERT_TRUE(simFtdi);
  EXPECT_EQ(simFtdi->laji, PorttiValinta::Laji::SimuloituFtdi);
  EXPECT_EQ(simFtdi->malli, Malli::PIC16F84A);
  EXPECT_EQ(simFtdi->tilaTiedosto, "x.hex");

  auto ftdi = JäsennäPortti("ftdi");
  ASSERT_TRUE(ftdi);
  EXPECT_EQ(ftdi->laji, PorttiValinta::Laji::Ftdi);
  EXPECT_EQ(ftdi->laite, "");
  // The serial number is kept as given: serial numbers are case-sensitive.
  auto sarja = JäsennäPortti("FTDI:A50285bi");
  ASSERT_TRUE(sarja);
  EXPECT_EQ(sarja->laji, PorttiValinta::Laji::Ftdi);
  EXPECT_EQ(sarja->laite, "A50285bi");

  for (const char* väärä :
       {"", "COM0", "COM5", "COM", "ttyUSB0", "sim:", "sim:16F85", "sim:16F84:", "ftdi:", "ftdix",
        "sim-ftdi:", "sim-ftdi:16F84:", "sim:16F84,", "sim:16F84,ylos", "sim:,kohina"})
    EXPECT_FALSE(JäsennäPortti(väärä)) << väärä;
}

TEST(Komentorivi, SiruKomennot) {
  const struct {
    std::vector<std::string> sanat;
    Komento komento;
    bool tyhjyys, pakota, tarkistus, tilasto;
  } tapaukset[] = {
      {{"tunnista", "--portti", "sim:16F84"}, Komento::Tunnista, false, false, true, false},
      {{"tunnista", "--tyhjyys", "--tilasto", "--portti=ftdi"},
       Komento::Tunnista,
       true,
       false,
       true,
       true},
      {{"vertaa", "a.hex", "--portti", "COM1", "--kontrolleri", "16F84"},
       Komento::Vertaa,
       false,
       false,
       true,
       false},
      {{"tyhjennä", "--portti", "COM2", "--ei-tarkistusta"},
       Komento::Tyhjennä,
       false,
       false,
       false,
       false},
      // The same command for a keyboard without ä.
      {{"tyhjenna", "--portti", "COM2", "--tilasto"}, Komento::Tyhjennä, false, false, true, true},
      {{"kirjoita", "a.hex", "--portti", "COM1", "--pakota", "--tilasto"},
       Komento::Kirjoita,
       false,
       true,
       true,
       true},
      {{"lue", "a.hex", "--portti", "COM1", "--tilasto"}, Komento::Lue, false, false, true, true},
      {{"portit"}, Komento::Portit, false, false, true, false},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(::testing::PrintToString(t.sanat));
    const Jäsennys j = Jäsennä(t.sanat);
    ASSERT_TRUE(j.asetukset) << j.virhe;
    EXPECT_EQ(j.asetukset->komento, t.komento);
    EXPECT_EQ(j.asetukset->tyhjyys, t.tyhjyys);
    EXPECT_EQ(j.asetukset->pakota, t.pakota);
    EXPECT_EQ(j.asetukset->tarkistus, t.tarkistus);
    EXPECT_EQ(j.asetukset->tilasto, t.tilasto);
  }
}

TEST(Komentorivi, SiruKomentojenVirheet) {
  const struct {
    std::vector<std::string> sanat;
    const char* virhe;
  } tapaukset[] = {
      {{"tunnista"}, "portti puuttuu"},
      {{"tyhjennä", "a.hex", "--portti", "COM1"}, "ylimääräinen argumentti \"a.hex\""},
      {{"vertaa", "--portti", "COM1"}, "tiedosto puuttuu"},
      {{"portit", "--portti", "COM1"}, "ei kuulu komentoon portit"},
      {{"portit", "x"}, "ylimääräinen argumentti"},
      {{"tunnista", "--portti", "COM1", "--pakota"}, "ei kuulu komentoon tunnista"},
      {{"kirjoita", "a.hex", "--portti", "COM1", "--tyhjyys"}, "ei kuulu komentoon kirjoita"},
      {{"lue", "a.hex", "--portti", "COM1", "--ei-tarkistusta"}, "ei kuulu komentoon lue"},
      {{"tiedot", "a.hex", "--tilasto"}, "ei kuulu komentoon tiedot"},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(::testing::PrintToString(t.sanat));
    const Jäsennys j = Jäsennä(t.sanat);
    EXPECT_FALSE(j.asetukset);
    EXPECT_THAT(j.virhe, HasSubstr(t.virhe));
  }
}

TEST(Komentorivi, LippujenJaTiedostonJärjestysVapaa) {
  const Jäsennys j = Jäsennä({"kirjoita", "--watchdog", "--portti", "sim:16F84", "--korjaus",
                              "--ei-varmistusta", "--hiljaa", "--", "--outo.hex"});
  ASSERT_TRUE(j.asetukset) << j.virhe;
  EXPECT_EQ(j.asetukset->tiedosto, "--outo.hex");
  EXPECT_TRUE(j.asetukset->watchdog);
  EXPECT_TRUE(j.asetukset->korjaus);
  EXPECT_FALSE(j.asetukset->varmistus);
  EXPECT_TRUE(j.asetukset->hiljaa);
}

// --- the progress bar -----------------------------------------------------------

TEST(Edistymispalkki, PiirtääVainMuutoksetJaPyyhkiiRivinViestinTieltä) {
  std::ostringstream virheet, ulos;
  OhjelmoijaTila tila;
  Asetukset asetukset;
  PääteIkkuna ikkuna(tila, asetukset, ulos, virheet, true);
  ikkuna.AsetaOtsikko("Luetaan");
  ikkuna.AsetaPalkinMaksimi(3000);
  // Steps that change neither the percentage nor the bar draw nothing new.
  for (int i = 1; i <= 10; ++i) {
    ikkuna.AsetaPalkinArvo(i);
    ikkuna.AsetaProsentti("0%");
  }
  const std::string piirretty = virheet.str();
  EXPECT_EQ(std::count(piirretty.begin(), piirretty.end(), '\r'), 1) << piirretty;

  ikkuna.AsetaPalkinArvo(3000);
  ikkuna.AsetaProsentti("100%");
  EXPECT_THAT(virheet.str(), HasSubstr("Luetaan [" + std::string(30, '#') + "] 100%"));

  virheet.str("");
  ikkuna.Virheviesti("Rivi 1\r\nRivi 2");
  // The bar's line is blanked first, then the message stands on lines of its own.
  const std::string viesti = virheet.str();
  EXPECT_EQ(viesti.front(), '\r');
  EXPECT_THAT(viesti, HasSubstr("\rRivi 1\nRivi 2\n"));
  EXPECT_EQ(ulos.str(), "");
}

// A reset that fails in the middle of a job (an adapter pulled out) says the
// port's own cause, as the opening's message does; other messages stay as
// they are, and without a cause the port message stands alone.
TEST(PääteIkkuna, PorttiviestiKertooPortinSyyn) {
  std::ostringstream virheet, ulos;
  OhjelmoijaTila tila;
  PääteIkkuna ikkuna(tila, Asetukset{}, ulos, virheet, false);
  std::string syy = "FTDI-sovitin irrotettiin kesken työn";
  ikkuna.AsetaPortinSyy([&] { return syy; });
  ikkuna.Virheilmoitus({Virhekoodi::EiPorttia});
  ikkuna.Virheilmoitus({Virhekoodi::EiValittuaPorttia});
  // A text, even one equal to a port code's, is shown as it is.
  ikkuna.Virheviesti(kPorttiEiKäytettävissä);
  ikkuna.Virheviesti("Konfiguraatiosanan kirjoitus epäonnistui");
  syy.clear();
  ikkuna.Virheilmoitus({Virhekoodi::EiPorttia});
  EXPECT_EQ(virheet.str(),
            std::string(kPorttiEiKäytettävissä) + "\nSyy: FTDI-sovitin irrotettiin kesken työn\n" +
                kValittuPorttiEiKäy + "\nSyy: FTDI-sovitin irrotettiin kesken työn\n" +
                kPorttiEiKäytettävissä + "\nKonfiguraatiosanan kirjoitus epäonnistui\n" +
                kPorttiEiKäytettävissä + "\n");
}

TEST(Edistymispalkki, PoisKäytöstäEiKirjoitaMitään) {
  std::ostringstream virheet, ulos;
  OhjelmoijaTila tila;
  PääteIkkuna ikkuna(tila, Asetukset{}, ulos, virheet, false);
  ikkuna.AsetaPalkinMaksimi(10);
  ikkuna.AsetaPalkinArvo(5);
  ikkuna.AsetaProsentti("50%");
  ikkuna.NäytäKorjaukset(true);
  ikkuna.Piippaa();
  ikkuna.LopetaToiminto();
  EXPECT_EQ(virheet.str(), "");
  // The final message waits for the command, which knows whether the whole
  // job succeeded; it is printed once.
  ikkuna.ValmisViesti("Mikrokontrollerin ohjelmointi suoritettu\r\n2 virhettä korjattu");
  EXPECT_EQ(ulos.str(), "");
  ikkuna.NäytäValmisViesti();
  ikkuna.NäytäValmisViesti();
  EXPECT_EQ(ulos.str(), "Mikrokontrollerin ohjelmointi suoritettu\n2 virhettä korjattu\n");
  EXPECT_EQ(virheet.str(), "");
}

TEST(PorttiVirhe, LuvanPuuteNeuvooRyhmän) {
  const std::string ilman = PorttiVirhe("Viesti", "No such file or directory", false);
  EXPECT_EQ(ilman, "Viesti\nSyy: laitetta ei ole (polkua ei löydy)");
#ifdef __linux__
  EXPECT_THAT(PorttiVirhe("Viesti", "Permission denied", true), HasSubstr("dialout"));
#endif
}

// The system's causes come out Finnish whether they arrive in English (as Qt
// writes some whatever the locale) or in this process's strerror; a cause
// that is no error number's text (an FTDI backend's own) is left as it is.
TEST(PorttiVirhe, SyySuomeksi) {
  const struct {
    std::string syy;
    const char* odotettu;
  } tapaukset[] = {
      {"No such file or directory", "laitetta ei ole (polkua ei löydy)"},
      {std::strerror(ENOENT), "laitetta ei ole (polkua ei löydy)"},
      {"Permission denied", "ei lupaa käyttää laitetta"},
      {std::strerror(EBUSY), "laite on toisen ohjelman käytössä"},
      {"Inappropriate ioctl for device", "laite ei ole sarjaportti"},
      {std::strerror(EISDIR), "polku on kansio, ei sarjaportti"},
      {"FTDI-sovitin irrotettiin kesken työn", "FTDI-sovitin irrotettiin kesken työn"},
      {"", ""},
  };
  for (const auto& t : tapaukset) {
    EXPECT_EQ(SuomeksiSyy(t.syy), t.odotettu) << t.syy;
  }
}

// --- Ctrl-C ------------------------------------------------------------------------

// A 16F84 image: program words 0-49, every EEPROM byte and a configuration
// word that turns code protection on, the data EEPROM's included, so it is
// written after the EEPROM. The write waits 1000 ms after the reset and 20 ms
// after each word, so its program pass runs from about 1 s to 2 s, the ID
// words to about 2.08 s, its data pass from about 2.1 s to 3.4 s, and the
// configuration word comes last.
constexpr int kSuojaava84 = 0x000D;
testi::Kuva Kuva84() {
  testi::Kuva kuva;
  for (int a = 0; a < 50; ++a) kuva.ohjelma[a] = 0x1000 + a;
  for (int h = 0; h < 64; ++h) kuva.data[h] = h;
  kuva.konfig = kSuojaava84;
  return kuva;
}

// The last line of a job stopped in its port's opening.
constexpr const char* kAvausKeskeytetty =
    "Keskeytetty portin avauksen aikana: kontrolleriin ei ole koskettu.\n";

struct PysäytysTapaus {
  const char* nimi;
  const char* portti;  // sim or sim-ftdi
  uint32_t hetki;
  std::vector<int> signaalit;
  bool sana0;   // word 0 was written
  bool konfig;  // the protecting configuration word was written
  // The last line: the write's own, or the opening's when it stopped there.
  const char* loppu = "Kirjoitus keskeytetty.\n";
};

void PrintTo(const PysäytysTapaus& t, std::ostream* virta) {
  *virta << t.nimi;
}

class Pysäytys : public ::testing::TestWithParam<PysäytysTapaus> {};

// Every request stops the write at the next location (or its port's opening,
// the FTDI adapter's rate measurement included): nothing more is burnt, the
// protecting configuration word least of all, the port is closed the
// ordinary way (the adapter back in UART mode with its driver) and the
// chip's state is saved. The status is 130 whatever the phase.
TEST_P(Pysäytys, KirjoitusLoppuuSeuraavassaPaikassaJaPorttiSuljetaan) {
  const PysäytysTapaus& t = GetParam();
  testi::TilapäinenKansio kansio;
  testi::KirjoitaTiedosto(kansio / "kuva.hex", Kuva84().Hex());
  const Jäsennys j = Jäsennä({"kirjoita", kansio / "kuva.hex", "--portti",
                              std::string(t.portti) + ":16F84:" + (kansio / "siru.hex")});
  ASSERT_TRUE(j.asetukset) << j.virhe;
  SignaaliKello kello(t.hetki, t.signaalit);
  std::ostringstream ulos, virheet;
  Ympäristö ympäristö{ulos, virheet, false, &kello};
  bool suljettu = false;
  ympäristö.portinJälkeen = [&](const SimuloituSiru& siru, const SimuloituFtdi* sovitin) {
    suljettu = true;
    EXPECT_FALSE(siru.PortOpen());
    EXPECT_THAT(siru.Rikkeet(), ::testing::IsEmpty());
    ASSERT_EQ(sovitin != nullptr, std::string(t.portti) == "sim-ftdi");
    if (sovitin != nullptr) {
      EXPECT_FALSE(sovitin->Auki());
      EXPECT_FALSE(sovitin->AjuriIrrotettu());
      EXPECT_EQ(sovitin->Tila(), ftdi_tila::kSarja);
    }
  };

  EXPECT_EQ(Suorita(*j.asetukset, ympäristö), paluu::kKeskeytetty) << virheet.str();
  EXPECT_TRUE(kello.lähetetty());
  EXPECT_TRUE(suljettu);
  EXPECT_EQ(ulos.str(), "");
  EXPECT_THAT(virheet.str(), ::testing::EndsWith(t.loppu));
  const int lopetus = t.signaalit.back() == SIGINT ? 0 : t.signaalit.back();
  EXPECT_EQ(CtrlC::Lopetussignaali(), lopetus);
  // The handlers are gone with the job: the default actions are back.
  for (int signaali : {SIGINT, SIGTERM, SIGHUP}) {
    const auto nykyinen = std::signal(signaali, SIG_DFL);
    EXPECT_EQ(nykyinen, SIG_DFL) << signaali;
  }

  OhjelmoijaTila siru;
  testi::HiljaisetViestit viestit;
  if (std::string(t.loppu) == kAvausKeskeytetty) {
    // Stopped in the opening: the chip was never touched, its state not saved.
    EXPECT_FALSE(std::filesystem::exists(kansio / "siru.hex"));
    return;
  }
  ASSERT_TRUE(LataaTiedosto(siru, viestit, kansio / "siru.hex"));
  EXPECT_EQ(siru.OhjelmaMuisti[0].Arvo, t.sana0 ? 0x1000 : 0x3FFF);
  EXPECT_EQ(siru.KonfigMuisti[osoite::kKonfigSana].Arvo, t.konfig ? kSuojaava84 : 0x3FFF);
  EXPECT_EQ(siru.DataMuisti[63].Arvo, 0xFF);  // the last byte never comes
}

// On the FTDI adapter the write measures its byte rate in the second after
// its reset, from about 40 ms to 900 ms, holding the lines at rest; the rest
// of the write keeps the serial port's times, its waits a little longer.
INSTANTIATE_TEST_SUITE_P(
    Signaalit, Pysäytys,
    ::testing::Values(
        PysäytysTapaus{"CtrlCAlkuodotuksessa", "sim", 300, {SIGINT}, false, false},
        PysäytysTapaus{
            "SigtermAvauksessaFtdi", "sim-ftdi", 1, {SIGTERM}, false, false, kAvausKeskeytetty},
        PysäytysTapaus{"CtrlCNopeudenMittauksessaFtdi", "sim-ftdi", 300, {SIGINT}, false, false},
        PysäytysTapaus{"CtrlCAlkuodotuksessaFtdi", "sim-ftdi", 960, {SIGINT}, false, false},
        PysäytysTapaus{"SigtermOhjelmamuistissa", "sim", 1500, {SIGTERM}, true, false},
        PysäytysTapaus{"SighupOhjelmamuistissaFtdi", "sim-ftdi", 1500, {SIGHUP}, true, false},
        PysäytysTapaus{"KaksiCtrlCTunnussanoissa", "sim", 2030, {SIGINT, SIGINT}, true, false},
        PysäytysTapaus{"SigtermTunnussanoissaFtdi", "sim-ftdi", 2030, {SIGTERM}, true, false},
        // The data pass stops too, before the protecting word.
        PysäytysTapaus{"CtrlCDatamuistissa", "sim", 2600, {SIGINT}, true, false},
        PysäytysTapaus{"CtrlCDatamuistissaFtdi", "sim-ftdi", 2600, {SIGINT}, true, false}),
    [](const auto& info) { return std::string(info.param.nimi); });

// A job whose port hangs past a second request, or past a request to end,
// is ended by the alarm a second later with the status the request gives:
// 130 after Ctrl-C, else the signal itself; never by the alarm's own
// signal (status 142), which would say nothing of why it ended.
TEST(CtrlC, JumittunutTyöPäättyyPyynnönTilaan) {
  struct Tapaus {
    std::vector<int> signaalit;
    bool poistui;  // exited with `arvo`, else ended by signal `arvo`
    int arvo;
  };
  for (const Tapaus& t :
       {Tapaus{{SIGINT, SIGINT}, true, paluu::kKeskeytetty}, Tapaus{{SIGTERM}, false, SIGTERM},
        Tapaus{{SIGINT, SIGHUP}, false, SIGHUP}}) {
    const pid_t lapsi = fork();
    ASSERT_GE(lapsi, 0);
    if (lapsi == 0) {
      CtrlC ctrlC;
      for (int signaali : t.signaalit) std::raise(signaali);
      for (;;) pause();  // a port that never returns
    }
    int tila = 0;
    ASSERT_EQ(waitpid(lapsi, &tila, 0), lapsi);
    if (t.poistui) {
      ASSERT_TRUE(WIFEXITED(tila)) << tila;
      EXPECT_EQ(WEXITSTATUS(tila), t.arvo);
    } else {
      ASSERT_TRUE(WIFSIGNALED(tila)) << tila;
      EXPECT_EQ(WTERMSIG(tila), t.arvo);
    }
  }
}

// The file of the stops above written to its end: the chip ends protected,
// with every EEPROM byte of the file, on both paths.
TEST(SuojaavaSana, DatamuistiKirjoitetaanEnnenSanaa) {
  for (const char* portti : {"sim", "sim-ftdi"}) {
    SCOPED_TRACE(portti);
    testi::TilapäinenKansio kansio;
    const testi::Kuva kuva = Kuva84();
    testi::KirjoitaTiedosto(kansio / "kuva.hex", kuva.Hex());
    const Jäsennys j = Jäsennä({"kirjoita", kansio / "kuva.hex", "--portti",
                                std::string(portti) + ":16F84:" + (kansio / "siru.hex")});
    ASSERT_TRUE(j.asetukset) << j.virhe;
    std::ostringstream ulos, virheet;
    Ympäristö ympäristö{ulos, virheet, false};
    bool suojattu = false;
    ympäristö.portinJälkeen = [&](const SimuloituSiru& siru, const SimuloituFtdi*) {
      EXPECT_THAT(siru.Rikkeet(), ::testing::IsEmpty());
      suojattu = siru.DataSuojattuNyt() && siru.OhjelmaSuojattuNyt(0);
    };
    EXPECT_EQ(Suorita(*j.asetukset, ympäristö), paluu::kValmis) << virheet.str();
    EXPECT_THAT(ulos.str(), ::testing::HasSubstr("suoritettu"));
    EXPECT_TRUE(suojattu);

    OhjelmoijaTila siru;
    testi::HiljaisetViestit viestit;
    ASSERT_TRUE(LataaTiedosto(siru, viestit, kansio / "siru.hex"));
    for (auto [a, sana] : kuva.ohjelma) EXPECT_EQ(siru.OhjelmaMuisti[a].Arvo, sana) << a;
    EXPECT_EQ(siru.KonfigMuisti[osoite::kKonfigSana].Arvo, kSuojaava84);
    for (auto [h, tavu] : kuva.data) EXPECT_EQ(siru.DataMuisti[h].Arvo, tavu) << h;
  }
}

// A 16F877A whose Chip Erase may leave its ID words: after a write of a file
// without them, and after an erase, the chip holds none, on both paths.
TEST(Tunnukset87xA, KirjoitusJaTyhjennysEivätJätäVanhojaTunnuksia) {
  for (const char* portti : {"sim", "sim-ftdi"}) {
    SCOPED_TRACE(portti);
    testi::TilapäinenKansio kansio;
    const std::string siru = std::string(portti) + ":16F877A:" + (kansio / "siru.hex");
    testi::Kuva vanha{
        {{0, 0x0123}}, {{0, 0x0001}, {1, 0x0002}, {2, 0x0003}, {3, 0x0004}}, 0x3FFF, {}};
    testi::Kuva tiedosto{{{0, 0x2805}}, {}, 0x3F71, {}};
    testi::KirjoitaTiedosto(kansio / "kuva.hex", tiedosto.Hex());
    for (const char* komento : {"kirjoita", "tyhjennä"}) {
      SCOPED_TRACE(komento);
      testi::KirjoitaTiedosto(kansio / "siru.hex", vanha.Hex());
      std::vector<std::string> sanat{komento, "--portti", siru};
      if (std::string(komento) == "kirjoita") sanat.insert(sanat.begin() + 1, kansio / "kuva.hex");
      const Jäsennys j = Jäsennä(sanat);
      ASSERT_TRUE(j.asetukset) << j.virhe;
      std::ostringstream ulos, virheet;
      Ympäristö ympäristö{ulos, virheet, false};
      EXPECT_EQ(Suorita(*j.asetukset, ympäristö), paluu::kValmis) << virheet.str();
      OhjelmoijaTila jälkeen;
      testi::HiljaisetViestit viestit;
      ASSERT_TRUE(LataaTiedosto(jälkeen, viestit, kansio / "siru.hex"));
      for (int j = 0; j < 4; ++j) EXPECT_EQ(jälkeen.KonfigMuisti[j].Arvo, 0x3FFF) << j;
    }
  }
}

// No chip behind the port, the data line held high by a pull-up, or noise on
// it: a job on a chip whose row has a device ID says it did not answer and
// saves nothing, on both paths. A 16F84 has none: the blank read is saved
// with a note, and the erase says it cannot tell.
TEST(EiVastaa, LinjaYlhäälläTaiKohinaaEiOleValmis) {
  const struct {
    std::vector<std::string> sanat;  // --kontrolleri and --portti are added
    const char* linja;
    const char* malli;
    int koodi;
    const char* viestissä;
    bool tiedosto;  // lue saved its file
  } tapaukset[] = {
      {{"lue", "luettu.hex"}, "ylhäällä", "16F877", 1, "ei vastannut", false},
      {{"lue", "luettu.hex"}, "ylhäällä", "16F628A", 1, "ei vastannut", false},
      {{"tyhjennä"}, "ylhäällä", "16F877", 1, "ei vastannut", false},
      {{"tyhjennä"}, "ylhäällä", "16F628A", 1, "ei vastannut", false},
      {{"tunnista"}, "ylhäällä", "16F877A", 1, "ei vastannut", false},
      {{"vertaa", "kuva.hex"}, "ylhäällä", "16F877", 1, "ei vastannut", false},
      {{"tunnista"}, "kohina", "16F877", 1, "epävakaa", false},
      {{"lue", "luettu.hex"}, "kohina", "16F877", 1, "epävakaa", false},
      {{"lue", "luettu.hex"}, "ylhäällä", "16F84", 0, "saman tuloksen", true},
      {{"tyhjennä"}, "ylhäällä", "16F84", 0, "ei voi tietää", false},
      {{"kirjoita", "kuva.hex", "--pakota"}, "ylhäällä", "16F877", 1, "ei vastannut", false},
  };
  for (const auto& t : tapaukset) {
    for (const char* portti : {"sim", "sim-ftdi"}) {
      SCOPED_TRACE(::testing::PrintToString(t.sanat) + " " + portti + " " + t.linja);
      testi::TilapäinenKansio kansio;
      testi::KirjoitaTiedosto(kansio / "kuva.hex",
                              testi::Kuva{{{0, 0x2805}}, {}, 0x3FFF, {}}.Hex());
      std::vector<std::string> sanat = t.sanat;
      for (std::string& sana : sanat) {
        if (sana.ends_with(".hex")) sana = kansio / sana;
      }
      sanat.insert(sanat.end(), {"--kontrolleri", t.malli, "--portti",
                                 std::string(portti) + ":" + t.malli + "," + t.linja});
      const Jäsennys j = Jäsennä(sanat);
      ASSERT_TRUE(j.asetukset) << j.virhe;
      std::ostringstream ulos, virheet;
      Ympäristö ympäristö{ulos, virheet, false};
      EXPECT_EQ(Suorita(*j.asetukset, ympäristö), t.koodi) << virheet.str();
      EXPECT_THAT(virheet.str() + ulos.str(), ::testing::HasSubstr(t.viestissä));
      EXPECT_EQ(testi::fs::exists(kansio / "luettu.hex"), t.tiedosto);
      if (t.koodi != 0) {
        EXPECT_THAT(ulos.str(), ::testing::Not(::testing::HasSubstr("luettu")));
        EXPECT_THAT(ulos.str(), ::testing::Not(::testing::HasSubstr("tyhjennetty")));
      }
    }
  }
}

TEST(Keskeytys, KeskeyttääLuvunEikäTallenna) {
  testi::TilapäinenKansio kansio;
  const Jäsennys j = Jäsennä({"lue", kansio / "luettu.hex", "--portti", "sim:16F877"});
  ASSERT_TRUE(j.asetukset) << j.virhe;
  // The read waits only for the reset byte (about 70 ms): the request comes
  // in the program memory pass.
  SignaaliKello kello(50, {SIGINT});
  std::ostringstream ulos, virheet;
  Ympäristö ympäristö{ulos, virheet, false, &kello};
  EXPECT_EQ(Suorita(*j.asetukset, ympäristö), paluu::kKeskeytetty);
  EXPECT_EQ(virheet.str(), "Luku keskeytetty.\n");
  EXPECT_EQ(ulos.str(), "");
  EXPECT_FALSE(testi::fs::exists(kansio / "luettu.hex"));
}

}  // namespace
}  // namespace sirutin::cli
