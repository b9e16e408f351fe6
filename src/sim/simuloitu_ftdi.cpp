// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/simuloitu_ftdi.h"

#include <algorithm>
#include <utility>

namespace sirutin {

namespace {

constexpr uint8_t kTxd = 0x01;
constexpr uint8_t kRts = 0x04;
constexpr uint8_t kCts = 0x08;
constexpr uint8_t kDtr = 0x10;

using Laji = SirunKirjanpito::Operaatio::Laji;

}  // namespace

SimuloituFtdi::SimuloituFtdi(SiruYdin& siru, SiirrettäväKello& kello)
    : SimuloituFtdi(siru, kello, Asetukset{}) {}

SimuloituFtdi::SimuloituFtdi(SiruYdin& siru, SiirrettäväKello& kello, Asetukset asetukset)
    : siru_(siru), kello_(kello) {
  kelloMs_ = kello_.GetTickCount();
  AsetaVäylä(asetukset);
}

void SimuloituFtdi::AsetaVäylä(const Asetukset& asetukset) {
  asetukset_ = asetukset;
  satunnainen_ = asetukset_.siemen * 0x9E3779B97F4A7C15ULL + 1;
}

int SimuloituFtdi::Virhe(int koodi, int usb, std::string teksti) {
  usbVirhe_ = usb;
  teksti_ = std::move(teksti);
  return koodi;
}

void SimuloituFtdi::AsetaAvausVirhe(int koodi, int usb) {
  avausKoodi_ = koodi;
  avausUsb_ = usb;
}

void SimuloituFtdi::IrrotaTavujenJälkeen(long n) {
  if (n < 0) {
    irrotukseen_ = -1;
    irrotettu_ = false;
  } else {
    irrotukseen_ = n;
  }
}

int SimuloituFtdi::Luettele(std::vector<FtdiTieto>& laitteet) {
  laitteet.clear();
  if (irrotettu_) return 0;
  FtdiTieto tieto;
  tieto.kuvaus = asetukset_.kuvaus;
  tieto.väylä = 1;
  tieto.osoite = 7;
  if (avausUsb_ == ftdi_koodi::kUsbPääsy) {
    tieto.luettavissa = false;  // the strings need the device opened
  } else {
    tieto.sarjanumero = asetukset_.sarjanumero;
  }
  laitteet.push_back(tieto);
  return 1;
}

int SimuloituFtdi::Avaa(const std::string& sarjanumero) {
  if (auki_) return Virhe(ftdi_koodi::kEiVaraudu, ftdi_koodi::kUsbVarattu, "device already open");
  if (irrotettu_ || (!sarjanumero.empty() && sarjanumero != asetukset_.sarjanumero)) {
    return Virhe(ftdi_koodi::kEiLöydy, 0, "usb device not found");
  }
  if (avausKoodi_ < 0) return Virhe(avausKoodi_, avausUsb_, "simulated failure");
  usbVirhe_ = 0;
  teksti_.clear();
  auki_ = true;
  ajuriIrti_ = true;
  tila_ = ftdi_tila::kSarja;
  suunnat_ = 0;
  salpa_ = 0x00;
  tahti_ = 0;
  puskuri_.clear();
  PeruMatkalla();
  rts_ = dtr_ = tauko_ = false;
  siru_.Kirjanpito().Kirjaa(Laji::Avaa, true, kello_.GetTickCount());
  return 0;
}

void SimuloituFtdi::Sulje() {
  if (!auki_) return;
  PeruMatkalla();
  if (!irrotettu_) {
    tila_ = ftdi_tila::kSarja;
    PäivitäLinjat();
    LinjatAlas();
  }
  auki_ = false;
  ajuriIrti_ = false;
}

int SimuloituFtdi::AsetaBittitila(uint8_t suunnat, uint8_t tila) {
  if (!auki_ || irrotettu_) return Virhe(-2, ftdi_koodi::kUsbEiLaitetta, "USB device unavailable");
  if (tila != ftdi_tila::kSarja && tila != ftdi_tila::kSynkroninen) {
    return Virhe(-1, 0, "bit mode not modelled");
  }
  Synkronoi();
  Kuluta(asetukset_.kierrosaikaUs);  // a control transfer, like the other settings
  tila_ = tila;
  suunnat_ = suunnat;
  PäivitäLinjat();
  return 0;
}

int SimuloituFtdi::AsetaNopeus(int nopeus) {
  if (!auki_ || irrotettu_) return Virhe(-3, ftdi_koodi::kUsbEiLaitetta, "USB device unavailable");
  if (nopeus <= 0) return Virhe(-1, 0, "invalid baudrate");
  Synkronoi();
  Kuluta(asetukset_.kierrosaikaUs);
  nopeus_ = nopeus;
  tahti_ = nopeus * asetukset_.tahtiKerroin;
  return 0;
}

void SimuloituFtdi::AsetaTahtiKerroin(long kerroin) {
  asetukset_.tahtiKerroin = kerroin;
  tahti_ = nopeus_ * kerroin;
}

int SimuloituFtdi::AsetaLatenssi(uint8_t ms) {
  if (!auki_ || irrotettu_) return Virhe(-3, ftdi_koodi::kUsbEiLaitetta, "USB device unavailable");
  if (ms < 1) return Virhe(-1, 0, "latency out of range");
  Synkronoi();
  Kuluta(asetukset_.kierrosaikaUs);
  latenssi_ = ms;
  return 0;
}

int SimuloituFtdi::TyhjennäLuku() {
  if (!auki_ || irrotettu_) return Virhe(-1, ftdi_koodi::kUsbEiLaitetta, "USB device unavailable");
  Synkronoi();
  Kuluta(asetukset_.kierrosaikaUs);
  puskuri_.clear();
  return 0;
}

void SimuloituFtdi::Synkronoi() {
  const uint32_t nyt = kello_.GetTickCount();
  if (nyt != kelloMs_) {
    kelloMs_ = nyt;
    mikrot_ = 0;
  }
}

void SimuloituFtdi::Kuluta(double mikrot) {
  mikrot_ += mikrot;
  while (mikrot_ >= 1000) {
    mikrot_ -= 1000;
    kello_.Siirrä(1);
    ++kelloMs_;
  }
}

uint8_t SimuloituFtdi::Pinnit() const {
  // Inputs pulled up, outputs from the latch, CTS# low for a 1 from the chip.
  uint8_t pinnit = static_cast<uint8_t>((0xFF & ~suunnat_) | (salpa_ & suunnat_));
  if ((suunnat_ & kCts) == 0 && siru_.Datapinni()) pinnit &= static_cast<uint8_t>(~kCts);
  return pinnit;
}

// The chip sees what the cable makes of the pins: a low output pin is an
// asserted line; an input pin, or the UART outside bit-bang mode, asserts
// nothing.
void SimuloituFtdi::PäivitäLinjat() {
  const bool bitit = tila_ == ftdi_tila::kSynkroninen;
  auto Alhaalla = [&](uint8_t pinni) { return bitit && (suunnat_ & pinni) && !(salpa_ & pinni); };
  const bool tauko = Alhaalla(kTxd);
  const bool dtr = Alhaalla(kDtr);
  const bool rts = Alhaalla(kRts);
  SirunKirjanpito& kirjanpito = siru_.Kirjanpito();
  const uint32_t nyt = kello_.GetTickCount();
  if (tauko && !tauko_) {
    siru_.Nollaa(nyt, nyt);
    kirjanpito.Kirjaa(Laji::Output, true, nyt);
  }
  tauko_ = tauko;
  if (dtr != dtr_) {
    dtr_ = dtr;
    kirjanpito.LinjaOperaatio();
    siru_.AsetaData(dtr, nyt);
    kirjanpito.Kirjaa(Laji::DTR, dtr, nyt);
  }
  if (rts != rts_) {
    rts_ = rts;
    kirjanpito.LinjaOperaatio();
    siru_.AsetaKello(rts, nyt);
    kirjanpito.Kirjaa(Laji::RTS, rts, nyt);
  }
}

void SimuloituFtdi::LinjatAlas() {
  const uint32_t nyt = kello_.GetTickCount();
  siru_.LinjatAlas(nyt);
  siru_.Kirjanpito().Kirjaa(Laji::Sulje, true, nyt);
}

int SimuloituFtdi::Este() {
  if (!auki_) return Virhe(ftdi_koodi::kLaitePoissa, 0, "USB device unavailable");
  if (irrotettu_) return Virhe(-1, ftdi_koodi::kUsbEiLaitetta, "usb bulk write failed");
  if (tila_ != ftdi_tila::kSynkroninen || tahti_ <= 0) {
    return Virhe(-1, 0, "the model drives bytes only in synchronous bit-bang mode");
  }
  return 0;
}

bool SimuloituFtdi::AjaTavu(uint8_t tavu, double tavuaika, uint8_t& näyte) {
  if (irrotukseen_ == 0) {
    Irrota();
    return false;
  }
  if (irrotukseen_ > 0) --irrotukseen_;
  näyte = Pinnit();
  salpa_ = tavu;
  ++tavuja_;
  PäivitäLinjat();
  Kuluta(tavuaika);
  return true;
}

void SimuloituFtdi::Irrota() {
  irrotettu_ = true;
  irrotukseen_ = -1;
  // The pins go dead: the programmer's lines drop as when a port closes.
  LinjatAlas();
  rts_ = dtr_ = tauko_ = false;
}

int SimuloituFtdi::Vaihda(const uint8_t* ulos, int määrä, uint8_t* sisään, int luettavia) {
  if (const int este = Este(); este < 0) return este;
  if (!matkalla_.empty()) return Virhe(-1, 0, "an exchange is in flight");
  // Written and read together: the exchange on the stream, as the backend
  // runs it. A write alone (or a read of another count) below.
  if (luettavia == määrä && !jumissa_) {
    const int tulos = Aloita(ulos, määrä);
    return tulos < 0 ? tulos : Valmis(sisään, määrä);
  }
  Synkronoi();
  const double jumi = asetukset_.aikakatkaisuMs * 1000.0;
  if (jumissa_) {
    Kuluta(jumi);
    return Virhe(-1, ftdi_koodi::kUsbAikakatkaisu, "usb bulk write timed out");
  }
  ++siirtoja_;
  Kuluta(asetukset_.kierrosaikaUs / 2.0);

  // The host's read takes the samples left from before first.
  int luettu = 0;
  while (luettu < luettavia && !puskuri_.empty()) {
    sisään[luettu++] = puskuri_.front();
    puskuri_.pop_front();
  }
  const double tavuaika = 1e6 / static_cast<double>(tahti_);
  for (int i = 0; i < määrä; ++i) {
    if (luettu >= luettavia && static_cast<int>(puskuri_.size()) >= asetukset_.lukupuskuri) {
      Kuluta(jumi);  // nobody reads: the adapter holds the byte and the write times out
      return Virhe(-1, ftdi_koodi::kUsbAikakatkaisu, "usb bulk write timed out");
    }
    uint8_t näyte = 0;
    if (!AjaTavu(ulos[i], tavuaika, näyte)) {
      return Virhe(-1, ftdi_koodi::kUsbEiLaitetta, "usb bulk write failed");
    }
    if (luettu < luettavia) {
      sisään[luettu++] = näyte;
    } else {
      puskuri_.push_back(näyte);
    }
  }
  // Samples go back in packets of 62; a last packet that is not full waits
  // for the latency timer (taken whole: the worst case).
  if (luettavia % 62 != 0) Kuluta(latenssi_ * 1000.0);
  Kuluta(asetukset_.kierrosaikaUs / 2.0);
  if (luettu < luettavia) {
    Kuluta(jumi);  // the read waits for samples that never come
    return Virhe(-1, ftdi_koodi::kUsbAikakatkaisu, "usb bulk read timed out");
  }
  return määrä;
}

}  // namespace sirutin

