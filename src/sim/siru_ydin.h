// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chip of the chip table in serial programming mode, driven by pin events:
// the clock, the host's data, a sample of the data pin, MCLR. It decodes the
// clock and data into commands, holds the chip's memories, checks that the
// programmer keeps to the protocol, and can be made to fail like real
// hardware. The serial port (simuloitu_siru.h) and the FTDI adapter
// (simuloitu_ftdi.h) turn their lines into these events; the recording and
// the violation log are sirun_kirjanpito.h.
//
// Time comes from the injected Kello, given with every event, so the chip
// runs just as well on the fake clock of the tests (time moves only while
// the link waits) as on the real one.
//
// Where the chips' documents are silent, the model chooses:
//  - When the chip does not drive CTS, CTS reads the host's DTR: the
//    programmer joins DTR and CTS on the chip's data pin, so outside a read
//    the host sees its own data line.
//  - A clock edge during a self-timed erase+write cycle is recorded once per
//    cycle and spoils the write: the cell is left erased (the erase half had
//    run). The clocks are still decoded, and a read command decoded while the
//    cycle runs returns 0x3FFF. A reset during the cycle does the same.
//  - Reserved configuration locations (0x2004, 0x2005, 0x2008-0x200F) read
//    0x3FFF and ignore writes; the device ID (0x2006) is read-only. Bit 10 of
//    a 16F87x configuration word reads 1.
//  - Code protection (what it covers: OhjelmaSuojattu and DataSuojattu in
//    malli.h; the readings where the documents are open are switchable with
//    AsetaSuojausTulkinta: by default the 16F84's protection covers its data
//    EEPROM, mixed 16F84/84A protection bits protect as all 0 do, a 16F87x word
//    is protected when either CP1:CP0 pair covers it, and pairs 10 and 01
//    protect the whole 16F870/1/2): a protected program word or data byte
//    reads 0 over the protocol (a data read keeps the undefined high bits of
//    AsetaDatanYläbitit) and Begin Erase/Programming into it changes nothing
//    and records nothing; its self-timed cycle still runs. The ID words, the
//    device ID and the configuration word stay readable, and the ID words
//    writable. The direct accessors show what the cells hold.
//  - When a configuration word written over the protocol starts to protect,
//    the documents do not say. By default it protects at once: the data
//    EEPROM of a word that protects it is blocked for the rest of the
//    session, the reading under which a write must still work.
//    AsetaSuojausHeti(false) makes the chip act on the word it read when it
//    entered programming mode, as at power-up, so that the new word protects
//    from the next entry on. AsetaKonfigSana and a bulk erase act at once.
//  - On a protected chip the configuration word's bits can only go from 1 to
//    0 (the new word is the old AND the written one), so protection once on
//    is left only by a bulk erase of the whole chip. AsetaSuojatunKonfig
//    switches to a freely writable or a locked word.
//  - The command set is the family's (komentosarja.h), chosen from the
//    chip's row: komennot_sana84.h for the 16F84/84A and 16F87x, whose bulk
//    erase procedures are simuloitu_poisto.h, and komennot_perhe.h with its
//    parts for the newer families. The core decodes the clock and data into
//    commands and data words; the command set says what each does.
//  - The device ID reads MallinLaiteTunnus with the revision of AsetaRevisio
//    (default 0) in bits 4-0; a 16F84 reads 0x3FFF.
//  - A chip whose configuration word has MCLRE = 0 with the internal
//    oscillator runs its own code from the end of the next reset on: it never
//    enters programming mode again and its data pin reads 0 (the write that
//    put the word there still reads it back in the same session).
//  - "Lines high across a wait" is a gap of 2 ms or more between two pin
//    events with RTS or DTR high: on the real clock the counter may step
//    by one between any two operations. On a busy machine the real clock
//    also shows gaps of several milliseconds where the process was merely
//    not running, so with TodellinenKello the check can misfire; raise the
//    limit or switch it off with AsetaLepoRaja.
//  - Clocks that reach the chip while it is held in reset are a violation too
//    (once per reset): the programmer must wait for the reset byte to go out.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/kello.h"
#include "piirit/malli.h"
#include "sim/sirun_kirjanpito.h"

