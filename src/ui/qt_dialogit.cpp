// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt_dialogit.h"

#include <QApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include "ui/geometria.h"

namespace sirutin {

// Builds the program's file dialogs, notices and questions with Qt, and puts their texts into
// Finnish. The Tee functions create and set up a dialog without showing it; the QtDialogit methods
// run it modally and reduce the outcome to an optional path or a Vastaus. Filters arrive as one
// string of descriptions and patterns and are rewritten for Qt, where the answer of this first
// function decides whether upper-case patterns are added. AsennaSuomi needs the application object
// to exist, as the translator is installed into it.
bool KirjainkokoMerkitsee() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
  return false;
#else
  return true;
#endif
}

QStringList QtSuodattimet(const QString& suodatin, bool kirjainkokoMerkitsee) {
  // Descriptions and pattern lists alternate. "HEX|*.hex;*.bin" splits into "HEX" and
  // "*.hex;*.bin" and, where case matters, becomes "HEX (*.hex *.HEX *.bin *.BIN)".
  const QStringList osat = suodatin.split(u'|');
  QStringList tulos;
  // Steps by pairs; a last description without patterns is left out, and an empty string gives no
  // filters.
  for (qsizetype i = 0; i + 1 < osat.size(); i += 2) {
    QStringList kuviot;
    for (const QString& kuvio : osat[i + 1].split(u';', Qt::SkipEmptyParts)) {
      // "*.*" means every file, also one without a dot in its name.
      const QString k =
          kuvio.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : kuvio.trimmed();
      if (!kuviot.contains(k)) kuviot << k;
      // "*" is its own upper case, so the contains test keeps it from being listed twice.
      if (kirjainkokoMerkitsee && !kuviot.contains(k.toUpper())) kuviot << k.toUpper();
    }
    // The dialog takes the patterns from the last brackets and, with
    // HideNameFilterDetails, shows the text before them: the description.
    tulos << osat[i] + QStringLiteral(" (") + kuviot.join(u' ') + u')';
  }
  return tulos;
}

