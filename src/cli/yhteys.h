// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every chip job of sirutin-cli shares: the port with its clock (the
// real serial port or an FTDI adapter in bit-bang mode on the real clock, or
// the simulated chip, directly or behind a simulated FTDI adapter, on a clock
// of its own with its state file), the preparation before the job and the
// ending after it with its statistics.

#include <QCoreApplication>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/komennot.h"
#include "cli/komentorivi.h"
#include "link/kello.h"
#include "link/portti.h"
#include "state/ohjelmoija_tila.h"
#include "state/viestit.h"

namespace sirutin {
class FtdiLaite;
class FtdiPortti;
class Sarjaportti;
class SimuloituFtdi;
class SimuloituSiru;
}  // namespace sirutin

namespace sirutin::cli {

class PääteIkkuna;

// Messages of the loader and of the state file go straight to standard error.
class VirheVirta final : public Viestit {
 public:
  explicit VirheVirta(std::ostream& virta) : virta_(virta) {}
  void Virheviesti(const std::string& viesti) override;

 private:
  std::ostream& virta_;
};

// The port of a job with its clock.
class Yhteys {
 public:
  // The environment's simuloidunKello: the clock of a simulated chip,
  // nullptr = one of its own; behind a simulated FTDI adapter it must be a
  // SiirrettäväKello (any other is replaced by one of its own).
  Yhteys(const PorttiValinta& valinta, const Ympäristö& ympäristö);
  ~Yhteys();
  Yhteys(const Yhteys&) = delete;
  Yhteys& operator=(const Yhteys&) = delete;

  // The port, counting what goes through it for the statistics.
  Portti& portti();
  Kello& kello() { return *kello_; }
  // The simulated chip of a sim: port; nullptr on a real port.
  SimuloituSiru* siru() { return siru_.get(); }
  // A real chip sits behind the port (not the simulated one), or a simulated
  // port whose data line shows no known chip (sim:MALLI,LINJA).
  bool Todellinen() const { return !siru_ || valinta_.linja != PorttiValinta::Linja::Siru; }
  // The port can read the chip's CTS: false for a device node run by
  // Linux's cdc-acm driver, which reports CTS as always asserted.
  bool KantaaCts() const;
  // The byte rate an FTDI adapter measured for the job's first wait (0: none
  // measured, or no adapter), and the rate asked of it (0: no adapter).
  long MitattuTahti() const;
  long PyydettyTahti() const;
  // The device path of a --portti that names one ("" otherwise).
  const std::string& Laite() const { return valinta_.laite; }

  // The number the port is opened with. Any number opens the simulated chip;
  // a device path is used whatever the number.
  int16_t PorttiNumero() const;

  // The simulated chip's memory from its state file, if it has one.
  bool LataaTila(Viestit& viestit);
  // The simulated chip's memory back to its state file, whatever the job's
  // outcome: an aborted or failed write leaves a real chip partly written too.
  bool TallennaTila(std::ostream& virheet);
  // The job only reads the chip: its memory stays as the state file has it,
  // and the file is left alone (a save that failed could only spoil the
  // job's true answer).
  void VainLuku() { vainLuku_ = true; }

  // Opens the port as the window's write command does: with the selected
  // number when it is closed. On failure shows the text of `virhe` with the cause.
  bool Avaa(OhjelmoijaTila& tila, Viestit& viestit, Virhekoodi virhe);

  // What the job cost, as "nimi: arvo" lines: line operations, transfers
  // (system calls of the serial port or the simulated chip's port calls,
  // one per line operation and reset byte; USB transfers of an FTDI
  // adapter) and the duration in seconds on the job's own clock (simulated
  // time on sim ports); on an FTDI adapter also the byte rate measured at
  // its opening (bytes a second).
  void KirjoitaTilasto(std::ostream& ulos);

 private:
  class Laskuri;

  Portti& Varsinainen();

  PorttiValinta valinta_;
  std::unique_ptr<Kello> omaKello_;
  Kello* kello_ = nullptr;
  std::unique_ptr<SimuloituSiru> siru_;
  std::unique_ptr<QCoreApplication> sovellus_;
  std::unique_ptr<Sarjaportti> sarja_;
  std::unique_ptr<FtdiLaite> ftdiLaite_;  // libftdi or the simulated adapter
  SimuloituFtdi* sovitin_ = nullptr;      // ftdiLaite_ when it is the simulated one
  std::unique_ptr<FtdiPortti> ftdi_;
  std::unique_ptr<Laskuri> laskuri_;
  uint32_t alku_ = 0;
  bool vainLuku_ = false;
  std::function<void(const SimuloituSiru&, const SimuloituFtdi*)> portinJälkeen_;
};

// The simulated chip's state file is saved after every job: it must not be
// the file the job reads or writes (the same inode, or the same path once
// resolved), which it would replace. The refusal, or nothing.
std::optional<std::string> TilaOnTyönTiedosto(const Asetukset& asetukset);

bool PalkkiKäyttöön(const Asetukset& asetukset, const Ympäristö& ympäristö);

// The FTDI adapters as libftdi1 sees them; in a build without it, a device
// whose every call fails with kIlmanLibftdiä.
std::unique_ptr<FtdiLaite> UusiFtdiLaite();
inline constexpr const char* kIlmanLibftdiä =
    "tämä sirutin-cli on käännetty ilman libftdi1-kirjastoa";

// The port of a job made ready: the simulated chip's state loaded, the port
// number set and the port opened as the window's commands open it. A port
// that cannot read the chip (a cdc-acm adapter) stops here, before anything
// reaches the chip. On failure the message has been shown.
// From then on `ikkuna`'s port messages carry the port's cause.
bool Valmistele(Yhteys& yhteys, OhjelmoijaTila& tila, PääteIkkuna& ikkuna, Virhekoodi porttivirhe);

// The exit status of a job: an abort is said on standard error, the
// simulated chip's state is saved whatever the outcome, `valmis` (the job's
// success text) runs only when the job and the saving both succeeded, and
// --tilasto's figures come last.
int Päätä(int koodi, const char* keskeytetty, Yhteys& yhteys, const Asetukset& asetukset,
          Ympäristö& ympäristö, const std::function<void()>& valmis = {});

}  // namespace sirutin::cli