namespace sirutin {

class Komentosarja;

// The chip's memories as the cells hold them.
struct SirunMuistit {
  std::vector<uint16_t> ohjelma;  // 14-bit program words
  std::array<uint16_t, 4> tunnukset{0x3FFF, 0x3FFF, 0x3FFF, 0x3FFF};
  // Configuration words 0x2007 and (87/88) 0x2008, stored as written;
  // unimplemented bits are added on reading.
  uint16_t konfig = 0x3FFF;
  uint16_t konfig2 = 0x3FFF;
  std::vector<uint8_t> data;  // EEPROM bytes
  // The configuration word the chip acts on (protection); see the notes.
  uint16_t suojaKonfig = 0x3FFF;
};

class SiruYdin {
 public:
  SiruYdin(Malli malli, Kello& kello);
  ~SiruYdin();
  SiruYdin(const SiruYdin&) = delete;
  SiruYdin& operator=(const SiruYdin&) = delete;

  // Pin events, each at time `nyt` from the injected Kello. Each first
  // brings the chip up to `nyt` (a reset that has ended since the last event
  // ends then, with the pins as they are) and checks that no pin stayed high
  // across a wait. With no chip behind the pins (AsetaYhteys) only the rest
  // check is done.
  // The clock pin (RTS): an edge when the level changes.
  void AsetaKello(bool ylhäällä, uint32_t nyt);
  // The host's data into the data pin (DTR).
  void AsetaData(bool ylhäällä, uint32_t nyt);
  // A sample of the data pin (CTS) that the host uses, as an event in time.
  bool LueDatapinni(uint32_t nyt);
  // The data pin as it shows now, without an event: a bit-bang adapter
  // samples its pins with every byte, and only the samples the host uses
  // are reads.
  bool Datapinni() const;
  // MCLR pulled low: the chip is held in reset from `alku` (now, or later
  // for a reset byte queued behind another) for 30 ms, the nine zero bits of
  // the reset byte at 300 bit/s, and forgets its programming-mode state.
  void Nollaa(uint32_t nyt, uint32_t alku);
  // The programmer's lines drop (the port closes, the adapter goes dead):
  // data low, and a clock left high falls like any other.
  void LinjatAlas(uint32_t nyt);
  // The lines are cut (an unplugged port closes): the pins read low from now
  // on, and the chip sees no edge.
  void LinjatPoikki() { rts_ = dtr_ = false; }

  Malli malli() const { return malli_; }

  // What a new 629/675 (and 630/676) holds from the factory: the OSCCAL word
  // at 0x3FF (a RETLW) and the band-gap bits 13-12 of the configuration word.
  static constexpr uint16_t kTehtaanOscCal = 0x3454;
  static constexpr uint16_t kTehtaanBandGap = 0x2000;

  // Memory as the cells hold it (stuck bits applied), whatever the code
  // protection. Program and data addresses alias like the chip's own
  // decoding: only the low bits count. The setters store directly; setting
  // the configuration word makes the chip act on it at once (protection
  // included).
  int OhjelmaKoko() const { return static_cast<int>(muisti_.ohjelma.size()); }
  int DataKoko() const { return static_cast<int>(muisti_.data.size()); }
  uint16_t OhjelmaSana(int osoite) const;
  void AsetaOhjelmaSana(int osoite, uint16_t sana);
  // 0x2000 to the row's last implemented configuration address (0x200F or
  // 0x201F); other addresses read 0x3FFF. Only the ID words and the
  // configuration word(s) (0x2007, and 0x2008 on the 87/88) can be set.
  // 0x2006 reads the device ID with the revision.
  uint16_t KonfigSana(int osoite) const;
  void AsetaKonfigSana(int osoite, uint16_t sana);
  uint8_t DataTavu(int osoite) const;
  void AsetaDataTavu(int osoite, uint8_t tavu);
  // In programming mode now (a reset that has ended with clock and data low
  // counts, even before the next line operation).
  bool Ohjelmointitilassa() const;
  // The address counter; 0 once a reset has begun.
  int PC() const;

