// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The platform's own file dialogs, message boxes and beep.

#include <memory>

#include "ui/dialogit.h"

class QCoreApplication;
class QFileDialog;
class QMessageBox;

namespace sirutin {

class QtDialogit final : public Dialogit {
 public:
  std::optional<QString> AvaaTiedosto(QWidget* omistaja, const QString& kansio,
                                      const QString& suodatin) override;
  std::optional<QString> TallennaNimellä(QWidget* omistaja, const QString& kansio,
                                         const QString& suodatin) override;
  void Ilmoitus(QWidget* omistaja, Kuvake kuvake, const QString& otsikko,
                const QString& teksti) override;
  Vastaus Kysymys(QWidget* omistaja, const QString& otsikko, const QString& teksti) override;
  Vastaus KylläTaiEi(QWidget* omistaja, const QString& otsikko, const QString& teksti) override;
  void Piippaa() override;
};

// The message boxes as the window shows them, not yet run: a notice (OK
// only) and the overwrite question (Yes, No, Cancel; Yes the default).
std::unique_ptr<QMessageBox> TeeIlmoitus(QWidget* omistaja, Dialogit::Kuvake kuvake,
                                         const QString& otsikko, const QString& teksti);
std::unique_ptr<QMessageBox> TeeKysymys(QWidget* omistaja, const QString& otsikko,
                                        const QString& teksti);
// The question with Yes and No only, No the default and the answer to Esc.
std::unique_ptr<QMessageBox> TeeKylläTaiEi(QWidget* omistaja, const QString& otsikko,
                                           const QString& teksti);

// Loads Qt's own Finnish texts (file dialogs) and makes Finnish the default
// locale. False when the translation is not installed; the program's own
// texts are Finnish either way.
bool AsennaSuomi(QCoreApplication& sovellus);

// The file dialog as the two commands set it up, not yet run.
std::unique_ptr<QFileDialog> TeeTiedostoDialogi(QWidget* omistaja, bool tallennus,
                                                const QString& kansio, const QString& suodatin);

}  // namespace sirutin