namespace sirutin {

void SimuloituFtdi::PeruMatkalla() {
  matkalla_.clear();
  saapuvat_.clear();
  näyteajat_.clear();
  otettu_ = toimitettu_ = 0;
  lukijat_.clear();
  lukijanPaketit_ = 0;
}

double SimuloituFtdi::Viive() {
  if (asetukset_.värinäUs == 0) return 0;
  // xorshift64: the same seed gives the same bus on every machine.
  satunnainen_ ^= satunnainen_ << 13;
  satunnainen_ ^= satunnainen_ >> 7;
  satunnainen_ ^= satunnainen_ << 17;
  return static_cast<double>(satunnainen_ % (asetukset_.värinäUs + 1));
}

void SimuloituFtdi::LukuPäättyi(double aika, bool ajaa) {
  lukijat_.pop_front();
  lukijanPaketit_ = 0;
  const bool odotetaan = ajaa || !näyteajat_.empty() ||
                         std::any_of(matkalla_.begin(), matkalla_.end(),
                                     [](const Matkalla& m) { return m.lähti < 0; });
  if (odotetaan && (lukijat_.empty() || lukijat_.front() > aika)) ++katkoja_;
  // The host hears of it half a round trip later, waits its gap, and the
  // new transfer takes another half to reach the adapter; transfers stay
  // in the order they were queued.
  double uusi = aika + asetukset_.kierrosaikaUs + asetukset_.uudelleenUs + Viive();
  if (!lukijat_.empty()) uusi = std::max(uusi, lukijat_.back());
  lukijat_.push_back(uusi);
}

void SimuloituFtdi::Toimita(double asti, bool vanhimpaan, bool ajaa) {
  const double latenssi = latenssi_ * 1000.0;
  while (!näyteajat_.empty() && !lukijat_.empty()) {
    if (vanhimpaan && (matkalla_.empty() || matkalla_.front().lähti >= 0)) return;
    const double lukija = lukijat_.front();
    const bool täysi = näyteajat_.size() >= 62;
    const double lähtee =
        täysi ? std::max(lukija, näyteajat_[61])
              : std::max(lukija, std::max(näyteajat_.back(), lähtiViimeksi_) + latenssi);
    if (lähtee > asti) return;
    const size_t määrä = täysi ? 62 : näyteajat_.size();
    näyteajat_.erase(näyteajat_.begin(), näyteajat_.begin() + static_cast<long>(määrä));
    toimitettu_ += määrä;
    lähtiViimeksi_ = lähtee;
    bool loppuu = !täysi || ++lukijanPaketit_ >= 64;
    for (Matkalla& matka : matkalla_) {
      if (matka.lähti < 0 && matka.viimeinen <= toimitettu_) {
        matka.lähti = lähtee;
        loppuu = true;
      }
    }
    if (loppuu) LukuPäättyi(lähtee, ajaa);
  }
}

void SimuloituFtdi::Seuraa(uint8_t ennen) {
  // A clock edge (RTS# changing) or the reset (TXD falling) ends the wait
  // after a Begin.
  const bool kello = ((ennen ^ salpa_) & kRts) != 0;
  const bool reset = (ennen & kTxd) != 0 && (salpa_ & kTxd) == 0;
  if (reset) nollaus_ = Nyt();
  if (nollaus_ >= 0 && (salpa_ & kTxd) != 0) {
    nollaukset_.push_back(Nyt() - nollaus_);
    nollaus_ = -1;
  }
  if (aloitus_ >= 0 && (kello || reset)) {
    odotukset_.push_back(Nyt() - aloitus_);
    aloitus_ = -1;
  }
  if (siru_.JaksojaAloitettu() != jaksoja_) {
    jaksoja_ = siru_.JaksojaAloitettu();
    aloitus_ = Nyt();
  }
}

int SimuloituFtdi::Aloita(const uint8_t* ulos, int määrä) {
  if (const int este = Este(); este < 0) return este;
  Synkronoi();
  if (matkalla_.empty()) {
    isäntä_ = Nyt();
    // Samples an earlier read left come first.
    saapuvat_.insert(saapuvat_.end(), puskuri_.begin(), puskuri_.end());
    puskuri_.clear();
  }
  // The bytes reach the adapter half a round trip after the host began
  // them, and with nothing in flight the host queues its IN transfers with
  // them.
  const double tulee = isäntä_ + asetukset_.kierrosaikaUs / 2.0 + Viive();
  if (matkalla_.empty()) {
    lukijat_.clear();
    lukijanPaketit_ = 0;
    for (int i = 0; i < std::max(1, asetukset_.lukuja); ++i) lukijat_.push_back(tulee + Viive());
  }
  Toimita(std::max(tulee, Nyt()), false, false);
  if (tulee > Nyt()) Kuluta(tulee - Nyt());
  ++siirtoja_;

  Matkalla matka;
  if (jumissa_) {
    matka.virhe = -1;
    matka.usb = ftdi_koodi::kUsbAikakatkaisu;
    matka.teksti = "usb bulk read timed out";
    matka.loppu = Nyt();
    matka.lähti = Nyt() + asetukset_.aikakatkaisuMs * 1000.0;
    matkalla_.push_back(matka);
    return määrä;
  }
  const double tavuaika = 1e6 / static_cast<double>(tahti_);
  for (int i = 0; i < määrä; ++i) {
    Toimita(Nyt(), false, true);
    // A full buffer stops the clock until an IN transfer comes for it.
    if (static_cast<long>(näyteajat_.size()) >= asetukset_.lukupuskuri && !lukijat_.empty()) {
      ++pysähdyksiä_;
      const size_t koko = näyteajat_.size();
      while (näyteajat_.size() == koko) {
        // The next packet: a full one at once, a smaller buffer's at its timer.
        const double tulo = koko >= 62 ? std::max(lukijat_.front(), näyteajat_[61])
                                       : std::max(lukijat_.front(), Nyt() + latenssi_ * 1000.0);
        if (tulo > Nyt()) Kuluta(tulo - Nyt());
        Toimita(Nyt(), false, true);
      }
    }
    const uint8_t ennen = salpa_;
    uint8_t näyte = 0;
    if (!AjaTavu(ulos[i], tavuaika, näyte)) {
      matka.virhe = -1;
      matka.usb = ftdi_koodi::kUsbEiLaitetta;
      matka.teksti = "usb bulk write failed";
      break;
    }
    Seuraa(ennen);
    saapuvat_.push_back(näyte);
    ++matka.näytteitä;
    ++otettu_;
    näyteajat_.push_back(Nyt());
  }
  matka.loppu = Nyt();
  matka.viimeinen = otettu_;
  if (matka.virhe != 0 || matka.näytteitä == 0) matka.lähti = Nyt();
  matkalla_.push_back(matka);
  return määrä;
}

int SimuloituFtdi::Valmis(uint8_t* sisään, int määrä) {
  if (matkalla_.empty()) return Virhe(-1, 0, "no exchange in flight");
  // Its samples go as the IN transfers take them; nothing more is driven
  // until the host has them.
  Toimita(1e300, true, false);
  Matkalla matka = std::move(matkalla_.front());
  matkalla_.pop_front();
  if (matka.lähti < 0) matka.lähti = matka.loppu;  // a transfer lost: cannot happen
  isäntä_ = std::max(isäntä_, matka.lähti + asetukset_.kierrosaikaUs / 2.0 + Viive());
  if (matkalla_.empty() && isäntä_ > Nyt()) Kuluta(isäntä_ - Nyt());

  if (matka.virhe == 0 && static_cast<long>(saapuvat_.size()) < määrä) {
    matka.virhe = -1;
    matka.usb = ftdi_koodi::kUsbAikakatkaisu;
    matka.teksti = "usb bulk read timed out";
  }
  if (matka.virhe != 0) {
    // The host cancels what it still has in flight: each fails in its turn.
    for (Matkalla& myöhempi : matkalla_) {
      if (myöhempi.virhe == 0) {
        myöhempi.virhe = -1;
        myöhempi.teksti = "transfer cancelled";
      }
    }
    const long pois = std::min<long>(matka.näytteitä, static_cast<long>(saapuvat_.size()));
    saapuvat_.erase(saapuvat_.begin(), saapuvat_.begin() + pois);
    if (matkalla_.empty()) PeruMatkalla();
    return Virhe(matka.virhe, matka.usb, matka.teksti);
  }
  std::copy_n(saapuvat_.begin(), määrä, sisään);
  saapuvat_.erase(saapuvat_.begin(), saapuvat_.begin() + määrä);
  if (matkalla_.empty()) {
    // Nothing left in flight: the host's IN transfers end with the stream,
    // and samples past the exchanges (shifted by ones an earlier write
    // left) stay in the adapter for the next read.
    puskuri_.insert(puskuri_.end(), saapuvat_.begin(), saapuvat_.end());
    saapuvat_.clear();
    näyteajat_.clear();
    lukijat_.clear();
  }
  return määrä;
}

}  // namespace sirutin
