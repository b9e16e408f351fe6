// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/form2.h"

#include <qdrawutil.h>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include "ui/geometria.h"
#include "ui/x11_otsikko.h"

namespace sirutin {

Form2::Form2(OhjelmoijaTila& tila, QWidget* omistaja)
    // A dialog-type window: X11 window managers keep a window above its owner
    // only when it is marked transient for it, and Qt marks dialog, tool and
    // popup windows so, not plain ones.
    : QWidget(omistaja, Qt::Dialog | Qt::FramelessWindowHint), tila_(tila) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QString());
  setFont(ArialFontti(8.25, false));
  setCursor(Qt::WaitCursor);
  const double dpi = NäytönDpi();
  resize(Pikseleiksi(geometria::kForm2Alue, dpi).size());

  lblProsentti_ = new QLabel(QStringLiteral("0%"), this);
  lblProsentti_->setObjectName(QStringLiteral("lblProsentti"));
  lblProsentti_->setFont(ArialFontti(9.75, false));
  lblProsentti_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  prbVaihe_ = new QProgressBar(this);
  prbVaihe_->setObjectName(QStringLiteral("prbVaihe"));
  prbVaihe_->setOrientation(Qt::Horizontal);
  prbVaihe_->setRange(0, 100);
  prbVaihe_->setValue(0);
  prbVaihe_->setTextVisible(false);

  cmdKeskeytä_ = new QPushButton(QStringLiteral("&Keskeytä kirjoitus"), this);
  cmdKeskeytä_->setObjectName(QStringLiteral("cmdKeskeytä"));
  cmdKeskeytä_->setAutoDefault(false);
  connect(cmdKeskeytä_, &QPushButton::clicked, this, [this] { cmdKeskeytäClick(); });

  lblVirheLabel_ = new QLabel(QStringLiteral("Korjauksia:"), this);
  lblVirheLabel_->setObjectName(QStringLiteral("lblVirheLabel"));
  lblVirheLabel_->setFont(ArialFontti(9.75, true));
  lblVirheLabel_->setVisible(false);

  lblVirhe_ = new QLabel(this);
  lblVirhe_->setObjectName(QStringLiteral("lblVirhe"));
  lblVirhe_->setFont(ArialFontti(9.75, true));
  QPalette punainen = lblVirhe_->palette();
  punainen.setColor(QPalette::WindowText, QColor(255, 0, 0));
  lblVirhe_->setPalette(punainen);

  Sijoita(this, geometria::kForm2, dpi);
  // Untitled for the task switcher too, or it lists a second "Sirutin". The
  // native window is made now, before it is shown; create(), not winId(),
  // which would make every control of the owner window native as well.
  create();
  TyhjäX11Otsikko(*windowHandle());
}

void Form2::Keskitä(const QWidget& keskelle) {
  // Client area on client area: setGeometry places the inside of the window,
  // whatever frames the window manager adds around the two.
  QRect alue(QPoint(0, 0), size());
  alue.moveCenter(keskelle.geometry().center());
  setGeometry(alue);
}

void Form2::AsetaPalkinMaksimi(int maksimi) {
  // The bar takes no maximum at or below its minimum (0): such a value is
  // refused and the bar keeps its range.
  if (maksimi <= prbVaihe_->minimum()) return;
  prbVaihe_->setMaximum(maksimi);
}

void Form2::AsetaPalkinArvo(int arvo) {
  // QProgressBar ignores a value outside its range, as a refused value should.
  prbVaihe_->setValue(arvo);
}

void Form2::AsetaProsentti(const std::string& teksti) {
  lblProsentti_->setText(QString::fromStdString(teksti));
}

void Form2::AsetaPainike(const std::string& teksti) {
  cmdKeskeytä_->setText(QString::fromStdString(teksti));
}

void Form2::NäytäKorjaukset(bool näkyvissä) {
  lblVirheLabel_->setVisible(näkyvissä);
  lblVirhe_->setVisible(näkyvissä);
}

void Form2::AsetaKorjaukset(const std::string& teksti) {
  lblVirhe_->setText(QString::fromStdString(teksti));
}

void Form2::paintEvent(QPaintEvent*) {
  // Without the window manager's frame the window draws its own raised edge,
  // inside the client area's margin (the controls start 8 pixels in).
  QPainter p(this);
  qDrawWinPanel(&p, rect(), palette(), false);
}

void Form2::closeEvent(QCloseEvent* tapahtuma) {
  tapahtuma->ignore();
}

void Form2::cmdKeskeytäClick() {
  tila_.Keskeytys = true;
}

}  // namespace sirutin
