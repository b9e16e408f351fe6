// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialogs' filter in Qt's form and the dialog as the commands set
// it up (not run).

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ikkuna_testi.h"
#include "ui/geometria.h"
#include "ui/qt_dialogit.h"

namespace sirutin::testi {
namespace {

// Builds file filters, file dialogs and message boxes without running them, and reads back the
// properties a user would meet. The program's filter string goes through QtSuodattimet; the
// resulting entries are compared as text, then applied to real files in a temporary directory, and
// finally compared with what a finished dialog holds. The message box tests need no main window:
// they check icon, title, button texts, and which button Enter and Esc stand for. The last one
// gives the boxes an owner widget to see which font they are drawn in.
TEST(QtSuodattimet, KuvausJaKuviot) {
  const QString suodatin = QString::fromUtf8(kTiedostoSuodatin);
  EXPECT_EQ(QtSuodattimet(suodatin, true),
            (QStringList{"HEX-tiedostot (*.HEX) (*.hex *.HEX)", "Muut tiedostot (*.*) (*)"}));
  EXPECT_EQ(QtSuodattimet(suodatin, false),
            (QStringList{"HEX-tiedostot (*.HEX) (*.hex)", "Muut tiedostot (*.*) (*)"}));
  // Descriptions and patterns alternate between the bars, and semicolons separate the patterns of
  // one entry. Here "*.a;*.b" gives four patterns with the upper-case twins added, and "Pariton",
  // a description with no pattern after it, is dropped.
  EXPECT_EQ(QtSuodattimet(QStringLiteral("A|*.a;*.b|Pariton"), true),
            (QStringList{"A (*.a *.A *.b *.B)"}));
}

// The patterns in the last brackets of a filter entry, as the dialog takes them.
QStringList Kuviot(const QString& suodatin) {
  // The description may hold brackets of its own, so the match is tied to the end of the string:
  // "HEX-tiedostot (*.HEX) (*.hex *.HEX)" yields "*.hex *.HEX", not "*.HEX".
  const QRegularExpression sulut(QStringLiteral("\\(([^()]*)\\)$"));
  return sulut.match(suodatin).captured(1).split(u' ', Qt::SkipEmptyParts);
}

TEST(QtSuodattimet, HexKohtaLöytääMolemmatKirjainkoot) {
  QTemporaryDir kansio;
  ASSERT_TRUE(kansio.isValid());
  // The stems differ so that the names stay separate files even where case is ignored; the last
  // has no dot.
  for (const char* n : {"a.hex", "b.HEX", "c.txt", "merkinnät"}) {
    QFile f(kansio.filePath(QString::fromUtf8(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QStringList suodattimet =
      QtSuodattimet(QString::fromUtf8(kTiedostoSuodatin), /*kirjainkokoMerkitsee=*/true);
  const QDir hakemisto(kansio.path());
  // Without CaseSensitive, "*.hex" alone would match both files and the upper-case pattern would
  // go untested.
  EXPECT_EQ(
      hakemisto.entryList(Kuviot(suodattimet[0]), QDir::Files | QDir::CaseSensitive, QDir::Name),
      (QStringList{"a.hex", "b.HEX"}));
  // "*" takes in "merkinnät" as well, which "*.*" would miss for want of a dot.
  EXPECT_EQ(
      hakemisto.entryList(Kuviot(suodattimet[1]), QDir::Files | QDir::CaseSensitive, QDir::Name)
          .size(),
      4);
}

TEST_F(IkkunaTesti, TiedostoDialogiEiKysyYlikirjoituksestaItse) {
  Käynnistä();
  for (bool tallennus : {false, true}) {
    const auto dialogi = TeeTiedostoDialogi(ikkuna.get(), tallennus, kansio.path(),
                                            QString::fromUtf8(kTiedostoSuodatin));
    EXPECT_EQ(dialogi->acceptMode(), tallennus ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    EXPECT_EQ(dialogi->windowTitle(), tallennus ? "Tallenna nimellä" : "Avaa");
    EXPECT_TRUE(dialogi->testOption(QFileDialog::DontConfirmOverwrite));
    // Canonical paths compare equal even when the temporary directory is reached through a
    // symbolic link.
    EXPECT_EQ(QDir(dialogi->directory()).canonicalPath(), QDir(kansio.path()).canonicalPath());
    EXPECT_EQ(dialogi->nameFilters(),
              QtSuodattimet(QString::fromUtf8(kTiedostoSuodatin), KirjainkokoMerkitsee()));
    // Qt's own dialog shows the descriptions alone, as the filter gives them.
    if (dialogi->testOption(QFileDialog::DontUseNativeDialog) ||
        dialogi->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")) != nullptr) {
      // A native dialog may lack this combo box, but once DontUseNativeDialog is set its absence
      // is a failure.
      const auto* tyypit = dialogi->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      ASSERT_NE(tyypit, nullptr);
      ASSERT_EQ(tyypit->count(), 2);
      EXPECT_EQ(tyypit->itemText(0), QStringLiteral("HEX-tiedostot (*.HEX)"));
      EXPECT_EQ(tyypit->itemText(1), QStringLiteral("Muut tiedostot (*.*)"));
    }
  }
}

TEST(QtViestit, KysymysOnSuomeksiKylläOletuksena) {
  const auto laatikko = TeeKysymys(nullptr, QStringLiteral("Varmista!"), QStringLiteral("?"));
  EXPECT_EQ(laatikko->windowTitle(), "Varmista!");
  EXPECT_EQ(laatikko->icon(), QMessageBox::NoIcon);
  EXPECT_EQ(laatikko->button(QMessageBox::Yes)->text(), "&Kyllä");
  EXPECT_EQ(laatikko->button(QMessageBox::No)->text(), "&Ei");
  EXPECT_EQ(laatikko->button(QMessageBox::Cancel)->text(), "Peruuta");
  EXPECT_EQ(laatikko->defaultButton(), laatikko->button(QMessageBox::Yes));
  // Esc cancels instead of answering no, so the two outcomes stay distinct.
  EXPECT_EQ(laatikko->escapeButton(), laatikko->button(QMessageBox::Cancel));
}

// Asked before a chip of a size no option has is written or read: only a
// yes goes on, and Enter or Esc alone answers no.
TEST(QtViestit, KylläTaiEiOnSuomeksiEiOletuksena) {
  const auto laatikko = TeeKylläTaiEi(nullptr, QStringLiteral("Varmista!"), QStringLiteral("?"));
  // The exact set rules out a Cancel button, which leaves No as the answer for Esc.
  EXPECT_EQ(laatikko->standardButtons(), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(laatikko->button(QMessageBox::Yes)->text(), "&Kyllä");
  EXPECT_EQ(laatikko->button(QMessageBox::No)->text(), "&Ei");
  EXPECT_EQ(laatikko->defaultButton(), laatikko->button(QMessageBox::No));
  EXPECT_EQ(laatikko->escapeButton(), laatikko->button(QMessageBox::No));
}

TEST(QtViestit, IlmoituksetOvatOkLaatikoita) {
  const auto virhe = TeeIlmoitus(nullptr, Dialogit::Kuvake::Pysäytys, QStringLiteral("Huomio!"),
                                 QStringLiteral("x"));
  EXPECT_EQ(virhe->icon(), QMessageBox::Critical);
  EXPECT_EQ(virhe->windowTitle(), "Huomio!");
  EXPECT_EQ(virhe->standardButtons(), QMessageBox::Ok);
  const auto valmis =
      TeeIlmoitus(nullptr, Dialogit::Kuvake::Ei, QStringLiteral("Valmis"), QStringLiteral("x"));
  EXPECT_EQ(valmis->icon(), QMessageBox::NoIcon);
  EXPECT_EQ(valmis->standardButtons(), QMessageBox::Ok);
}

// The boxes are windows of their own and inherit no font from their owner:
// their text and buttons must still be drawn in the windows' face, not the
// system's default.
TEST(QtViestit, LaatikotKäyttävätIkkunoidenFonttia) {
  QWidget omistaja;
  omistaja.setFont(ArialFontti(8.25, false));
  // QFontInfo tells the family actually used, so the comparison also holds where Arial is replaced
  // by a substitute.
  const QString ikkunoiden = QFontInfo(ArialFontti(8.25, false)).family();
  // Declared after the owner and so destroyed before it; a box that is the owner's child would
  // otherwise be deleted twice.
  const std::unique_ptr<QMessageBox> laatikot[] = {
      TeeIlmoitus(&omistaja, Dialogit::Kuvake::Pysäytys, QStringLiteral("Huomio!"),
                  QStringLiteral("teksti")),
      TeeKysymys(&omistaja, QStringLiteral("Varmista!"), QStringLiteral("teksti")),
  };
  for (const auto& laatikko : laatikot) {
    SCOPED_TRACE(laatikko->windowTitle().toStdString());
    // Qt's own object name for the label that holds the box's text.
    const auto* teksti = laatikko->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(teksti, nullptr);
    EXPECT_EQ(QFontInfo(teksti->font()).family(), ikkunoiden);
    for (QAbstractButton* nappi : laatikko->buttons()) {
      EXPECT_EQ(QFontInfo(nappi->font()).family(), ikkunoiden) << nappi->text().toStdString();
    }
  }
}

}  // namespace
}  // namespace sirutin::testi
