// SPDX-License-Identifier: GPL-3.0-or-later
// The port list after COM1-COM4: the serial adapters found, the list asked
// again when it opens, the chosen device in the settings, and writes and
// reads through the chosen device. The device lists are the tests' own; the
// one real port opened is a pseudo-terminal.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <QFile>

#include "fakes/pty.h"
#include "ikkuna_testi.h"
#include "link/sarjaportti.h"
#include "ui/porttiluettelo.h"

namespace sirutin::testi {
namespace {

std::vector<QString> Nimet(const std::vector<Porttimerkintä>& portit) {
  std::vector<QString> nimet;
  for (const Porttimerkintä& p : portit) {
    EXPECT_EQ(p.nimi, p.laite) << "a serial adapter is shown by its device name";
    nimet.push_back(p.nimi);
  }
  return nimet;
}

#ifndef _WIN32
TEST(Sarjasovittimet, LaitekansionUsbJaAcmLaitteetNumerojärjestyksessä) {
  QTemporaryDir kansio;
  ASSERT_TRUE(kansio.isValid());
  for (const char* nimi : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyUSB0", "ttyS0", "ttyS4", "ttyUSB",
                           "ttyUSBx", "ttyACM1a", "ttyusb3", "console", "ttyAMA0", "xttyUSB5"}) {
    QFile tiedosto(kansio.filePath(QString::fromUtf8(nimi)));
    ASSERT_TRUE(tiedosto.open(QIODevice::WriteOnly)) << nimi;
  }
  ASSERT_TRUE(QDir(kansio.path()).mkdir(QStringLiteral("ttyUSB7")));  // a folder is no device

