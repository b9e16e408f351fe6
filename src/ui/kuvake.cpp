// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kuvake.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace sirutin {

namespace {

// Colours of the 16-colour palette; nothing else is drawn, and antialiasing
// stays off so that no blended shades appear.
const QColor kMusta(0, 0, 0);
const QColor kTummanHarmaa(128, 128, 128);
const QColor kHopea(192, 192, 192);
const QColor kKeltainen(255, 255, 0);

QPixmap Piirrä(int koko) {
  QImage kuva(koko, koko, QImage::Format_ARGB32);
  kuva.fill(Qt::transparent);
  QPainter p(&kuva);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  // Everything is laid out on a 32-pixel grid; the small icon halves it.
  const int s = koko / 16;  // 2 at 32, 1 at 16
  auto ruutu = [&](int x, int y, int l, int k, const QColor& väri) {
    p.fillRect(x * s / 2, y * s / 2, l * s / 2, k * s / 2, väri);
  };

  // Pins: seven a side on the large icon, four on the small one.
  const int nastoja = koko == 32 ? 7 : 4;
  const int väli = koko == 32 ? 4 : 6;
  const int alku = koko == 32 ? 4 : 5;
  for (int i = 0; i < nastoja; ++i) {
    const int y = alku + i * väli;
    ruutu(4, y, 4, 2, kHopea);
    ruutu(24, y, 4, 2, kHopea);
  }
  // The package, its notch and a rim of dark grey.
  ruutu(8, 2, 16, 28, kTummanHarmaa);
  ruutu(9, 3, 14, 26, kMusta);
  ruutu(14, 3, 4, 2, kTummanHarmaa);

  // The bolt: the programming voltage going in.
  QPolygon salama;
  salama << QPoint(18, 5) << QPoint(11, 17) << QPoint(15, 17) << QPoint(12, 28) << QPoint(21, 13)
         << QPoint(17, 13) << QPoint(21, 5);
  for (QPoint& piste : salama) piste = QPoint(piste.x() * s / 2, piste.y() * s / 2);
  p.setBrush(kKeltainen);
  p.drawPolygon(salama);
  p.end();
  return QPixmap::fromImage(kuva);
}

}  // namespace

QIcon SirutinKuvake() {
  QIcon kuvake;
  kuvake.addPixmap(Piirrä(32));
  kuvake.addPixmap(Piirrä(16));
  return kuvake;
}

}  // namespace sirutin
