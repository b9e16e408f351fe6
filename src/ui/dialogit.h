// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seam between the windows and the platform's modal pieces: the file
// dialogs, the message boxes and the beep. The application uses QtDialogit;
// tests script the answers.

#include <optional>

#include <QString>
#include <QStringList>

class QWidget;

namespace sirutin {

// The file types of both file dialogs: pairs of description and pattern,
// separated by '|'.
inline constexpr const char* kTiedostoSuodatin =
    "HEX-tiedostot (*.HEX)|*.hex|Muut tiedostot (*.*)|*.*";

class Dialogit {
 public:
  enum class Kuvake { Ei, Pysäytys };
  enum class Vastaus { Kyllä, Ei, Peruuta };

  virtual ~Dialogit() = default;

  // The Open dialog starting in `kansio` (the dialog's own choice when empty).
  // The chosen full file name, or nothing when the user cancelled or the
  // dialog failed.
  virtual std::optional<QString> AvaaTiedosto(QWidget* omistaja, const QString& kansio,
                                              const QString& suodatin) = 0;
  // The Save As dialog. It asks nothing about an existing file: the caller
  // asks its own question.
  virtual std::optional<QString> TallennaNimellä(QWidget* omistaja, const QString& kansio,
                                                 const QString& suodatin) = 0;
  // A message box with an OK button only.
  virtual void Ilmoitus(QWidget* omistaja, Kuvake kuvake, const QString& otsikko,
                        const QString& teksti) = 0;
  // A question with Yes, No and Cancel, Yes the default, no icon. Closing the
  // box counts as Cancel.
  virtual Vastaus Kysymys(QWidget* omistaja, const QString& otsikko, const QString& teksti) = 0;
  // A question with Yes and No only, No the default: nothing is done unless
  // the user says so. Closing the box counts as No.
  virtual Vastaus KylläTaiEi(QWidget* omistaja, const QString& otsikko, const QString& teksti) = 0;
  // The system beep.
  virtual void Piippaa() = 0;
};

// The filter text in Qt's form: one entry per pair, the description followed
// by the patterns in brackets, which the dialog hides (HideNameFilterDetails)
// so the user sees the description alone. "*.*" stands for every file, and on
// a case-sensitive file system a pattern also matches its upper-case form.
QStringList QtSuodattimet(const QString& suodatin, bool kirjainkokoMerkitsee);

// Whether file names differ by case on this platform.
bool KirjainkokoMerkitsee();

}  // namespace sirutin
