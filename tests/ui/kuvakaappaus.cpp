// Shows both windows for the documentation's screenshot: the main window with
// a file loaded, and the progress window below it in the middle of a write
// with two corrected words. Not part of the application.
//
//   sirutin-kuvakaappaus            stays open (capture the screen, then end it)
//   sirutin-kuvakaappaus KANSIO     writes KANSIO/form1.png and form2.png and ends

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "link/kello.h"
#include "sim/simuloitu_siru.h"
#include "ui/dialogit.h"
#include "ui/form1.h"
#include "ui/form2.h"

namespace {

// Opens the given file; every other dialog is cancelled and nothing is shown.
class KuvanDialogit final : public sirutin::Dialogit {
 public:
  explicit KuvanDialogit(QString tiedosto) : tiedosto_(std::move(tiedosto)) {}
  std::optional<QString> AvaaTiedosto(QWidget*, const QString&, const QString&) override {
    return tiedosto_;
  }
  std::optional<QString> TallennaNimellä(QWidget*, const QString&, const QString&) override {
    return std::nullopt;
  }
  void Ilmoitus(QWidget*, Kuvake, const QString&, const QString& teksti) override {
    std::fprintf(stderr, "%s\n", teksti.toUtf8().constData());
  }
  Vastaus Kysymys(QWidget*, const QString&, const QString&) override { return Vastaus::Peruuta; }
  void Piippaa() override {}

 private:
  QString tiedosto_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication sovellus(argc, argv);
  const QString kohde = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

  QTemporaryDir kansio;
  QSettings asetukset(kansio.filePath(QStringLiteral("asetukset.ini")), QSettings::IniFormat);
  asetukset.setValue(QStringLiteral("Asetukset/Sarjaportti"), QStringLiteral("1"));
  asetukset.setValue(QStringLiteral("Asetukset/OletusMCU"), QStringLiteral("0"));
  sirutin::TestiKello kello;
  KuvanDialogit dialogit(QStringLiteral(SIRUTIN_TEST_DATA "/hex/vilkku_16f84.hex"));
  sirutin::Form1 form1({[&kello] {
                          return std::make_unique<sirutin::SimuloituSiru>(sirutin::Malli::PIC16F84,
                                                                          kello);
                        },
                        kello, dialogit, asetukset});
  form1.move(40, 40);
  form1.show();
  form1.findChild<QPushButton*>(QStringLiteral("cmdTiedosto"))->click();

  sirutin::OhjelmoijaTila tila;
  sirutin::Form2 form2(tila);
  form2.AsetaPalkinMaksimi(100);
  form2.AsetaPalkinArvo(42);
  form2.AsetaProsentti("42%");
  form2.AsetaPainike("Keskeytä kirjoitus");
  form2.NäytäKorjaukset(true);
  form2.AsetaKorjaukset("2");
  form2.move(40 + (form1.width() - form2.width()) / 2, 40 + form1.height() + 50);
  form2.show();

  if (!kohde.isEmpty()) {
    QTimer::singleShot(200, [&] {
      const bool kunnossa = form1.grab().save(QDir(kohde).filePath(QStringLiteral("form1.png"))) &&
                            form2.grab().save(QDir(kohde).filePath(QStringLiteral("form2.png")));
      QApplication::exit(kunnossa ? 0 : 1);
    });
  } else {
    std::printf("shown\n");
    std::fflush(stdout);
  }
  return QApplication::exec();
}
