#include "cli/komennot.h"

#include <QCoreApplication>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "cli/paate_ikkuna.h"
#include "cli/sim_tila.h"
#include "cli/tiedot.h"
#include "device/lue.h"
#include "device/ohjelmoi.h"
#include "hex/lataa.h"
#include "hex/tallenna.h"
#include "link/linkki.h"
#include "link/sarjaportti.h"
#include "sim/simuloitu_siru.h"

namespace sirutin::cli {

namespace {

// For the simulated chip: time moves only when somebody waits, and a wait
// ends in one step. The chip checks its programming times against the same
// clock, so it sees exactly the waits that a real chip would.
class HyppäväKello final : public Kello {
 public:
  uint32_t GetTickCount() override { return nyt_; }
  void Torku(uint32_t jäljellä) override { nyt_ += jäljellä > 0 ? jäljellä : 1; }

 private:
  uint32_t nyt_ = 0;
};

// Messages of the loader and of the state file go straight to standard error.
class VirheVirta final : public Viestit {
 public:
  explicit VirheVirta(std::ostream& virta) : virta_(virta) {}
  void Virheviesti(const std::string& viesti) override {
    virta_ << PäätteenRivit(viesti) << '\n' << std::flush;
  }

 private:
  std::ostream& virta_;
};

// The port of a job with its clock: the real port on the real clock, or the
// simulated chip on its own clock with its state file.
class Yhteys {
 public:
  Yhteys(const PorttiValinta& valinta, Kello* simuloidunKello) : valinta_(valinta) {
    if (valinta.laji == PorttiValinta::Laji::Simuloitu) {
      if (simuloidunKello == nullptr) {
        omaKello_ = std::make_unique<HyppäväKello>();
        simuloidunKello = omaKello_.get();
      }
      kello_ = simuloidunKello;
      siru_ = std::make_unique<SimuloituSiru>(valinta.malli, *kello_);
      // A whole-chip job is millions of line operations: no recording.
      siru_->Nauhoita(false);
      return;
    }
    omaKello_ = std::make_unique<TodellinenKello>();
    kello_ = omaKello_.get();
    // QSerialPort sends the reset byte through its write notifier, which
    // wants an application object; no event loop has to run.
    if (QCoreApplication::instance() == nullptr) {
      static int argc = 1;
      static char nimi[] = "sirutin-cli";
      static char* argv[] = {nimi, nullptr};
      sovellus_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    sarja_ = std::make_unique<Sarjaportti>();
    if (valinta.laji == PorttiValinta::Laji::Laite) sarja_->AsetaLaite(valinta.laite);
  }

  Portti& portti() { return siru_ ? static_cast<Portti&>(*siru_) : *sarja_; }
  Kello& kello() { return *kello_; }

  // The number the port is opened with. Any number opens the simulated chip;
  // a device path is used whatever the number.
  int16_t PorttiNumero() const {
    return valinta_.laji == PorttiValinta::Laji::Numero ? static_cast<int16_t>(valinta_.numero)
                                                        : int16_t{1};
  }

  // The simulated chip's memory from its state file, if it has one.
  bool LataaTila(Viestit& viestit) {
    if (!siru_ || valinta_.tilaTiedosto.empty()) return true;
    return LataaSirunTila(*siru_, valinta_.tilaTiedosto, viestit);
  }

  // The simulated chip's memory back to its state file, whatever the job's
  // outcome: an aborted or failed write leaves a real chip partly written too.
  bool TallennaTila(std::ostream& virheet) {
    if (!siru_ || valinta_.tilaTiedosto.empty()) return true;
    std::string syy;
    if (TallennaSirunTila(*siru_, valinta_.tilaTiedosto, &syy)) return true;
    virheet << "Simuloidun sirun tilaa ei voi tallentaa tiedostoon " << valinta_.tilaTiedosto
            << ": " << syy << '\n'
            << std::flush;
    return false;
  }

  // Opens the port as the window's write command does: with the selected
  // number when it is closed. On failure shows `viesti` with the cause.
  bool Avaa(OhjelmoijaTila& tila, Viestit& viestit, const std::string& viesti) {
    Portti& p = portti();
    if (p.PortOpen()) return true;
    p.CommPort(tila.PorttiNumero);
    if (p.Avaa()) return true;
    viestit.Virheviesti(PorttiVirhe(viesti, p.Syy(), sarja_ && sarja_->LupaPuuttui()));
    return false;
  }

 private:
  PorttiValinta valinta_;
  std::unique_ptr<Kello> omaKello_;
  Kello* kello_ = nullptr;
  std::unique_ptr<SimuloituSiru> siru_;
  std::unique_ptr<QCoreApplication> sovellus_;
  std::unique_ptr<Sarjaportti> sarja_;
};

bool PalkkiKäyttöön(const Asetukset& asetukset, const Ympäristö& ympäristö) {
  return ympäristö.pääte && !asetukset.hiljaa;
}

// The port of a job made ready: the simulated chip's state loaded, the port
// number set and the port opened as the window's commands open it. On
// failure the message has been shown.
bool Valmistele(Yhteys& yhteys, OhjelmoijaTila& tila, Viestit& viestit,
                const std::string& porttiviesti) {
  if (!yhteys.LataaTila(viestit)) return false;
  tila.PorttiNumero = yhteys.PorttiNumero();
  return yhteys.Avaa(tila, viestit, porttiviesti);
}

// The exit status of a job: an abort is said on standard error, and the
// simulated chip's state is saved whatever the outcome.
int Päätä(int koodi, const char* keskeytetty, Yhteys& yhteys, std::ostream& virheet) {
  if (koodi == paluu::kKeskeytetty) virheet << keskeytetty << '\n' << std::flush;
  if (!yhteys.TallennaTila(virheet) && koodi == paluu::kValmis) return paluu::kEpäonnistui;
  return koodi;
}

int Tiedot(const Asetukset& asetukset, Ympäristö& ympäristö) {
  auto tila = std::make_unique<OhjelmoijaTila>();
  VirheVirta viestit(ympäristö.virheet);
  if (!LataaTiedosto(*tila, viestit, asetukset.tiedosto)) return paluu::kEpäonnistui;
  for (const auto& rivi : KuvanTiedot(*tila)) ympäristö.ulos << rivi << '\n';
  ympäristö.ulos << std::flush;
  return paluu::kValmis;
}

int Kirjoita(const Asetukset& asetukset, Ympäristö& ympäristö) {
  auto tila = std::make_unique<OhjelmoijaTila>();
  PääteIkkuna ikkuna(*tila, asetukset, ympäristö.ulos, ympäristö.virheet,
                     PalkkiKäyttöön(asetukset, ympäristö));
  CtrlC ctrlC;
  if (!LataaTiedosto(*tila, ikkuna, asetukset.tiedosto)) return paluu::kEpäonnistui;

  Yhteys yhteys(*asetukset.portti, ympäristö.simuloidunKello);
  if (!Valmistele(yhteys, *tila, ikkuna, kValittuPorttiEiKäy)) return paluu::kEpäonnistui;

  ikkuna.AsetaOtsikko("Kirjoitetaan");
  ikkuna.AloitaToiminto();
  Linkki linkki(yhteys.portti(), yhteys.kello(), *tila, ikkuna);
  const KirjoituksenTulos tulos = Ohjelmoi(*tila, linkki, ikkuna);
  ikkuna.LopetaToiminto();

  int koodi = paluu::kEpäonnistui;
  if (tulos == KirjoituksenTulos::Valmis) {
    koodi = paluu::kValmis;
  } else if (tulos == KirjoituksenTulos::Keskeytetty) {
    koodi = paluu::kKeskeytetty;
  }
  return Päätä(koodi, "Kirjoitus keskeytetty.", yhteys, ympäristö.virheet);
}

// The checks made before the chip is touched: an existing file is replaced
// only when asked, and the folder must be there to take the file.
std::optional<std::string> TallennuspaikanVika(const Asetukset& asetukset) {
  namespace fs = std::filesystem;
  const fs::path polku(asetukset.tiedosto);
  std::error_code virhe;
  if (fs::is_directory(polku, virhe)) return "Tiedosto " + asetukset.tiedosto + " on kansio.";
  if (fs::exists(polku, virhe) && !asetukset.korvaa) {
    return "Tiedosto " + asetukset.tiedosto +
           " on jo olemassa. Anna --korvaa, jos haluat korvata sen.";
  }
  const fs::path kansio = polku.has_parent_path() ? polku.parent_path() : fs::path(".");
  if (!fs::is_directory(kansio, virhe)) return "Kansiota " + kansio.string() + " ei ole.";
  return std::nullopt;
}

int Lue(const Asetukset& asetukset, Ympäristö& ympäristö) {
  if (auto vika = TallennuspaikanVika(asetukset)) {
    ympäristö.virheet << *vika << '\n' << std::flush;
    return paluu::kEpäonnistui;
  }
  auto tila = std::make_unique<OhjelmoijaTila>();
  PääteIkkuna ikkuna(*tila, asetukset, ympäristö.ulos, ympäristö.virheet,
                     PalkkiKäyttöön(asetukset, ympäristö));
  CtrlC ctrlC;
  Yhteys yhteys(*asetukset.portti, ympäristö.simuloidunKello);
  // The read command's own text: the window shows it (through Resetoi) when
  // a read cannot open the port.
  if (!Valmistele(yhteys, *tila, ikkuna, kPorttiEiKäytettävissä)) return paluu::kEpäonnistui;

  ikkuna.AsetaOtsikko("Luetaan");
  Linkki linkki(yhteys.portti(), yhteys.kello(), *tila, ikkuna);
  const LuvunTulos tulos = LueKontrolleri(*tila, linkki, ikkuna);

  int koodi = paluu::kEpäonnistui;
  if (tulos == LuvunTulos::Valmis) {
    std::string syy;
    if (TallennaTiedosto(*tila, asetukset.tiedosto, &syy)) {
      ympäristö.ulos << "Kontrolleri luettu tiedostoon " << asetukset.tiedosto << '\n'
                     << std::flush;
      koodi = paluu::kValmis;
    } else {
      ympäristö.virheet << "Tiedostoa " << asetukset.tiedosto << " ei voi tallentaa: " << syy
                        << '\n'
                        << std::flush;
    }
  } else if (tulos == LuvunTulos::Keskeytetty) {
    koodi = paluu::kKeskeytetty;
  }
  return Päätä(koodi, "Luku keskeytetty.", yhteys, ympäristö.virheet);
}

}  // namespace

std::string PorttiVirhe(const std::string& viesti, const std::string& syy, bool lupaPuuttui) {
  std::string teksti = viesti;
  if (!syy.empty()) teksti += "\nSyy: " + syy;
#ifdef __linux__
  if (lupaPuuttui) {
    teksti +=
        "\nSarjaportit kuuluvat yleensä ryhmälle dialout. Liity siihen komennolla"
        "\n  sudo usermod -aG dialout $USER"
        "\nja kirjaudu sitten ulos ja uudelleen sisään.";
  }
#else
  (void)lupaPuuttui;
#endif
  return teksti;
}

int Suorita(const Asetukset& asetukset, Ympäristö& ympäristö) {
  switch (asetukset.komento) {
    case Komento::Ohje:
      ympäristö.ulos << OhjeTeksti() << std::flush;
      return paluu::kValmis;
    case Komento::Versio:
      ympäristö.ulos << VersioTeksti() << '\n' << std::flush;
      return paluu::kValmis;
    case Komento::Tiedot:
      return Tiedot(asetukset, ympäristö);
    case Komento::Kirjoita:
      return Kirjoita(asetukset, ympäristö);
    case Komento::Lue:
      return Lue(asetukset, ympäristö);
  }
  return paluu::kVääräKäyttö;
}

}  // namespace sirutin::cli
