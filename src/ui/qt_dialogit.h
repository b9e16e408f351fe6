#pragma once
// The platform's own file dialogs, message boxes and beep.

#include <memory>

#include "ui/dialogit.h"

class QFileDialog;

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
  void Piippaa() override;
};

// The file dialog as the two commands set it up, not yet run.
std::unique_ptr<QFileDialog> TeeTiedostoDialogi(QWidget* omistaja, bool tallennus,
                                                const QString& kansio, const QString& suodatin);

}  // namespace sirutin
