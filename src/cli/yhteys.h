#pragma once
// What every chip job of sirutin-cli shares: the port with its clock (the
// real serial port on the real clock, or the simulated chip on a clock of its
// own with its state file), the preparation before the job and the ending
// after it.

#include <QCoreApplication>
#include <memory>
#include <ostream>
#include <string>

#include "cli/komennot.h"
#include "cli/komentorivi.h"
#include "link/kello.h"
#include "link/portti.h"
#include "state/ohjelmoija_tila.h"
#include "state/viestit.h"

namespace sirutin {
class Sarjaportti;
class SimuloituSiru;
}  // namespace sirutin

namespace sirutin::cli {

// For the simulated chip: time moves only when somebody waits, and a wait
// ends in one step. The chip checks its programming times against the same
// clock, so it sees exactly the waits that a real chip would.
class HyppäväKello final : public Kello {
 public:
  uint32_t GetTickCount() override { return nyt_; }
  void Torku(uint32_t jäljellä) override { nyt_ += jäljellä > 0 ? jäljellä : 1; }
  void Siirrä(uint32_t ms) { nyt_ += ms; }

 private:
  uint32_t nyt_ = 0;
};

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
  Yhteys(const PorttiValinta& valinta, Kello* simuloidunKello);
  ~Yhteys();
  Yhteys(const Yhteys&) = delete;
  Yhteys& operator=(const Yhteys&) = delete;

  Portti& portti();
  Kello& kello() { return *kello_; }
  // The simulated chip of a sim: port; nullptr on a real port.
  SimuloituSiru* siru() { return siru_.get(); }
  // A real chip sits behind the port (not the simulated one).
  bool Todellinen() const { return !siru_; }

  // The number the port is opened with. Any number opens the simulated chip;
  // a device path is used whatever the number.
  int16_t PorttiNumero() const;

  // The simulated chip's memory from its state file, if it has one.
  bool LataaTila(Viestit& viestit);
  // The simulated chip's memory back to its state file, whatever the job's
  // outcome: an aborted or failed write leaves a real chip partly written too.
  bool TallennaTila(std::ostream& virheet);

  // Opens the port as the window's write command does: with the selected
  // number when it is closed. On failure shows `viesti` with the cause.
  bool Avaa(OhjelmoijaTila& tila, Viestit& viestit, const std::string& viesti);

 private:
  PorttiValinta valinta_;
  std::unique_ptr<Kello> omaKello_;
  Kello* kello_ = nullptr;
  std::unique_ptr<SimuloituSiru> siru_;
  std::unique_ptr<QCoreApplication> sovellus_;
  std::unique_ptr<Sarjaportti> sarja_;
};

bool PalkkiKäyttöön(const Asetukset& asetukset, const Ympäristö& ympäristö);

// The port of a job made ready: the simulated chip's state loaded, the port
// number set and the port opened as the window's commands open it. On
// failure the message has been shown.
bool Valmistele(Yhteys& yhteys, OhjelmoijaTila& tila, Viestit& viestit,
                const std::string& porttiviesti);

// The exit status of a job: an abort is said on standard error, and the
// simulated chip's state is saved whatever the outcome.
int Päätä(int koodi, const char* keskeytetty, Yhteys& yhteys, const Asetukset& asetukset,
          Ympäristö& ympäristö);

}  // namespace sirutin::cli
