// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window on the offscreen platform with everything it talks to
// replaced: the simulated chip behind a recording port, a test clock (a full
// write runs in test time), scripted dialogs, a settings store in a
// temporary INI file, and device lists and FTDI adapters of the test's own.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "link/ftdi_laite.h"
#include "link/kello.h"
#include "link/portti.h"
#include "sim/simuloitu_siru.h"
#include "testi_dialogit.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/porttiluettelo.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace sirutin::testi {
namespace {

// The test cases of a table print as their names.
template <class Tapaus>
requires requires(const Tapaus& t) {
  std::string(t.nimi);
}
void PrintTo(const Tapaus& tapaus, std::ostream* os) {
  *os << tapaus.nimi;
}

}  // namespace

// A serial device entry of the port list: shown as its path.
inline Porttimerkintä Laite(const char* polku) {
  return {QString::fromUtf8(polku), QString::fromUtf8(polku)};
}

// The entries of a drop-down list as it shows them.
inline QStringList Rivit(QComboBox* lista) {
  QStringList rivit;
  for (int i = 0; i < lista->count(); ++i) rivit << lista->itemText(i);
  return rivit;
}

// `siru` holds every word and byte of the loaded images.
inline void SirullaKuva(const SimuloituSiru& siru, const OhjelmoijaTila& tila) {
  EXPECT_TRUE(siru.Rikkeet().empty()) << siru.Rikkeet().front();
  int sanoja = 0;
  for (int i = 0; i <= tila.OhjelmaLoppu; ++i) {
    if (!tila.OhjelmaMuisti[i].Asetettu) continue;
    EXPECT_EQ(siru.OhjelmaSana(i), tila.OhjelmaMuisti[i].Arvo) << i;
    ++sanoja;
  }
  EXPECT_GT(sanoja, 5);
  for (int j : {0, 1, 2, 3, 7}) {
    ASSERT_TRUE(tila.KonfigMuisti[j].Asetettu) << j;
    EXPECT_EQ(siru.KonfigSana(0x2000 + j), tila.KonfigMuisti[j].Arvo) << j;
  }
  ASSERT_GT(tila.DataMaara, 0);
  for (int h = 0; h < tila.DataMaara; ++h) {
    EXPECT_EQ(siru.DataTavu(h), tila.DataMuisti[h].Arvo & 0xFF) << h;
  }
}

// The user chooses entry `i` from the drop-down list with the mouse.
inline void ValitseHiirellä(QComboBox* lista, int i) {
  lista->showPopup();
  QAbstractItemView* näkymä = lista->view();
  const QRect rivi = näkymä->visualRect(näkymä->model()->index(i, 0));
  QTest::mouseClick(näkymä->viewport(), Qt::LeftButton, {}, rivi.center());
}

// The test clock, with a look-in at every nap of a wait. A simulated FTDI
// adapter moves it by the time its transfers take.
class KuunneltuKello final : public SiirrettäväKello {
 public:
  uint32_t GetTickCount() override { return kello_.GetTickCount(); }
  void Torku(uint32_t jäljellä) override {
    if (torkkuessa) torkkuessa();
    kello_.Torku(jäljellä);
  }
  void Siirrä(uint32_t ms) override { kello_.Siirrä(ms); }

  std::function<void()> torkkuessa;

 private:
  TestiKello kello_;
};

// The simulated chip, with the port numbers it was opened with and the
// devices that the window named for them.
class TestiPortti final : public Portti {
 public:
  TestiPortti(Malli malli, Kello& kello, Form1::Laitenimi laitenimi)
      : siru(malli, kello), laitenimi_(std::move(laitenimi)) {}

  SimuloituSiru siru;
  std::vector<int16_t> commPortit;          // every CommPort call
  std::vector<int16_t> avaukset;            // the number at every successful opening
  std::vector<std::string> avatutLaitteet;  // the device named at every successful opening
  int sulkemisia = 0;

  bool PortOpen() const override { return siru.PortOpen(); }
  bool Avaa() override {
    const bool auki = siru.Avaa();
    if (auki) {
      avaukset.push_back(numero_);
      avatutLaitteet.push_back(laitenimi_(numero_));
    }
    return auki;
  }
  void Sulje() override {
    if (siru.PortOpen()) ++sulkemisia;
    siru.Sulje();
  }
  void CommPort(int16_t numero) override {
    numero_ = numero;
    commPortit.push_back(numero);
    siru.CommPort(numero);
  }
  void RTSEnable(bool päällä) override { siru.RTSEnable(päällä); }
  void DTREnable(bool päällä) override { siru.DTREnable(päällä); }
  bool CTSHolding() override { return siru.CTSHolding(); }
  bool Output() override { return siru.Output(); }
  bool OdotaLähetys() override { return siru.OdotaLähetys(); }
  bool LinjaVika() const override { return siru.LinjaVika(); }
  std::string Syy() const override { return siru.Syy(); }

 private:
  Form1::Laitenimi laitenimi_;
  int16_t numero_ = 0;
};

// The FTDI adapters on the bus, as the window's FTDI list sees them. The
// list is never opened for use.
class FtdiLista final : public FtdiLaite {
 public:
  std::vector<FtdiTieto> laitteet;
  int virhe = 0;  // negative: the listing fails with this
  int kyselyjä = 0;

