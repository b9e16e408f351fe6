// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ftdi_portti.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace sirutin {

namespace {

// The pins of the adapter's UART in bit-bang mode.
constexpr uint8_t kTxd = 0x01;  // D0
constexpr uint8_t kRts = 0x04;  // D2, RTS#
constexpr uint8_t kCts = 0x08;  // D3, CTS#
constexpr uint8_t kDtr = 0x10;  // D4, DTR#
constexpr uint8_t kLähdöt = kTxd | kRts | kDtr;
// At rest: TXD high (no reset), RTS and DTR high pins, i.e. not asserted.
constexpr uint8_t kLepo = kTxd | kRts | kDtr;

// The zero byte at 300 bit/s is 10 bit times, 33.3 ms; the pulse is held a
// little longer so that it is never shorter than the whole byte.
constexpr uint32_t kResetinPituus = 34;

constexpr const char* kSuljettu = "FTDI-sovitin ei ole auki.";
// The measurement's failure texts end so, true when no clock edge has
// reached the chip since its reset; after one the chip may have taken a
// command, and the end says so instead.
constexpr std::string_view kEiMuutettu = " Sirua ei ole muutettu.";
constexpr std::string_view kVoiOllaMuutettu =
    " Sirulle on jo lähetetty komentoja nollauksen jälkeen: tarkista sen sisältö.";
constexpr const char* kAvausKeskeytetty =
    "FTDI-sovittimen avaus keskeytettiin. Kontrolleriin ei ole koskettu.";

bool Irrotettu(int usb) {
  return usb == ftdi_koodi::kUsbEiLaitetta || usb == ftdi_koodi::kLaitePoissa;
}

uint8_t Aseta(uint8_t tila, uint8_t pinni, bool päällä) {
  // Active low: an asserted line is a low pin.
  return päällä ? static_cast<uint8_t>(tila & ~pinni) : static_cast<uint8_t>(tila | pinni);
}

}  // namespace

int FtdiPortti::NopeusArvo(long tahti) {
  const long arvo = std::lround(static_cast<double>(tahti) / kTahtiKerroin);
  return static_cast<int>(std::max(1L, arvo));
}

std::string FtdiPortti::EiLöydyTeksti(const std::string& sarjanumero) {
  if (sarjanumero.empty()) {
    return "FTDI-sovitinta ei löydy. Tarkista, että sovitin on kytketty USB-porttiin.";
  }
  return "FTDI-sovitinta, jonka sarjanumero on " + sarjanumero +
         ", ei löydy. Tarkista sarjanumero ja että sovitin on kytketty USB-porttiin.";
}

std::string FtdiPortti::EiLupaaTeksti() {
  // The rule is where the Debian package puts it. It opens the adapter to
  // the user at the machine's own seat; a user over ssh or without a seat
  // needs the group.
  return "Ei lupaa käyttää FTDI-sovitinta. Sirutinin udev-sääntö "
         "/lib/udev/rules.d/60-sirutin-ftdi.rules (paketti asentaa sen) antaa luvan "
         "koneelle kirjautuneelle käyttäjälle ja ryhmälle plugdev. Liity ryhmään komennolla\n"
         "  sudo usermod -aG plugdev $USER\n"
         "kirjaudu ulos ja uudelleen sisään ja irrota ja kytke sovitin uudelleen. "
         "Ilman pakettia kopioi sääntö lähdekoodin kansiosta data/udev kansioon "
         "/etc/udev/rules.d ja lataa säännöt: sudo udevadm control --reload-rules && "
         "sudo udevadm trigger";
}

std::string FtdiPortti::VarattuTeksti() {
  return "FTDI-sovitin on toisen ohjelman käytössä. Sulje se ohjelma ja yritä uudelleen.";
}

