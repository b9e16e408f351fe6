// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scripted main window for core tests: selections are plain fields, every
// message and display call is recorded, and `tapahtumassa` runs whenever the
// core lets pending events run (a test clicks "abort" or unticks a box there).

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "state/ikkuna.h"

namespace sirutin {

// A failure as a failed assertion prints it: its code's text.
inline void PrintTo(const Virhe& virhe, std::ostream* virta) {
  *virta << "Virhe(" << static_cast<int>(virhe.koodi) << ": " << VirheTeksti(virhe) << ")";
}

}  // namespace sirutin

namespace sirutin::testi {

class TestiIkkuna : public Ikkuna {
 public:
  // Selections, as on a first start of the window.
  int pic = 1;  // selected controller option, -1 = none
  int osk = 1;  // selected oscillator option, -1 = none
  int varmista = 1;
  int korjaus = 0;
  int watchdog = 0;

  // Recorded calls.
  std::vector<std::string> virheet;
  std::vector<Virhe> ilmoitukset;  // the failures told by code, with their parameters
  std::vector<std::string> valmiit;
  std::vector<std::string> prosentit;
  std::vector<std::string> painikkeet;
  std::string korjaukset;
  bool korjauksetNäkyvissä = false;
  int palkinMaksimi = 100;
  int palkinArvo = 0;
  std::string tavut;
  int tapahtumia = 0;
  int piippauksia = 0;
  int aloituksia = 0;
  int lopetuksia = 0;
  int edistymisenSulkemisia = 0;
  bool toimintoKäynnissä = false;

  // Runs at every SalliTapahtumat, with the running count.
  std::function<void(int)> tapahtumassa;

  bool optPIC(int i) const override { return i == pic; }
  bool optOsk(int i) const override { return i == osk; }
  int chkVarmista() const override { return varmista; }
  int chkKorjaus() const override { return korjaus; }
  int chkWatchDog() const override { return watchdog; }

  void Virheviesti(const std::string& viesti) override { virheet.push_back(viesti); }
  // A failure told by code is kept in `ilmoitukset`, and its text lands in `virheet`.
  void Virheilmoitus(const Virhe& virhe) override {
    ilmoitukset.push_back(virhe);
    Ikkuna::Virheilmoitus(virhe);
  }
  void ValmisViesti(const std::string& teksti) override { valmiit.push_back(teksti); }

  void AsetaPalkinMaksimi(int maksimi) override { palkinMaksimi = maksimi; }
  void AsetaPalkinArvo(int arvo) override {
    if (arvo >= 0 && arvo <= palkinMaksimi) palkinArvo = arvo;  // the bar refuses the rest
  }
  void AsetaProsentti(const std::string& teksti) override { prosentit.push_back(teksti); }
  void AsetaPainike(const std::string& teksti) override { painikkeet.push_back(teksti); }
  void NäytäKorjaukset(bool näkyvissä) override { korjauksetNäkyvissä = näkyvissä; }
  void AsetaKorjaukset(const std::string& teksti) override { korjaukset = teksti; }

  void SalliTapahtumat() override {
    ++tapahtumia;
    if (tapahtumassa) tapahtumassa(tapahtumia);
  }
  void Piippaa() override { ++piippauksia; }
  void AsetaTavut(const std::string& teksti) override { tavut = teksti; }
  void AloitaToiminto() override {
    ++aloituksia;
    toimintoKäynnissä = true;
  }
  void LopetaToiminto() override {
    ++lopetuksia;
    toimintoKäynnissä = false;
  }
  void SuljeEdistyminen() override { ++edistymisenSulkemisia; }
};

}  // namespace sirutin::testi
