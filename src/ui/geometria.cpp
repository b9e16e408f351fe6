// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/geometria.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace sirutin {

// Turns the twip tables of the windows into pixel geometry and fonts, and applies a table to the
// controls of a window. Placement and tab order both look a control up by its object name, so the
// names must be set before either runs. Each edge and size is rounded on its own: 4095 twips give
// 273 pixels at 96 dpi, and 255 twips give 21 (from 21.25) at 120 dpi.
int Pikseleiksi(int twips, double dpi) {
  return static_cast<int>(std::lround(twips * dpi / geometria::kTwipsTuumalla));
}

QRect Pikseleiksi(const Twips& paikka, double dpi) {
  return QRect(Pikseleiksi(paikka.vasen, dpi), Pikseleiksi(paikka.ylä, dpi),
               Pikseleiksi(paikka.leveys, dpi), Pikseleiksi(paikka.korkeus, dpi));
}

QFont ArialFontti(double pisteet, bool lihava) {
  QFont fontti(QStringLiteral("Arial"));
  fontti.setPointSizeF(pisteet);
  fontti.setBold(lihava);
  return fontti;
}

double NäytönDpi() {
  const QScreen* näyttö = QGuiApplication::primaryScreen();
  // A zero figure from the screen would shrink every place to nothing, so it counts as no screen.
  if (näyttö == nullptr || näyttö->logicalDotsPerInch() <= 0) return geometria::kPerusDpi;
  return näyttö->logicalDotsPerInch();
}

namespace {

QString Nimi(const Ohjain& o) {
  // The length is passed along because a string_view need not end in a null; UTF-8 keeps names
  // such as "cmdKeskeytä" intact.
  return QString::fromUtf8(o.nimi.data(), static_cast<qsizetype>(o.nimi.size()));
}

[[noreturn]] void Puuttuu(std::string_view nimi) {
  // A control of the table missing from the window is a programming error.
  std::fprintf(stderr, "sirutin: no control named %.*s\n", static_cast<int>(nimi.size()),
               nimi.data());
  std::abort();
}

}  // namespace

void Sijoita(QWidget* ikkuna, std::span<const Ohjain> taulu, double dpi) {
  for (const Ohjain& o : taulu) {
    auto* ohjain = ikkuna->findChild<QWidget*>(Nimi(o));
    if (ohjain == nullptr) Puuttuu(o.nimi);
    ohjain->setGeometry(Pikseleiksi(o.paikka, dpi));
  }
}

void AsetaTabJärjestys(QWidget* ikkuna, std::span<const Ohjain> taulu) {
  // The table is read-only and not in tab order (cmdTiedosto, position 0, is its twentieth entry),
  // so a copy is sorted.
  std::vector<Ohjain> järjestys(taulu.begin(), taulu.end());
  std::sort(järjestys.begin(), järjestys.end(),
            [](const Ohjain& a, const Ohjain& b) { return a.tab < b.tab; });
  QWidget* edellinen = nullptr;
  for (const Ohjain& o : järjestys) {
    auto* w = ikkuna->findChild<QWidget*>(Nimi(o));
    // Unlike in Sijoita, a missing control is passed over here; edellinen stays put, which links
    // the neighbours of a skipped entry directly.
    if (w == nullptr || (w->focusPolicy() & Qt::TabFocus) == 0) continue;
    if (edellinen != nullptr) QWidget::setTabOrder(edellinen, w);
    edellinen = w;
  }
}

}  // namespace sirutin
