// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/yhteys.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/paate_ikkuna.h"
#include "cli/portit.h"
#include "cli/sim_tila.h"
#include "link/ftdi_portti.h"
#include "link/sarjaportti.h"
#include "sim/simuloitu_ftdi.h"
#include "sim/simuloitu_siru.h"
#ifdef SIRUTIN_LIBFTDI
#include "link/libftdi_laite.h"
#endif

namespace sirutin::cli {

std::unique_ptr<FtdiLaite> UusiFtdiLaite() {
#ifdef SIRUTIN_LIBFTDI
  return std::make_unique<LibFtdiLaite>();
#else
  return std::make_unique<EiFtdiLaitetta>(kIlmanLibftdiä);
#endif
}

// Passes everything to the port and counts the line operations and the
// calls that reach the device.
class Yhteys::Laskuri final : public VälittäväPortti {
 public:
  explicit Laskuri(Portti& portti) : VälittäväPortti(portti) {}
  void RTSEnable(bool päällä) override {
    ++operaatiot;
    VälittäväPortti::RTSEnable(päällä);
  }
  void DTREnable(bool päällä) override {
    ++operaatiot;
    VälittäväPortti::DTREnable(päällä);
  }
  bool CTSHolding() override {
    ++operaatiot;
    return VälittäväPortti::CTSHolding();
  }
  void Aloita(const LinjaOhjelma& ohjelma, bool jatkuu) override {
    operaatiot += ohjelma.Linjaoperaatioita();
    VälittäväPortti::Aloita(ohjelma, jatkuu);
  }
  bool Output() override {
    ++nollatavut;
    return VälittäväPortti::Output();
  }

