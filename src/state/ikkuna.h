// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window as the write and read sequences see it. The windows
// implement it; tests and the command-line front end have their own.

#include <string>

#include "state/valinnat.h"
#include "state/viestit.h"

namespace sirutin {

// What the progress window shows. Palkki decides the figures; the window only
// displays them.
class Edistymisnäyttö {
 public:
  virtual ~Edistymisnäyttö() = default;
  virtual void AsetaPalkinMaksimi(int maksimi) = 0;
  // A value beyond the bar's range is refused by the bar and leaves it where it was.
  virtual void AsetaPalkinArvo(int arvo) = 0;
  virtual void AsetaProsentti(const std::string& teksti) = 0;   // lblProsentti
  virtual void AsetaPainike(const std::string& teksti) = 0;     // cmdKeskeytä's caption
  virtual void NäytäKorjaukset(bool näkyvissä) = 0;             // lblVirheLabel and lblVirhe
  virtual void AsetaKorjaukset(const std::string& teksti) = 0;  // lblVirhe
};

class Ikkuna : public Valinnat, public Viestit, public Edistymisnäyttö {
 public:
  // Lets pending window events run once (where the abort button is handled).
  virtual void SalliTapahtumat() = 0;
  // The final message of a write: OK only, no icon, title "Valmis".
  virtual void ValmisViesti(const std::string& teksti) = 0;
  virtual void Piippaa() = 0;                              // the system beep
  virtual void AsetaTavut(const std::string& teksti) = 0;  // txtTavut
  // Busy pointer, EstäNapit, progress window shown (modeless, fresh).
  virtual void AloitaToiminto() = 0;
  // Progress window closed, SalliNapit, normal pointer.
  virtual void LopetaToiminto() = 0;
  // Closes (unloads) the progress window alone.
  virtual void SuljeEdistyminen() = 0;
};

}  // namespace sirutin
