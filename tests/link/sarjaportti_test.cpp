// SPDX-License-Identifier: GPL-3.0-or-later
// The real port against pseudo-terminals: the slave side plays the serial
// device, the master side sees what reached it. The machine's own serial
// ports are never opened; every test names its device through AsetaLaite or
// an injected Nimeäjä.

#include "link/sarjaportti.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>

#include "fakes/pty.h"
#include "fakes/testi_ikkuna.h"
#include "link/kello.h"
#include "link/linkki.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin {
namespace {

// QSerialPort's write notifier wants an application object; one serves the
// whole test program and lives until it ends.
void VarmistaSovellus() {
  static int argc = 1;
  static char nimi[] = "sarjaportti_test";
  static char* argv[] = {nimi, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

using testi::Pty;

// Records every line call; answers TIOCMGET with `tila` and fails with
// `virhe` when it is set. Never touches the descriptor, since a
// pseudo-terminal refuses the modem-line ioctls.
class LaskevatKutsut : public LinjaKutsut {
 public:
  struct Kutsu {
    int fd;
    unsigned long pyyntö;
    int bitit;
  };

  int ioctl(int fd, unsigned long pyyntö, int* arvo) override {
    kutsut.push_back({fd, pyyntö, pyyntö == TIOCMGET ? 0 : *arvo});
    if (virhe != 0) {
      errno = virhe;
      return -1;
    }
    if (pyyntö == TIOCMGET) *arvo = tila;
    return 0;
  }

  int Määrä(unsigned long pyyntö) const {
    int n = 0;
    for (const Kutsu& k : kutsut) n += k.pyyntö == pyyntö ? 1 : 0;
    return n;
  }

  std::vector<Kutsu> kutsut;
  int tila = 0;
  int virhe = 0;
};

class SarjaporttiTest : public testing::Test {
 protected:
  void SetUp() override {
    VarmistaSovellus();
    ASSERT_TRUE(pty.Kunnossa()) << "no pseudo-terminal: " << std::strerror(errno);
  }

  // The slave's line settings; on a pseudo-terminal the master reads them.
  termios Asetukset() {
    termios t{};
    EXPECT_EQ(tcgetattr(pty.isäntä, &t), 0) << std::strerror(errno);
    return t;
  }

  Pty pty;
};

TEST(OletusNimi, EnsimmäisetNeljäSarjaporttiaJaMuilleTyhjä) {
  const struct {
    int16_t numero;
    const char* nimi;
  } tapaukset[] = {{0, ""},           {1, "/dev/ttyS0"}, {2, "/dev/ttyS1"},
                   {3, "/dev/ttyS2"}, {4, "/dev/ttyS3"}, {5, ""},
                   {-1, ""},          {257, ""}};  // 257: low byte 1
  for (const auto& t : tapaukset) {
    EXPECT_EQ(Sarjaportti::OletusNimi(t.numero), t.nimi) << "COM" << t.numero;
  }
}

TEST_F(SarjaporttiTest, AvautuuSulkeutuuJaAvautuuUudelleen) {
  Sarjaportti portti;
  portti.AsetaLaite(pty.orja);
  EXPECT_FALSE(portti.PortOpen());
  ASSERT_TRUE(portti.Avaa()) << portti.Syy();
  EXPECT_TRUE(portti.PortOpen());
  EXPECT_TRUE(portti.Avaa());  // an open port is left as it is
  EXPECT_TRUE(portti.PortOpen());

  portti.Sulje();
  EXPECT_FALSE(portti.PortOpen());
  portti.Sulje();  // closing a closed port does nothing
  EXPECT_FALSE(portti.PortOpen());

  // Closing let go of the device, so it opens again.
  ASSERT_TRUE(portti.Avaa()) << portti.Syy();
  EXPECT_TRUE(portti.PortOpen());
}

TEST_F(SarjaporttiTest, AvausAsettaa300Bittiä8N1IlmanVuonohjausta) {
  // Start from settings that all differ from the wanted ones, so each one is set by
  // the opening and not inherited.
  termios alku = Asetukset();
  cfsetispeed(&alku, B9600);
  cfsetospeed(&alku, B9600);
  alku.c_cflag = (alku.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
  alku.c_iflag |= IXON | IXOFF;
  ASSERT_EQ(tcsetattr(pty.isäntä, TCSANOW, &alku), 0);

  Sarjaportti portti;
  portti.AsetaLaite(pty.orja);
  ASSERT_TRUE(portti.Avaa()) << portti.Syy();

  const termios t = Asetukset();
  EXPECT_EQ(cfgetospeed(&t), speed_t{B300});
  EXPECT_EQ(cfgetispeed(&t), speed_t{B300});
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS8});
  EXPECT_EQ(t.c_cflag & PARENB, 0u);
  EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
}

TEST_F(SarjaporttiTest, NollatavuMeneeLaitteelleIlmanTapahtumasilmukkaa) {
  Sarjaportti portti;
  portti.AsetaLaite(pty.orja);
  ASSERT_TRUE(portti.Avaa()) << portti.Syy();

  // No event loop runs in this test: the byte must have been written to the
  // device by the time Output returned.
  ASSERT_TRUE(portti.Output()) << portti.Syy();
  EXPECT_EQ(pty.Lue(5000), std::string(1, '\0'));
  EXPECT_TRUE(portti.OdotaLähetys()) << portti.Syy();

  ASSERT_TRUE(portti.Output()) << portti.Syy();
  EXPECT_EQ(pty.Lue(5000), std::string(1, '\0'));
}

TEST_F(SarjaporttiTest, NollatavuEpäonnistuuKunLaiteOnPoissa) {
  LaskevatKutsut kutsut;
  Sarjaportti portti(Sarjaportti::OletusNimi, &kutsut);
  portti.AsetaLaite(pty.orja);
  ASSERT_TRUE(portti.Avaa()) << portti.Syy();

  pty.SuljeIsäntä();
  EXPECT_FALSE(portti.Output());
  EXPECT_EQ(portti.Syy(), std::strerror(EIO));
  EXPECT_FALSE(portti.OdotaLähetys());
}

TEST_F(SarjaporttiTest, SuljettuPorttiEiOtaNollatavua) {
  Sarjaportti portti;
  portti.AsetaLaite(pty.orja);
  EXPECT_FALSE(portti.Output());
  EXPECT_FALSE(portti.Syy().empty());
  EXPECT_FALSE(portti.OdotaLähetys());
  EXPECT_EQ(pty.Lue(0), "");
}

// Port 0 and missing devices fail with the system's cause, and no device
// behind another number gets opened instead.
TEST_F(SarjaporttiTest, PuuttuvaPorttiEiAukea) {
  std::vector<int16_t> kysytyt;
  const Sarjaportti::Nimeäjä ptyKaikille = [&](int16_t numero) {
    kysytyt.push_back(numero);
    return pty.orja;
  };
  const Sarjaportti::Nimeäjä eiOle = [&](int16_t numero) {
    kysytyt.push_back(numero);
    return std::string("/dev/sirutin-ei-tätä-laitetta");
  };
  const struct {
    const char* nimi;
    Sarjaportti::Nimeäjä nimeäjä;
    int16_t numero;
    std::string laite;
    std::string syy;
  } tapaukset[] = {
      {"port 0, even when a name exists for it", ptyKaikille, 0, "", std::strerror(ENODEV)},
      {"port 5 with the platform's names", Sarjaportti::OletusNimi, 5, "", std::strerror(ENODEV)},
      {"a numbered port without its device", eiOle, 2, "", std::strerror(ENOENT)},
      {"a device path that does not exist", ptyKaikille, 1, "/dev/sirutin-ei-tätä-laitetta",
       std::strerror(ENOENT)},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(t.nimi);
    kysytyt.clear();
    Sarjaportti portti(t.nimeäjä);
    portti.CommPort(t.numero);
    portti.AsetaLaite(t.laite);
    EXPECT_FALSE(portti.Avaa());
    EXPECT_FALSE(portti.PortOpen());
    EXPECT_EQ(portti.Syy(), t.syy);
    EXPECT_FALSE(portti.LupaPuuttui());
    for (int16_t n : kysytyt) EXPECT_NE(n, 0) << "port 0 was looked up";
  }
  EXPECT_EQ(pty.Lue(0), "");
}

TEST_F(SarjaporttiTest, VarattuLaiteEiAukeaToiselle) {
  Sarjaportti ensimmäinen;
  ensimmäinen.AsetaLaite(pty.orja);
  ASSERT_TRUE(ensimmäinen.Avaa()) << ensimmäinen.Syy();

  Sarjaportti toinen;
  toinen.AsetaLaite(pty.orja);
  EXPECT_FALSE(toinen.Avaa());
  EXPECT_FALSE(toinen.PortOpen());
  EXPECT_EQ(toinen.Syy(), std::strerror(EBUSY));
  EXPECT_FALSE(toinen.LupaPuuttui());

  // Other programs that take no lock file are kept out by TIOCEXCL: they get
  // EBUSY, except a privileged one, which can at least see the flag.
  const int fd = open(pty.orja.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    EXPECT_EQ(errno, EBUSY);
  } else {
    int yksinoikeus = 0;
    EXPECT_EQ(ioctl(fd, TIOCGEXCL, &yksinoikeus), 0) << std::strerror(errno);
    EXPECT_EQ(yksinoikeus, 1);
    close(fd);
  }

  ensimmäinen.Sulje();
  EXPECT_TRUE(toinen.Avaa()) << toinen.Syy();
}

TEST_F(SarjaporttiTest, IlmanLupaaAvausKertooLuvanPuuttuvan) {
  ASSERT_EQ(chmod(pty.orja.c_str(), 0), 0) << std::strerror(errno);
  const std::string laite = pty.orja;
  // Every permission check passes for root, so the child gives up root first.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
          std::fprintf(stderr, "cannot drop root: %s\n", std::strerror(errno));
          std::_Exit(2);
        }
        Sarjaportti portti;
        portti.AsetaLaite(laite);
        const bool auki = portti.Avaa();
        std::fprintf(stderr, "auki=%d lupa=%d syy=%s\n", auki, portti.LupaPuuttui(),
                     portti.Syy().c_str());
        std::_Exit(!auki && portti.LupaPuuttui() && portti.Syy() == std::strerror(EACCES) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The device itself refuses the modem-line calls (a pseudo-terminal has no
// modem lines): the refusal of the resting state at opening is recorded.
TEST_F(SarjaporttiTest, LaitteenTorjumaLinjaToimintoKirjataan) {
  Sarjaportti portti;
  portti.AsetaLaite(pty.orja);
  ASSERT_TRUE(portti.Avaa()) << portti.Syy();
  EXPECT_TRUE(portti.LinjaVika());
  EXPECT_EQ(portti.Syy(), std::strerror(ENOTTY));
  EXPECT_FALSE(portti.CTSHolding());
  EXPECT_TRUE(portti.LinjaVika());
}

// Each line operation that fails on an open port is recorded, and the record
// lasts until the port is opened again.
TEST_F(SarjaporttiTest, EpäonnistunutLinjaToimintoKirjataanJokaiselle) {
  const struct {
    const char* nimi;
    std::function<void(Sarjaportti&)> toiminto;
  } tapaukset[] = {
      {"RTS on", [](Sarjaportti& p) { p.RTSEnable(true); }},
      {"RTS off", [](Sarjaportti& p) { p.RTSEnable(false); }},
      {"DTR on", [](Sarjaportti& p) { p.DTREnable(true); }},
      {"DTR off", [](Sarjaportti& p) { p.DTREnable(false); }},
      {"CTS", [](Sarjaportti& p) { EXPECT_FALSE(p.CTSHolding()); }},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(t.nimi);
    LaskevatKutsut kutsut;
    kutsut.tila = TIOCM_CTS;
    Sarjaportti portti(Sarjaportti::OletusNimi, &kutsut);
    portti.AsetaLaite(pty.orja);
    ASSERT_TRUE(portti.Avaa()) << portti.Syy();
    ASSERT_FALSE(portti.LinjaVika());

    kutsut.virhe = EIO;  // the adapter has been pulled out
    t.toiminto(portti);
    EXPECT_TRUE(portti.LinjaVika());
    EXPECT_EQ(portti.Syy(), std::strerror(EIO));

    kutsut.virhe = 0;  // later operations succeed, the record stays
    portti.RTSEnable(false);
    EXPECT_TRUE(portti.LinjaVika());

    portti.Sulje();
    ASSERT_TRUE(portti.Avaa()) << portti.Syy();
    EXPECT_FALSE(portti.LinjaVika());
    EXPECT_EQ(portti.Syy(), "");
  }
}

TEST_F(SarjaporttiTest, LinjaToimintoSuljetullaPortillaKirjataanIlmanKutsua) {
  LaskevatKutsut kutsut;
  Sarjaportti portti(Sarjaportti::OletusNimi, &kutsut);
  portti.RTSEnable(true);
  EXPECT_TRUE(portti.LinjaVika());
  EXPECT_FALSE(portti.Syy().empty());
  EXPECT_FALSE(portti.CTSHolding());
  EXPECT_TRUE(kutsut.kutsut.empty());
}

// Every line operation is one ioctl on the port's own descriptor, touching
// only its own line.
TEST_F(SarjaporttiTest, JokainenLinjaToimintoOnYksiIoctl) {
  LaskevatKutsut kutsut;
  Sarjaportti portti(Sarjaportti::OletusNimi, &kutsut);
  portti.AsetaLaite(pty.orja);
  ASSERT_TRUE(portti.Avaa()) << portti.Syy();

  // The opening puts both outputs to rest in one call.
  ASSERT_EQ(kutsut.kutsut.size(), 1u);
  const int fd = kutsut.kutsut[0].fd;
  EXPECT_EQ(kutsut.kutsut[0].pyyntö, static_cast<unsigned long>(TIOCMBIC));
  EXPECT_EQ(kutsut.kutsut[0].bitit, TIOCM_RTS | TIOCM_DTR);
  const char* nimi = ttyname(fd);
  ASSERT_NE(nimi, nullptr) << "the call did not get the port's descriptor";
  EXPECT_EQ(std::string(nimi), pty.orja);

  const struct {
    const char* nimi;
    std::function<void(Sarjaportti&)> toiminto;
    unsigned long pyyntö;
    int bitit;
  } tapaukset[] = {
      {"RTS on", [](Sarjaportti& p) { p.RTSEnable(true); }, TIOCMBIS, TIOCM_RTS},
      {"RTS off", [](Sarjaportti& p) { p.RTSEnable(false); }, TIOCMBIC, TIOCM_RTS},
      {"DTR on", [](Sarjaportti& p) { p.DTREnable(true); }, TIOCMBIS, TIOCM_DTR},
      {"DTR off", [](Sarjaportti& p) { p.DTREnable(false); }, TIOCMBIC, TIOCM_DTR},
      {"CTS", [](Sarjaportti& p) { p.CTSHolding(); }, TIOCMGET, 0},
  };
  for (const auto& t : tapaukset) {
    SCOPED_TRACE(t.nimi);
    kutsut.kutsut.clear();
    t.toiminto(portti);
    ASSERT_EQ(kutsut.kutsut.size(), 1u);
    EXPECT_EQ(kutsut.kutsut[0].fd, fd);
    EXPECT_EQ(kutsut.kutsut[0].pyyntö, t.pyyntö);
    EXPECT_EQ(kutsut.kutsut[0].bitit, t.bitit);
  }
  EXPECT_FALSE(portti.LinjaVika());
}

TEST_F(SarjaporttiTest, CTSLuetaanVainCTSBitistä) {
  LaskevatKutsut kutsut;
  Sarjaportti portti(Sarjaportti::OletusNimi, &kutsut);
  portti.AsetaLaite(pty.orja);
  ASSERT_TRUE(portti.Avaa()) << portti.Syy();

  const int muut = TIOCM_DSR | TIOCM_CD | TIOCM_RI | TIOCM_RTS | TIOCM_DTR;
  const struct {
    int tila;
    bool cts;
  } tapaukset[] = {{0, false}, {TIOCM_CTS, true}, {muut, false}, {muut | TIOCM_CTS, true}};
  for (const auto& t : tapaukset) {
    kutsut.tila = t.tila;
    EXPECT_EQ(portti.CTSHolding(), t.cts) << "modem status 0x" << std::hex << t.tila;
  }
}

// The link over the real port: one system call per line operation, so a data
// word costs 48 calls, a command 18 and a read 47 after its command.
TEST_F(SarjaporttiTest, LinkinKutsumäärätSanaaKohden) {
  LaskevatKutsut kutsut;
  kutsut.tila = TIOCM_CTS;
  Sarjaportti portti(Sarjaportti::OletusNimi, &kutsut);
  portti.AsetaLaite(pty.orja);
  OhjelmoijaTila tila;
  TestiKello kello;
  testi::TestiIkkuna ikkuna;
  Linkki linkki(portti, kello, tila, ikkuna);
  ASSERT_TRUE(linkki.Resetoi());
  ASSERT_EQ(pty.Lue(5000), std::string(1, '\0'));

  kutsut.kutsut.clear();
  linkki.LähetäSana(0x2AAA);
  EXPECT_EQ(kutsut.kutsut.size(), 48u);
  EXPECT_EQ(kutsut.Määrä(TIOCMGET), 0);

  kutsut.kutsut.clear();
  linkki.LähetäKomento(komento::kLataaOhjelma);
  EXPECT_EQ(kutsut.kutsut.size(), 18u);

  kutsut.kutsut.clear();
  EXPECT_EQ(linkki.LueSana(), 0x3FFF);
  EXPECT_EQ(kutsut.kutsut.size(), 18u + 47u);
  EXPECT_EQ(kutsut.Määrä(TIOCMGET), 14);

  EXPECT_FALSE(linkki.Vikaantunut());
}

// Resetoi opens the port by its number through the injected names, and a
// failure to open gives the user's message.
TEST_F(SarjaporttiTest, ResetoiAvaaNumeronMukaisenLaitteen) {
  std::vector<int16_t> kysytyt;
  Sarjaportti portti([&](int16_t numero) {
    kysytyt.push_back(numero);
    return numero == 3 ? pty.orja : std::string();
  });
  OhjelmoijaTila tila;
  TestiKello kello;
  testi::TestiIkkuna ikkuna;
  Linkki linkki(portti, kello, tila, ikkuna);

  tila.PorttiNumero = 0;
  EXPECT_FALSE(linkki.Resetoi());
  EXPECT_EQ(ikkuna.virheet, std::vector<std::string>{kPorttiEiKäytettävissä});

  tila.PorttiNumero = 3;
  EXPECT_TRUE(linkki.Resetoi());
  EXPECT_EQ(kysytyt, std::vector<int16_t>{3});
  EXPECT_EQ(pty.Lue(5000), std::string(1, '\0'));
  EXPECT_EQ(ikkuna.virheet.size(), 1u);
}

}  // namespace
}  // namespace sirutin