  long operaatiot = 0;
  long nollatavut = 0;
};

void VirheVirta::Virheviesti(const std::string& viesti) {
  virta_ << PäätteenRivit(viesti) << '\n' << std::flush;
}

Yhteys::Yhteys(const PorttiValinta& valinta, const Ympäristö& ympäristö)
    : valinta_(valinta), portinJälkeen_(ympäristö.portinJälkeen) {
  Kello* simuloidunKello = ympäristö.simuloidunKello;
  const long tahti = valinta.tahti > 0 ? valinta.tahti : FtdiPortti::kOletusTahti;
  if (valinta.Simuloitu()) {
    const bool ftdi = valinta.laji == PorttiValinta::Laji::SimuloituFtdi;
    auto* siirrettävä = dynamic_cast<SiirrettäväKello*>(simuloidunKello);
    if (simuloidunKello == nullptr || (ftdi && siirrettävä == nullptr)) {
      auto oma = std::make_unique<HyppäväKello>();
      siirrettävä = oma.get();
      simuloidunKello = oma.get();
      omaKello_ = std::move(oma);
    }
    kello_ = simuloidunKello;
    siru_ = std::make_unique<SimuloituSiru>(valinta.malli, *kello_);
    // A whole-chip job is millions of line operations: no recording.
    siru_->Nauhoita(false);
    switch (valinta.linja) {
      case PorttiValinta::Linja::Siru:
        break;
      case PorttiValinta::Linja::Ylhäällä:
        siru_->AsetaYhteys(SimuloituSiru::Yhteys::EiSiruaCTSYlhäällä);
        break;
      case PorttiValinta::Linja::Alhaalla:
        siru_->AsetaYhteys(SimuloituSiru::Yhteys::EiSiruaCTSAlhaalla);
        break;
      case PorttiValinta::Linja::Kohina:
        siru_->AsetaYhteys(SimuloituSiru::Yhteys::Kohina);
        break;
    }
    if (ftdi) {
      auto sovitin = std::make_unique<SimuloituFtdi>(*siru_, *siirrettävä);
      if (ympäristö.sovittimenVäylä) ympäristö.sovittimenVäylä(*sovitin);
      sovitin_ = sovitin.get();
      ftdiLaite_ = std::move(sovitin);
      ftdiLaite_->AsetaPysäytys(&CtrlC::Painettu);
      ftdi_ = std::make_unique<FtdiPortti>(*ftdiLaite_, "", tahti, siirrettävä);
    }
    laskuri_ = std::make_unique<Laskuri>(Varsinainen());
    alku_ = kello_->GetTickCount();
    return;
  }
  omaKello_ = std::make_unique<TodellinenKello>();
  kello_ = omaKello_.get();
  if (valinta.laji == PorttiValinta::Laji::Ftdi) {
    ftdiLaite_ = UusiFtdiLaite();
    // A stop request reaches the adapter's own waits: a slow or hung one
    // does not keep it waiting.
    ftdiLaite_->AsetaPysäytys(&CtrlC::Painettu);
    ftdi_ = std::make_unique<FtdiPortti>(*ftdiLaite_, valinta.laite, tahti, kello_);
    laskuri_ = std::make_unique<Laskuri>(Varsinainen());
    alku_ = kello_->GetTickCount();
    return;
  }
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
  laskuri_ = std::make_unique<Laskuri>(Varsinainen());
  alku_ = kello_->GetTickCount();
}

// Every job ends with its port closed, however it ended: the serial port's
// lock released, an FTDI adapter back in UART mode with its serial driver
// (which closes the chip's port behind the simulated one).
Yhteys::~Yhteys() {
  Varsinainen().Sulje();
  laskuri_.reset();
  ftdi_.reset();
  if (portinJälkeen_ && siru_) portinJälkeen_(*siru_, sovitin_);
}

Portti& Yhteys::Varsinainen() {
  if (ftdi_) return *ftdi_;
  if (siru_) return *siru_;
  return *sarja_;
}

Portti& Yhteys::portti() {
  return *laskuri_;
}

void Yhteys::KirjoitaTilasto(std::ostream& ulos) {
  // One system call (or one call of the simulated chip) per line operation
  // and reset byte; an FTDI adapter counts its USB transfers itself.
  const long siirrot = ftdi_ ? ftdi_->Siirtoja() : laskuri_->operaatiot + laskuri_->nollatavut;
  char kesto[32];
  std::snprintf(kesto, sizeof kesto, "%.3f",
                static_cast<uint32_t>(kello_->GetTickCount() - alku_) / 1000.0);
  ulos << "linjaoperaatiot: " << laskuri_->operaatiot << '\n'
       << "siirrot: " << siirrot << '\n'
       << "kesto: " << kesto << '\n';
  if (ftdi_ && ftdi_->MitattuTahti() > 0) {
    // The rate the waits were counted at, and how often the baud value was
    // set again to reach the rate asked for.
    ulos << "linjanopeus: " << ftdi_->MitattuTahti() << '\n'
         << "odotusten tahti: " << ftdi_->OdotusTahti() << '\n'
         << "tahdin korjauksia: " << ftdi_->UudelleenAsetuksia() << '\n';
  } else if (ftdi_) {
    // A job with no wait measures nothing: no wait was counted in bytes,
    // and the reset pulse was timed on the clock.
    ulos << "linjanopeus: ei mitattu\n"
         << "odotusten tahti: ei tavuina laskettuja odotuksia (nollaus ajastettiin kellolla)\n"
         << "tahdin korjauksia: 0\n";
  }
  ulos << std::flush;
}

int16_t Yhteys::PorttiNumero() const {
  return valinta_.laji == PorttiValinta::Laji::Numero ? static_cast<int16_t>(valinta_.numero)
                                                      : int16_t{1};
}

bool Yhteys::LataaTila(Viestit& viestit) {
  if (!siru_ || valinta_.tilaTiedosto.empty()) return true;
  return LataaSirunTila(*siru_, valinta_.tilaTiedosto, viestit);
}

bool Yhteys::TallennaTila(std::ostream& virheet) {
  if (!siru_ || valinta_.tilaTiedosto.empty() || vainLuku_) return true;
  std::string syy;
  if (TallennaSirunTila(*siru_, valinta_.tilaTiedosto, &syy)) return true;
  virheet << "Simuloidun sirun tilaa ei voi tallentaa tiedostoon " << valinta_.tilaTiedosto << ": "
          << syy << '\n'
          << std::flush;
  return false;
}

bool Yhteys::Avaa(OhjelmoijaTila& tila, Viestit& viestit, Virhekoodi virhe) {
  Portti& p = portti();
  if (p.PortOpen()) return true;
  p.CommPort(tila.PorttiNumero);
  if (p.Avaa()) return true;
  if (CtrlC::Painettu()) {
    // The opening itself was stopped: no cause of the port's to tell.
    viestit.Virheviesti("Keskeytetty portin avauksen aikana: kontrolleriin ei ole koskettu.");
    return false;
  }
  viestit.Virheviesti(PorttiVirhe(VirheTeksti({virhe}), p.Syy(), sarja_ && sarja_->LupaPuuttui()));
  return false;
}

long Yhteys::MitattuTahti() const {
  return ftdi_ ? ftdi_->MitattuTahti() : 0;
}

long Yhteys::PyydettyTahti() const {
  return ftdi_ ? ftdi_->Tahti() : 0;
}

bool Yhteys::KantaaCts() const {
#ifdef __linux__
  if (valinta_.laji == PorttiValinta::Laji::Laite) return !CdcAcm(valinta_.laite, "/sys/class/tty");
#endif
  return true;
}

// The same file under two names: the same inode when both exist, else the
// same path once resolved.
static bool SamaTiedosto(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code virhe;
  if (fs::exists(a, virhe) && fs::exists(b, virhe)) return fs::equivalent(a, b, virhe);
  // Absolute first: a relative path none of whose parts exists stays relative.
  const fs::path pa = fs::weakly_canonical(fs::absolute(a, virhe), virhe);
  if (virhe) return false;
  const fs::path pb = fs::weakly_canonical(fs::absolute(b, virhe), virhe);
  return !virhe && pa == pb;
}

// The simulated chip's state file is saved after every job: it must not be
// the file the job reads or writes, which it would replace.
std::optional<std::string> TilaOnTyönTiedosto(const Asetukset& asetukset) {
  if (!asetukset.portti || asetukset.portti->tilaTiedosto.empty() || asetukset.tiedosto.empty()) {
    return std::nullopt;
  }
  const std::string& tila = asetukset.portti->tilaTiedosto;
  if (!SamaTiedosto(tila, asetukset.tiedosto)) return std::nullopt;
  return "Simuloidun sirun tilatiedosto " + tila + " on sama tiedosto kuin " + asetukset.tiedosto +
         ", jonka sirutin-cli tallentaisi sen päälle. Anna tilalle toinen tiedosto.";
}

bool PalkkiKäyttöön(const Asetukset& asetukset, const Ympäristö& ympäristö) {
  return ympäristö.pääte && !asetukset.hiljaa;
}

bool Valmistele(Yhteys& yhteys, OhjelmoijaTila& tila, PääteIkkuna& viestit,
                Virhekoodi porttivirhe) {
  viestit.AsetaPortinSyy([&yhteys] { return yhteys.portti().Syy(); });
  if (!yhteys.LataaTila(viestit)) return false;
  if (!yhteys.KantaaCts()) {
    viestit.Virheviesti(EiCtsTeksti(yhteys.Laite()));
    return false;
  }
  tila.PorttiNumero = yhteys.PorttiNumero();
  return yhteys.Avaa(tila, viestit, porttivirhe);
}

int Päätä(int koodi, const char* keskeytetty, Yhteys& yhteys, const Asetukset& asetukset,
          Ympäristö& ympäristö, const std::function<void()>& valmis) {
  if (koodi == paluu::kKeskeytetty) ympäristö.virheet << keskeytetty << '\n' << std::flush;
  if (!yhteys.TallennaTila(ympäristö.virheet) && koodi == paluu::kValmis) {
    koodi = paluu::kEpäonnistui;
  }
  // The success text only when the job's ending (the chip's state saved)
  // succeeded too; the figures come after it.
  if (koodi == paluu::kValmis && valmis) valmis();
  if (asetukset.tilasto) yhteys.KirjoitaTilasto(ympäristö.ulos);
  return koodi;
}

}  // namespace sirutin::cli