  // Protocol violations so far, each "<time> ms, PC 0x....: <what>".
  const std::vector<std::string>& Rikkeet() const { return kirjanpito_.Rikkeet(); }

  // Erase+write cycle time in milliseconds; the model's typical by default.
  void AsetaOhjelmointiaika(uint32_t ms) { ohjelmointiaika_ = ms; }
  // Bulk erase cycle time in milliseconds; MallinPoistoaika by default.
  void AsetaPoistoaika(uint32_t ms) { poistoaika_ = ms; }
  // The newer families' times in microseconds (self-timed steps last them,
  // externally timed ones may not end sooner); the row's typical by default.
  // The two setters above do not touch them.
  void AsetaAjat(const Ajat& ajat) { ajat_ = ajat; }
  const Ajat& PerheenAjat() const { return ajat_; }
  // Revision in bits 4-0 of the device ID (0x2006); default 0. No effect on
  // a 16F84, which reads 0x3FFF there.
  void AsetaRevisio(int revisio) { revisio_ = revisio & 0x1F; }
  // Whether Chip Erase with the counter in configuration space takes the ID
  // words on a chip whose document leaves it open (Piiri::tunnuksetAina);
  // default false, the reading that leaves old ID words behind.
  void AsetaPiiriPoistoTunnukset(bool poistaa) { piiriPoistoTunnukset_ = poistaa; }

  // Code protection. The configuration word the chip acts on now (see the
  // notes above: read on entering programming mode).
  uint16_t VoimassaOlevaKonfig() const;
  // Whether program word `osoite` or the data EEPROM reads 0 now.
  bool OhjelmaSuojattuNyt(int osoite) const;
  bool DataSuojattuNyt() const;
  void AsetaSuojausTulkinta(const SuojausTulkinta& tulkinta) { tulkinta_ = tulkinta; }
  // A configuration word written over the protocol protects at once (the
  // default), or with false from the next entry into programming mode.
  void AsetaSuojausHeti(bool heti) { suojausHeti_ = heti; }
  // How a protected chip takes a write of its configuration word.
  enum class SuojatunKonfig {
    BititNolliksi,  // bits go from 1 to 0 only (default)
    Vapaa,          // written as on an unprotected chip
    Lukittu         // the write changes nothing
  };
  void AsetaSuojatunKonfig(SuojatunKonfig tapa) { suojatunKonfig_ = tapa; }
  // Program cell `osoite` whose `maski` bits always read as in `arvo`.
  void JumitaBitit(int osoite, uint16_t maski, uint16_t arvo);
  // The next `kertaa` erase+write cycles at program cell `osoite` erase it
  // (0x3FFF) but do not write it; after that the cell works.
  void EpäonnistuKertaa(int osoite, int kertaa);
  // Data EEPROM byte `osoite` whose erase+write cycles never take: each
  // leaves it erased (0xFF), so any other value fails its verification.
  void VikaannuDatatavu(int osoite);
  enum class Yhteys { Siru, EiSiruaCTSAlhaalla, EiSiruaCTSYlhäällä, Kohina };
  // No chip at all: the lines reach nothing and CTS stays low or high, or
  // (Kohina) the data line is driven by something else, as by a chip running
  // its own program: every CTS sample is a bit of a fixed pseudo-random
  // sequence.
  void AsetaYhteys(Yhteys yhteys) { yhteys_ = yhteys; }
  // Bits 13-8, in place (0x3F00 for all ones), of what Read Data from Data
  // Memory returns; the chips leave them undefined. Default 0.
  void AsetaDatanYläbitit(uint16_t bitit) { datanYläbitit_ = bitit & 0x3F00; }
  // The gap in milliseconds between two pin events that counts as a wait
  // with a pin high; 0 switches the check off. Default 2.
  void AsetaLepoRaja(uint32_t ms) { lepoRaja_ = ms; }

