// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress window: percentage, bar, the abort button and the count of
// corrected words. It decides nothing itself; Palkki and the write sequence
// tell it what to show through the main window.

#include <QWidget>

#include "state/ikkuna.h"
#include "state/ohjelmoija_tila.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace sirutin {

// No Q_OBJECT: the window declares no signals or slots of its own (and the
// meta-object compiler does not take the non-ASCII base class name).
class Form2 final : public QWidget, public Edistymisnäyttö {
 public:
  // A fresh window per operation, owned by `omistaja` (the main window): it
  // stays above its owner, so a click on the main window does not hide it
  // and its button stays in reach. It has no title bar: window managers add
  // a close box to any title bar they draw, and Qt puts the application's
  // name into an empty title, while this window has neither. Its button sets
  // `tila.Keskeytys` and does nothing else.
  Form2(OhjelmoijaTila& tila, QWidget* omistaja);

  // Places the window centred on `keskelle` (the main window).
  void Keskitä(const QWidget& keskelle);

  void AsetaPalkinMaksimi(int maksimi) override;
  void AsetaPalkinArvo(int arvo) override;
  void AsetaProsentti(const std::string& teksti) override;
  void AsetaPainike(const std::string& teksti) override;
  void NäytäKorjaukset(bool näkyvissä) override;
  void AsetaKorjaukset(const std::string& teksti) override;

 protected:
  void paintEvent(QPaintEvent* tapahtuma) override;
  // The window has no control box: only its owner's code closes it.
  void closeEvent(QCloseEvent* tapahtuma) override;

 private:
  void cmdKeskeytäClick();

  OhjelmoijaTila& tila_;
  QLabel* lblProsentti_;
  QProgressBar* prbVaihe_;
  QPushButton* cmdKeskeytä_;
  QLabel* lblVirheLabel_;
  QLabel* lblVirhe_;
};

}  // namespace sirutin
