#pragma once
// A PIC16F84/84A or PIC16F870-877 in serial programming mode, sitting behind
// the same port interface as the real programmer. It decodes the clock and
// data lines into commands, holds the chip's memories, checks that the
// programmer keeps to the protocol, can be made to fail like real hardware,
// and records every line operation.
//
// Time comes from the injected Kello and is read at every line operation, so
// the chip runs just as well on the fake clock of the tests (time moves only
// while the link waits) as on the real one.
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
//  - Code protection is not modelled: protected locations read and write
//    like unprotected ones. The programmer has no use for it (it never sends
//    the bulk erase that alone lifts protection), and the range each 16F87x
//    protection pair covers differs from device to device.
//  - Codes the programmer never sends (0x18, 9, 0x0B, 1, 7, 0x1F) and
//    undefined codes are recorded as violations and ignored, with no data
//    phase.
//  - Begin Erase/Programming after a reset with no load since writes the
//    erased latch (0x3FFF) to program memory.
//  - "Lines high across a wait" is a gap of 2 ms or more between two line
//    operations with RTS or DTR high: on the real clock the counter may step
//    by one between any two operations. On a busy machine the real clock
//    also shows gaps of several milliseconds where the process was merely
//    not running, so with TodellinenKello the check can misfire; raise the
//    limit or switch it off with AsetaLepoRaja.
//  - Clocks that reach the chip while it is held in reset are a violation too
//    (once per reset): the programmer must wait for the reset byte to go out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/kello.h"
#include "link/portti.h"
#include "sim/malli.h"

namespace sirutin {

class SimuloituSiru final : public Portti {
 public:
  SimuloituSiru(Malli malli, Kello& kello);
  SimuloituSiru(const SimuloituSiru&) = delete;
  SimuloituSiru& operator=(const SimuloituSiru&) = delete;

  // Portti. Avaa fails when CommPort is 0 or negative, when AsetaVarattu made
  // the port busy, or while the port is unplugged; Syy() tells which. Line
  // operations on a closed port change nothing, read CTS low and are recorded
  // as violations.
  bool PortOpen() const override { return auki_; }
  bool Avaa() override;
  void Sulje() override;
  void CommPort(int16_t numero) override { porttiNumero_ = numero; }
  void RTSEnable(bool päällä) override;
  void DTREnable(bool päällä) override;
  bool CTSHolding() override;
  // The zero byte: the chip is held in reset from now until the start bit and
  // eight zero bits have gone out (30 ms at 300 bit/s). A byte handed over
  // while another is still on the line follows it.
  bool Output() override;
  // Waits with Kello::Torku until the last byte, stop bit included (34 ms),
  // has left the line.
  bool OdotaLähetys() override;
  bool LinjaVika() const override { return linjaVika_; }
  std::string Syy() const override { return syy_; }

  Malli malli() const { return malli_; }

  // Memory as the chip reads it (stuck bits applied). Program and data
  // addresses alias like the chip's own decoding: only the low bits count.
  int OhjelmaKoko() const { return static_cast<int>(ohjelma_.size()); }
  int DataKoko() const { return static_cast<int>(data_.size()); }
  uint16_t OhjelmaSana(int osoite) const;
  void AsetaOhjelmaSana(int osoite, uint16_t sana);
  // 0x2000-0x200F; other addresses read 0x3FFF. Only the ID words and the
  // configuration word can be set.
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
  const std::vector<std::string>& Rikkeet() const { return rikkeet_; }

  // Erase+write cycle time in milliseconds; the model's typical by default.
  void AsetaOhjelmointiaika(uint32_t ms) { ohjelmointiaika_ = ms; }
  // Program cell `osoite` whose `maski` bits always read as in `arvo`.
  void JumitaBitit(int osoite, uint16_t maski, uint16_t arvo);
  // The next `kertaa` erase+write cycles at program cell `osoite` erase it
  // (0x3FFF) but do not write it; after that the cell works.
  void EpäonnistuKertaa(int osoite, int kertaa);
  // Data EEPROM byte `osoite` whose erase+write cycles never take: each
  // leaves it erased (0xFF), so any other value fails its verification.
  void VikaannuDatatavu(int osoite);
  enum class Yhteys { Siru, EiSiruaCTSAlhaalla, EiSiruaCTSYlhäällä };
  // No chip at all: the lines reach nothing and CTS stays low or high.
  void AsetaYhteys(Yhteys yhteys) { yhteys_ = yhteys; }
  // Bits 13-8, in place (0x3F00 for all ones), of what Read Data from Data
  // Memory returns; the chips leave them undefined. Default 0.
  void AsetaDatanYläbitit(uint16_t bitit) { datanYläbitit_ = bitit & 0x3F00; }
  // After `n` more line operations (RTS, DTR, CTS) the port is unplugged:
  // every later line operation fails without effect, LinjaVika() becomes true,
  // CTS reads low, Output and Avaa fail. A negative `n` plugs it back in.
  void VikaannuOperaatioidenJälkeen(int n);
  // The gap in milliseconds between two line operations that counts as a
  // wait with a line high; 0 switches the check off. Default 2.
  void AsetaLepoRaja(uint32_t ms) { lepoRaja_ = ms; }
  // Avaa fails as on a port that another program holds.
  void AsetaVarattu(bool varattu) { varattu_ = varattu; }