  // The recording and the violation log (sirun_kirjanpito.h).
  using Operaatio = SirunKirjanpito::Operaatio;
  using Komento = SirunKirjanpito::Komento;
  SirunKirjanpito& Kirjanpito() { return kirjanpito_; }
  const SirunKirjanpito& Kirjanpito() const { return kirjanpito_; }
  const std::vector<Operaatio>& Nauhoitus() const { return kirjanpito_.Nauhoitus(); }
  void Nauhoita(bool päällä) { kirjanpito_.Nauhoita(päällä); }
  void TyhjennäNauhoitus() { kirjanpito_.TyhjennäNauhoitus(); }
  const std::vector<Komento>& Komennot() const { return kirjanpito_.Komennot(); }
  void TyhjennäKomennot() { kirjanpito_.TyhjennäKomennot(); }
  // RTS, DTR and CTS operations since construction, recorded or not.
  long LinjaOperaatioita() const { return kirjanpito_.LinjaOperaatioita(); }
  // Self-timed cycles (a write, an erase) begun since construction.
  long JaksojaAloitettu() const { return jaksojaAloitettu_; }

 private:
  // The command sets reach the core through their base (komentosarja.h).
  friend class Komentosarja;

  enum class Vaihe { Komento, Lataus, Luku };
  // What a self-timed cycle works on. Poisto (a 16F84/87x bulk erase) and
  // Perhe (a write or erase of a newer family) are undone from the memories
  // saved before them if cut short.
  enum class Kohde { Ei, Ohjelma, Konfig, Data, Poisto, Perhe };

  // Brings the chip up to `nyt` before a pin event.
  void Ajassa(uint32_t nyt);
  void Rike(uint32_t nyt, const std::string& mitä);
  void TarkistaLepo(uint32_t nyt);
  void PäätäReset(uint32_t nyt);
  bool ResetinLoppuOhi(uint32_t nyt) const;
  bool DatapinniSirulla() const;
  bool KohinaBitti() const;

  void Reuna(bool nouseva, uint32_t nyt);
  void NousevaReuna(uint32_t nyt);
  void LaskevaReuna(uint32_t nyt);
  void TarkistaKiista(uint32_t nyt);
  // A decoded command goes to the family's command set.
  void Pura(int koodi, uint32_t nyt);
  // What the command sets share: a load's data phase, a read's, Increment
  // Address, the cycles.
  void AloitaLataus(int koodi);
  void AloitaLuku(int koodi, uint32_t nyt);
  void ViimeisteleLataus();
  void SeuraavaOsoite();
  bool JaksoKäynnissä(uint32_t nyt) const;
  void RikoJakso(uint32_t nyt, const char* syy);
  // A self-timed cycle from `nyt`: the chip takes no clock until it ends.
  // `indeksi` is the cell (Ohjelma, Data) or configuration index (Konfig)
  // written, `rikottuna` the configuration word a write cut short leaves.
  void AloitaAjastettuJakso(uint32_t nyt, uint32_t kesto, Kohde kohde = Kohde::Perhe,
                            int indeksi = 0, uint16_t rikottuna = 0x3FFF);
  // The memories before a step, and put back.
  void Tallenna() { ennen_ = muisti_; }
  void Palauta() { muisti_ = ennen_; }
  void UnohdaTila();
  // The configuration word was written over the protocol: with
  // AsetaSuojausHeti(true) the chip acts on it at once.
  void KonfigKirjoitettu();
  // Whether the next erase+write of program cell `solu` fails
  // (EpäonnistuKertaa); counts the failure.
  bool KirjoitusEpäonnistuu(int solu);