FtdiPortti::FtdiPortti(FtdiLaite& laite, std::string sarjanumero, long tahti, Kello* kello)
    : laite_(laite),
      sarjanumero_(std::move(sarjanumero)),
      tahti_(std::clamp(tahti, kPieninTahti, kSuurinTahti)),
      kello_(kello),
      arvo_(NopeusArvo(tahti_)),
      odotusTahti_(TodellinenTahti(tahti_)),
      tila_(kLepo) {}

std::string FtdiPortti::NopeusTeksti(long mitattu, long odotettu) {
  if (mitattu <= 0) {
    return "FTDI-sovittimen linjanopeutta ei voi mitata." + std::string(kEiMuutettu);
  }
  return "FTDI-sovittimen linjanopeus on " + std::to_string(mitattu) +
         " tavua sekunnissa, odotettu enintään " + std::to_string(odotettu) +
         ", eikä sitä saa korjattua." + std::string(kEiMuutettu);
}

std::string FtdiPortti::KatkosTeksti(bool tiedossa) {
  if (!tiedossa) {
    return "FTDI-sovittimen linjanopeutta ei voi mitata luotettavasti: USB-taustaosa ei kerro, "
           "jäikö sovittimen lukupuskuri välillä lukematta." +
           std::string(kEiMuutettu);
  }
  return "FTDI-sovittimen linjanopeutta ei voi mitata luotettavasti: USB-väylä jätti sovittimen "
         "lukupuskurin lukematta jokaisella mittauskierroksella." +
         std::string(kEiMuutettu);
}

std::string FtdiPortti::RistiriitaTeksti(long pienin, long suurin) {
  return "FTDI-sovittimen linjanopeuden mittaukset eivät täsmää (" + std::to_string(pienin) +
         " ja " + std::to_string(suurin) + " tavua sekunnissa): USB-väylä on liian epätasainen." +
         std::string(kEiMuutettu);
}

namespace {
// The measurement's exchanges for a rate expected to be `odotettu` bytes a
// second, the long one `pitkäMs` long. A long one of several transfers goes
// as one stream of them (Vaihto), so that each exchange is one round trip.
// Capped so that a wildly high expectation cannot ask for memory without
// end; a capped exchange only measures less closely.
constexpr long kSuurinMittaus = 16L * FtdiPortti::kSuurinSiirto;
long PitkäMittaus(long odotettu, long pitkäMs) {
  return std::min<long>(kSuurinMittaus, odotettu * pitkäMs / 1000);
}
// The short one is the same whatever the long one: a longer long one only
// widens the difference.
long LyhytMittaus(long odotettu) {
  return std::max<long>(1, PitkäMittaus(odotettu, FtdiPortti::kLyhytMittausMs));
}
}  // namespace

long FtdiPortti::OdotuksenMittausMs(uint32_t ms) {
  const long pitkäMs = std::min<long>(static_cast<long>(ms) * 2 / 5, kPisinMittausMs);
  return pitkäMs >= kPitkäMittausMs ? pitkäMs : 0;
}

long FtdiPortti::MittauksenTavut(long odotettu, long pitkäMs) {
  return kMittauksia * (PitkäMittaus(odotettu, pitkäMs) + LyhytMittaus(odotettu));
}