std::unique_ptr<QFileDialog> TeeTiedostoDialogi(QWidget* omistaja, bool tallennus,
                                                const QString& kansio, const QString& suodatin) {
  auto dialogi = std::make_unique<QFileDialog>(omistaja);
  dialogi->setWindowTitle(tallennus ? QStringLiteral("Tallenna nimellä") : QStringLiteral("Avaa"));
  dialogi->setAcceptMode(tallennus ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving must accept a name that does not exist yet; opening accepts one existing file.
  dialogi->setFileMode(tallennus ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The save command asks about an existing file itself, once.
  dialogi->setOption(QFileDialog::DontConfirmOverwrite, true);
  dialogi->setOption(QFileDialog::HideNameFilterDetails, true);
  // Without a folder the dialog keeps the starting directory that Qt chooses.
  if (!kansio.isEmpty()) dialogi->setDirectory(kansio);
  dialogi->setNameFilters(QtSuodattimet(suodatin, KirjainkokoMerkitsee()));
  return dialogi;
}

namespace {

// Shared by opening and saving. It blocks until the dialog closes, and the dialog is destroyed on
// return, after the path has been copied out.
std::optional<QString> Aja(QWidget* omistaja, bool tallennus, const QString& kansio,
                           const QString& suodatin) {
  auto dialogi = TeeTiedostoDialogi(omistaja, tallennus, kansio, suodatin);
  if (dialogi->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList valitut = dialogi->selectedFiles();
  // An accepted dialog without a usable name is treated like a cancelled one, so callers never get
  // an empty path.
  if (valitut.isEmpty() || valitut.front().isEmpty()) return std::nullopt;
  return valitut.front();
}

}  // namespace

std::optional<QString> QtDialogit::AvaaTiedosto(QWidget* omistaja, const QString& kansio,
                                                const QString& suodatin) {
  return Aja(omistaja, false, kansio, suodatin);
}

std::optional<QString> QtDialogit::TallennaNimellä(QWidget* omistaja, const QString& kansio,
                                                   const QString& suodatin) {
  return Aja(omistaja, true, kansio, suodatin);
}

namespace {

// A message box is a window of its own and does not inherit its owner's
// font: without this it takes the system's default face, which with only
// the package's fonts installed is Liberation Mono.
void IkkunoidenFontti(QMessageBox& laatikko) {
  laatikko.setFont(ArialFontti(8.25, false));
}

}  // namespace

std::unique_ptr<QMessageBox> TeeIlmoitus(QWidget* omistaja, Dialogit::Kuvake kuvake,
                                         const QString& otsikko, const QString& teksti) {
  // Only Pysäytys gets an icon; any other Kuvake gives a box without one.
  auto laatikko = std::make_unique<QMessageBox>(
      kuvake == Dialogit::Kuvake::Pysäytys ? QMessageBox::Critical : QMessageBox::NoIcon, otsikko,
      teksti, QMessageBox::Ok, omistaja);
  laatikko->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  IkkunoidenFontti(*laatikko);
  return laatikko;
}

namespace {

// Finnish whatever the system's language, with or without Qt's translations.
void KylläJaEiSuomeksi(QMessageBox& laatikko) {
  // button() returns null for a button the box lacks, so the box must have been made with both Yes
  // and No.
  laatikko.button(QMessageBox::Yes)->setText(QStringLiteral("&Kyllä"));
  laatikko.button(QMessageBox::No)->setText(QStringLiteral("&Ei"));
}

}  // namespace

std::unique_ptr<QMessageBox> TeeKysymys(QWidget* omistaja, const QString& otsikko,
                                        const QString& teksti) {
  auto laatikko = std::make_unique<QMessageBox>(
      QMessageBox::NoIcon, otsikko, teksti,
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, omistaja);
  KylläJaEiSuomeksi(*laatikko);
  laatikko->button(QMessageBox::Cancel)->setText(QStringLiteral("Peruuta"));
  // Enter answers Yes, while Escape or closing the window counts as Cancel, so dismissing the
  // question never answers it.
  laatikko->setDefaultButton(QMessageBox::Yes);
  laatikko->setEscapeButton(QMessageBox::Cancel);
  IkkunoidenFontti(*laatikko);
  return laatikko;
}

std::unique_ptr<QMessageBox> TeeKylläTaiEi(QWidget* omistaja, const QString& otsikko,
                                           const QString& teksti) {
  auto laatikko = std::make_unique<QMessageBox>(QMessageBox::NoIcon, otsikko, teksti,
                                                QMessageBox::Yes | QMessageBox::No, omistaja);
  KylläJaEiSuomeksi(*laatikko);
  // Enter, Escape and closing the window all give No; Yes has to be chosen on purpose.
  laatikko->setDefaultButton(QMessageBox::No);
  laatikko->setEscapeButton(QMessageBox::No);
  IkkunoidenFontti(*laatikko);
  return laatikko;
}

void QtDialogit::Ilmoitus(QWidget* omistaja, Kuvake kuvake, const QString& otsikko,
                          const QString& teksti) {
  // The temporary pointer lives to the end of the full expression, so the box exists for as long
  // as exec() runs.
  TeeIlmoitus(omistaja, kuvake, otsikko, teksti)->exec();
}

Dialogit::Vastaus QtDialogit::Kysymys(QWidget* omistaja, const QString& otsikko,
                                      const QString& teksti) {
  // For a box with standard buttons exec() returns the value of the button pressed, which the
  // cases below compare.
  switch (TeeKysymys(omistaja, otsikko, teksti)->exec()) {
    case QMessageBox::Yes:
      return Vastaus::Kyllä;
    case QMessageBox::No:
      return Vastaus::Ei;
    // Cancel lands here, and with it Escape and the close box, through the escape button set in
    // TeeKysymys.
    default:
      return Vastaus::Peruuta;
  }
}

Dialogit::Vastaus QtDialogit::KylläTaiEi(QWidget* omistaja, const QString& otsikko,
                                         const QString& teksti) {
  // Everything other than Yes counts as No, so no third answer reaches the caller.
  return TeeKylläTaiEi(omistaja, otsikko, teksti)->exec() == QMessageBox::Yes ? Vastaus::Kyllä
                                                                              : Vastaus::Ei;
}

void QtDialogit::Piippaa() {
  QApplication::beep();
}

bool AsennaSuomi(QCoreApplication& sovellus) {
  // Everything the user sees is Finnish, whatever the system's language: the
  // file dialogs' own labels too.
  QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
  // Installing a translator does not hand over ownership; with the application as parent it lives
  // as long as it is in use.
  auto* käännös = new QTranslator(&sovellus);
  if (!käännös->load(QStringLiteral("qtbase_fi"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // The translation file may not be installed. The locale set above stays Finnish, and so do the
    // button texts set by hand in this file; the result tells only whether Qt's own texts were
    // translated.
    delete käännös;
    return false;
  }
  return QCoreApplication::installTranslator(käännös);
}

}  // namespace sirutin
