// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window as a terminal plays it: the selections come from the
// command line, messages go to the output streams, the progress window is a
// bar on standard error and Ctrl-C is the abort button.

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "cli/komentorivi.h"
#include "state/ikkuna.h"
#include "state/ohjelmoija_tila.h"

namespace sirutin::cli {

// Ctrl-C, SIGTERM or SIGHUP while the object lives asks the running
// sequence to stop, like the progress window's button. The handler only sets
// a flag; the terminal window turns it into Keskeytys where the window's
// events would run, and the sequences look at it after every word and in
// their long waits, so the job ends within a word and the port is closed
// the ordinary way (an FTDI adapter back in UART mode with its serial driver,
// a serial port's lock released). The FTDI port also looks at the request
// in its own waits (FtdiLaite::AsetaPysäytys), its opening included, so a
// slow or hung adapter ends within a second too. A second request or a
// request to end also arms a one-second alarm that ends the program should
// the port hang all the same, with the request's status: 130 after Ctrl-C,
// else by the signal itself.
class CtrlC {
 public:
  CtrlC();
  ~CtrlC();
  CtrlC(const CtrlC&) = delete;
  CtrlC& operator=(const CtrlC&) = delete;

  static bool Painettu();
  // SIGTERM or SIGHUP when one of them stopped the last job, else 0: the
  // program ends by it once everything is closed, as its sender expects.
  static int Lopetussignaali();
  // While the calibration words of a 629/675 are written back (true) the
  // alarm waits: one armed before is put off, and none is armed, so that a
  // request ends the program only after the write-back (false), a second
  // later if the port then hangs.
  static void PidäPalautus(bool käynnissä);
};

// The progress line: "Kirjoitetaan [########            ]  40%". Drawn over
// itself with a carriage return, and only redrawn when its text changes (a
// read of a 16F877 takes 10496 steps and a terminal is slow).
class Edistymispalkki {
 public:
  // Draws on `virta` when `käytössä` (standard error is a terminal and the
  // user did not ask for silence); otherwise does nothing at all.
  Edistymispalkki(std::ostream& virta, bool käytössä) : virta_(virta), käytössä_(käytössä) {}

  void AsetaOtsikko(std::string otsikko) { otsikko_ = std::move(otsikko); }
  void AsetaMaksimi(int maksimi);
  void AsetaArvo(int arvo);
  void AsetaProsentti(std::string prosentti);
  void AsetaKorjaukset(std::string korjaukset);
  // Wipes the line so that a message can be printed in its place; the next
  // change draws the bar again.
  void Pyyhi();
  bool Käytössä() const { return käytössä_; }

  // The line as it would be drawn now.
  std::string Rivi() const;

 private:
  void Piirrä();

  std::ostream& virta_;
  bool käytössä_;
  std::string otsikko_;
  int maksimi_ = 100;
  int arvo_ = 0;
  std::string prosentti_ = "0%";
  std::string korjaukset_;
  std::string piirretty_;  // what stands on the terminal line now
};

class PääteIkkuna final : public Ikkuna {
 public:
  // `ulos` gets the final message of a write, `virheet` every other message
  // and the bar.
  PääteIkkuna(OhjelmoijaTila& tila, const Asetukset& asetukset, std::ostream& ulos,
              std::ostream& virheet, bool palkki);

  void AsetaOtsikko(std::string otsikko) { palkki_.AsetaOtsikko(std::move(otsikko)); }
  // The controller option from now on: the identified chip's, for a read.
  void AsetaKontrolleri(int ryhmä) { kontrolleri_ = ryhmä; }

  // Valinnat: fixed for the whole run by the options.
  bool optPIC(int i) const override { return i == kontrolleri_; }
  bool optOsk(int i) const override { return i == oskillaattori_; }
  int chkVarmista() const override { return varmista_ ? 1 : 0; }
  int chkKorjaus() const override { return korjaus_ ? 1 : 0; }
  int chkWatchDog() const override { return watchdog_ ? 1 : 0; }

  // The port messages of the link (a reset that cannot open or use the
  // port, say after an adapter was pulled) get the port's own cause, as the
  // opening's message does; `syy` tells it at the moment of the message.
  void AsetaPortinSyy(std::function<std::string()> syy) { portinSyy_ = std::move(syy); }
  void Virheviesti(const std::string& viesti) override;
  void Virheilmoitus(const Virhe& virhe) override;
  // A line for standard error in the middle of a job, the bar wiped first.
  void Huomautus(const std::string& teksti);

  void AsetaPalkinMaksimi(int maksimi) override { palkki_.AsetaMaksimi(maksimi); }
  void AsetaPalkinArvo(int arvo) override { palkki_.AsetaArvo(arvo); }
  void AsetaProsentti(const std::string& teksti) override { palkki_.AsetaProsentti(teksti); }
  void AsetaPainike(const std::string&) override {}  // nothing to click on a terminal
  void NäytäKorjaukset(bool näkyvissä) override;
  void AsetaKorjaukset(const std::string& teksti) override;

  void SalliTapahtumat() override;
  // The final message of a write is held, not printed: the job is not over
  // when the sequence ends (the simulated chip's state is saved after it),
  // and standard output must not tell of a success that the exit status
  // then denies.
  void ValmisViesti(const std::string& teksti) override;
  // Prints the held final message on `ulos`, once; the command calls it when
  // the whole job has succeeded.
  void NäytäValmisViesti();
  void Piippaa() override;
  void AsetaTavut(const std::string&) override {}  // the read's figure has no box here
  void AloitaToiminto() override {}
  void LopetaToiminto() override { palkki_.Pyyhi(); }
  void SuljeEdistyminen() override { palkki_.Pyyhi(); }

 private:
  OhjelmoijaTila& tila_;
  std::function<std::string()> portinSyy_;
  int kontrolleri_;
  int oskillaattori_;
  bool varmista_;
  bool korjaus_;
  bool watchdog_;
  std::ostream& ulos_;
  std::ostream& virheet_;
  Edistymispalkki palkki_;
  bool korjauksetNäkyvissä_ = false;
  std::string korjaukset_;
  std::optional<std::string> valmisViesti_;
};

// A message box's text as terminal lines: the windows' CR LF becomes a plain
// line feed.
std::string PäätteenRivit(const std::string& teksti);

}  // namespace sirutin::cli
