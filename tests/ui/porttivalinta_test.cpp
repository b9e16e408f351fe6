// SPDX-License-Identifier: GPL-3.0-or-later
// What the user sees of the port list and the captions: every entry readable
// in the open list and named in full by its tooltip, text typed into the edit
// field never taken for a choice, every caption whole in the font the window
// gets, and the window's manual page naming the entries the window offers.

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QRegularExpression>
#include <QStyle>

#include "device/ohjelmoi.h"
#include "ikkuna_testi.h"
#include "ui/form2.h"

namespace sirutin::testi {
namespace {

const QString kVilkku = QStringLiteral(SIRUTIN_TEST_DATA "/hex/vilkku_16f84.hex");

// --- The open list --------------------------------------------------------------

TEST_F(IkkunaTesti, AvattuListaOnPisimmänMerkinnänLevyinenJaVihjeetNimeävätLaitteen) {
  laitteet = {Laite("/dev/ttyUSB0")};
  ftdiLista.laitteet = {Ftdi("A50285BI"), Ftdi("FT5XK3QW")};
  Käynnistä();
  QComboBox* lista = Portit();
  const int suljettuna = lista->width();
  lista->showPopup();
  const QFontMetrics mitat(lista->view()->font());
  for (int i = 0; i < lista->count(); ++i) {
    EXPECT_GT(lista->view()->viewport()->width(), mitat.horizontalAdvance(lista->itemText(i)))
        << lista->itemText(i).toStdString();
  }
  lista->hidePopup();
  EXPECT_EQ(lista->width(), suljettuna);

  struct Vihje {
    int rivi;
    QString laite;
  };
  for (const Vihje& v :
       {Vihje{0, QString()}, Vihje{5, QStringLiteral("/dev/ttyUSB0")},
        Vihje{6, QStringLiteral("ftdi:A50285BI")}, Vihje{7, QStringLiteral("ftdi:FT5XK3QW")}}) {
    EXPECT_EQ(lista->itemData(v.rivi, Qt::ToolTipRole).toString(), v.laite) << v.rivi;
  }
#ifndef _WIN32
  EXPECT_EQ(lista->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("/dev/ttyS0"));
  EXPECT_EQ(lista->itemData(4, Qt::ToolTipRole).toString(), QStringLiteral("/dev/ttyS3"));
#endif

  // An adapter plugged in later gets its tooltip and its width too.
  ftdiLista.laitteet.push_back(Ftdi("PITKÄSARJANUMERO0123456789"));
  lista->showPopup();
  EXPECT_EQ(lista->itemData(8, Qt::ToolTipRole).toString(),
            QStringLiteral("ftdi:PITKÄSARJANUMERO0123456789"));
  EXPECT_GT(lista->view()->viewport()->width(), mitat.horizontalAdvance(lista->itemText(8)));
  lista->hidePopup();
}

// --- Typed text -----------------------------------------------------------------

struct Kirjoitettu {
  const char* nimi;
  const char* teksti;
};

class KirjoitettuTeksti : public IkkunaTesti, public ::testing::WithParamInterface<Kirjoitettu> {};

// Typed text chooses nothing: the field shows the chosen entry again when it
// is left, and a write says what it says for the chosen entry.
TEST_P(KirjoitettuTeksti, EiMuutaValintaaEikäViestiä) {
  laitteet = {Laite("/dev/ttyUSB0")};
  ftdiLista.laitteet = {Ftdi("A50285BI")};
  Tallenna("OletusMCU", "0");
  Form1& f = Käynnistä();
  dialogit.avattavat.push_back(kVilkku);
  Nappi("cmdTiedosto")->click();

  QLineEdit* kenttä = Portit()->lineEdit();
  kenttä->setFocus();
  kenttä->selectAll();
  QTest::keyClicks(kenttä, QString::fromUtf8(GetParam().teksti));
  QTest::keyClick(kenttä, Qt::Key_Enter);
  EXPECT_EQ(Portit()->currentText(), QStringLiteral("Ei valittu"));
  EXPECT_EQ(f.tila().PorttiNumero, 0);
  EXPECT_TRUE(portti->commPortit.empty());

  // Typed again and the write clicked without leaving the field.
  QTest::keyClicks(kenttä, QString::fromUtf8(GetParam().teksti));
  Nappi("cmdOhjelmoi")->click();
  EXPECT_EQ(dialogit.Virheet(), std::vector<QString>{QString::fromUtf8(kValittuPorttiEiKäy)});
  EXPECT_EQ(Portit()->currentText(), QStringLiteral("Ei valittu"));
  EXPECT_TRUE(portti->avaukset.empty());
}

INSTANTIATE_TEST_SUITE_P(Portit, KirjoitettuTeksti,
                         ::testing::Values(Kirjoitettu{"Com1", "COM1"},
                                           Kirjoitettu{"UsbLaite", "/dev/ttyUSB0"},
                                           Kirjoitettu{"FtdiNimi", "ftdi:A50285BI"},
                                           Kirjoitettu{"FtdiMerkinta", "FTDI A50285BI (nopea)"},
                                           Kirjoitettu{"Roskaa", "xyz"}),
                         [](const auto& info) { return std::string(info.param.nimi); });

// --- Captions -------------------------------------------------------------------

// Whether the text of a control that shows one fits its width; `syy` says
// what it needs and has.
bool MahtuuTeksti(const QWidget* w, QString* syy) {
  int tarve = 0;
  if (const auto* nappi = qobject_cast<const QAbstractButton*>(w)) {
    tarve = w->fontMetrics().horizontalAdvance(QString(nappi->text()).remove(QLatin1Char('&')));
    if (!qobject_cast<const QPushButton*>(w)) {
      // A check box or option button: the box and the gap before the text.
      tarve += w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
               w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
    }
  } else if (const auto* nimiö = qobject_cast<const QLabel*>(w)) {
    tarve = w->fontMetrics().horizontalAdvance(nimiö->text());
  } else if (const auto* kehys = qobject_cast<const QGroupBox*>(w)) {
    tarve = w->fontMetrics().horizontalAdvance(kehys->title());
  } else {
    return true;
  }
  *syy = QStringLiteral("%1 wants %2 px, has %3 px (%4)")
             .arg(w->objectName())
             .arg(tarve)
             .arg(w->width())
             .arg(QFontInfo(w->font()).family());
  return tarve <= w->width();
}

TEST_F(IkkunaTesti, JokainenTekstiMahtuuPaikalleenSaadullaFontilla) {
  Form1& f = Käynnistä();
  Form2 edistyminen(f.tila(), &f);
  edistyminen.NäytäKorjaukset(true);
  edistyminen.AsetaKorjaukset("9999");
  int tekstejä = 0;
  for (QWidget* ikkuna : {static_cast<QWidget*>(&f), static_cast<QWidget*>(&edistyminen)}) {
    for (QWidget* w : ikkuna->findChildren<QWidget*>()) {
      if (w->objectName().isEmpty()) continue;
      // The font asked for is the font drawn: Arial or its metric twin.
      const QString kasvo = QFontInfo(w->font()).family();
      EXPECT_TRUE(kasvo == QStringLiteral("Arial") || kasvo == QStringLiteral("Liberation Sans"))
          << w->objectName().toStdString() << ": " << kasvo.toStdString();
      QString syy;
      EXPECT_TRUE(MahtuuTeksti(w, &syy)) << syy.toStdString();
      if (!syy.isEmpty()) ++tekstejä;
    }
  }
  EXPECT_GE(tekstejä, 20);
}

// --- The manual page ------------------------------------------------------------

// The window's manual page as text: groff's \- as a minus sign, font changes
// left out.
QString IkkunanOhjesivu() {
  QFile sivu(QStringLiteral(SIRUTIN_DATA "/man/sirutin.1"));
  if (!sivu.open(QIODevice::ReadOnly)) return {};
  QString teksti = QString::fromUtf8(sivu.readAll());
  teksti.replace(QStringLiteral("\\-"), QStringLiteral("-"));
  teksti.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
  return teksti;
}

// Every entry the window offers, and the device each opens, is named on the
// page: the fixed entries, a serial adapter of each kind and an FTDI
// adapter's fast entry as the window writes them.
TEST_F(IkkunaTesti, OhjesivuNimeääIkkunanPorttilistanMerkinnät) {
  const QString sivu = IkkunanOhjesivu();
  ASSERT_FALSE(sivu.isEmpty());
  laitteet = {Laite("/dev/ttyUSB0"), Laite("/dev/ttyACM0")};
  ftdiLista.laitteet = {Ftdi("SARJANUMERO")};
  Käynnistä();
  QComboBox* lista = Portit();
  ASSERT_EQ(lista->count(), 8);
  for (int i = 0; i < lista->count(); ++i) {
    EXPECT_TRUE(sivu.contains(lista->itemText(i))) << lista->itemText(i).toStdString();
    const QString laite = lista->itemData(i, Qt::ToolTipRole).toString();
    EXPECT_TRUE(sivu.contains(laite)) << laite.toStdString();
  }
}

}  // namespace
}  // namespace sirutin::testi