  const std::vector<QString> odotetut{kansio.filePath("ttyACM0"), kansio.filePath("ttyUSB0"),
                                      kansio.filePath("ttyUSB2"), kansio.filePath("ttyUSB10")};
  EXPECT_EQ(Nimet(Sarjasovittimet(kansio.path())), odotetut);
  EXPECT_TRUE(Sarjasovittimet(kansio.filePath("ei-tätä")).empty());
}
#endif

TEST(Sarjasovittimet, WindowsinPortitViidennestäAlkaen) {
  const QStringList portit{"COM1", "COM4", "COM10", "COM5", "LPT1", "COMX", "com7", "COM6", "COM"};
  EXPECT_EQ(Nimet(WindowsinSarjasovittimet(portit)),
            (std::vector<QString>{"COM5", "COM6", "com7", "COM10"}));
}

TEST(KerääPortit, LähteidenJärjestyksessäJaKukinLaiteKerran) {
  const std::vector<Porttilähde> lähteet{
      [] {
        return std::vector<Porttimerkintä>{{"b", "/dev/b"}, {"a", "/dev/a"}};
      },
      Porttilähde{},  // a source not given lists nothing
      [] {
        return std::vector<Porttimerkintä>{{"A toisesta", "/dev/a"}, {"c", "ftdi:c"}};
      }};
  EXPECT_EQ(KerääPortit(lähteet),
            (std::vector<Porttimerkintä>{{"b", "/dev/b"}, {"a", "/dev/a"}, {"c", "ftdi:c"}}));
  EXPECT_TRUE(KerääPortit({}).empty());
}

const QStringList kKiinteät{"Ei valittu", "COM1", "COM2", "COM3", "COM4"};

TEST_F(IkkunaTesti, LaitteetListanLopussaJaListaPäivittyyAvattaessa) {
  laitteet = {Laite("/dev/ttyACM0"), Laite("/dev/ttyUSB0")};
  Käynnistä();
  EXPECT_EQ(Rivit(Portit()), (kKiinteät + QStringList{"/dev/ttyACM0", "/dev/ttyUSB0"}));
  EXPECT_EQ(Portit()->currentIndex(), 0);

  // Plugged in and pulled out: seen when the list opens, not before.
  laitteet = {Laite("/dev/ttyACM0"), Laite("/dev/ttyUSB1")};
  const int kyselyjä = laitekyselyjä;
  EXPECT_EQ(Rivit(Portit()), (kKiinteät + QStringList{"/dev/ttyACM0", "/dev/ttyUSB0"}));
  Portit()->showPopup();
  Portit()->hidePopup();
  EXPECT_EQ(laitekyselyjä, kyselyjä + 1);
  EXPECT_EQ(Rivit(Portit()), (kKiinteät + QStringList{"/dev/ttyACM0", "/dev/ttyUSB1"}));
  EXPECT_EQ(Portit()->currentIndex(), 0);
  EXPECT_EQ(Portit()->currentText(), QStringLiteral("Ei valittu"));
  EXPECT_TRUE(portti->commPortit.empty());
}

TEST_F(IkkunaTesti, ValittuLaitePysyyListallaJaNumeroSeuraaSitä) {
  laitteet = {Laite("/dev/ttyUSB0"), Laite("/dev/ttyUSB1")};
  Form1& f = Käynnistä();
  ValitseHiirellä(Portit(), 6);
  EXPECT_EQ(f.tila().PorttiNumero, 6);
  EXPECT_EQ(portti->commPortit, std::vector<int16_t>{6});
  portti->commPortit.clear();
  ASSERT_TRUE(portti->Avaa());

  // An earlier adapter pulled out: the chosen one moves up, the port stays
  // open and is not told anything.
  laitteet = {Laite("/dev/ttyUSB1")};
  Portit()->showPopup();
  Portit()->hidePopup();
  EXPECT_EQ(Rivit(Portit()), (kKiinteät + QStringList{"/dev/ttyUSB1"}));
  EXPECT_EQ(Portit()->currentIndex(), 5);
  EXPECT_EQ(Portit()->currentText(), QStringLiteral("/dev/ttyUSB1"));
  EXPECT_EQ(f.tila().PorttiNumero, 5);
  EXPECT_TRUE(portti->PortOpen());
  EXPECT_EQ(portti->sulkemisia, 0);
  EXPECT_TRUE(portti->commPortit.empty());

  // The chosen adapter itself gone: still listed and chosen until the user
  // chooses another entry.
  laitteet = {Laite("/dev/ttyACM3")};
  Portit()->showPopup();
  Portit()->hidePopup();
  EXPECT_EQ(Rivit(Portit()), (kKiinteät + QStringList{"/dev/ttyACM3", "/dev/ttyUSB1"}));
  EXPECT_EQ(f.tila().PorttiNumero, 6);
  EXPECT_EQ(Portit()->currentText(), QStringLiteral("/dev/ttyUSB1"));

  ValitseHiirellä(Portit(), 2);
  EXPECT_EQ(f.tila().PorttiNumero, 2);
  EXPECT_FALSE(portti->PortOpen());
  EXPECT_EQ(Rivit(Portit()), (kKiinteät + QStringList{"/dev/ttyACM3", "/dev/ttyUSB1"}));
  Portit()->showPopup();
  Portit()->hidePopup();
  EXPECT_EQ(Rivit(Portit()), (kKiinteät + QStringList{"/dev/ttyACM3"}));
  EXPECT_EQ(f.tila().PorttiNumero, 2);
  EXPECT_EQ(Portit()->currentText(), QStringLiteral("COM2"));
}

const QString kVilkku = QStringLiteral(SIRUTIN_TEST_DATA "/hex/vilkku_16f84.hex");

TEST_F(IkkunaTesti, KirjoitusJaLukuAvaavatValitunLaitteen) {
  laitteet = {Laite("/dev/ttyUSB0"), Laite("/dev/ttyUSB1")};
  Tallenna("OletusMCU", "0");
  Form1& f = Käynnistä();
  dialogit.avattavat.push_back(kVilkku);
  Nappi("cmdTiedosto")->click();

  ValitseHiirellä(Portit(), 6);
  Nappi("cmdOhjelmoi")->click();
  ValitseHiirellä(Portit(), 3);
  Nappi("cmdOhjelmoi")->click();
  ValitseHiirellä(Portit(), 5);
  dialogit.tallennettavat.push_back(std::nullopt);  // the read's file: cancelled
  Nappi("cmdLue")->click();

  EXPECT_TRUE(dialogit.Virheet().empty());
  EXPECT_EQ(portti->avaukset, (std::vector<int16_t>{6, 3, 5}));
  EXPECT_EQ(portti->avatutLaitteet,
            (std::vector<std::string>{"/dev/ttyUSB1", Sarjaportti::OletusNimi(3), "/dev/ttyUSB0"}));
  EXPECT_EQ(f.tila().OhjelmaMuisti[0].Arvo, portti->siru.OhjelmaSana(0));  // read back
}

struct TallennettuPortti {
  const char* nimi;
  const char* arvo;
  std::vector<const char*> läsnä;
  int valinta;
};

class TallennettuPorttiKäynnistyksessä : public IkkunaTesti,
                                         public ::testing::WithParamInterface<TallennettuPortti> {};

TEST_P(TallennettuPorttiKäynnistyksessä, ValitaanJosLaiteOnLäsnä) {
  const TallennettuPortti& t = GetParam();
  for (const char* polku : t.läsnä) laitteet.push_back(Laite(polku));
  Tallenna("Sarjaportti", QString::fromUtf8(t.arvo));
  Form1& f = Käynnistä();
  EXPECT_EQ(f.tila().PorttiNumero, t.valinta);
  EXPECT_EQ(Portit()->currentIndex(), t.valinta);
  EXPECT_EQ(Portit()->currentText(), Portit()->itemText(t.valinta));
  EXPECT_TRUE(portti->commPortit.empty());
}

INSTANTIATE_TEST_SUITE_P(Käynnistys, TallennettuPorttiKäynnistyksessä,
                         ::testing::Values(
                             TallennettuPortti{
                                 "LaiteLasna", "/dev/ttyUSB1", {"/dev/ttyUSB0", "/dev/ttyUSB1"}, 6},
                             // Absent: kept chosen as an entry of its own after the others.
                             TallennettuPortti{"LaitePoissa", "/dev/ttyUSB1", {"/dev/ttyUSB0"}, 6},
                             TallennettuPortti{"EiLaitteita", "/dev/ttyUSB1", {}, 5},
                             // A name that no list gives is not kept.
                             TallennettuPortti{"MuuLaite", "/dev/ttyS0", {"/dev/ttyUSB0"}, 0},
                             // 0-4 keep their meaning whatever the list holds.
                             TallennettuPortti{"Com3", "3", {"/dev/ttyUSB0"}, 3},
                             TallennettuPortti{"EiValittu", "0", {"/dev/ttyUSB0"}, 0},
                             // A number beyond 4 is no list position.
                             TallennettuPortti{"Viisi", "5", {"/dev/ttyUSB0"}, 0},
                             TallennettuPortti{"Com2Nimena", "COM2", {"/dev/ttyUSB0"}, 0}),
                         [](const auto& info) { return std::string(info.param.nimi); });

TEST_F(IkkunaTesti, SulkemiskomentoTallentaaLaitteenNimen) {
  laitteet = {Laite("/dev/ttyACM0"), Laite("/dev/ttyUSB1")};
  {
    Käynnistä();
    ValitseHiirellä(Portit(), 6);
    Nappi("cmdLoppu")->click();
  }
  EXPECT_EQ(LuettuVarasto()->value(QStringLiteral("Asetukset/Sarjaportti")).toString(),
            QStringLiteral("/dev/ttyUSB1"));
  {
    // Found again in another place of the list.
    laitteet = {Laite("/dev/ttyUSB1")};
    Form1& f = Käynnistä();
    EXPECT_EQ(f.tila().PorttiNumero, 5);
    EXPECT_EQ(Portit()->currentText(), QStringLiteral("/dev/ttyUSB1"));
    ValitseHiirellä(Portit(), 4);
    Nappi("cmdLoppu")->click();
  }
  EXPECT_EQ(LuettuVarasto()->value(QStringLiteral("Asetukset/Sarjaportti")).toString(),
            QStringLiteral("4"));
}

// A pseudo-terminal refuses the modem-line calls: these succeed without
// touching it, with CTS always asserted: every word reads 3FFF, as a blank
// 16F84 does (a chip that reads only zeros is refused before the read).
class HiljaisetLinjat final : public LinjaKutsut {
 public:
  int ioctl(int, unsigned long pyyntö, int* arvo) override {
    ++kutsuja;
    if (pyyntö == TIOCMGET) *arvo = TIOCM_CTS;
    return 0;
  }
  int kutsuja = 0;
};

TEST_F(IkkunaTesti, LukuKulkeeValitunLaitteenSarjaportinKautta) {
  Pty pty;
  ASSERT_TRUE(pty.Kunnossa()) << "no pseudo-terminal: " << std::strerror(errno);
  HiljaisetLinjat linjat;
  porttiTehdas = [&](Form1::Laitenimi laitenimi) -> std::unique_ptr<Portti> {
    return std::make_unique<Sarjaportti>(std::move(laitenimi), &linjat);
  };
  laitteet = {{QStringLiteral("pty"), QString::fromStdString(pty.orja)}};
  Tallenna("OletusMCU", "0");
  Form1& f = Käynnistä();
  ValitseHiirellä(Portit(), 5);
  ASSERT_EQ(Portit()->currentText(), QStringLiteral("pty"));
  dialogit.tallennettavat.push_back(std::nullopt);
  Nappi("cmdLue")->click();

  // The reset bytes (the identification's two reads' and the read's)
  // reached the device, and the whole read went through it.
  std::string tavut = pty.Lue(5000);
  tavut += pty.LueKaikki();
  EXPECT_EQ(tavut, std::string(3, '\0'));
  EXPECT_TRUE(f.portti().PortOpen());
  EXPECT_TRUE(dialogit.Virheet().empty());
  EXPECT_EQ(dialogit.tallennusDialogit.size(), 1u);
  EXPECT_GT(linjat.kutsuja, 1024 * 20);  // every program word clocked in
  EXPECT_TRUE(f.tila().OhjelmaMuisti[1023].Asetettu);
  f.portti().Sulje();
}

}  // namespace
}  // namespace sirutin::testi
