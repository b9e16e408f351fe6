// SPDX-License-Identifier: GPL-3.0-or-later
// sirutin-cli end to end under the signals a user or a session sends: Ctrl-C
// typed on a pseudo-terminal that is the program's terminal, SIGTERM and
// SIGHUP. The request is made to wait for the program (blocked, then
// pending when it starts), so it arrives at a known point: as the job
// begins. On the simulated chip's own port the write stops in its first
// wait; behind the simulated FTDI adapter, in the adapter's opening.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli_ajo.h"
#include "fakes/pty.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin::testi {
namespace {

using ::testing::HasSubstr;

struct SignaaliTapaus {
  const char* nimi;
  int signaali;
  bool päätteeltä;  // typed as Ctrl-C on the terminal, else sent with kill
  int koodi;        // 130 for Ctrl-C; 128 + the signal when it ended the program
  const char* portti;
  const char* viesti;  // the job's last word
  bool varoitettu;     // it warned of the protecting word before it stopped
};

constexpr const char* kKirjoitus = "Kirjoitus keskeytetty.";
constexpr const char* kAvaus = "Keskeytetty portin avauksen aikana";

void PrintTo(const SignaaliTapaus& t, std::ostream* virta) {
  *virta << t.nimi;
}

class SignaaliPäätteellä : public ::testing::TestWithParam<SignaaliTapaus> {};

// The program runs with the pseudo-terminal as its terminal and standard
// error (so the progress bar is drawn), standard output in a file. The
// request is pending when it starts: the write stops before word 0 (in its
// first wait, or in the FTDI adapter's opening), and the simulated chip's
// state is saved untouched.
TEST_P(SignaaliPäätteellä, KirjoitusPysähtyyEnnenEnsimmäistäSanaa) {
  const SignaaliTapaus& t = GetParam();
  Pty pty;
  ASSERT_FALSE(pty.orja.empty());
  TilapäinenKansio kansio;
  Kuva kuva;
  kuva.ohjelma = {{0, 0x2805}};
  kuva.konfig = 0x000D;  // 16F84: code protection on
  KirjoitaTiedosto(kansio / "kuva.hex", kuva.Hex());
  const std::string ulos = kansio / ".ulos";

  int valmis[2];
  ASSERT_EQ(pipe(valmis), 0);
  const pid_t lapsi = fork();
  if (lapsi == 0) {
    close(valmis[0]);
    sigset_t joukko;
    sigemptyset(&joukko);
    sigaddset(&joukko, t.signaali);
    sigprocmask(SIG_BLOCK, &joukko, nullptr);  // pending until the program unblocks it
    if (setsid() < 0 || chdir(kansio.polku().c_str()) != 0) _exit(120);
    const int orja = open(pty.orja.c_str(), O_RDWR);  // becomes the terminal
    const int u = open(ulos.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (orja < 0 || u < 0 || ioctl(orja, TIOCSCTTY, 0) != 0) _exit(121);
    if (dup2(orja, 0) < 0 || dup2(u, 1) < 0 || dup2(orja, 2) < 0) _exit(121);
    if (t.päätteeltä) {
      if (write(valmis[1], "v", 1) != 1) _exit(123);
      // Wait until the typed Ctrl-C has become a pending SIGINT.
      for (;;) {
        sigset_t odottaa;
        sigpending(&odottaa);
        if (sigismember(&odottaa, t.signaali)) break;
        usleep(1000);
      }
    } else {
      raise(t.signaali);
    }
    const std::string portti = std::string(t.portti) + ":16F84:siru.hex";
    execl(SirutinCli(), SirutinCli(), "kirjoita", "kuva.hex", "--portti", portti.c_str(),
          static_cast<char*>(nullptr));
    _exit(122);
  }
  ASSERT_GT(lapsi, 0);
  close(valmis[1]);
  if (t.päätteeltä) {
    char c = 0;
    ASSERT_EQ(read(valmis[0], &c, 1), 1);
    const char ctrlC = 3;  // the terminal turns it into SIGINT for its session
    ASSERT_EQ(write(pty.isäntä, &ctrlC, 1), 1);
  }
  close(valmis[0]);
  int tila = 0;
  ASSERT_EQ(waitpid(lapsi, &tila, 0), lapsi);
  const int koodi = WIFEXITED(tila) ? WEXITSTATUS(tila) : 128 + WTERMSIG(tila);
  EXPECT_EQ(koodi, t.koodi);
  const std::string pääte = pty.LueKaikki();
  EXPECT_THAT(pääte, HasSubstr(t.viesti));
  if (t.varoitettu) {
    EXPECT_THAT(pääte, HasSubstr("kytkee 16F84:n koodisuojauksen"));
  }
  EXPECT_EQ(LueTiedosto(ulos), "");

  if (!t.varoitettu) {
    // Stopped in the adapter's opening: the chip was never touched, its
    // state not saved.
    EXPECT_FALSE(std::filesystem::exists(kansio / "siru.hex"));
    return;
  }
  const auto siru = Lataa(kansio / "siru.hex");
  EXPECT_EQ(siru->OhjelmaMuisti[0].Arvo, 0x3FFF);
  EXPECT_EQ(siru->KonfigMuisti[osoite::kKonfigSana].Arvo, 0x3FFF);
}

INSTANTIATE_TEST_SUITE_P(Pääte, SignaaliPäätteellä,
                         ::testing::Values(SignaaliTapaus{"CtrlC", SIGINT, true, 130, "sim",
                                                          kKirjoitus, true},
                                           SignaaliTapaus{"Sigterm", SIGTERM, false, 128 + SIGTERM,
                                                          "sim", kKirjoitus, true},
                                           SignaaliTapaus{"CtrlCFtdi", SIGINT, true, 130,
                                                          "sim-ftdi", kAvaus, false},
                                           SignaaliTapaus{"SigtermFtdi", SIGTERM, false,
                                                          128 + SIGTERM, "sim-ftdi", kAvaus, false},
                                           SignaaliTapaus{"SighupFtdi", SIGHUP, false, 128 + SIGHUP,
                                                          "sim-ftdi", kAvaus, false}),
                         [](const auto& info) { return std::string(info.param.nimi); });

}  // namespace
}  // namespace sirutin::testi