FtdiPortti::Mittaus FtdiPortti::Mittaa(int arvo, long odotettu, long pitkäMs, long& keski,
                                       long& yläraja) {
  if (laite_.AsetaNopeus(arvo) < 0) {
    mittausLaiteVika_ = true;
    return Mittaus::Vika;
  }
  if (laite_.LukuKatkoja() < 0) {
    // No round could be trusted: none is run.
    syy_ = KatkosTeksti(false);
    return Mittaus::Vika;
  }
  const long pitkä = PitkäMittaus(odotettu, pitkäMs);
  const long lyhyt = LyhytMittaus(odotettu);
  const double ero = static_cast<double>(pitkä - lyhyt) * 1000;
  std::vector<uint8_t> tavut(static_cast<size_t>(pitkä), tila_);
  std::vector<uint8_t> näytteet(tavut.size());
  // One exchange: its time in ticks, or -1 when the read buffer may have
  // filled during it (the device saw its IN transfers run dry), -2 when it
  // failed.
  auto Kesto = [&](long määrä) -> long {
    const long katkoja = laite_.LukuKatkoja();
    const uint32_t alku = kello_->GetTickCount();
    if (!Vaihto(tavut.data(), static_cast<size_t>(määrä), näytteet.data())) return -2;
    const long kesto = static_cast<long>(static_cast<uint32_t>(kello_->GetTickCount() - alku));
    if (katkoja < 0 || laite_.LukuKatkoja() != katkoja) return -1;
    return kesto;
  };
  // Each round a short and a long exchange: their difference cancels the
  // round trip, and each reading may be a tick early or late. A round in
  // which the adapter may have stopped for a full read buffer is thrown
  // away: a stall only ever makes the rate look slower, and the waits
  // shorter.
  long alin = 0, ylin = 0;  // the rounds' bounds: the highest lower, the lowest upper
  long suurin = 0, pienin = 0;
  long summa = 0;
  int hyväksyttyjä = 0;
  for (int kierros = 0; hyväksyttyjä < kMittauksia; ++kierros) {
    if (kierros == kMittauksia + kUusintoja) {
      syy_ = KatkosTeksti(true);
      return Mittaus::Katkos;
    }
    const long lyhytKesto = Kesto(lyhyt);
    const long pitkäKesto = lyhytKesto == -2 ? -2 : Kesto(pitkä);
    if (lyhytKesto == -2 || pitkäKesto == -2) {
      mittausLaiteVika_ = true;
      return Mittaus::Vika;
    }
    if (lyhytKesto < 0 || pitkäKesto < 0) continue;
    const long erotus = pitkäKesto - lyhytKesto;
    if (erotus <= 2) return Mittaus::Vika;  // lost in the clock's resolution
    const long ala = std::lround(ero / static_cast<double>(erotus + 2));
    const long ylä = std::lround(std::ceil(ero / static_cast<double>(erotus - 2)));
    const long arvio = std::lround(ero / static_cast<double>(erotus));
    if (hyväksyttyjä == 0) {
      alin = ala;
      ylin = ylä;
      pienin = suurin = arvio;
      yläraja = ylä;
    } else {
      alin = std::max(alin, ala);
      ylin = std::min(ylin, ylä);
      pienin = std::min(pienin, arvio);
      suurin = std::max(suurin, arvio);
      yläraja = std::max(yläraja, ylä);
    }
    summa += erotus;
    ++hyväksyttyjä;
  }
  // Rounds that disagree by more than their bounds allow: something other
  // than the clock's resolution moved them, and it may have moved all.
  if (alin > ylin) {
    syy_ = RistiriitaTeksti(pienin, suurin);
    return Mittaus::Vika;
  }
  keski = std::lround(ero * kMittauksia / static_cast<double>(summa));
  return Mittaus::Onnistui;
}

