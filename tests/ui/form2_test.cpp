// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window on its own: its design state, what the main window's
// progress calls do to it, and its one button.

#include <QCloseEvent>
#include <QFontInfo>
#include <QTest>

#include "ikkuna_testi.h"

namespace sirutin::testi {
namespace {

class Form2Testi : public ::testing::Test {
 protected:
  template <class T>
  T* Osa(const char* nimi) {
    T* w = ikkuna.findChild<T*>(QString::fromUtf8(nimi));
    EXPECT_NE(w, nullptr) << nimi;
    return w;
  }

  OhjelmoijaTila tila;
  QWidget omistaja;
  Form2 ikkuna{tila, &omistaja};
};

TEST_F(Form2Testi, AlkutilaJaUlkoasu) {
  ikkuna.show();
  EXPECT_EQ(Osa<QLabel>("lblProsentti")->text(), QStringLiteral("0%"));
  EXPECT_TRUE(Osa<QLabel>("lblProsentti")->alignment() & Qt::AlignHCenter);
  QProgressBar* palkki = Osa<QProgressBar>("prbVaihe");
  EXPECT_EQ(palkki->minimum(), 0);
  EXPECT_EQ(palkki->maximum(), 100);
  EXPECT_EQ(palkki->value(), 0);
  EXPECT_EQ(palkki->orientation(), Qt::Horizontal);
  EXPECT_EQ(Osa<QPushButton>("cmdKeskeytä")->text(), QStringLiteral("&Keskeytä kirjoitus"));
  EXPECT_FALSE(Osa<QLabel>("lblVirheLabel")->isVisible());
  EXPECT_EQ(Osa<QLabel>("lblVirheLabel")->text(), QStringLiteral("Korjauksia:"));
  EXPECT_TRUE(Osa<QLabel>("lblVirhe")->isVisible());
  EXPECT_TRUE(Osa<QLabel>("lblVirhe")->text().isEmpty());

  // Fonts: the window's Arial 8.25, the labels 9.75, the correction labels
  // bold, the count pure red.
  EXPECT_DOUBLE_EQ(Osa<QPushButton>("cmdKeskeytä")->font().pointSizeF(), 8.25);
  EXPECT_DOUBLE_EQ(Osa<QLabel>("lblProsentti")->font().pointSizeF(), 9.75);
  EXPECT_FALSE(Osa<QLabel>("lblProsentti")->font().bold());
  for (const char* n : {"lblVirheLabel", "lblVirhe"}) {
    EXPECT_DOUBLE_EQ(Osa<QLabel>(n)->font().pointSizeF(), 9.75) << n;
    EXPECT_TRUE(Osa<QLabel>(n)->font().bold()) << n;
    EXPECT_EQ(Osa<QLabel>(n)->font().family(), QStringLiteral("Arial")) << n;
  }
  EXPECT_EQ(Osa<QLabel>("lblVirhe")->palette().color(QPalette::WindowText), QColor(255, 0, 0));

  // No title bar and so no control box, an empty title, the hourglass; a
  // window of its own, owned by the main window.
  EXPECT_TRUE(ikkuna.isWindow());
  EXPECT_EQ(ikkuna.parentWidget(), &omistaja);
  EXPECT_TRUE(ikkuna.windowTitle().isEmpty());
  EXPECT_TRUE(ikkuna.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(ikkuna.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(ikkuna.windowFlags() & Qt::WindowMinMaxButtonsHint);
  EXPECT_FALSE(ikkuna.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(ikkuna.cursor().shape(), Qt::WaitCursor);
}

TEST_F(Form2Testi, PalkkiHylkääArvotAlueenUlkopuolelta) {
  QProgressBar* palkki = Osa<QProgressBar>("prbVaihe");
  ikkuna.AsetaPalkinMaksimi(16);
  ikkuna.AsetaPalkinArvo(5);
  EXPECT_EQ(palkki->value(), 5);
  ikkuna.AsetaPalkinArvo(17);  // beyond the maximum: refused
  EXPECT_EQ(palkki->value(), 5);
  ikkuna.AsetaPalkinArvo(-1);
  EXPECT_EQ(palkki->value(), 5);
  // A maximum at the minimum is refused: the bar keeps its range.
  ikkuna.AsetaPalkinMaksimi(0);
  EXPECT_EQ(palkki->maximum(), 16);
  // Preparing again with the same maximum keeps the bar where it was.
  ikkuna.AsetaPalkinMaksimi(16);
  EXPECT_EQ(palkki->value(), 5);

  ikkuna.AsetaProsentti("101%");
  EXPECT_EQ(Osa<QLabel>("lblProsentti")->text(), QStringLiteral("101%"));
  ikkuna.AsetaPainike("Keskeytä luku");
  EXPECT_EQ(Osa<QPushButton>("cmdKeskeytä")->text(), QStringLiteral("Keskeytä luku"));
}

TEST_F(Form2Testi, KorjaustenNäyttö) {
  ikkuna.show();
  ikkuna.NäytäKorjaukset(false);
  EXPECT_FALSE(Osa<QLabel>("lblVirheLabel")->isVisible());
  EXPECT_FALSE(Osa<QLabel>("lblVirhe")->isVisible());
  ikkuna.NäytäKorjaukset(true);
  ikkuna.AsetaKorjaukset("2");
  EXPECT_TRUE(Osa<QLabel>("lblVirheLabel")->isVisible());
  EXPECT_TRUE(Osa<QLabel>("lblVirhe")->isVisible());
  EXPECT_EQ(Osa<QLabel>("lblVirhe")->text(), QStringLiteral("2"));
}

TEST_F(Form2Testi, PainikeAsettaaVainKeskeytyksen) {
  ikkuna.show();
  QPushButton* nappi = Osa<QPushButton>("cmdKeskeytä");
  const QString teksti = nappi->text();
  QTest::mouseClick(nappi, Qt::LeftButton);
  EXPECT_TRUE(tila.Keskeytys);
  EXPECT_TRUE(ikkuna.isVisible());
  EXPECT_TRUE(nappi->isEnabled());
  EXPECT_EQ(nappi->text(), teksti);
  // A second click only sets the flag again.
  tila.Keskeytys = false;
  QTest::mouseClick(nappi, Qt::LeftButton);
  EXPECT_TRUE(tila.Keskeytys);
  EXPECT_TRUE(ikkuna.isVisible());
}

TEST_F(Form2Testi, IkkunaaEiVoiSulkeaItse) {
  ikkuna.show();
  EXPECT_FALSE(ikkuna.close());
  EXPECT_TRUE(ikkuna.isVisible());
  EXPECT_FALSE(tila.Keskeytys);
}

// With no progress window the main window's progress calls do nothing.
TEST_F(IkkunaTesti, EdistymiskutsutIlmanEdistymisikkunaa) {
  Form1& f = Käynnistä();
  f.AsetaPalkinMaksimi(10);
  f.AsetaPalkinArvo(3);
  f.AsetaProsentti("30%");
  f.AsetaPainike("Keskeytä luku");
  f.NäytäKorjaukset(true);
  f.AsetaKorjaukset("1");
  f.SuljeEdistyminen();
  EXPECT_EQ(f.edistyminen(), nullptr);
}

}  // namespace
}  // namespace sirutin::testi
