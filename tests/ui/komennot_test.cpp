// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's own commands: the port list, the verify box, the option
// groups, the load command, the lock, the save-name question and the close
// command with the settings.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QTest>
#include <thread>

#include "hex/lataa.h"
#include "ikkuna_testi.h"
#include "ui/dialogit.h"
#include "ui/tiedostonimet.h"

namespace sirutin::testi {
namespace {

// The port open with COM`numero`, as a write or read leaves it.
void AvaaPortti(TestiPortti& p, int16_t numero) {
  p.CommPort(numero);
  ASSERT_TRUE(p.Avaa());
  p.commPortit.clear();
  p.avaukset.clear();
}

TEST_F(IkkunaTesti, PorttilistanSamaValintaEiMuutaMitään) {
  Tallenna("Sarjaportti", "2");
  Form1& f = Käynnistä();
  AvaaPortti(*portti, 2);
  ValitseHiirellä(Portit(), 2);
  EXPECT_TRUE(portti->PortOpen());
  EXPECT_EQ(portti->sulkemisia, 0);
  EXPECT_TRUE(portti->commPortit.empty());
  EXPECT_EQ(f.tila().PorttiNumero, 2);
}

TEST_F(IkkunaTesti, PorttilistanToinenValintaSulkeeAvoimenPortin) {
  Tallenna("Sarjaportti", "1");
  Form1& f = Käynnistä();
  AvaaPortti(*portti, 1);
  ValitseHiirellä(Portit(), 3);
  EXPECT_FALSE(portti->PortOpen());
  EXPECT_EQ(portti->sulkemisia, 1);
  EXPECT_EQ(f.tila().PorttiNumero, 3);
  EXPECT_EQ(portti->commPortit, std::vector<int16_t>{3});
  EXPECT_EQ(Portit()->currentText(), QStringLiteral("COM3"));

  // The arrow keys choose as well; "Ei valittu" tells the port 0.
  QTest::keyClick(Portit(), Qt::Key_Up);
  QTest::keyClick(Portit(), Qt::Key_Up);
  QTest::keyClick(Portit(), Qt::Key_Up);
  EXPECT_EQ(f.tila().PorttiNumero, 0);
  EXPECT_EQ(portti->commPortit, (std::vector<int16_t>{3, 2, 1, 0}));
}

TEST_F(IkkunaTesti, PorttilistanMuokkauskenttäänKirjoittaminenEiMuutaMitään) {
  Tallenna("Sarjaportti", "1");
  Form1& f = Käynnistä();
  AvaaPortti(*portti, 1);
  QLineEdit* kenttä = Portit()->lineEdit();
  ASSERT_NE(kenttä, nullptr);
  kenttä->selectAll();
  QTest::keyClicks(kenttä, QStringLiteral("COM4"));
  QTest::keyClick(kenttä, Qt::Key_Return);
  emit kenttä->editingFinished();  // as when the field loses the focus

  // The field shows the chosen entry again: the typed text chose nothing.
  EXPECT_EQ(kenttä->text(), QStringLiteral("COM1"));
  EXPECT_EQ(Portit()->count(), 5);  // nothing added to the list
  EXPECT_EQ(Portit()->currentIndex(), 1);
  EXPECT_EQ(f.tila().PorttiNumero, 1);
  EXPECT_TRUE(portti->PortOpen());
  EXPECT_TRUE(portti->commPortit.empty());
}

TEST_F(IkkunaTesti, VarmistusRuutuEstääJaSalliiKorjauksen) {
  Tallenna("Korjaus", "1");
  Form1& f = Käynnistä();
  QCheckBox* varmista = Valinta("chkVarmista");
  QCheckBox* korjaus = Valinta("chkKorjaus");
  varmista->click();
  EXPECT_FALSE(korjaus->isEnabled());
  EXPECT_EQ(f.chkKorjaus(), 1);  // keeps its value
  varmista->click();
  EXPECT_TRUE(korjaus->isEnabled());
  EXPECT_EQ(f.chkKorjaus(), 1);
}

TEST_F(IkkunaTesti, OptioryhmätTallentavatIndeksin) {
  Form1& f = Käynnistä();
  Optio("optPIC(3)")->click();
  Optio("optOsk(0)")->click();
  EXPECT_EQ(f.tila().McuValinta, 3);
  EXPECT_EQ(f.tila().OskValinta, 0);
  EXPECT_TRUE(f.optPIC(3));
  EXPECT_FALSE(f.optPIC(1));  // one of a group at a time
  Optio("optPIC(0)")->click();
  EXPECT_EQ(f.tila().McuValinta, 0);
  EXPECT_FALSE(f.optPIC(3));
}

// A HEX file with program words 0-15 and two data bytes.
QString KirjoitaHex(const QString& polku) {
  QFile tiedosto(polku);
  EXPECT_TRUE(tiedosto.open(QIODevice::WriteOnly));
  tiedosto.write(
      ":1000000001000200030004000500060007000800CC\r\n"
      ":1000100009000A000B000C000D000E000F0010007C\r\n"
      ":04420000AA005500BB\r\n"
      ":00000001FF\r\n");
  return polku;
}

TEST_F(IkkunaTesti, LatausNäyttääNimenJaTavutJaSalliiKirjoituksen) {
  Tallenna("Oletuspolku", "/alku");
  Form1& f = Käynnistä();
  const QString nimi = KirjoitaHex(Polku("ohjelma.hex"));
  dialogit.avattavat.push_back(nimi);
  Nappi("cmdTiedosto")->click();

  ASSERT_EQ(dialogit.avausDialogit.size(), 1u);
  EXPECT_EQ(dialogit.avausDialogit[0].kansio, QStringLiteral("/alku"));
  EXPECT_EQ(dialogit.avausDialogit[0].suodatin, QString::fromUtf8(kTiedostoSuodatin));
  EXPECT_TRUE(dialogit.ilmoitukset.empty());
  EXPECT_EQ(Teksti("txtTiedosto")->text(), QDir::toNativeSeparators(nimi));
  EXPECT_EQ(Teksti("txtTavut")->text(), QStringLiteral("26"));  // 15 + 2 + 9
  EXPECT_EQ(f.tila().TavuMaara, 26);
  EXPECT_EQ(QString::fromStdString(f.tila().OletusPolku), kansio.path());
  EXPECT_TRUE(Nappi("cmdOhjelmoi")->isEnabled());
  EXPECT_EQ(f.focusWidget(), Nappi("cmdOhjelmoi"));

  // The next dialog opens in the folder of the file.
  dialogit.avattavat.push_back(std::nullopt);
  Nappi("cmdTiedosto")->click();
  EXPECT_EQ(dialogit.avausDialogit.back().kansio, kansio.path());
}

struct EpäonnistunutLataus {
  const char* nimi;
  const char* sisältö;  // nullptr: no file at all; "": the dialog is cancelled
  bool viesti;          // the loader shows its own message
};

class LatausEpäonnistuu : public IkkunaTesti,
                          public ::testing::WithParamInterface<EpäonnistunutLataus> {};

// After a good load, a cancelled or failed one leaves both boxes empty and
// the write button disabled; the images keep what they held when cancelled.
TEST_P(LatausEpäonnistuu, TyhjentääKentätJaEstääKirjoituksen) {
  const EpäonnistunutLataus& t = GetParam();
  Form1& f = Käynnistä();
  dialogit.avattavat.push_back(KirjoitaHex(Polku("hyva.hex")));
  Nappi("cmdTiedosto")->click();
  ASSERT_TRUE(Nappi("cmdOhjelmoi")->isEnabled());

  const bool peruttu = t.sisältö != nullptr && *t.sisältö == '\0';
  if (peruttu) {
    dialogit.avattavat.push_back(std::nullopt);
  } else {
    const QString nimi = Polku("huono.hex");
    if (t.sisältö != nullptr) {
      QFile tiedosto(nimi);
      ASSERT_TRUE(tiedosto.open(QIODevice::WriteOnly));
      tiedosto.write(t.sisältö);
    }
    dialogit.avattavat.push_back(nimi);
  }
  Nappi("cmdTiedosto")->click();

  EXPECT_TRUE(Teksti("txtTiedosto")->text().isEmpty());
  EXPECT_TRUE(Teksti("txtTavut")->text().isEmpty());
  EXPECT_FALSE(Nappi("cmdOhjelmoi")->isEnabled());
  const auto virheet = dialogit.Virheet();
  EXPECT_EQ(virheet.size(), t.viesti ? 1u : 0u);
  for (const auto& i : dialogit.ilmoitukset) EXPECT_EQ(i.otsikko, QStringLiteral("Huomio!"));
  if (peruttu) {
    EXPECT_TRUE(f.tila().OhjelmaMuisti[15].Asetettu);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lataus, LatausEpäonnistuu,
    ::testing::Values(EpäonnistunutLataus{"Peruttu", "", false},
                      EpäonnistunutLataus{"EiTiedostoa", nullptr, true},
                      EpäonnistunutLataus{"VääräSumma", ":0200000001000A\r\n:00000001FF\r\n", true},
                      EpäonnistunutLataus{"EiHexia", "tekstiä\r\n", true}),
    [](const auto& info) {
      std::string n = info.param.nimi;
      return n == "VääräSumma" ? std::string("VaaraSumma") : n;
    });

// A FIFO picked in the dialog is refused before it is opened, with its own
// message: opening it would wait for a writer for ever. Should the window
// open it after all, the writer below lets it through at once with an empty
// file, so the test fails instead of hanging.
TEST_F(IkkunaTesti, LatausHylkääFifonAvaamatta) {
  Käynnistä();
  const QString nimi = Polku("putki.hex");
  const QByteArray polku = QFile::encodeName(nimi);
  ASSERT_EQ(mkfifo(polku.constData(), 0600), 0);
  std::thread kirjoittaja([&polku] {
    const int kuvaaja = open(polku.constData(), O_WRONLY);
    if (kuvaaja >= 0) close(kuvaaja);
  });
  dialogit.avattavat.push_back(nimi);
  Nappi("cmdTiedosto")->click();
  const int lukija = open(polku.constData(), O_RDONLY | O_NONBLOCK);  // frees the writer
  kirjoittaja.join();
  if (lukija >= 0) close(lukija);

  EXPECT_EQ(dialogit.Virheet(),
            std::vector<QString>{QString::fromStdString(EiTavallinenViesti(polku.toStdString()))});
  EXPECT_TRUE(Teksti("txtTiedosto")->text().isEmpty());
  EXPECT_FALSE(Nappi("cmdOhjelmoi")->isEnabled());
}

TEST(TiedostonKansio, OnOsaEnnenViimeistäKauttaviivaa) {
  struct Tapaus {
    const char* nimi;
    const char* kansio;
  };
  for (const Tapaus& t :
       {Tapaus{"/home/k/hex/a.hex", "/home/k/hex"}, Tapaus{"C:\\Ohjelmat\\a.hex", "C:\\Ohjelmat"},
        Tapaus{"C:\\a.hex", "C:"}, Tapaus{"C:/hex\\a.hex", "C:/hex"},
        Tapaus{"D:\\x/a.hex", "D:\\x"}, Tapaus{"/a.hex", ""}, Tapaus{"a.hex", ""}}) {
    EXPECT_EQ(TiedostonKansio(QString::fromUtf8(t.nimi)), QString::fromUtf8(t.kansio)) << t.nimi;
  }
}

TEST_F(IkkunaTesti, EstäNapitJaSalliNapit) {
  Form1& f = Käynnistä();
  const char* seitsemän[] = {"cmdTiedosto", "cmdOhjelmoi", "cmdLoppu", "cmdLue",
                             "cmbPortti",   "Frame1",      "Frame2"};
  f.EstäNapit();
  for (const char* n : seitsemän) EXPECT_FALSE(Löydä<QWidget>(n)->isEnabled()) << n;
  EXPECT_FALSE(Optio("optPIC(1)")->isEnabled());  // inside a disabled frame
  EXPECT_FALSE(Optio("optOsk(2)")->isEnabled());
  for (const char* n : {"chkVarmista", "chkKorjaus", "chkWatchDog"}) {
    EXPECT_TRUE(Valinta(n)->isEnabled()) << n;
  }
  f.SalliNapit();
  // All but the write button: with no file loaded and no chip read there is
  // nothing whole to write.
  for (const char* n : seitsemän) {
    EXPECT_EQ(Löydä<QWidget>(n)->isEnabled(), std::string(n) != "cmdOhjelmoi") << n;
  }
  EXPECT_TRUE(Optio("optPIC(1)")->isEnabled());
}

struct Ylikirjoitus {
  const char* nimi;
  Dialogit::Vastaus vastaus;
  const char* tulos;  // nullptr: the file name
};

class TallennusTiedostoKysyy : public IkkunaTesti,
                               public ::testing::WithParamInterface<Ylikirjoitus> {};

TEST_P(TallennusTiedostoKysyy, OlemassaOlevanTiedostonYlikirjoitus) {
  const Ylikirjoitus& t = GetParam();
  Tallenna("Oletuspolku", kansio.path());
  Form1& f = Käynnistä();
  Teksti("txtTiedosto")->setText(QStringLiteral("vanha"));
  const QString nimi = KirjoitaHex(Polku("olemassa.hex"));
  dialogit.tallennettavat.push_back(nimi);
  dialogit.vastaukset.push_back(t.vastaus);

  const QString tulos = f.TallennusTiedosto();

  EXPECT_EQ(tulos, t.tulos == nullptr ? nimi : QString::fromUtf8(t.tulos));
  ASSERT_EQ(dialogit.kysymykset.size(), 1u);
  EXPECT_EQ(dialogit.kysymykset[0].otsikko, QStringLiteral("Varmista!"));
  EXPECT_EQ(dialogit.kysymykset[0].teksti,
            QStringLiteral("Tiedosto ") + QDir::toNativeSeparators(nimi) +
                QStringLiteral(" on jo olemassa! Kirjoitetaanko yli?"));
  EXPECT_EQ(dialogit.tallennusDialogit[0].kansio, kansio.path());
  EXPECT_EQ(dialogit.tallennusDialogit[0].suodatin, QString::fromUtf8(kTiedostoSuodatin));
  EXPECT_TRUE(Teksti("txtTiedosto")->text().isEmpty());
  EXPECT_EQ(QString::fromStdString(f.tila().OletusPolku), kansio.path());
}

INSTANTIATE_TEST_SUITE_P(Tallennus, TallennusTiedostoKysyy,
                         ::testing::Values(Ylikirjoitus{"Kylla", Dialogit::Vastaus::Kyllä, nullptr},
                                           Ylikirjoitus{"Ei", Dialogit::Vastaus::Ei, "*"},
                                           Ylikirjoitus{"Peruuta", Dialogit::Vastaus::Peruuta,
                                                        "-"}),
                         [](const auto& info) { return std::string(info.param.nimi); });

TEST_F(IkkunaTesti, TallennusTiedostoUudelleTiedostolleJaPerutulleDialogille) {
  Form1& f = Käynnistä();
  const QString uusi = Polku("uusi.hex");
  dialogit.tallennettavat.push_back(uusi);
  EXPECT_EQ(f.TallennusTiedosto(), uusi);
  dialogit.tallennettavat.push_back(std::nullopt);
  EXPECT_EQ(f.TallennusTiedosto(), QStringLiteral("-"));
  // A folder of that name is no ordinary file: no question.
  ASSERT_TRUE(QDir(kansio.path()).mkdir(QStringLiteral("kansio.hex")));
  dialogit.tallennettavat.push_back(Polku("kansio.hex"));
  EXPECT_EQ(f.TallennusTiedosto(), Polku("kansio.hex"));
  EXPECT_TRUE(dialogit.kysymykset.empty());
}

TEST_F(IkkunaTesti, AsetuksetKirjoittaaVainSulkemiskomento) {
  {
    Form1& f = Käynnistä();
    ValitseHiirellä(Portit(), 2);
    Optio("optPIC(3)")->click();
    Valinta("chkWatchDog")->click();
    f.close();  // the close box: nothing saved
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(LuettuVarasto()->allKeys().isEmpty());
  }
  {
    Form1& f = Käynnistä();
    EXPECT_EQ(f.tila().PorttiNumero, 0);
    EXPECT_FALSE(f.optPIC(3));
    dialogit.avattavat.push_back(KirjoitaHex(Polku("a.hex")));
    Nappi("cmdTiedosto")->click();
    ValitseHiirellä(Portit(), 4);
    AvaaPortti(*portti, 4);
    Optio("optPIC(2)")->click();
    Optio("optOsk(0)")->click();
    Valinta("chkVarmista")->click();
    Valinta("chkKorjaus")->click();  // disabled now: the click does nothing
    Valinta("chkWatchDog")->click();
    Nappi("cmdLoppu")->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(portti->PortOpen());
  }
  const auto varasto = LuettuVarasto();
  varasto->beginGroup(QStringLiteral("Asetukset"));
  EXPECT_EQ(varasto->allKeys().size(), 7);
  auto teksti = [&](const char* avain) {
    const QVariant v = varasto->value(QLatin1String(avain));
    EXPECT_EQ(v.typeId(), QMetaType::QString) << avain;
    return v.toString();
  };
  EXPECT_EQ(teksti("Sarjaportti"), QStringLiteral("4"));
  EXPECT_EQ(teksti("Oletuspolku"), kansio.path());
  EXPECT_EQ(teksti("OletusMCU"), QStringLiteral("2"));
  EXPECT_EQ(teksti("Oletusoskillaattori"), QStringLiteral("0"));
  EXPECT_EQ(teksti("Varmistus"), QStringLiteral("0"));
  EXPECT_EQ(teksti("Korjaus"), QStringLiteral("0"));
  EXPECT_EQ(teksti("Watchdog"), QStringLiteral("1"));
  varasto->endGroup();

  // The next start shows what was saved.
  Form1& f = Käynnistä();
  EXPECT_EQ(f.tila().PorttiNumero, 4);
  EXPECT_TRUE(f.optPIC(2));
  EXPECT_TRUE(f.optOsk(0));
  EXPECT_EQ(f.chkVarmista(), 0);
  EXPECT_FALSE(Valinta("chkKorjaus")->isEnabled());
  EXPECT_EQ(f.chkWatchDog(), 1);
}

}  // namespace
}  // namespace sirutin::testi