bool FtdiPortti::AsetaTahti(long pitkäMs) {
  mittausLaiteVika_ = false;

  // The first measurement at the documented multiple. When the rate is off,
  // the baud value again from the highest multiple the measurement allows
  // (so that the new value cannot be faster than asked on a low reading),
  // and a new measurement sized for the rate now expected, at most
  // kKorjauksia times. The waits are counted at the upper bound of the last
  // measurement and, after a change, at least at the rate the new value
  // gives at the multiple measured before it: two readings, either of
  // which may be the low one.
  // A bus that leaves the read buffer unread in every round at one rate
  // may keep up at a lower one: the value is halved (slower is always
  // safe) up to kHidastuksia times. A rate raised and then not measurable
  // goes back to the last value that was.
  struct Hyvä {
    int arvo = 0;
    long mitattu = 0, odotus = 0;
  } hyvä;
  long odotettu = TodellinenTahti(tahti_);
  double edellinenKerroin = 0;  // the upper bound of the multiple before the last change
  long keski = 0, yläraja = 0;
  int hidastuksia = 0;
  for (int korjaus = 0;;) {
    const Mittaus tulos = Mittaa(arvo_, odotettu, pitkäMs, keski, yläraja);
    if (tulos == Mittaus::Katkos && hyvä.arvo != 0 && hyvä.mitattu <= tahti_) {
      arvo_ = hyvä.arvo;
      mitattu_ = hyvä.mitattu;
      odotusTahti_ = hyvä.odotus;
      ++uudelleenAsetuksia_;
      syy_.clear();
      mittausLaiteVika_ = laite_.AsetaNopeus(arvo_) < 0;
      return !mittausLaiteVika_;
    }
    if (tulos == Mittaus::Katkos && hyvä.arvo == 0 && arvo_ > 1 && hidastuksia < kHidastuksia) {
      ++hidastuksia;
      edellinenKerroin = 0;  // nothing measured at the value before
      arvo_ /= 2;
      odotettu /= 2;
      ++uudelleenAsetuksia_;
      syy_.clear();
      continue;
    }
    if (tulos != Mittaus::Onnistui) return false;
    mitattu_ = keski;
    odotusTahti_ = std::max(yläraja, std::lround(std::ceil(edellinenKerroin * arvo_)));
    hyvä = {arvo_, mitattu_, odotusTahti_};
    const double poikkeama = static_cast<double>(keski) / static_cast<double>(tahti_) - 1.0;
    if (std::abs(poikkeama) <= kSallittuPoikkeama) break;
    const double kerroin = static_cast<double>(yläraja) / arvo_;
    const int uusi =
        std::max(1, static_cast<int>(std::lround(static_cast<double>(tahti_) / kerroin)));
    if (korjaus == kKorjauksia || uusi == arvo_) {
      // Slower than asked is only slower: every wait is longer still.
      if (poikkeama < 0) break;
      syy_ = NopeusTeksti(keski, std::lround(tahti_ * (1.0 + kSallittuPoikkeama)));
      return false;
    }
    ++korjaus;
    edellinenKerroin = kerroin;
    odotettu = std::lround(uusi * static_cast<double>(keski) / arvo_);
    arvo_ = uusi;
    ++uudelleenAsetuksia_;
  }
  return true;
}

FtdiPortti::~FtdiPortti() {
  Sulje();
}

bool FtdiPortti::Epäonnistui(Vika vika, std::string syy) {
  avausVika_ = vika;
  syy_ = std::move(syy);
  return false;
}

