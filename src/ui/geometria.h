// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows are laid out by absolute positions in twips (1/1440 inch), one
// table per window. Nothing is laid out again on resize: each control is
// placed once, converted from twips to pixels here and nowhere else.

#include <array>
#include <span>
#include <string_view>

#include <QFont>
#include <QRect>

class QWidget;

namespace sirutin {

// Left, top, width and height in twips: relative to the window's client area,
// or to the enclosing frame for the option buttons.
struct Twips {
  int vasen;
  int ylä;
  int leveys;
  int korkeus;
};

// One control: its object name, its place and its position in the keyboard
// focus order (-1 for a window without an order of its own).
struct Ohjain {
  std::string_view nimi;
  Twips paikka;
  int tab;
};

namespace geometria {

// At 96 dots per inch one pixel is 15 twips.
constexpr int kTwipsTuumalla = 1440;
constexpr double kPerusDpi = 96.0;

constexpr Twips kForm1Alue{0, 0, 4830, 4380};  // client area

constexpr std::array<Ohjain, 23> kForm1{{
    {"Label1", {120, 120, 1215, 255}, 1},         {"txtTiedosto", {120, 360, 4575, 375}, 3},
    {"Label2", {120, 840, 1215, 255}, 2},         {"txtTavut", {120, 1080, 1335, 375}, 4},
    {"Label3", {120, 1560, 1215, 255}, 9},        {"cmbPortti", {120, 1800, 1575, 330}, 8},
    {"Frame1", {1800, 960, 1455, 1455}, 10},      {"optPIC(0)", {120, 360, 855, 210}, 12},
    {"optPIC(1)", {120, 600, 1215, 210}, 13},     {"optPIC(2)", {120, 840, 1215, 210}, 19},
    {"optPIC(3)", {120, 1080, 1215, 210}, 20},    {"Frame2", {3480, 960, 1215, 1455}, 11},
    {"optOsk(0)", {120, 360, 975, 210}, 14},      {"optOsk(1)", {120, 600, 975, 210}, 15},
    {"optOsk(2)", {120, 840, 975, 210}, 17},      {"optOsk(3)", {120, 1080, 975, 210}, 16},
    {"chkVarmista", {120, 2520, 1575, 255}, 18},  {"chkKorjaus", {120, 2880, 1575, 255}, 22},
    {"chkWatchDog", {2520, 2520, 2055, 255}, 21}, {"cmdTiedosto", {120, 3240, 2055, 375}, 0},
    {"cmdLue", {2520, 3240, 2055, 375}, 7},       {"cmdOhjelmoi", {120, 3840, 2055, 375}, 6},
    {"cmdLoppu", {2520, 3840, 2055, 375}, 5},
}};

constexpr Twips kForm2Alue{0, 0, 4350, 1410};  // client area

constexpr std::array<Ohjain, 5> kForm2{{
    {"lblProsentti", {120, 120, 4095, 255}, -1},
    {"prbVaihe", {120, 480, 4095, 375}, -1},
    {"cmdKeskeytä", {2160, 960, 2055, 375}, -1},
    {"lblVirheLabel", {120, 1080, 1215, 255}, -1},
    {"lblVirhe", {1440, 1080, 495, 255}, -1},
}};

}  // namespace geometria

// The one conversion: twips to pixels at `dpi` dots per inch, rounded.
int Pikseleiksi(int twips, double dpi);
QRect Pikseleiksi(const Twips& paikka, double dpi);

// Arial at `pisteet` points. Where Arial itself is missing, fontconfig gives
// the metric-compatible Liberation Sans (Debian's fonts-liberation), so the
// captions fit the places given in twips.
QFont ArialFontti(double pisteet, bool lihava);

// The logical DPI of the primary screen (96 when there is none). Fonts in
// points scale with the same figure, so text and places stay in proportion.
double NäytönDpi();

// Places every control of the table: the child of `ikkuna` with the entry's
// object name gets the entry's place. Aborts when one is missing.
void Sijoita(QWidget* ikkuna, std::span<const Ohjain> taulu, double dpi);

// Chains the keyboard focus order of `ikkuna`'s controls by the table's tab
// positions; controls that take no focus (labels, frames) are passed over.
void AsetaTabJärjestys(QWidget* ikkuna, std::span<const Ohjain> taulu);

}  // namespace sirutin
