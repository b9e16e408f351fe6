// SPDX-License-Identifier: GPL-3.0-or-later
// sirutin-cli against broken files and a hostile environment: files that
// cannot be opened or read, FIFOs, a file-size limit, state files that do
// not hold the whole chip. Every run has a time limit, so a program that
// hangs fails the test instead of stopping it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <system_error>
#include <vector>

#include "cli_ajo.h"
#include "hex/lataa.h"

namespace sirutin::testi {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr unsigned kAikaraja = 60;

Ajo Aja(const std::vector<std::string>& argumentit, const TilapäinenKansio& kansio,
        rlim_t tiedostonKoko = RLIM_INFINITY) {
  return AjaCli(argumentit, kansio.polku(), Rajat{tiedostonKoko, kAikaraja});
}

// What the folder holds besides the run's own output files.
std::vector<std::string> Tiedostot(const TilapäinenKansio& kansio) {
  std::vector<std::string> nimet;
  for (const auto& tiedosto : fs::directory_iterator(kansio.polku())) {
    const std::string nimi = tiedosto.path().filename().string();
    if (nimi != ".ulos" && nimi != ".virheet") nimet.push_back(nimi);
  }
  std::sort(nimet.begin(), nimet.end());
  return nimet;
}

std::string Syy(std::errc virhe) {
  return std::make_error_code(virhe).message();
}

const std::string kKuva = Kuva{{{0, 0x2805}, {1, 0x0000}}, {}, std::nullopt, {}}.Hex();

// --- the user's file ---------------------------------------------------------

// "Not found" as ever, and on the next line what really went wrong.
TEST(Avausvirhe, ViestiinLisätäänSyy) {
  TilapäinenKansio kansio;
  fs::create_symlink("b.hex", kansio / "a.hex");
  fs::create_symlink("a.hex", kansio / "b.hex");
  fs::create_directory(kansio / "kansio.hex");
  const struct {
    std::string nimi;
    std::string syy;
  } tapaukset[] = {
      {"puuttuu.hex", Syy(std::errc::no_such_file_or_directory)},
      {"kansio.hex", Syy(std::errc::is_a_directory)},
      {"a.hex", Syy(std::errc::too_many_symbolic_link_levels)},
      // Opens, then fails at its first read.
      {"/proc/self/mem", Syy(std::errc::io_error)},
  };
  for (const auto& t : tapaukset) {
    for (const std::vector<std::string>& argumentit :
         {std::vector<std::string>{"tiedot", t.nimi},
          std::vector<std::string>{"kirjoita", t.nimi, "--portti", "sim:16F84:siru.hex"}}) {
      SCOPED_TRACE(argumentit[0] + " " + t.nimi);
      const Ajo ajo = Aja(argumentit, kansio);
      EXPECT_EQ(ajo.koodi, 1);
      EXPECT_EQ(ajo.virheet, EiLöydyViesti(t.nimi) + "\nSyy: " + t.syy + "\n");
      EXPECT_EQ(ajo.ulos, "");
    }
  }
  EXPECT_FALSE(fs::exists(kansio / "siru.hex")) << "the chip was touched";
}

TEST(Avausvirhe, LukuoikeudenPuute) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
  TilapäinenKansio kansio;
  KirjoitaTiedosto(kansio / "suljettu.hex", kKuva);
  fs::permissions(kansio / "suljettu.hex", fs::perms::none);
  const Ajo ajo = Aja({"tiedot", "suljettu.hex"}, kansio);
  EXPECT_EQ(ajo.koodi, 1);
  EXPECT_EQ(ajo.virheet,
            EiLöydyViesti("suljettu.hex") + "\nSyy: " + Syy(std::errc::permission_denied) + "\n");
}

// A FIFO would block the open for ever (and the first Ctrl-C with it): it
// is refused before it is opened, as the user's file and as the state file.
TEST(Fifo, HylätäänAvaamatta) {
  TilapäinenKansio kansio;
  ASSERT_EQ(mkfifo((kansio / "putki").c_str(), 0600), 0);
  KirjoitaTiedosto(kansio / "kuva.hex", kKuva);
  const std::string eiTavallinen = EiTavallinenViesti("putki");
  const struct {
    std::vector<std::string> argumentit;
    std::string viesti;
  } tapaukset[] = {
      {{"tiedot", "putki"}, eiTavallinen},
      {{"kirjoita", "putki", "--portti", "sim:16F84"}, eiTavallinen},
      {{"kirjoita", "kuva.hex", "--portti", "sim:16F84:putki"},
       "Simuloidun sirun tilatiedosto putki: " + eiTavallinen},
      {{"lue", "luettu.hex", "--portti", "sim:16F84:putki"},
       "Simuloidun sirun tilatiedosto putki: " + eiTavallinen},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(t.argumentit[0] + " " + t.argumentit[1]);
    const Ajo ajo = Aja(t.argumentit, kansio);
    EXPECT_EQ(ajo.koodi, 1);
    EXPECT_EQ(ajo.virheet, t.viesti + "\n");
    EXPECT_EQ(ajo.ulos, "");
  }
  EXPECT_TRUE(fs::is_fifo(kansio / "putki"));
  EXPECT_EQ(Tiedostot(kansio), (std::vector<std::string>{"kuva.hex", "putki"}));
}

// --- a file-size limit -------------------------------------------------------