bool FtdiPortti::Avaa() {
  if (auki_) return true;
  linjaVika_ = false;
  irti_ = false;
  avausVika_ = Vika::Ei;
  syy_.clear();
  if (numero_ <= 0) return Epäonnistui(Vika::EiValittu, "Porttia ei ole valittu.");

  const int tulos = laite_.Avaa(sarjanumero_);
  if (tulos < 0 && laite_.Pysäytetty()) return Epäonnistui(Vika::Keskeytetty, kAvausKeskeytetty);
  if (tulos < 0) {
    const int usb = laite_.UsbVirhe();
    if (usb == ftdi_koodi::kUsbPääsy) return Epäonnistui(Vika::EiLupaa, EiLupaaTeksti());
    if (usb == ftdi_koodi::kUsbVarattu || tulos == ftdi_koodi::kEiVaraudu) {
      return Epäonnistui(Vika::Varattu, VarattuTeksti());
    }
    if (tulos == ftdi_koodi::kEiLöydy) {
      return Epäonnistui(Vika::EiLöydy, EiLöydyTeksti(sarjanumero_));
    }
    if (usb == ftdi_koodi::kUsbAikakatkaisu) {
      return Epäonnistui(Vika::Muu, "FTDI-sovitinta ei voi avata: sovitin ei vastannut");
    }
    return Epäonnistui(Vika::Muu, "FTDI-sovitinta ei voi avata: " + laite_.Teksti());
  }

  // Set-up. The pins are all inputs while the resting byte is written, so
  // that it reaches the output latch without ever driving a line: switching
  // straight to outputs would drive whatever the latch held (on some chips
  // all low, which asserts RTS, DTR and the reset at once).
  // The rate is measured when the first wait needs it; a backend that could
  // never rule out a stall in that measurement is refused now, before the
  // chip sees anything.
  uint8_t näyte = 0;
  const uint8_t lepo = kLepo;
  syy_.clear();
  arvo_ = NopeusArvo(tahti_);
  mitattu_ = 0;
  odotusTahti_ = TodellinenTahti(tahti_);
  uudelleenAsetuksia_ = 0;
  mitattava_ = false;
  matkalla_.clear();
  if (kello_ != nullptr && laite_.LukuKatkoja() < 0) {
    AvausEpäonnistui();
    return Epäonnistui(Vika::Muu, KatkosTeksti(false));
  }
  // Each step only when no stop has been asked for since the last one.
  const auto jatka = [this] { return !laite_.Pysäytetty(); };
  const bool kunnossa = jatka() && laite_.AsetaLatenssi(1) >= 0 && jatka() &&
                        laite_.AsetaBittitila(0x00, ftdi_tila::kSynkroninen) >= 0 && jatka() &&
                        laite_.AsetaNopeus(arvo_) >= 0 && jatka() &&
                        laite_.Vaihda(&lepo, 1, &näyte, 1) == 1 && jatka() &&
                        laite_.AsetaBittitila(kLähdöt, ftdi_tila::kSynkroninen) >= 0 && jatka() &&
                        laite_.TyhjennäLuku() >= 0 && jatka();
  if (kunnossa) {
    ++siirtoja_;
    auki_ = true;
    tila_ = kLepo;
    kellotettu_ = false;
    mitattava_ = kello_ != nullptr;
    return true;
  }
  return AvausEpäonnistui();
}

bool FtdiPortti::AvausEpäonnistui() {
  std::string syy = laite_.Teksti();
  const int usb = laite_.UsbVirhe();
  // Back into UART mode, as the adapter was found, unless it is gone; the
  // device's own time-outs keep this short on an adapter that hangs.
  if (!Irrotettu(usb)) laite_.AsetaBittitila(0x00, ftdi_tila::kSarja);
  laite_.Sulje();
  if (laite_.Pysäytetty()) return Epäonnistui(Vika::Keskeytetty, kAvausKeskeytetty);
  if (usb == ftdi_koodi::kUsbPääsy) return Epäonnistui(Vika::EiLupaa, EiLupaaTeksti());
  // The library's text can be stale ("all fine") when the USB call itself
  // failed: an adapter pulled out says so by its code.
  if (Irrotettu(usb)) {
    syy = "sovitin irrotettiin";
  } else if (usb == ftdi_koodi::kUsbAikakatkaisu || syy.empty() || syy == "all fine") {
    syy = "sovitin ei vastannut";
  }
  return Epäonnistui(Vika::Muu, "FTDI-sovitinta ei saa bittitilaan: " + syy);
}

void FtdiPortti::Sulje() {
  VastaanotaKaikki();
  if (!auki_) return;
  auki_ = false;
  // An unplugged adapter has nothing to switch back; closing still frees it.
  // One that failed, hung or was stopped is asked: the device's time-outs
  // keep that short.
  if (!irti_) laite_.AsetaBittitila(0x00, ftdi_tila::kSarja);
  laite_.Sulje();
  tila_ = kLepo;
}

