// SPDX-License-Identifier: GPL-3.0-or-later
// The write and the read end to end: the window, the core and the simulated
// chip together, with scripted dialogs. Also the abort button and closing the
// window while an operation runs.

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "device/ohjelmoi.h"
#include "fakes/testi_ikkuna.h"
#include "hex/lataa.h"
#include "ikkuna_testi.h"

namespace sirutin::testi {
namespace {

// Counts the progress windows that were shown.
class NäyttöLaskuri : public QObject {
 public:
  NäyttöLaskuri() { qApp->installEventFilter(this); }
  ~NäyttöLaskuri() override { qApp->removeEventFilter(this); }
  int form2 = 0;

 protected:
  bool eventFilter(QObject* olio, QEvent* tapahtuma) override {
    if (tapahtuma->type() == QEvent::Show && olio->objectName() == QStringLiteral("Form2")) {
      ++form2;
    }
    return false;
  }
};

// An Intel HEX file: program words from address 0, one record per 8 words,
// and the end record.
QString HexTiedosto(const QString& polku, const std::vector<uint16_t>& sanat) {
  QString teksti;
  for (size_t alku = 0; alku < sanat.size(); alku += 8) {
    const size_t määrä = std::min<size_t>(8, sanat.size() - alku);
    std::vector<int> tavut{static_cast<int>(määrä * 2), static_cast<int>((alku * 2) >> 8),
                           static_cast<int>((alku * 2) & 0xFF), 0};
    for (size_t i = 0; i < määrä; ++i) {
      tavut.push_back(sanat[alku + i] & 0xFF);
      tavut.push_back(sanat[alku + i] >> 8);
    }
    int summa = 0;
    teksti += u':';
    for (int t : tavut) {
      teksti += QStringLiteral("%1").arg(t, 2, 16, QLatin1Char('0')).toUpper();
      summa += t;
    }
    teksti += QStringLiteral("%1\r\n").arg((-summa) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
  }
  teksti += QStringLiteral(":00000001FF\r\n");
  QFile tiedosto(polku);
  EXPECT_TRUE(tiedosto.open(QIODevice::WriteOnly));
  tiedosto.write(teksti.toLatin1());
  return polku;
}

const QString kVilkku = QStringLiteral(SIRUTIN_TEST_DATA "/hex/vilkku_16f84.hex");

class ToimintoTesti : public IkkunaTesti {
 protected:
  // The window with the 16F84 option and COM`numero`, and `tiedosto` loaded.
  Form1& KäynnistäJaLataa(const QString& tiedosto, const char* numero = "3") {
    Tallenna("Sarjaportti", QString::fromUtf8(numero));
    Tallenna("OletusMCU", QStringLiteral("0"));
    Form1& f = Käynnistä();
    dialogit.avattavat.push_back(tiedosto);
    Nappi("cmdTiedosto")->click();
    EXPECT_TRUE(Nappi("cmdOhjelmoi")->isEnabled());
    return f;
  }

  // The window with the 16F84 option and COM1, the chip full of values.
  Form1& KäynnistäLukuun() {
    Tallenna("Sarjaportti", QStringLiteral("1"));
    Tallenna("OletusMCU", QStringLiteral("0"));
    Form1& f = Käynnistä();
    TäytäSiru();
    return f;
  }

  // The chip's contents as an image of every location the read covers.
  void TäytäSiru() {
    for (int i = 0; i < portti->siru.OhjelmaKoko(); ++i) {
      portti->siru.AsetaOhjelmaSana(i, static_cast<uint16_t>((i * 37 + 5) & 0x3FFF));
    }
    for (int j = 0; j < 4; ++j) portti->siru.AsetaKonfigSana(0x2000 + j, 0x0A0 + j);
    portti->siru.AsetaKonfigSana(0x2007, 0x3FF2);
    for (int h = 0; h < portti->siru.DataKoko(); ++h) {
      portti->siru.AsetaDataTavu(h, static_cast<uint8_t>(255 - h));
    }
  }

  // The file `nimi` holds what the chip holds.
  void TiedostoVastaaSirua(const QString& nimi) {
    OhjelmoijaTila luettu;
    TestiIkkuna viestit;
    ASSERT_TRUE(LataaTiedosto(luettu, viestit, nimi.toStdString()));
    ASSERT_EQ(luettu.OhjelmaLoppu, portti->siru.OhjelmaKoko() - 1);
    for (int i = 0; i < portti->siru.OhjelmaKoko(); ++i) {
      ASSERT_EQ(luettu.OhjelmaMuisti[i].Arvo, portti->siru.OhjelmaSana(i)) << i;
    }
    for (int j : {0, 1, 2, 3, 7}) {
      EXPECT_EQ(luettu.KonfigMuisti[j].Arvo, portti->siru.KonfigSana(0x2000 + j)) << j;
    }
    ASSERT_EQ(luettu.DataMaara, portti->siru.DataKoko());
    for (int h = 0; h < portti->siru.DataKoko(); ++h) {
      EXPECT_EQ(luettu.DataMuisti[h].Arvo, portti->siru.DataTavu(h)) << h;
    }
  }

  // The window is back at rest after an operation. After a stopped or failed
  // read the images hold part of a chip, and the write stays disabled.
  void IkkunaLevossa(bool kirjoitusSallittu = true) {
    EXPECT_EQ(ikkuna->edistyminen(), nullptr);
    EXPECT_FALSE(ikkuna->toiminnassa());
    EXPECT_EQ(ikkuna->cursor().shape(), Qt::ArrowCursor);
    for (const char* n : {"cmdTiedosto", "cmdLoppu", "cmdLue", "cmbPortti", "Frame1", "Frame2"}) {
      EXPECT_TRUE(Löydä<QWidget>(n)->isEnabled()) << n;
    }
    EXPECT_EQ(Löydä<QWidget>("cmdOhjelmoi")->isEnabled(), kirjoitusSallittu);
  }

  bool KirjoitusValmis() const {
    for (const auto& i : dialogit.ilmoitukset) {
      if (i.otsikko == QStringLiteral("Valmis")) return true;
    }
    return false;
  }
};

TEST_F(ToimintoTesti, KirjoitusTallennetullaPortillaKirjoittaaSirun) {
  Form1& f = KäynnistäJaLataa(kVilkku);
  bool tarkistettu = false;
  const Form2* edistyminen = nullptr;
  KunTapahtumat([&] {
    Form2* f2 = f.edistyminen();
    if (f2 == nullptr) return false;
    edistyminen = f2;
    // While the write runs.
    EXPECT_EQ(f.cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(f2->cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(f2->isVisible());
    // A window of its own that the main window owns: the window system keeps
    // it above its owner (X11 only a dialog, tool or popup window).
    EXPECT_TRUE(f2->isWindow());
    EXPECT_EQ(f2->windowType(), Qt::Dialog);
    EXPECT_EQ(f2->parentWidget(), &f);
    EXPECT_EQ(f2->windowHandle()->transientParent(), f.windowHandle());
    EXPECT_TRUE(f2->windowTitle().isEmpty());
    EXPECT_TRUE(f2->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(f2->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f2->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_LE((f2->geometry().center() - f.geometry().center()).manhattanLength(), 1);
    EXPECT_EQ(f2->findChild<QPushButton*>(QStringLiteral("cmdKeskeytä"))->text(),
              QStringLiteral("Keskeytä kirjoitus"));
    EXPECT_FALSE(f2->findChild<QLabel*>(QStringLiteral("lblVirheLabel"))->isVisible());
    EXPECT_FALSE(Nappi("cmdTiedosto")->isEnabled());
    EXPECT_FALSE(Nappi("cmdLoppu")->isEnabled());
    EXPECT_FALSE(Portit()->isEnabled());
    EXPECT_TRUE(Valinta("chkVarmista")->isEnabled());
    tarkistettu = true;
    return true;
  });
  Nappi("cmdOhjelmoi")->click();

  EXPECT_TRUE(tarkistettu);
  EXPECT_EQ(portti->avaukset, std::vector<int16_t>{3});
  EXPECT_TRUE(portti->PortOpen());
  EXPECT_TRUE(dialogit.Virheet().empty());
  ASSERT_EQ(dialogit.ilmoitukset.size(), 1u);
  EXPECT_EQ(dialogit.ilmoitukset[0].kuvake, Dialogit::Kuvake::Ei);
  EXPECT_EQ(dialogit.ilmoitukset[0].otsikko, QStringLiteral("Valmis"));
  EXPECT_EQ(dialogit.ilmoitukset[0].teksti,
            QStringLiteral("Mikrokontrollerin ohjelmointi suoritettu"));
  // The final box belongs to the progress window, which is still shown: it
  // stands above both windows.
  EXPECT_EQ(dialogit.ilmoitukset[0].omistaja, edistyminen);
  IkkunaLevossa();
  EXPECT_EQ(f.focusWidget(), Nappi("cmdOhjelmoi"));

  SirullaKuva(portti->siru, f.tila());
}

struct AvausEpäonnistuu {
  const char* nimi;
  const char* portti;
  bool varattu;
};

class KirjoitusEiAvaaPorttia : public ToimintoTesti,
                               public ::testing::WithParamInterface<AvausEpäonnistuu> {};

TEST_P(KirjoitusEiAvaaPorttia, IlmoittaaJaValitseeEiValittu) {
  Form1& f = KäynnistäJaLataa(kVilkku, GetParam().portti);
  portti->siru.AsetaVarattu(GetParam().varattu);
  NäyttöLaskuri näytetyt;
  Nappi("cmdOhjelmoi")->click();

  ASSERT_EQ(dialogit.ilmoitukset.size(), 1u);
  EXPECT_EQ(dialogit.ilmoitukset[0].kuvake, Dialogit::Kuvake::Pysäytys);
  EXPECT_EQ(dialogit.ilmoitukset[0].otsikko, QStringLiteral("Huomio!"));
  EXPECT_EQ(dialogit.ilmoitukset[0].teksti, QString::fromUtf8(kValittuPorttiEiKäy));
  EXPECT_EQ(dialogit.ilmoitukset[0].omistaja, &f);  // no progress window yet
  EXPECT_EQ(näytetyt.form2, 0);
  EXPECT_EQ(f.tila().PorttiNumero, 0);
  EXPECT_EQ(Portit()->currentIndex(), 0);
  EXPECT_EQ(Portit()->currentText(), QStringLiteral("Ei valittu"));
  EXPECT_TRUE(Nappi("cmdOhjelmoi")->isEnabled());
  EXPECT_TRUE(Nappi("cmdTiedosto")->isEnabled());
  EXPECT_EQ(f.cursor().shape(), Qt::ArrowCursor);
  EXPECT_FALSE(portti->PortOpen());
  EXPECT_TRUE(portti->siru.Komennot().empty());
}

INSTANTIATE_TEST_SUITE_P(Kirjoitus, KirjoitusEiAvaaPorttia,
                         ::testing::Values(AvausEpäonnistuu{"EiValittu", "0", false},
                                           AvausEpäonnistuu{"PorttiVarattu", "2", true}),
                         [](const auto& info) { return std::string(info.param.nimi); });

TEST_F(ToimintoTesti, KeskeytysKirjoituksenAikana) {
  std::vector<uint16_t> sanat(400);
  for (size_t i = 0; i < sanat.size(); ++i) sanat[i] = static_cast<uint16_t>(0x1000 + i);
  Form1& f = KäynnistäJaLataa(HexTiedosto(Polku("iso.hex"), sanat));
  KunTapahtumat([&] {
    if (f.edistyminen() == nullptr || f.tila().PalkkiLaskuri < 20) return false;
    QTest::mouseClick(f.edistyminen()->findChild<QPushButton*>(QStringLiteral("cmdKeskeytä")),
                      Qt::LeftButton);
    return true;
  });
  Nappi("cmdOhjelmoi")->click();

  EXPECT_FALSE(KirjoitusValmis());
  EXPECT_TRUE(dialogit.Virheet().empty());
  EXPECT_TRUE(f.tila().Keskeytys);
  IkkunaLevossa();
  EXPECT_EQ(portti->siru.OhjelmaSana(0), 0x1000);
  EXPECT_EQ(portti->siru.OhjelmaSana(399), 0x3FFF);  // never reached
  EXPECT_TRUE(portti->PortOpen());
}

TEST_F(ToimintoTesti, LukuTallentaaTiedostonJonkaLataajaLukee) {
  Tallenna("Oletuspolku", kansio.path());
  Form1& f = KäynnistäLukuun();
  const QString nimi = Polku("luettu.hex");
  dialogit.tallennettavat.push_back(nimi);
  bool kysyttiin = false;
  dialogit.tallennettaessa = [&] {
    // The progress window is gone, the window unlocked and the beep sounded
    // before the name is asked; the name box is empty meanwhile.
    kysyttiin = true;
    EXPECT_EQ(dialogit.piippauksia, 1);
    EXPECT_TRUE(Teksti("txtTiedosto")->text().isEmpty());
    IkkunaLevossa();
  };
  Nappi("cmdLue")->click();

  EXPECT_TRUE(kysyttiin);
  EXPECT_TRUE(dialogit.ilmoitukset.empty());
  EXPECT_EQ(dialogit.tallennusDialogit.at(0).kansio, kansio.path());
  EXPECT_EQ(Teksti("txtTiedosto")->text(), QDir::toNativeSeparators(nimi));
  EXPECT_EQ(Teksti("txtTavut")->text(), QStringLiteral("1094"));
  EXPECT_EQ(f.tila().DataMaara, 64);
  EXPECT_TRUE(Nappi("cmdOhjelmoi")->isEnabled());
  EXPECT_EQ(portti->avaukset, std::vector<int16_t>{1});
  EXPECT_TRUE(portti->siru.Rikkeet().empty()) << portti->siru.Rikkeet().front();
  TiedostoVastaaSirua(nimi);
}

struct LuvunTallennus {
  const char* nimi;
  Dialogit::Vastaus vastaus;
  bool kysyUudelleen;  // No: the dialog opens again and gets a new name
  bool olemassaKorvattu;
};

class LukuJaOlemassaOlevaTiedosto : public ToimintoTesti,
                                    public ::testing::WithParamInterface<LuvunTallennus> {};

TEST_P(LukuJaOlemassaOlevaTiedosto, KysymyksenKolmeVastausta) {
  const LuvunTallennus& t = GetParam();
  KäynnistäLukuun();
  const QString olemassa = HexTiedosto(Polku("olemassa.hex"), {1, 2, 3});
  QFile alkuperäinen(olemassa);
  ASSERT_TRUE(alkuperäinen.open(QIODevice::ReadOnly));
  const QByteArray ennen = alkuperäinen.readAll();
  alkuperäinen.close();
  const QString toinen = Polku("toinen.hex");
  dialogit.tallennettavat.push_back(olemassa);
  dialogit.vastaukset.push_back(t.vastaus);
  if (t.kysyUudelleen) dialogit.tallennettavat.push_back(toinen);

  Nappi("cmdLue")->click();

  EXPECT_EQ(dialogit.kysymykset.size(), 1u);
  EXPECT_EQ(dialogit.tallennusDialogit.size(), t.kysyUudelleen ? 2u : 1u);
  ASSERT_TRUE(alkuperäinen.open(QIODevice::ReadOnly));
  const QByteArray jälkeen = alkuperäinen.readAll();
  EXPECT_EQ(jälkeen != ennen, t.olemassaKorvattu);
  if (t.olemassaKorvattu) {
    TiedostoVastaaSirua(olemassa);
    EXPECT_EQ(Teksti("txtTiedosto")->text(), QDir::toNativeSeparators(olemassa));
  } else if (t.kysyUudelleen) {
    TiedostoVastaaSirua(toinen);
    EXPECT_EQ(Teksti("txtTiedosto")->text(), QDir::toNativeSeparators(toinen));
  } else {
    EXPECT_FALSE(QFile::exists(toinen));
    EXPECT_TRUE(Teksti("txtTiedosto")->text().isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Luku, LukuJaOlemassaOlevaTiedosto,
    ::testing::Values(LuvunTallennus{"Kylla", Dialogit::Vastaus::Kyllä, false, true},
                      LuvunTallennus{"Ei", Dialogit::Vastaus::Ei, true, false},
                      LuvunTallennus{"Peruuta", Dialogit::Vastaus::Peruuta, false, false}),
    [](const auto& info) { return std::string(info.param.nimi); });

// A name that cannot be written: the message, and the dialog again, so that
// the read is not lost.
TEST_F(ToimintoTesti, EpäonnistunutTallennusKysyyUudenNimen) {
  KäynnistäLukuun();
  const QString mahdoton = Polku("puuttuva/kansio/luettu.hex");
  const QString hyvä = Polku("luettu.hex");
  dialogit.tallennettavat = {mahdoton, hyvä};
  Nappi("cmdLue")->click();

  const auto virheet = dialogit.Virheet();
  ASSERT_EQ(virheet.size(), 1u);
  const QString odotettuAlku =
      QStringLiteral("Tiedostoa ") + QDir::toNativeSeparators(mahdoton) + " ei voi tallentaa";
  EXPECT_TRUE(virheet[0].startsWith(odotettuAlku)) << virheet[0].toStdString();
  EXPECT_TRUE(virheet[0].endsWith(QStringLiteral(". Valitse toinen tiedosto.")));
  EXPECT_EQ(dialogit.ilmoitukset[0].otsikko, QStringLiteral("Huomio!"));
  EXPECT_EQ(dialogit.tallennusDialogit.size(), 2u);
  EXPECT_FALSE(QFile::exists(mahdoton));
  TiedostoVastaaSirua(hyvä);
  EXPECT_EQ(Teksti("txtTiedosto")->text(), QDir::toNativeSeparators(hyvä));

  // Cancelling after a failure ends the command with nothing written.
  dialogit.tallennettavat = {mahdoton, std::nullopt};
  Nappi("cmdLue")->click();
  EXPECT_EQ(dialogit.Virheet().size(), 2u);
  EXPECT_TRUE(Teksti("txtTiedosto")->text().isEmpty());
}

TEST_F(ToimintoTesti, KeskeytysLuvunAikana) {
  Form1& f = KäynnistäLukuun();
  f.tila().DataMaara = 7;
  KunTapahtumat([&] {
    if (f.edistyminen() == nullptr || f.tila().PalkkiLaskuri < 100) return false;
    EXPECT_EQ(f.edistyminen()->findChild<QPushButton*>(QStringLiteral("cmdKeskeytä"))->text(),
              QStringLiteral("Keskeytä luku"));
    QTest::mouseClick(f.edistyminen()->findChild<QPushButton*>(QStringLiteral("cmdKeskeytä")),
                      Qt::LeftButton);
    return true;
  });
  Nappi("cmdLue")->click();

  EXPECT_EQ(dialogit.piippauksia, 0);
  EXPECT_TRUE(dialogit.tallennusDialogit.empty());
  EXPECT_TRUE(dialogit.ilmoitukset.empty());
  EXPECT_TRUE(f.tila().Keskeytys);
  EXPECT_EQ(f.tila().DataMaara, 7);
  EXPECT_TRUE(f.tila().OhjelmaMuisti[0].Asetettu);
  EXPECT_FALSE(f.tila().OhjelmaMuisti[1023].Asetettu);
  IkkunaLevossa(false);
}

// The window writes only what the chip can equal: a file with a word beyond
// the selected controller, or one that may have been cut short unless the
// user says so, leaves the chip untouched.
struct KirjoitusEstetty {
  const char* nimi;
  const char* sisältö;                       // HEX records
  std::optional<Dialogit::Vastaus> vastaus;  // to the question, when one is asked
  const char* virheessä;                     // nullptr: no error message
  bool kirjoitettu;
};

class KirjoitusEstettyTesti : public ToimintoTesti,
                              public ::testing::WithParamInterface<KirjoitusEstetty> {};

TEST_P(KirjoitusEstettyTesti, SiruJääKoskematta) {
  const KirjoitusEstetty& t = GetParam();
  const QString nimi = Polku("a.hex");
  {
    QFile tiedosto(nimi);
    ASSERT_TRUE(tiedosto.open(QIODevice::WriteOnly));
    tiedosto.write(t.sisältö);
  }
  KäynnistäJaLataa(nimi);  // the 16F84 option: 1024 words, 64 EEPROM bytes
  if (t.vastaus) dialogit.vastaukset.push_back(*t.vastaus);
  Nappi("cmdOhjelmoi")->click();
  EXPECT_EQ(dialogit.kysymykset.size(), t.vastaus ? 1u : 0u);
  if (t.virheessä != nullptr) {
    ASSERT_EQ(dialogit.Virheet().size(), 1u);
    EXPECT_TRUE(dialogit.Virheet()[0].contains(QString::fromUtf8(t.virheessä)))
        << dialogit.Virheet()[0].toStdString();
  } else {
    EXPECT_TRUE(dialogit.Virheet().empty());
  }
  EXPECT_EQ(KirjoitusValmis(), t.kirjoitettu);
  EXPECT_EQ(portti->siru.OhjelmaSana(0) == 0x2805, t.kirjoitettu);
  EXPECT_EQ(portti->siru.OhjelmaSana(1), 0x3FFF);  // nothing after an end record
  for (const auto& k : dialogit.kysymykset) {
    EXPECT_TRUE(k.teksti.endsWith(QStringLiteral("Kirjoitetaanko silti?")))
        << k.teksti.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tiedostot, KirjoitusEstettyTesti,
    ::testing::Values(
        // Word 0 = 2805 and word 0x400, one past the 16F84's memory.
        KirjoitusEstetty{"SanaMuistinUlkopuolella",
                         ":020000000528D1\r\n:020800002222B2\r\n:00000001FF\r\n", std::nullopt,
                         "osoitteessa 0400", false},
        // EEPROM byte 0x40 (2140), one past the 16F84's.
        KirjoitusEstetty{"DataMuistinUlkopuolella",
                         ":020000000528D1\r\n:0242800011002B\r\n:00000001FF\r\n", std::nullopt,
                         "osoitteessa 2140", false},
        // A second configuration word (0x2008), which only a 16F87/88 has.
        KirjoitusEstetty{"ToinenKonfiguraatiosana",
                         ":020000000528D1\r\n:02401000FC3F73\r\n:00000001FF\r\n", std::nullopt,
                         "2008", false},
        KirjoitusEstetty{"LoppumerkintaPuuttuuEi", ":020000000528D1\r\n", Dialogit::Vastaus::Ei,
                         nullptr, false},
        KirjoitusEstetty{"LoppumerkintaPuuttuuKylla", ":020000000528D1\r\n",
                         Dialogit::Vastaus::Kyllä, nullptr, true},
        // Nothing to write but a configuration word made from the options.
        KirjoitusEstetty{"TyhjaTiedosto", "", std::nullopt, "ei ole yhtään datatietuetta", false},
        KirjoitusEstetty{"PelkkaLoppumerkinta", ":00000001FF\r\n", std::nullopt,
                         "ei ole yhtään datatietuetta", false},
        // Word 1 after the end record: asked as a missing end record is.
        KirjoitusEstetty{"TietueitaLopunJalkeenEi",
                         ":020000000528D1\r\n:00000001FF\r\n:020002002222B8\r\n",
                         Dialogit::Vastaus::Ei, nullptr, false},
        KirjoitusEstetty{"TietueitaLopunJalkeenKylla",
                         ":020000000528D1\r\n:00000001FF\r\n:020002002222B8\r\n",
                         Dialogit::Vastaus::Kyllä, nullptr, true}),
    [](const auto& info) { return std::string(info.param.nimi); });

struct SulkeminenKesken {
  const char* nimi;
  bool luku;
  bool datassa;  // close during the write's data part
};

class SulkeminenToiminnonAikana : public ToimintoTesti,
                                  public ::testing::WithParamInterface<SulkeminenKesken> {};

TEST_P(SulkeminenToiminnonAikana, KeskeyttääJaSulkee) {
  const SulkeminenKesken& t = GetParam();
  auto käynnistä = [&]() -> Form1& {
    if (t.luku) return KäynnistäLukuun();
    if (t.datassa) return KäynnistäJaLataa(kVilkku);
    return KäynnistäJaLataa(HexTiedosto(Polku("a.hex"), std::vector<uint16_t>(300, 0x0123)));
  };
  Form1& f = käynnistä();
  const QStringList avaimetEnnen = LuettuVarasto()->allKeys();
  bool suljettu = false;
  KunTapahtumat([&] {
    if (f.edistyminen() == nullptr || f.tila().PalkkiLaskuri < 10) return false;
    if (t.datassa && !f.tila().DataTila) return false;
    f.close();
    suljettu = true;
    EXPECT_TRUE(f.isVisible());  // not while the click handler runs
    return true;
  });
  Nappi(t.luku ? "cmdLue" : "cmdOhjelmoi")->click();

  EXPECT_TRUE(suljettu);
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(KirjoitusValmis());
  EXPECT_TRUE(dialogit.Virheet().empty());
  EXPECT_TRUE(dialogit.tallennusDialogit.empty());
  EXPECT_EQ(dialogit.piippauksia, 0);
  EXPECT_EQ(LuettuVarasto()->allKeys(), avaimetEnnen);  // nothing saved
  IkkunaLevossa(!t.luku);
  if (t.luku) {
    EXPECT_TRUE(f.tila().Keskeytys);
    EXPECT_FALSE(f.tila().OhjelmaMuisti[1023].Asetettu);
  } else if (t.datassa) {
    // The data part stops at its next byte too: the last is never written.
    EXPECT_EQ(portti->siru.DataTavu(f.tila().DataMaara - 1), 0xFF);
  } else {
    // The program pass stops at the next word.
    EXPECT_EQ(portti->siru.OhjelmaSana(0), 0x0123);
    EXPECT_EQ(portti->siru.OhjelmaSana(299), 0x3FFF);
  }
}

INSTANTIATE_TEST_SUITE_P(Sulkeminen, SulkeminenToiminnonAikana,
                         ::testing::Values(SulkeminenKesken{"Kirjoitus", false, false},
                                           SulkeminenKesken{"KirjoituksenData", false, true},
                                           SulkeminenKesken{"Luku", true, false}),
                         [](const auto& info) { return std::string(info.param.nimi); });

// Holds back the progress window's first expose event for 50 ms, as a window
// manager does that maps a new window a moment after it is shown.
class MyöhäinenKartoitus : public QObject {
 public:
  explicit MyöhäinenKartoitus(const Form1& ikkuna) : ikkuna_(ikkuna) {
    qApp->installEventFilter(this);
  }
  ~MyöhäinenKartoitus() override { qApp->removeEventFilter(this); }

  bool pidätetty = false;

 protected:
  bool eventFilter(QObject* olio, QEvent* tapahtuma) override {
    const Form2* f2 = ikkuna_.edistyminen();
    if (pidätetty || tapahtuma->type() != QEvent::Expose || f2 == nullptr ||
        olio != f2->windowHandle()) {
      return false;
    }
    pidätetty = true;
    QPointer<QWindow> ikkuna = f2->windowHandle();
    QTimer::singleShot(50, this, [ikkuna] {
      if (ikkuna.isNull()) return;
      QExposeEvent myöhemmin(QRegion(QRect(QPoint(0, 0), ikkuna->size())));
      QCoreApplication::sendEvent(ikkuna, &myöhemmin);
    });
    return true;
  }

 private:
  const Form1& ikkuna_;
};

TEST_F(ToimintoTesti, EdistymisikkunaNäkyyNollallaProsentillaAlkuodotuksenAjan) {
  Form1& f = KäynnistäJaLataa(kVilkku);
  MyöhäinenKartoitus kartoitus(f);
  bool odotuksessa = false;
  kello.torkkuessa = [&] {
    Form2* f2 = f.edistyminen();
    if (odotuksessa || f2 == nullptr) return;
    odotuksessa = true;
    // The write's first nap is in its start wait, before the first step.
    EXPECT_EQ(f.tila().PalkkiLaskuri, 0);
    EXPECT_EQ(f2->findChild<QLabel*>(QStringLiteral("lblProsentti"))->text(), QStringLiteral("0%"));
    // The window system shows the window as it stands.
    const QImage näytöllä = f2->screen()->grabWindow(f2->winId()).toImage();
    ASSERT_FALSE(näytöllä.isNull()) << "the progress window has not been painted";
    const QImage odotettu = f2->grab().toImage();
    EXPECT_EQ(näytöllä.convertToFormat(QImage::Format_RGB32),
              odotettu.convertToFormat(QImage::Format_RGB32));
  };
  Nappi("cmdOhjelmoi")->click();
  kello.torkkuessa = nullptr;

  EXPECT_TRUE(kartoitus.pidätetty);
  EXPECT_TRUE(odotuksessa);
  EXPECT_TRUE(KirjoitusValmis());
}

}  // namespace
}  // namespace sirutin::testi