  int Luettele(std::vector<FtdiTieto>& tulos) override {
    ++kyselyjä;
    tulos = laitteet;
    return virhe < 0 ? virhe : static_cast<int>(tulos.size());
  }
  int Avaa(const std::string& sarjanumero) override {
    ADD_FAILURE() << "the list's adapter was opened: " << sarjanumero;
    return ftdi_koodi::kEiLöydy;
  }
  void Sulje() override {}
  int AsetaBittitila(uint8_t, uint8_t) override { return Käyttö(); }
  int AsetaNopeus(int) override { return Käyttö(); }
  int AsetaLatenssi(uint8_t) override { return Käyttö(); }
  int TyhjennäLuku() override { return Käyttö(); }
  int Vaihda(const uint8_t*, int, uint8_t*, int) override { return Käyttö(); }
  int UsbVirhe() const override { return 0; }
  std::string Teksti() const override { return "listing only"; }

 private:
  static int Käyttö() {
    ADD_FAILURE() << "the list's adapter was used";
    return -1;
  }
};

// An adapter as Luettele gives it.
inline FtdiTieto Ftdi(const char* sarjanumero) {
  return {sarjanumero, "FT232R USB UART", 1, 7, true};
}

class IkkunaTesti : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kansio.isValid());
    asetukset = std::make_unique<QSettings>(kansio.filePath(QStringLiteral("asetukset.ini")),
                                            QSettings::IniFormat);
  }

  void TearDown() override {
    ikkuna.reset();
    // No progress window may outlive its operation.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      EXPECT_NE(w->objectName(), QStringLiteral("Form2")) << "a progress window was left open";
    }
  }

  // A stored setting, as text.
  void Tallenna(const char* avain, const QString& arvo) {
    asetukset->setValue(QStringLiteral("Asetukset/") + QLatin1String(avain), arvo);
    asetukset->sync();
  }

  // The settings as a fresh store reads them from the file.
  std::unique_ptr<QSettings> LuettuVarasto() const {
    return std::make_unique<QSettings>(kansio.filePath(QStringLiteral("asetukset.ini")),
                                       QSettings::IniFormat);
  }

  Form1& Käynnistä() {
    auto tehdas = [this](Form1::Laitenimi laitenimi) -> std::unique_ptr<Portti> {
      if (porttiTehdas) return porttiTehdas(std::move(laitenimi));
      auto p = std::make_unique<TestiPortti>(malli, kello, std::move(laitenimi));
      portti = p.get();
      return p;
    };
    Form1::Palvelut palvelut{tehdas,
                             kello,
                             dialogit,
                             *asetukset,
                             {[this] {
                                ++laitekyselyjä;
                                return laitteet;
                              },
                              [this] { return FtdiSovittimet(ftdiLista); }},
                             ftdiTehdas};
    ikkuna = std::make_unique<Form1>(palvelut);
    ikkuna->show();
    return *ikkuna;
  }

  template <class T>
  T* Löydä(const char* nimi) const {
    T* w = ikkuna->findChild<T*>(QString::fromUtf8(nimi));
    EXPECT_NE(w, nullptr) << nimi;
    return w;
  }
  QPushButton* Nappi(const char* nimi) const { return Löydä<QPushButton>(nimi); }
  QCheckBox* Valinta(const char* nimi) const { return Löydä<QCheckBox>(nimi); }
  QRadioButton* Optio(const char* nimi) const { return Löydä<QRadioButton>(nimi); }
  QLineEdit* Teksti(const char* nimi) const { return Löydä<QLineEdit>(nimi); }
  QComboBox* Portit() const { return Löydä<QComboBox>("cmbPortti"); }

  // A full path in the test's temporary folder.
  QString Polku(const char* nimi) const { return kansio.filePath(QString::fromUtf8(nimi)); }

  // Runs `toimi` at every point where the running operation lets events
  // run, until it returns true.
  void KunTapahtumat(std::function<bool()> toimi) {
    auto* ajastin = new QTimer(ikkuna.get());
    ajastin->setInterval(0);
    QObject::connect(ajastin, &QTimer::timeout, ajastin, [ajastin, toimi] {
      if (toimi()) ajastin->stop();
    });
    ajastin->start();
  }

  QTemporaryDir kansio;
  std::unique_ptr<QSettings> asetukset;
  KuunneltuKello kello;
  TestiDialogit dialogit;
  Malli malli = Malli::PIC16F84;
  // The devices present, as the window's first device source lists them.
  std::vector<Porttimerkintä> laitteet;
  int laitekyselyjä = 0;
  // The FTDI adapters present, listed after them; the adapters that FTDI
  // entries open, when set.
  FtdiLista ftdiLista;
  std::function<std::unique_ptr<FtdiLaite>()> ftdiTehdas;
  // Another port in place of the simulated chip, when set.
  std::function<std::unique_ptr<Portti>(Form1::Laitenimi)> porttiTehdas;
  TestiPortti* portti = nullptr;  // owned by the window
  std::unique_ptr<Form1> ikkuna;
};

}  // namespace sirutin::testi
