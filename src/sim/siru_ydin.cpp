// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/siru_ydin.h"

#include "sim/komentosarja.h"
#include "sim/sirun_koodit.h"

namespace sirutin {

using namespace sirun_koodit;

namespace {

// The reset byte's start bit and eight zero bits at 300 bit/s hold MCLR low
// for 9 bit times.
constexpr int32_t kResetinKesto = 30;

}  // namespace

SiruYdin::SiruYdin(Malli malli, Kello& kello)
    : kello_(kello),
      malli_(malli),
      rivi_(PiirinRivi(malli)),
      muisti_{.ohjelma = std::vector<uint16_t>(MallinOhjelmaKoko(malli), kSana),
              .tunnukset = {kSana, kSana, kSana, kSana},
              .konfig = rivi_.konfig[0].tyhjä,
              .konfig2 = rivi_.konfig[1].tyhjä,
              .data = std::vector<uint8_t>(MallinDataKoko(malli), kTyhjäTavu),
              .suojaKonfig = kSana},
      ohjelmointiaika_(MallinOhjelmointiaika(malli)),
      poistoaika_(MallinPoistoaika(malli)),
      ajat_(rivi_.tyypillinen),
      jumiMaski_(muisti_.ohjelma.size(), 0),
      jumiArvo_(muisti_.ohjelma.size(), 0),
      epäonnistumisia_(muisti_.ohjelma.size(), 0),
      viallisetTavut_(muisti_.data.size(), false),
      komennot_(ValitseKomentosarja(rivi_, *this)) {
  komennot_->Tehtaalta(muisti_);
  muisti_.suojaKonfig = muisti_.konfig;
}

SiruYdin::~SiruYdin() = default;

// ---------------------------------------------------------------------------
// The pins.

void SiruYdin::Ajassa(uint32_t nyt) {
  TarkistaLepo(nyt);
  if (yhteys_ == Yhteys::Siru) PäätäReset(nyt);
}

void SiruYdin::AsetaKello(bool ylhäällä, uint32_t nyt) {
  Ajassa(nyt);
  if (ylhäällä == rts_) return;
  rts_ = ylhäällä;
  if (yhteys_ == Yhteys::Siru) Reuna(ylhäällä, nyt);
}

void SiruYdin::AsetaData(bool ylhäällä, uint32_t nyt) {
  Ajassa(nyt);
  dtr_ = ylhäällä;
  if (yhteys_ == Yhteys::Siru && ohjelmointitila_ && vaihe_ == Vaihe::Luku) TarkistaKiista(nyt);
}

bool SiruYdin::LueDatapinni(uint32_t nyt) {
  Ajassa(nyt);
  return Datapinni();
}

bool SiruYdin::Datapinni() const {
  switch (yhteys_) {
    case Yhteys::EiSiruaCTSAlhaalla:
      return false;
    case Yhteys::EiSiruaCTSYlhäällä:
      return true;
    case Yhteys::Kohina:
      return KohinaBitti();
    case Yhteys::Siru:
      break;
  }
  return DatapinniSirulla();
}

void SiruYdin::Nollaa(uint32_t nyt, uint32_t alku) {
  TarkistaLepo(nyt);
  if (yhteys_ == Yhteys::Siru) {
    PäätäReset(nyt);  // an earlier reset may have ended since the last event
    if (JaksoKäynnissä(nyt) && !jakso_.rikottu) RikoJakso(nyt, "reset ohjelmointijakson aikana");
  }
  resetissä_ = true;
  resetinAlku_ = alku;
  resetinKelloKirjattu_ = false;
  if (yhteys_ == Yhteys::Siru) {
    if (const std::string rike = komennot_->ResetinRike(); !rike.empty()) Rike(nyt, rike);
  }
  UnohdaTila();
}

void SiruYdin::LinjatAlas(uint32_t nyt) {
  if (yhteys_ == Yhteys::Siru) PäätäReset(nyt);
  dtr_ = false;
  if (rts_) {
    rts_ = false;
    if (yhteys_ == Yhteys::Siru) Reuna(false, nyt);
  }
}

void SiruYdin::Rike(uint32_t nyt, const std::string& mitä) {
  kirjanpito_.Rike(nyt, pc_, mitä);
}

// Between events both pins rest low; one that stays high while the host
// waits holds the chip's clock or data pin up for milliseconds.
void SiruYdin::TarkistaLepo(uint32_t nyt) {
  if (aikaaOn_ && (rts_ || dtr_) && lepoRaja_ != 0 &&
      Kulunut(nyt, viimeisin_) >= static_cast<int64_t>(lepoRaja_)) {
    Rike(nyt, std::string(rts_ ? "RTS" : "DTR") + " ylhäällä odotuksen yli (" +
                  std::to_string(Kulunut(nyt, viimeisin_)) + " ms)");
  }
  aikaaOn_ = true;
  viimeisin_ = nyt;
}

bool SiruYdin::ResetinLoppuOhi(uint32_t nyt) const {
  return Kulunut(nyt, resetinAlku_) >= kResetinKesto;
}

// The reset ended at some moment since the last operation; the lines have
// not changed since then, so their state now is their state at that moment.
void SiruYdin::PäätäReset(uint32_t nyt) {
  if (!resetissä_ || !ResetinLoppuOhi(nyt)) return;
  resetissä_ = false;
  omaKoodi_ = false;
  if (rts_ || dtr_) {
    Rike(resetinAlku_ + kResetinKesto,
         "reset päättyi kellon tai datan ollessa ylhäällä: ei ohjelmointitilaa");
    ohjelmointitila_ = false;
  } else if (OmaKoodiKäy(malli_, KonfigLuettuna(7))) {
    // MCLR is no reset: the chip runs its own code and takes no command.
    ohjelmointitila_ = false;
    omaKoodi_ = true;
  } else {
    ohjelmointitila_ = true;
    muisti_.suojaKonfig = muisti_.konfig;  // read on entry, as at power-up
  }
}

bool SiruYdin::Ohjelmointitilassa() const {
  if (yhteys_ != Yhteys::Siru) return false;
  if (resetissä_) {
    return ResetinLoppuOhi(kello_.GetTickCount()) && !rts_ && !dtr_ &&
           !OmaKoodiKäy(malli_, KonfigLuettuna(7));
  }
  return ohjelmointitila_;
}

int SiruYdin::PC() const {
  return pc_;
}

// ---------------------------------------------------------------------------
// The chip's serial interface.

void SiruYdin::UnohdaTila() {
  ohjelmointitila_ = false;
  pc_ = 0;
  salpa_ = kSana;
  salpaData_ = false;
  vaihe_ = Vaihe::Komento;
  laskevia_ = nousevia_ = 0;
  kerätty_ = 0;
  ajaa_ = false;
  jakso_ = Jakso{};
  komennot_->Unohda();
}

void SiruYdin::Reuna(bool nouseva, uint32_t nyt) {
  if (resetissä_) {
    if (!resetinKelloKirjattu_) {
      Rike(nyt, "kellopulssi resetin aikana: siru ei ottanut sitä vastaan");
      resetinKelloKirjattu_ = true;
    }
    return;
  }
  if (!ohjelmointitila_) return;
  if (JaksoKäynnissä(nyt) && !jakso_.rikottu)
    RikoJakso(nyt, "kellopulssi ohjelmointijakson aikana");
  if (nouseva) {
    NousevaReuna(nyt);
  } else {
    LaskevaReuna(nyt);
  }
}

void SiruYdin::NousevaReuna(uint32_t nyt) {
  switch (vaihe_) {
    case Vaihe::Komento:
      // DTR still holds the last bit of the previous operation here.
      if (laskevia_ == 0 && dtr_) Rike(nyt, "DTR ylhäällä komennon alkaessa");
      break;
    case Vaihe::Lataus:
      break;
    case Vaihe::Luku:
      // After the rising edge of clock n + 2 the pin shows data bit n; after
      // the 16th it is released.
      ++nousevia_;
      if (nousevia_ >= 2 && nousevia_ <= 15) {
        ajaa_ = true;
        ctsBitti_ = ((luettava_ >> (nousevia_ - 2)) & 1) != 0;
        TarkistaKiista(nyt);
      } else if (nousevia_ >= 16) {
        ajaa_ = false;
      }
      break;
  }
}

void SiruYdin::LaskevaReuna(uint32_t nyt) {
  switch (vaihe_) {
    case Vaihe::Komento:
      if (dtr_) kerätty_ |= static_cast<uint16_t>(1u << laskevia_);
      if (++laskevia_ == 6) {
        const int koodi = kerätty_;
        laskevia_ = 0;
        kerätty_ = 0;
        Pura(koodi, nyt);
      }
      break;
    case Vaihe::Lataus:
      // Falling edge 1 is the start bit, 2-15 carry bits 0-13, 16 the stop bit.
      if (laskevia_ >= 1 && laskevia_ <= 14 && dtr_)
        kerätty_ |= static_cast<uint16_t>(1u << (laskevia_ - 1));
      if (++laskevia_ == 16) {
        ViimeisteleLataus();
        vaihe_ = Vaihe::Komento;
        laskevia_ = 0;
        kerätty_ = 0;
      }
      break;
    case Vaihe::Luku:
      if (++laskevia_ == 16) {
        vaihe_ = Vaihe::Komento;
        laskevia_ = nousevia_ = 0;
        ajaa_ = false;
      }
      break;
  }
}

// The host must keep its data output low while the chip drives the pin.
void SiruYdin::TarkistaKiista(uint32_t nyt) {
  if (ajaa_ && dtr_ && !kiistaKirjattu_) {
    Rike(nyt, "DTR ylhäällä, kun siru ajaa datalinjaa");
    kiistaKirjattu_ = true;
  }
}

void SiruYdin::Pura(int koodi, uint32_t nyt) {
  kirjanpito_.KomentoAlkaa(koodi, pc_);
  komennot_->Pura(koodi, nyt);
}

void SiruYdin::AloitaLataus(int koodi) {
  if (koodi == kLataaKonfig) pc_ = kKonfigAlku;
  vaihe_ = Vaihe::Lataus;
  latausKoodi_ = koodi;
}

void SiruYdin::AloitaLuku(int koodi, uint32_t nyt) {
  if (JaksoKäynnissä(nyt)) {
    luettava_ = kSana;
  } else if (koodi == kLueOhjelma) {
    luettava_ = LueOhjelmaPC(pc_);
  } else {
    const uint8_t tavu = DataSuojattuNyt() ? 0 : muisti_.data[pc_ & (DataKoko() - 1)];
    luettava_ = static_cast<uint16_t>(tavu | datanYläbitit_);
  }
  kirjanpito_.Data(luettava_);
  vaihe_ = Vaihe::Luku;
  nousevia_ = 0;
  kiistaKirjattu_ = false;
}

void SiruYdin::ViimeisteleLataus() {
  const uint16_t sana = kerätty_ & kSana;
  salpaData_ = latausKoodi_ == kLataaData;
  salpa_ = salpaData_ ? (sana & 0xFF) : sana;
  if (!salpaData_) komennot_->OhjelmaLadattu(sana);
  kirjanpito_.Data(sana);
}

// Where Increment Address takes the counter: the row's wrap.
void SiruYdin::SeuraavaOsoite() {
  switch (rivi_.kierto) {
    case PcKierto::Nollaan:
      // Bit 13 is sticky: configuration space wraps within itself.
      pc_ = (pc_ & kKonfigAlku) | ((pc_ + 1) & 0x1FFF);
      break;
    case PcKierto::MuistinLopussa:
      pc_ = pc_ >= kKonfigAlku ? (kKonfigAlku | ((pc_ + 1) & 0x1FFF)) : (pc_ + 1) % OhjelmaKoko();
      break;
    case PcKierto::Konfigiin:
      pc_ = pc_ + 1 > 0x3FFF ? kKonfigAlku : pc_ + 1;
      break;
  }
}

bool SiruYdin::JaksoKäynnissä(uint32_t nyt) const {
  return jakso_.olemassa && Kulunut(nyt, jakso_.alku) < static_cast<int32_t>(jakso_.kesto);
}

void SiruYdin::AloitaAjastettuJakso(uint32_t nyt, uint32_t kesto, Kohde kohde, int indeksi,
                                    uint16_t rikottuna) {
  Jakso jakso;
  jakso.olemassa = true;
  jakso.alku = nyt;
  jakso.kesto = kesto;
  jakso.kohde = kohde;
  jakso.indeksi = indeksi;
  jakso.rikottuna = rikottuna;
  jakso_ = jakso;
  ++jaksojaAloitettu_;
}

void SiruYdin::KonfigKirjoitettu() {
  if (suojausHeti_) muisti_.suojaKonfig = muisti_.konfig;
}

bool SiruYdin::KirjoitusEpäonnistuu(int solu) {
  int& epäonnistuu = epäonnistumisia_[solu];
  if (epäonnistuu <= 0) return false;
  --epäonnistuu;
  return true;
}

// A write cut short leaves its cell erased; an erase or a newer family's
// step cut short leaves every memory as it was.
void SiruYdin::RikoJakso(uint32_t nyt, const char* syy) {
  const bool poisto = jakso_.kohde == Kohde::Poisto;
  Rike(nyt, std::string(syy) + (poisto ? ": poisto jäi kesken, muistit ennallaan"
                                : jakso_.kohde == Kohde::Perhe
                                    ? ": kirjoitus tai poisto jäi kesken, muistit ennallaan"
                                    : ": kirjoitus jäi kesken"));
  jakso_.rikottu = true;
  switch (jakso_.kohde) {
    case Kohde::Ohjelma:
      muisti_.ohjelma[jakso_.indeksi] = kSana;
      break;
    case Kohde::Konfig:
      if (jakso_.indeksi < 4) {
        muisti_.tunnukset[jakso_.indeksi] = kSana;
      } else {
        muisti_.konfig = jakso_.rikottuna;
        KonfigKirjoitettu();
      }
      break;
    case Kohde::Data:
      muisti_.data[jakso_.indeksi] = kTyhjäTavu;
      break;
    case Kohde::Poisto:
    case Kohde::Perhe:
      Palauta();
      break;
    case Kohde::Ei:
      break;
  }
}

// ---------------------------------------------------------------------------
// Memory.

int SiruYdin::KonfigIndeksi(int pc) const {
  return pc >= kKonfigAlku && pc <= rivi_.konfigLoppu ? pc - kKonfigAlku : -1;
}

// Program memory decodes only the low address bits, also when the counter
// has run past 0x200F in configuration space.
int SiruYdin::OhjelmaSolu(int pc) const {
  return pc & 0x1FFF & (OhjelmaKoko() - 1);
}

uint16_t SiruYdin::LueOhjelmaPC(int pc) const {
  const int k = KonfigIndeksi(pc);
  if (k >= 0) return LueKonfig(k);
  return OhjelmaSuojattuNyt(pc) ? 0 : LueSolu(OhjelmaSolu(pc));
}

uint16_t SiruYdin::LueKonfig(int indeksi) const {
  if (indeksi < 4) return muisti_.tunnukset[indeksi];
  if (indeksi == 6) return LaiteTunnusRevisiolla(malli_, revisio_);
  if (indeksi == 7 || (indeksi == 8 && rivi_.konfigMäärä == 2)) return KonfigLuettuna(indeksi);
  return kSana;  // reserved
}

uint16_t SiruYdin::KonfigLuettuna(int indeksi) const {
  const KonfigKuvaus& k = rivi_.konfig[indeksi == 8 ? 1 : 0];
  const uint16_t sana = indeksi == 8 ? muisti_.konfig2 : muisti_.konfig;
  return static_cast<uint16_t>((sana & k.toteutetut) | (k.tyhjä & ~k.toteutetut));
}

uint16_t SiruYdin::LueSolu(int solu) const {
  const uint16_t maski = jumiMaski_[solu];
  return static_cast<uint16_t>((muisti_.ohjelma[solu] & ~maski) | (jumiArvo_[solu] & maski));
}

uint16_t SiruYdin::VoimassaOlevaKonfig() const {
  // A reset that has just ended reads the word even before the next operation.
  const uint16_t sana = resetissä_ && Ohjelmointitilassa() ? muisti_.konfig : muisti_.suojaKonfig;
  const KonfigKuvaus& k = rivi_.konfig[0];
  return static_cast<uint16_t>((sana & k.toteutetut) | (k.tyhjä & ~k.toteutetut));
}

bool SiruYdin::OhjelmaSuojattuNyt(int osoite) const {
  return OhjelmaSuojattu(malli_, VoimassaOlevaKonfig(), osoite & 0x1FFF, tulkinta_);
}

bool SiruYdin::DataSuojattuNyt() const {
  return DataSuojattu(malli_, VoimassaOlevaKonfig(), tulkinta_);
}

bool SiruYdin::Suojattu() const {
  return SuojausPäällä(malli_, VoimassaOlevaKonfig(), tulkinta_);
}

uint16_t SiruYdin::OhjelmaSana(int osoite) const {
  return LueSolu(osoite & (OhjelmaKoko() - 1));
}

void SiruYdin::AsetaOhjelmaSana(int osoite, uint16_t sana) {
  muisti_.ohjelma[osoite & (OhjelmaKoko() - 1)] = sana & kSana;
}

uint16_t SiruYdin::KonfigSana(int osoite) const {
  const int k = KonfigIndeksi(osoite);
  return k >= 0 ? LueKonfig(k) : kSana;
}

void SiruYdin::AsetaKonfigSana(int osoite, uint16_t sana) {
  const int k = KonfigIndeksi(osoite);
  if (k >= 0 && k < 4) muisti_.tunnukset[k] = sana & kSana;
  if (k == 7) muisti_.suojaKonfig = muisti_.konfig = sana & kSana;
  if (k == 8 && rivi_.konfigMäärä == 2) muisti_.konfig2 = sana & kSana;
}

uint8_t SiruYdin::DataTavu(int osoite) const {
  return muisti_.data[osoite & (DataKoko() - 1)];
}

void SiruYdin::AsetaDataTavu(int osoite, uint8_t tavu) {
  muisti_.data[osoite & (DataKoko() - 1)] = tavu;
}

void SiruYdin::JumitaBitit(int osoite, uint16_t maski, uint16_t arvo) {
  const int solu = osoite & (OhjelmaKoko() - 1);
  jumiMaski_[solu] = maski & kSana;
  jumiArvo_[solu] = arvo & maski & kSana;
}

void SiruYdin::EpäonnistuKertaa(int osoite, int kertaa) {
  epäonnistumisia_[osoite & (OhjelmaKoko() - 1)] = kertaa > 0 ? kertaa : 0;
}

void SiruYdin::VikaannuDatatavu(int osoite) {
  viallisetTavut_[osoite & (DataKoko() - 1)] = true;
}

// xorshift32: the same noise on every run.
bool SiruYdin::KohinaBitti() const {
  kohina_ ^= kohina_ << 13;
  kohina_ ^= kohina_ >> 17;
  kohina_ ^= kohina_ << 5;
  return (kohina_ & 1) != 0;
}

// DTR and CTS meet on the chip's data pin: a released pin shows DTR. What
// the pin shows while the chip runs its own code depends on that code; the
// model takes the reading that can never pass for an answer: the pin is
// driven low, so every read gives 0 (a chip that reads all zeros is "no
// answer" to every job), whatever the host does with DTR.
bool SiruYdin::DatapinniSirulla() const {
  if (omaKoodi_) return false;
  return ajaa_ ? ctsBitti_ : dtr_;
}

}  // namespace sirutin