void FtdiPortti::SiirtoVika() {
  linjaVika_ = true;
  const int usb = laite_.UsbVirhe();
  if (Irrotettu(usb)) {
    irti_ = true;
    syy_ = "FTDI-sovitin irrotettiin kesken työn";
  } else if (usb == ftdi_koodi::kUsbKeskeytetty) {
    syy_ = "työ keskeytettiin kesken USB-siirron";
  } else if (usb == ftdi_koodi::kUsbAikakatkaisu) {
    syy_ = "FTDI-sovitin lakkasi vastaamasta (USB-siirron aikakatkaisu)";
  } else {
    syy_ = "USB-siirto FTDI-sovittimeen epäonnistui: " + laite_.Teksti();
  }
}

long FtdiPortti::OdotusTavuja(uint32_t ms) const {
  // Counted at the highest rate the adapter may run, rounded up: never shorter.
  const long long tavuja = (static_cast<long long>(ms) * odotusTahti_ + 999) / 1000;
  return static_cast<long>(tavuja);
}

bool FtdiPortti::Siirrä(const std::vector<uint8_t>& tavut, std::vector<uint8_t>& näytteet) {
  näytteet.assign(tavut.size(), 0);
  if (Vaihto(tavut.data(), tavut.size(), näytteet.data())) return true;
  SiirtoVika();
  return false;
}

bool FtdiPortti::Vaihto(const uint8_t* tavut, size_t määrä, uint8_t* näytteet) {
  // Its bytes would come after the programs in flight and its samples
  // before theirs.
  if (!matkalla_.empty()) throw std::logic_error("exchange while line programs are in flight");
  // Every transfer begun before the first is waited for: they follow one
  // another on the pins with no round trip in between.
  std::vector<int> siirrot;
  bool kunnossa = true;
  for (size_t alku = 0; alku < määrä && kunnossa;) {
    const int osa = static_cast<int>(std::min<size_t>(määrä - alku, kSuurinSiirto));
    ++siirtoja_;
    kunnossa = laite_.Aloita(tavut + alku, osa) == osa;
    if (kunnossa) siirrot.push_back(osa);
    alku += static_cast<size_t>(osa);
  }
  // Every transfer begun is finished, whatever became of the ones before it.
  size_t alku = 0;
  for (int osa : siirrot) {
    if (laite_.Valmis(näytteet + alku, osa) != osa) kunnossa = false;
    alku += static_cast<size_t>(osa);
  }
  return kunnossa;
}

void FtdiPortti::Joutoaika(uint32_t ms) {
  // A write's start wait holds a measurement longer, and so closer, than the
  // one a program that waits would have to spend its own time on: every
  // wait after it is that much shorter. Only before the chip has seen a
  // clock edge since its reset: a wait after a command (an erase's) is
  // counted on the host, and a measurement that failed there would stop a
  // job whose command has already gone.
  const long pitkäMs = OdotuksenMittausMs(ms);
  if (auki_ && !linjaVika_ && mitattava_ && !kellotettu_ && pitkäMs > 0) MittaaTahti(pitkäMs);
}

bool FtdiPortti::MittaaTahti(long pitkäMs) {
  mitattava_ = false;
  // The programs in flight are finished first, their samples kept for
  // Vastaanota: the measurement's exchanges go alone, with its own settings.
  for (Matkalla& matka : matkalla_) {
    if (!matka.noudettu) Nouda(matka);
  }
  if (linjaVika_) return false;
  if (AsetaTahti(pitkäMs)) return true;
  // No wait can be counted: the job stops before the program that waits,
  // with the reason.
  if (mittausLaiteVika_) {
    SiirtoVika();
  } else {
    linjaVika_ = true;
    if (syy_.empty()) syy_ = NopeusTeksti(0, 0);
    const size_t loppu = syy_.size() - std::min(syy_.size(), kEiMuutettu.size());
    if (kellotettu_ && std::string_view(syy_).substr(loppu) == kEiMuutettu) {
      syy_.replace(loppu, std::string::npos, kVoiOllaMuutettu);
    }
  }
  return false;
}