  // Where the counter points in configuration space (0x2000 to the row's
  // last implemented address), else -1.
  int KonfigIndeksi(int pc) const;
  int OhjelmaSolu(int pc) const;
  uint16_t LueOhjelmaPC(int pc) const;
  uint16_t LueKonfig(int indeksi) const;
  // Configuration word 0x2007 (indeksi 7) or 0x2008 (8): stored bits as
  // written, unimplemented bits as the chip reads them.
  uint16_t KonfigLuettuna(int indeksi) const;
  uint16_t LueSolu(int solu) const;
  bool Suojattu() const;

  Kello& kello_;
  Malli malli_;
  const Piiri& rivi_;

  // The memories, and a copy taken before a step that can be undone.
  SirunMuistit muisti_;
  SirunMuistit ennen_;

  // Settings and faults.
  uint32_t ohjelmointiaika_;
  uint32_t poistoaika_;
  Ajat ajat_;
  int revisio_ = 0;
  bool piiriPoistoTunnukset_ = false;
  SuojausTulkinta tulkinta_;
  bool suojausHeti_ = true;
  SuojatunKonfig suojatunKonfig_ = SuojatunKonfig::BititNolliksi;
  std::vector<uint16_t> jumiMaski_;
  std::vector<uint16_t> jumiArvo_;
  std::vector<int> epäonnistumisia_;
  std::vector<bool> viallisetTavut_;
  Yhteys yhteys_ = Yhteys::Siru;
  mutable uint32_t kohina_ = 0x2545F491;  // the noise's state: every sample moves it on
  uint16_t datanYläbitit_ = 0;
  uint32_t lepoRaja_ = 2;

  // The pins as the programmer drives them: the clock (RTS) and the host's
  // data (DTR).
  bool rts_ = false;
  bool dtr_ = false;
  bool aikaaOn_ = false;  // viimeisin_ holds the time of an earlier event
  uint32_t viimeisin_ = 0;

  // MCLR: while resetissä_ the chip is held in reset until resetinAlku_ + 30 ms.
  bool resetissä_ = false;
  uint32_t resetinAlku_ = 0;
  bool resetinKelloKirjattu_ = false;

  // The last reset ended with a word that lets the chip run its own code
  // (OmaKoodiKäy): it ignores the lines and drives its data pin low.
  bool omaKoodi_ = false;

  // The chip's programming-mode state; lost on every reset (the command
  // set's own part with it).
  bool ohjelmointitila_ = false;
  int pc_ = 0;
  uint16_t salpa_ = 0x3FFF;
  bool salpaData_ = false;  // the last load was Load Data for Data Memory
  Vaihe vaihe_ = Vaihe::Komento;
  int laskevia_ = 0;  // falling edges in the current command or data phase
  int nousevia_ = 0;  // rising edges in the current read's data phase
  uint16_t kerätty_ = 0;
  int latausKoodi_ = 0;
  uint16_t luettava_ = 0;
  bool ajaa_ = false;  // the chip drives the data line
  bool ctsBitti_ = false;
  bool kiistaKirjattu_ = false;

  // The running (or last) self-timed cycle.
  struct Jakso {
    bool olemassa = false;
    uint32_t alku = 0;
    uint32_t kesto = 0;
    Kohde kohde = Kohde::Ei;
    int indeksi = 0;
    bool rikottu = false;
    uint16_t rikottuna = 0x3FFF;  // the configuration word if the write is cut short
  } jakso_;
  long jaksojaAloitettu_ = 0;

  SirunKirjanpito kirjanpito_;
  // The family's commands; built last, from the finished core.
  std::unique_ptr<Komentosarja> komennot_;
};

}  // namespace sirutin
