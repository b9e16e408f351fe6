// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the windows for the documentation's screenshot and for trying them by
// hand under a real X server. Not part of the application.
//
//   sirutin-kuvakaappaus            the main window with a file loaded and the
//                                   progress window below it in the middle of
//                                   a write with two corrected words; stays
//                                   open (capture the screen, then end it)
//   sirutin-kuvakaappaus KANSIO     writes KANSIO/form1.png and form2.png and ends
//   sirutin-kuvakaappaus KANSIO LAITE
//                                   the same with the port list holding LAITE
//                                   (ftdi:A50285BI, /dev/ttyUSB0) and it chosen,
//                                   to see a long entry in the closed list
//   sirutin-kuvakaappaus --aja [TIEDOSTO]
//                                   the main window alone, on the simulated
//                                   16F84 in real time: its write button runs
//                                   a real write with its progress window and
//                                   final box
//
// The file shown is ~/vilkku.hex, copied there from the test data when
// missing, so that the name box shows no build folder; run it with HOME set to
// a scratch folder. --aja loads TIEDOSTO instead when it is given.

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "link/kello.h"
#include "sim/simuloitu_siru.h"
#include "ui/dialogit.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/porttiluettelo.h"
#include "ui/qt_dialogit.h"

namespace {

// Opens the given file; the Save As dialog and the question are cancelled.
// Messages go to standard error, and on screen when `näytä` is set.
class KuvanDialogit final : public sirutin::Dialogit {
 public:
  KuvanDialogit(QString tiedosto, bool näytä) : tiedosto_(std::move(tiedosto)), näytä_(näytä) {}
  std::optional<QString> AvaaTiedosto(QWidget*, const QString&, const QString&) override {
    return tiedosto_;
  }
  std::optional<QString> TallennaNimellä(QWidget*, const QString&, const QString&) override {
    return std::nullopt;
  }
  void Ilmoitus(QWidget* omistaja, Kuvake kuvake, const QString& otsikko,
                const QString& teksti) override {
    std::fprintf(stderr, "%s\n", teksti.toUtf8().constData());
    if (näytä_) oikeat_.Ilmoitus(omistaja, kuvake, otsikko, teksti);
  }
  Vastaus Kysymys(QWidget*, const QString&, const QString&) override { return Vastaus::Peruuta; }
  Vastaus KylläTaiEi(QWidget*, const QString&, const QString&) override { return Vastaus::Ei; }
  void Piippaa() override {}

 private:
  QString tiedosto_;
  bool näytä_;
  sirutin::QtDialogit oikeat_;
};

// ~/vilkku.hex, copied from the test data when it is not there yet.
QString KotikansionTiedosto() {
  const QString kohde = QDir::home().filePath(QStringLiteral("vilkku.hex"));
  if (!QFile::exists(kohde)) {
    QFile::copy(QStringLiteral(SIRUTIN_TEST_DATA "/hex/vilkku_16f84.hex"), kohde);
  }
  return kohde;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication sovellus(argc, argv);
  const QStringList argumentit = QApplication::arguments().mid(1);
  const bool aja = !argumentit.isEmpty() && argumentit[0] == QStringLiteral("--aja");
  const QString kohde = !aja && !argumentit.isEmpty() ? argumentit[0] : QString();
  const QString tiedosto = aja && argumentit.size() > 1 ? argumentit[1] : KotikansionTiedosto();
  const QString laite = !aja && argumentit.size() > 1 ? argumentit[1] : QString();

  QTemporaryDir kansio;
  QSettings asetukset(kansio.filePath(QStringLiteral("asetukset.ini")), QSettings::IniFormat);
  asetukset.setValue(QStringLiteral("Asetukset/Sarjaportti"),
                     laite.isEmpty() ? QStringLiteral("1") : laite);
  std::vector<sirutin::Porttilähde> lähteet;
  if (const std::optional<sirutin::Porttimerkintä> merkintä = sirutin::Merkintä(laite)) {
    lähteet.push_back([merkintä] { return std::vector<sirutin::Porttimerkintä>{*merkintä}; });
  }
  asetukset.setValue(QStringLiteral("Asetukset/OletusMCU"), QStringLiteral("0"));
  // The picture needs no time to pass; a write by hand runs at the real pace.
  sirutin::TestiKello testiKello;
  sirutin::TodellinenKello todellinenKello;
  sirutin::Kello& kello = aja ? static_cast<sirutin::Kello&>(todellinenKello) : testiKello;
  KuvanDialogit dialogit(tiedosto, aja);
  sirutin::Form1 form1({[&kello](sirutin::Form1::Laitenimi) {
                          return std::make_unique<sirutin::SimuloituSiru>(sirutin::Malli::PIC16F84,
                                                                          kello);
                        },
                        kello,
                        dialogit,
                        asetukset,
                        std::move(lähteet),
                        {}});
  if (!aja) form1.move(40, 40);
  form1.show();
  form1.findChild<QPushButton*>(QStringLiteral("cmdTiedosto"))->click();
  if (aja) {
    std::printf("shown\n");
    std::fflush(stdout);
    return QApplication::exec();
  }

  sirutin::OhjelmoijaTila tila;
  sirutin::Form2 form2(tila, &form1);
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