void FtdiPortti::Aloita(const LinjaOhjelma& ohjelma, bool jatkuu) {
  // Waits are counted in bytes: the rate is measured before the first.
  if (auki_ && !linjaVika_ && mitattava_ && ohjelma.Odotusta() > 0) MittaaTahti(kPitkäMittausMs);
  Matkalla& matka = matkalla_.emplace_back();
  matka.näytteitä = ohjelma.Näytteitä();
  if (!auki_) {
    linjaVika_ = true;
    syy_ = kSuljettu;
    return;
  }
  if (linjaVika_) return;

  // One byte per RTS or DTR step. A CTS step wants the pins as the bytes
  // before it left them: the sample taken before the next byte is driven.
  tavut_.clear();
  kohdat_.clear();
  uint8_t tila = tila_;
  size_t täyteKohta = std::string::npos;  // the end of the last wait
  uint8_t täyteTila = tila;
  for (const LinjaAskel& askel : ohjelma.Askeleet()) {
    switch (askel.laji) {
      case LinjaAskel::Laji::RTS:
        tila = Aseta(tila, kRts, askel.arvo);
        tavut_.push_back(tila);
        kellotettu_ = true;
        break;
      case LinjaAskel::Laji::DTR:
        tila = Aseta(tila, kDtr, askel.arvo);
        tavut_.push_back(tila);
        break;
      case LinjaAskel::Laji::CTS:
        kohdat_.push_back(tavut_.size());
        break;
      case LinjaAskel::Laji::Odota:
        tavut_.insert(tavut_.end(), static_cast<size_t>(OdotusTavuja(askel.ms)), tila);
        täyteKohta = tavut_.size();
        täyteTila = tila;
        break;
    }
  }
  // A sample after the last byte needs one more byte to be taken.
  if (!kohdat_.empty() && kohdat_.back() == tavut_.size()) tavut_.push_back(tila);
  if (tavut_.empty()) return;
  if (!jatkuu) Täytä(tila, täyteKohta, täyteTila);

  size_t alku = 0;
  while (alku < tavut_.size()) {
    const int määrä = static_cast<int>(std::min<size_t>(tavut_.size() - alku, kSuurinSiirto));
    ++siirtoja_;
    if (laite_.Aloita(tavut_.data() + alku, määrä) < 0) {
      SiirtoVika();
      return;
    }
    matka.siirrot.push_back(määrä);
    alku += static_cast<size_t>(määrä);
  }
  matka.kohdat = kohdat_;
  tila_ = tila;
}

void FtdiPortti::Vastaanota(std::vector<bool>& näytteet) {
  if (matkalla_.empty()) throw std::logic_error("no line program in flight");
  if (!matkalla_.front().noudettu) Nouda(matkalla_.front());
  const Matkalla matka = std::move(matkalla_.front());
  matkalla_.pop_front();
  näytteet.insert(näytteet.end(), matka.tulos.begin(), matka.tulos.end());
}

void FtdiPortti::Nouda(Matkalla& matka) {
  matka.noudettu = true;
  matka.tulos.assign(static_cast<size_t>(matka.näytteitä), false);
  // Every exchange begun is finished, whatever became of the ones before it.
  size_t tavuja = 0;
  for (int määrä : matka.siirrot) tavuja += static_cast<size_t>(määrä);
  näytteet_.assign(tavuja, 0);
  bool kunnossa = true;
  size_t alku = 0;
  for (int määrä : matka.siirrot) {
    if (laite_.Valmis(näytteet_.data() + alku, määrä) != määrä) kunnossa = false;
    alku += static_cast<size_t>(määrä);
  }
  if (!kunnossa && !linjaVika_) SiirtoVika();
  if (linjaVika_ || matka.siirrot.empty()) return;
  for (size_t i = 0; i < matka.kohdat.size(); ++i) {
    matka.tulos[i] = (näytteet_[matka.kohdat[i]] & kCts) == 0;
  }
}

