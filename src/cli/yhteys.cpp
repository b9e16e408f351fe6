#include "cli/yhteys.h"

#include "cli/paate_ikkuna.h"
#include "cli/sim_tila.h"
#include "link/sarjaportti.h"
#include "sim/simuloitu_siru.h"

namespace sirutin::cli {

void VirheVirta::Virheviesti(const std::string& viesti) {
  virta_ << PäätteenRivit(viesti) << '\n' << std::flush;
}

Yhteys::Yhteys(const PorttiValinta& valinta, Kello* simuloidunKello) : valinta_(valinta) {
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

Yhteys::~Yhteys() = default;

Portti& Yhteys::portti() {
  return siru_ ? static_cast<Portti&>(*siru_) : *sarja_;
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
  if (!siru_ || valinta_.tilaTiedosto.empty()) return true;
  std::string syy;
  if (TallennaSirunTila(*siru_, valinta_.tilaTiedosto, &syy)) return true;
  virheet << "Simuloidun sirun tilaa ei voi tallentaa tiedostoon " << valinta_.tilaTiedosto << ": "
          << syy << '\n'
          << std::flush;
  return false;
}

bool Yhteys::Avaa(OhjelmoijaTila& tila, Viestit& viestit, const std::string& viesti) {
  Portti& p = portti();
  if (p.PortOpen()) return true;
  p.CommPort(tila.PorttiNumero);
  if (p.Avaa()) return true;
  viestit.Virheviesti(PorttiVirhe(viesti, p.Syy(), sarja_ && sarja_->LupaPuuttui()));
  return false;
}

bool PalkkiKäyttöön(const Asetukset& asetukset, const Ympäristö& ympäristö) {
  return ympäristö.pääte && !asetukset.hiljaa;
}

bool Valmistele(Yhteys& yhteys, OhjelmoijaTila& tila, Viestit& viestit,
                const std::string& porttiviesti) {
  if (!yhteys.LataaTila(viestit)) return false;
  tila.PorttiNumero = yhteys.PorttiNumero();
  return yhteys.Avaa(tila, viestit, porttiviesti);
}

int Päätä(int koodi, const char* keskeytetty, Yhteys& yhteys, const Asetukset& asetukset,
          Ympäristö& ympäristö) {
  (void)asetukset;
  if (koodi == paluu::kKeskeytetty) ympäristö.virheet << keskeytetty << '\n' << std::flush;
  if (!yhteys.TallennaTila(ympäristö.virheet) && koodi == paluu::kValmis) {
    return paluu::kEpäonnistui;
  }
  return koodi;
}

}  // namespace sirutin::cli