// The limit stops the save with its message; the temporary file goes and the
// target stays as it was. (A 16F877 read is some 50 kB of HEX.)
TEST(Tiedostokoko, TallennusEpäonnistuuViestein) {
  TilapäinenKansio kansio;
  KirjoitaTiedosto(kansio / "vanha.hex", kKuva);
  const rlim_t raja = 4096;
  const Ajo uusi = Aja({"lue", "uusi.hex", "--portti", "sim:16F877"}, kansio, raja);
  EXPECT_EQ(uusi.koodi, 1) << "128 + " << SIGXFSZ << " = ended by SIGXFSZ";
  EXPECT_EQ(uusi.virheet,
            "Tiedostoa uusi.hex ei voi tallentaa: " + Syy(std::errc::file_too_large) + "\n");
  EXPECT_EQ(uusi.ulos, "");

  const Ajo korvaa = Aja({"lue", "vanha.hex", "--portti", "sim:16F877", "--korvaa"}, kansio, raja);
  EXPECT_EQ(korvaa.koodi, 1);
  EXPECT_THAT(korvaa.virheet, StartsWith("Tiedostoa vanha.hex ei voi tallentaa: "));
  EXPECT_EQ(LueTiedosto(kansio / "vanha.hex"), kKuva);
  EXPECT_EQ(Tiedostot(kansio), std::vector<std::string>{"vanha.hex"});
}

// The write succeeds but the chip's state cannot be saved: the job failed,
// and standard output must not say otherwise. A read leaves the state file
// alone (the chip's memory did not change), so its answer and its exit
// status agree under the same limit.
TEST(Tiedostokoko, TilanTallennusVirheEiTulostaOnnistumista) {
  TilapäinenKansio kansio;
  KirjoitaTiedosto(kansio / "kuva.hex", kKuva);
  const std::string tallennusVirhe =
      "Simuloidun sirun tilaa ei voi tallentaa tiedostoon siru.hex: " +
      Syy(std::errc::file_too_large) + "\n";
  const Ajo kirjoitus =
      Aja({"kirjoita", "kuva.hex", "--portti", "sim:16F877:siru.hex"}, kansio, 8192);
  EXPECT_EQ(kirjoitus.koodi, 1);
  EXPECT_EQ(kirjoitus.ulos, "");
  EXPECT_THAT(kirjoitus.virheet, HasSubstr(tallennusVirhe));

  const Ajo luku = Aja({"lue", "pieni.hex", "--portti", "sim:16F84:siru84.hex"}, kansio, 8192);
  EXPECT_EQ(luku.koodi, 0) << luku.virheet;
  EXPECT_EQ(luku.ulos, "Kontrolleri luettu tiedostoon pieni.hex\n");
  EXPECT_EQ(Tiedostot(kansio), (std::vector<std::string>{"kuva.hex", "pieni.hex"}));

  // Without the limit the same write says it succeeded.
  const Ajo ajo = Aja({"kirjoita", "kuva.hex", "--portti", "sim:16F877:siru.hex"}, kansio);
  EXPECT_EQ(ajo.koodi, 0) << ajo.virheet;
  EXPECT_EQ(ajo.ulos, "Mikrokontrollerin ohjelmointi suoritettu\n");
}

// --- state files that would lose memory --------------------------------------

// Each refused file is left as it was, not rewritten with what was taken
// from it, and the message says which file it is.
TEST(Tilatiedosto, KokonaisuusVarmistetaan) {
  TilapäinenKansio kansio;
  KirjoitaTiedosto(kansio / "kuva.hex", kKuva);
  ASSERT_EQ(Aja({"kirjoita", "kuva.hex", "--portti", "sim:16F877:iso.hex"}, kansio).koodi, 0);
  ASSERT_EQ(Aja({"kirjoita", "kuva.hex", "--portti", "sim:16F84:pieni.hex"}, kansio).koodi, 0);
  const std::string pieni = LueTiedosto(kansio / "pieni.hex");
  // Cut at a line end: all but the end-of-file record.
  const std::string katkennut = pieni.substr(0, pieni.rfind(':'));
  KirjoitaTiedosto(kansio / "katkennut.hex", katkennut);

  const struct {
    std::string portti;
    std::string tiedosto;
    std::string viesti;
  } tapaukset[] = {
      {"sim:16F84:katkennut.hex", "katkennut.hex",
       "Simuloidun sirun tilatiedosto katkennut.hex on vajaa: loppumerkintä :00000001FF puuttuu"},
      {"sim:16F84:iso.hex", "iso.hex",
       "Simuloidun sirun tilatiedosto iso.hex ei sovi malliin 16F84: siinä on ohjelmasana "
       "osoitteessa 0400, jota mallissa ei ole"},
  };
  for (const auto& t : tapaukset) {
    const std::string ennen = LueTiedosto(kansio / t.tiedosto);
    for (const char* komento : {"kirjoita", "lue"}) {
      SCOPED_TRACE(std::string(komento) + " " + t.portti);
      const std::string tiedosto = komento == std::string("lue") ? "luettu.hex" : "kuva.hex";
      const Ajo ajo = Aja({komento, tiedosto, "--portti", t.portti}, kansio);
      EXPECT_EQ(ajo.koodi, 1);
      EXPECT_EQ(ajo.virheet, t.viesti + "\n");
      EXPECT_EQ(ajo.ulos, "");
      EXPECT_EQ(LueTiedosto(kansio / t.tiedosto), ennen);
    }
  }
  EXPECT_FALSE(fs::exists(kansio / "luettu.hex"));

  // A smaller model's state grows with a larger model: nothing is lost.
  const Ajo kasvaa = Aja({"lue", "luettu.hex", "--portti", "sim:16F877:pieni.hex"}, kansio);
  EXPECT_EQ(kasvaa.koodi, 0) << kasvaa.virheet;
}

}  // namespace
}  // namespace sirutin::testi