void FtdiPortti::VastaanotaKaikki() {
  std::vector<bool> pois;
  while (!matkalla_.empty()) Vastaanota(pois);
}

void FtdiPortti::Täytä(uint8_t loppu, size_t täyteKohta, uint8_t täyteTila) {
  const size_t vajaa = tavut_.size() % kPaketti;
  if (vajaa == 0) return;
  const size_t täyte = kPaketti - vajaa;
  if (täyteKohta == std::string::npos) {
    // No wait to lengthen: only a program that reads and ends with both
    // lines at rest may hold still a little longer at its end.
    const bool levossa = (loppu & (kRts | kDtr)) == (kRts | kDtr);
    if (kohdat_.empty() || !levossa) return;
    täyteKohta = tavut_.size();
    täyteTila = loppu;
  }
  tavut_.insert(tavut_.begin() + static_cast<long>(täyteKohta), täyte, täyteTila);
  for (size_t& kohta : kohdat_) {
    if (kohta >= täyteKohta) kohta += täyte;
  }
}

void FtdiPortti::RTSEnable(bool päällä) {
  LinjaOhjelma ohjelma;
  ohjelma.RTS(päällä);
  std::vector<bool> ei;
  Aja(ohjelma, ei);
}

void FtdiPortti::DTREnable(bool päällä) {
  LinjaOhjelma ohjelma;
  ohjelma.DTR(päällä);
  std::vector<bool> ei;
  Aja(ohjelma, ei);
}

bool FtdiPortti::CTSHolding() {
  LinjaOhjelma ohjelma;
  ohjelma.CTS();
  std::vector<bool> näyte;
  Aja(ohjelma, näyte);
  return näyte.front();
}

bool FtdiPortti::Output() {
  if (!auki_) {
    syy_ = kSuljettu;
    return false;
  }
  if (linjaVika_) return false;
  // Clock and data must be low when the chip leaves reset.
  const uint8_t reset = static_cast<uint8_t>((tila_ | kRts | kDtr) & ~kTxd);
  if (mitattava_) return KellonNollaus(reset);
  tavut_.assign(static_cast<size_t>(OdotusTavuja(kResetinPituus)), reset);
  tavut_.push_back(kLepo);
  const uint32_t alku = kello_ != nullptr ? kello_->GetTickCount() : 0;
  if (!Siirrä(tavut_, näytteet_)) return false;
  tila_ = kLepo;
  kellotettu_ = false;
  // The pulse cannot have gone out sooner than it lasts: if it did, the
  // adapter runs faster than every wait was counted for.
  if (kello_ != nullptr && static_cast<uint32_t>(kello_->GetTickCount() - alku) < kResetinPituus) {
    linjaVika_ = true;
    syy_ = "FTDI-sovittimen nollauspulssi päättyi alle " + std::to_string(kResetinPituus) +
           " millisekunnissa: sovitin on mitattua nopeampi. Sirua ei ole ohjelmoitu.";
    return false;
  }
  return true;
}

bool FtdiPortti::KellonNollaus(uint8_t reset) {
  // The samples of TXD's fall have come back: it has been low since before
  // this moment, and the output latch holds it low while the adapter idles.
  // It is released only once the clock has moved more than the pulse's
  // length past this moment: at least that long, at any rate.
  tavut_.assign(2, reset);
  if (!Siirrä(tavut_, näytteet_)) return false;
  const uint32_t alku = kello_->GetTickCount();
  for (;;) {
    const uint32_t kulunut = kello_->GetTickCount() - alku;
    if (kulunut > kResetinPituus) break;
    kello_->Torku(kResetinPituus + 1 - kulunut);
  }
  tavut_.assign(1, kLepo);
  if (!Siirrä(tavut_, näytteet_)) return false;
  tila_ = kLepo;
  kellotettu_ = false;
  return true;
}

}  // namespace sirutin