  // Recorder: every port operation in order. For CTS `arvo` is the value
  // read; for Avaa and Output whether it succeeded.
  struct Operaatio {
    enum class Laji { RTS, DTR, CTS, Output, Avaa, Sulje } laji;
    bool arvo;
    uint32_t aika;
  };
  const std::vector<Operaatio>& Nauhoitus() const { return nauhoitus_; }
  // Switches the recording of operations and of decoded commands (both grow
  // without bound) on or off; on by default.
  void Nauhoita(bool päällä) { nauhoita_ = päällä; }
  void TyhjennäNauhoitus() { nauhoitus_.clear(); }
  // RTS, DTR and CTS operations since construction, recorded or not.
  long LinjaOperaatioita() const { return linjaOperaatioita_; }

  // Commands as the chip decoded them: the code, the data word of a load (as
  // received, 14 bits) or of a read (as presented), the counter before the
  // command took effect.
  struct Komento {
    int koodi;
    std::optional<uint16_t> data;
    int pc;
  };
  const std::vector<Komento>& Komennot() const { return komennot_; }
  void TyhjennäKomennot() { komennot_.clear(); }

  // CTS as the pin shows it now (what CTSHolding would return), without
  // counting or recording a line operation: a bit-bang adapter samples its
  // pins with every byte, and only the samples the host uses are reads.
  bool CTSPinni() const;

 private:
  enum class Vaihe { Komento, Lataus, Luku };
  enum class Kohde { Ei, Ohjelma, Konfig, Data };

  // Common part of RTS/DTR/CTS: time, recording, counting and the port-level
  // checks. False when the operation does not reach the lines.
  bool AloitaLinjaOperaatio(uint32_t nyt);
  void Kirjaa(Operaatio::Laji laji, bool arvo, uint32_t nyt);
  void Rike(uint32_t nyt, const std::string& mitä);
  void TarkistaLepo(uint32_t nyt);
  void PäätäReset(uint32_t nyt);
  bool ResetinLoppuOhi(uint32_t nyt) const;

  void Reuna(bool nouseva, uint32_t nyt);
  void NousevaReuna(uint32_t nyt);
  void LaskevaReuna(uint32_t nyt);
  void TarkistaKiista(uint32_t nyt);
  void Pura(int koodi, uint32_t nyt);
  void ViimeisteleLataus();
  bool JaksoKäynnissä(uint32_t nyt) const;
  void RikoJakso(uint32_t nyt, const char* syy);
  void AloitaJakso(uint32_t nyt);
  void UnohdaTila();

  // Where the counter points in configuration space (0x2000-0x200F), else -1.
  int KonfigIndeksi(int pc) const;
  int OhjelmaSolu(int pc) const;
  uint16_t LueOhjelmaPC(int pc) const;
  uint16_t LueKonfig(int indeksi) const;
  uint16_t LueSolu(int solu) const;

  Kello& kello_;
  Malli malli_;

  // Memories: 14-bit program words, the ID words, the configuration word
  // (stored as written, unimplemented bits added on reading), EEPROM bytes.
  std::vector<uint16_t> ohjelma_;
  uint16_t tunnukset_[4];
  uint16_t konfig_;
  std::vector<uint8_t> data_;

  // Settings and faults.
  uint32_t ohjelmointiaika_;
  std::vector<uint16_t> jumiMaski_;
  std::vector<uint16_t> jumiArvo_;
  std::vector<int> epäonnistumisia_;
  std::vector<bool> viallisetTavut_;
  Yhteys yhteys_ = Yhteys::Siru;
  uint16_t datanYläbitit_ = 0;
  uint32_t lepoRaja_ = 2;
  int irrotukseen_ = -1;  // line operations left before unplugging; -1 never
  bool irrotettu_ = false;
  bool varattu_ = false;

  // The port and its lines.
  bool auki_ = false;
  int16_t porttiNumero_ = 0;
  bool linjaVika_ = false;
  std::string syy_;
  bool rts_ = false;
  bool dtr_ = false;
  bool aikaaOn_ = false;  // viimeisin_ holds the time of an earlier operation
  uint32_t viimeisin_ = 0;

  // The reset byte. While resetissä_ the chip is held in reset until
  // resetinAlku_ + 30 ms; the byte has left the line at resetinAlku_ + 34 ms.
  bool lähetetty_ = false;
  bool resetissä_ = false;
  uint32_t resetinAlku_ = 0;
  bool resetinKelloKirjattu_ = false;

  // The chip's programming-mode state; lost on every reset.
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
  long komentoIndeksi_ = -1;  // entry in komennot_ waiting for its data word

  // The running (or last) erase+write cycle.
  struct Jakso {
    bool olemassa = false;
    uint32_t alku = 0;
    uint32_t kesto = 0;
    Kohde kohde = Kohde::Ei;
    int indeksi = 0;
    bool rikottu = false;
  } jakso_;

  bool nauhoita_ = true;
  std::vector<Operaatio> nauhoitus_;
  long linjaOperaatioita_ = 0;
  std::vector<Komento> komennot_;
  std::vector<std::string> rikkeet_;
};

}  // namespace sirutin
