// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/paate_ikkuna.h"

#include "cli/komennot.h"
#include "device/ohjelmoi.h"
#include "link/linkki.h"

#include <csignal>
#include <iterator>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

namespace sirutin::cli {

namespace {

// Written by the signal handler, read between words: the one type that a
// handler may write and the program may read without a race.
volatile std::sig_atomic_t pyyntöjä = 0;         // stop requests so far
volatile std::sig_atomic_t lopetussignaali = 0;  // SIGTERM or SIGHUP, once one came
volatile std::sig_atomic_t palautus = 0;         // the calibration is being written back

// The signals that stop a job: Ctrl-C, and the requests to end that a
// session or a service manager sends.
constexpr int kSignaalit[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

// Every wait on a port looks at the request (an FTDI adapter's within its
// own short time-outs), so the job ends and the port is closed well within
// a second of it. Should a port still hang, after a second request or a
// request to end the alarm ends the program this long after it, with the
// status the request gives: 130 after Ctrl-C, else by the signal itself.
constexpr unsigned kHätäaikaSekunteina = 1;

#ifndef _WIN32
extern "C" void Hätälopetus(int) {
  // Only async-signal-safe calls.
  const int signaali = lopetussignaali;
  if (signaali != 0) {
    signal(signaali, SIG_DFL);
    raise(signaali);
    _exit(128 + signaali);  // should the signal not end it
  }
  _exit(130);  // paluu::kKeskeytetty
}
#endif

extern "C" void KäsitteleSignaali(int signaali) {
  if (signaali != SIGINT) lopetussignaali = signaali;
  pyyntöjä = pyyntöjä + 1;
#ifndef _WIN32
  if (!palautus && (pyyntöjä > 1 || signaali != SIGINT)) {
    alarm(kHätäaikaSekunteina);  // async-signal-safe
  }
#endif
}

using Käsittelijä = void (*)(int);
Käsittelijä edelliset[std::size(kSignaalit)] = {};
#ifndef _WIN32
Käsittelijä edellinenHälytys = SIG_DFL;
#endif

constexpr int kPalkinLeveys = 30;

}  // namespace

CtrlC::CtrlC() {
  pyyntöjä = 0;
  lopetussignaali = 0;
  palautus = 0;
  for (size_t i = 0; i < std::size(kSignaalit); ++i) {
    edelliset[i] = std::signal(kSignaalit[i], KäsitteleSignaali);
    if (edelliset[i] == SIG_ERR) edelliset[i] = SIG_DFL;
  }
#ifndef _WIN32
  edellinenHälytys = std::signal(SIGALRM, Hätälopetus);
  if (edellinenHälytys == SIG_ERR) edellinenHälytys = SIG_DFL;
  // A signal the parent left blocked would wait for ever; a stop request
  // that came before the job began still stops it at its first look.
  sigset_t joukko;
  sigemptyset(&joukko);
  for (int signaali : kSignaalit) sigaddset(&joukko, signaali);
  sigprocmask(SIG_UNBLOCK, &joukko, nullptr);
#endif
}

CtrlC::~CtrlC() {
#ifndef _WIN32
  alarm(0);  // the port is closed: the program ends by itself now
  std::signal(SIGALRM, edellinenHälytys);
#endif
  for (size_t i = 0; i < std::size(kSignaalit); ++i) std::signal(kSignaalit[i], edelliset[i]);
}

bool CtrlC::Painettu() {
  return pyyntöjä != 0;
}

int CtrlC::Lopetussignaali() {
  return lopetussignaali;
}

void CtrlC::PidäPalautus(bool käynnissä) {
  palautus = käynnissä ? 1 : 0;
#ifndef _WIN32
  if (käynnissä) {
    alarm(0);
  } else if (pyyntöjä > 1 || lopetussignaali != 0) {
    alarm(kHätäaikaSekunteina);
  }
#endif
}

void Edistymispalkki::AsetaMaksimi(int maksimi) {
  if (maksimi <= 0) return;
  maksimi_ = maksimi;
  if (arvo_ > maksimi_) arvo_ = maksimi_;
  Piirrä();
}

void Edistymispalkki::AsetaArvo(int arvo) {
  if (arvo < 0 || arvo > maksimi_) return;  // a bar refuses what lies beyond its range
  arvo_ = arvo;
  Piirrä();
}

void Edistymispalkki::AsetaProsentti(std::string prosentti) {
  prosentti_ = std::move(prosentti);
  Piirrä();
}

void Edistymispalkki::AsetaKorjaukset(std::string korjaukset) {
  korjaukset_ = std::move(korjaukset);
  Piirrä();
}

std::string Edistymispalkki::Rivi() const {
  const int täysiä = static_cast<int>(static_cast<long long>(arvo_) * kPalkinLeveys / maksimi_);
  std::string rivi = otsikko_;
  if (!rivi.empty()) rivi += ' ';
  rivi += '[';
  rivi.append(static_cast<size_t>(täysiä), '#');
  rivi.append(static_cast<size_t>(kPalkinLeveys - täysiä), ' ');
  rivi += "] ";
  // Right-aligned in four columns: "  7%", " 45%", "100%".
  if (prosentti_.size() < 4) rivi.append(4 - prosentti_.size(), ' ');
  rivi += prosentti_;
  if (!korjaukset_.empty()) rivi += "  " + korjaukset_;
  return rivi;
}

void Edistymispalkki::Piirrä() {
  if (!käytössä_) return;
  std::string rivi = Rivi();
  if (rivi == piirretty_) return;
  std::string teksti = "\r" + rivi;
  // Blank out what is left of a longer line drawn before.
  if (piirretty_.size() > rivi.size()) teksti.append(piirretty_.size() - rivi.size(), ' ');
  virta_ << teksti << std::flush;
  piirretty_ = std::move(rivi);
}

void Edistymispalkki::Pyyhi() {
  if (!käytössä_ || piirretty_.empty()) return;
  virta_ << '\r' << std::string(piirretty_.size(), ' ') << '\r' << std::flush;
  piirretty_.clear();
}

std::string PäätteenRivit(const std::string& teksti) {
  std::string tulos;
  tulos.reserve(teksti.size());
  for (size_t i = 0; i < teksti.size(); ++i) {
    if (teksti[i] == '\r' && i + 1 < teksti.size() && teksti[i + 1] == '\n') continue;
    tulos += teksti[i];
  }
  return tulos;
}

PääteIkkuna::PääteIkkuna(OhjelmoijaTila& tila, const Asetukset& asetukset, std::ostream& ulos,
                         std::ostream& virheet, bool palkki)
    : tila_(tila),
      kontrolleri_(asetukset.ValittuKontrolleri()),
      oskillaattori_(asetukset.oskillaattori),
      varmista_(asetukset.varmistus),
      korjaus_(asetukset.korjaus),
      watchdog_(asetukset.watchdog),
      ulos_(ulos),
      virheet_(virheet),
      palkki_(virheet, palkki) {}

void PääteIkkuna::Virheviesti(const std::string& viesti) {
  palkki_.Pyyhi();
  virheet_ << PäätteenRivit(viesti) << '\n' << std::flush;
}

void PääteIkkuna::Virheilmoitus(const Virhe& virhe) {
  std::string teksti = VirheTeksti(virhe);
  if (portinSyy_ && PortinVirhe(virhe.koodi)) teksti = PorttiVirhe(teksti, portinSyy_(), false);
  Virheviesti(teksti);
}

void PääteIkkuna::Huomautus(const std::string& teksti) {
  palkki_.Pyyhi();
  virheet_ << teksti << '\n' << std::flush;
}

void PääteIkkuna::ValmisViesti(const std::string& teksti) {
  palkki_.Pyyhi();
  valmisViesti_ = PäätteenRivit(teksti);
}

void PääteIkkuna::NäytäValmisViesti() {
  if (!valmisViesti_) return;
  palkki_.Pyyhi();
  ulos_ << *valmisViesti_ << '\n' << std::flush;
  valmisViesti_.reset();
}

void PääteIkkuna::NäytäKorjaukset(bool näkyvissä) {
  korjauksetNäkyvissä_ = näkyvissä;
  palkki_.AsetaKorjaukset(näkyvissä ? "Korjauksia: " + korjaukset_ : std::string());
}

void PääteIkkuna::AsetaKorjaukset(const std::string& teksti) {
  korjaukset_ = teksti;
  if (korjauksetNäkyvissä_) palkki_.AsetaKorjaukset("Korjauksia: " + korjaukset_);
}

void PääteIkkuna::SalliTapahtumat() {
  // The only place where the abort request reaches the sequence, as the
  // button's click reaches it only where the window's events run.
  if (CtrlC::Painettu()) tila_.Keskeytys = true;
}

void PääteIkkuna::Piippaa() {
  // A bell in a script's log helps nobody: only on a terminal, and not when
  // asked to keep quiet.
  if (palkki_.Käytössä()) virheet_ << '\a' << std::flush;
}

}  // namespace sirutin::cli
