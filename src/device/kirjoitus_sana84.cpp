// SPDX-License-Identifier: GPL-3.0-or-later
// The write of the chips whose Begin Erase/Programming erases the word it
// writes (Poistotapa::Sanoittain: 16F84/84A, 16F87x): no erase before it,
// each word loaded, burnt with the row's burn delay and, when verifying, read
// back at once; a word that did not verify is written again with every set
// word before it. Then the ID words, the configuration word and the EEPROM;
// a configuration word that protects the EEPROM goes in after it.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/kirjoitus_perhe.h"
#include "device/konfiguraatio.h"
#include "device/palkki.h"
#include "device/perhe.h"
#include "device/sirun_luku.h"
#include "device/viestit_laitteelle.h"
#include "piirit/malli.h"
#include "state/luvut.h"

namespace sirutin {

namespace {

constexpr int16_t kTyhjäSana = 0x3FFF;    // Load Configuration's word when ID word 0 is not set
constexpr int16_t kTyhjäTunnus = 0x3F8F;  // an ID word that the image does not give
constexpr int32_t kAlkuviive = 1000;      // after the first reset
constexpr int32_t kKorjausviive = 500;    // after the reset of a correction
// Correction rewrites a word that did not verify, and with it every set word
// before it. Flash program memory wears with each erase/write cycle: the
// data sheets give the 16F84 and the 16F87x on the order of a thousand
// cycles as the guaranteed minimum. A cell that fails three rewrites in a row
// is worn, stuck or not driven right (a wrong line rate on a USB adapter);
// more rewrites cannot mend it and would only wear the words before it, so
// the fourth failure of one word ends the write. The passes are bounded too:
// words that fail now and then, each fewer than four times, would otherwise
// keep the pass running. Ten passes cost every word at most eleven cycles in
// a job, about one per cent of that minimum.
constexpr int kUudelleenkirjoituksiaSanalle = 3;
constexpr int kKorjauskierroksia = 10;
// From 0x2007 to 0x27FF: the counter then stands at 0x2800, whose low eight
// bits (the EEPROM address) are 0.
constexpr int kDatanVälikäskyt = 0x2800 - 0x2007;

class SanoittainKirjoitus {
 public:
  SanoittainKirjoitus(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna, const Piiri& piiri)
      : tila_(tila), linkki_(linkki), ikkuna_(ikkuna), piiri_(piiri), p_(linkki, tila, piiri) {}

  KirjoituksenTulos Aja() {
    if (!linkki_.Resetoi()) return KirjoituksenTulos::Epäonnistui;
    AloitaKirjoitus(tila_, ikkuna_);
    if (!linkki_.KeskeytettäväViive(kAlkuviive)) return *Keskeytä();
    // The pass ends where the file ends, the EEPROM's at the images' end.
    const Kirjoitettava k{tila_, piiri_, std::nullopt, tila_.OhjelmaLoppu, tila_.DataLoppu};

    if (auto tulos = OhjelmaMuisti(k)) return *tulos;
    if (auto tulos = Tunnukset(k)) return *tulos;
    if (tila_.DataMaara > 0 && DataSuojattu(piiri_.malli, static_cast<uint16_t>(Konfig()))) {
      // A word that protects the data EEPROM blocks its writes (and reads
      // them as 0) once it is in the chip: whether from that moment or only
      // from the next entry into programming mode the documents do not say.
      // The EEPROM goes in first and the word last, as the newer families
      // write it, so the write works under either reading.
      if (auto tulos = DataMuisti(k)) return *tulos;
      tila_.DataTila = false;  // the word's read-back is a program memory read
      p_.KonfigSanaan();       // back to 0x2007 from the EEPROM
      if (auto tulos = KonfigSana()) return *tulos;
      tila_.DataTila = true;
    } else {
      if (auto tulos = KonfigSana()) return *tulos;
      if (auto tulos = DataMuisti(k)) return *tulos;
    }

    linkki_.Lähetä();  // every word is in the chip before the message says so
    if (auto vika = PorttiVika()) return *vika;  // unless the port failed in them
    ikkuna_.ValmisViesti(ValmisTeksti(korjaukset_));
    return KirjoituksenTulos::Valmis;
  }

 private:
  using Tulos = std::optional<KirjoituksenTulos>;

  // A word written whose read-back is still to be compared.
  struct Varmistettava {
    int osoite;
    int16_t sana;
    int16_t luettu = 0;
  };

  // Queues the read-back of the word just written and sends the word on its
  // way. On a port that streams, the link keeps it in flight while the next
  // word is written, so the adapter goes from one word to the next without
  // waiting for the host; its read-back is compared once the next word has
  // been sent (Väärin). On any other port the read is done here and now.
  // The read is of the memory tila_.DataTila names.
  void LueTakaisin(int osoite, int16_t sana) {
    varmistettavat_.push_back({osoite, sana});
    linkki_.LueMyöhemmin(varmistettavat_.back().luettu);
    linkki_.LähetäEnnakkoon();
  }

  // All 16 bits of a program word: a file word with bit 14 or 15 set can
  // never verify. The EEPROM keeps a byte, and an image read from a chip
  // keeps whatever the chip returned in the undefined high bits.
  static bool Oikein(const Varmistettava& v, bool tavuina) {
    return tavuina ? (v.luettu & 0xFF) == (v.sana & 0xFF) : v.luettu == v.sana;
  }

  // The first written word whose read-back has come and differs from it
  // (EEPROM bytes by their low eight bits), or none. The ones that have come
  // are taken off; after a wrong one the rest are left to Unohda.
  std::optional<Varmistettava> Väärin(bool tavuina) {
    const size_t tulleet = varmistettavat_.size() - linkki_.Saapumatta();
    for (size_t i = 0; i < tulleet; ++i) {
      const Varmistettava v = varmistettavat_.front();
      varmistettavat_.pop_front();
      if (!Oikein(v, tavuina)) return v;
    }
    return std::nullopt;
  }

  // The read-backs still on their way are received: the words after a wrong
  // one are written again or not at all. Gives the addresses of those that
  // came back wrong too. Only a streaming port has any: it wrote them ahead
  // of the wrong one's read-back, and each of them is a failed write that the
  // serial path finds in its next pass.
  std::vector<int> Unohda(bool tavuina) {
    linkki_.Lähetä();
    std::vector<int> väärät;
    for (const Varmistettava& v : varmistettavat_) {
      if (!Oikein(v, tavuina)) väärät.push_back(v.osoite);
    }
    varmistettavat_.clear();
    return väärät;
  }

  // One failed read-back of program word `a`, counted as a correction.
  // True while the word is within its bound on rewrites.
  bool Laske(int a) {
    korjaukset_ = Rajaa16(static_cast<int32_t>(korjaukset_) + 1);
    return ++epäonnistumiset_[a] <= kUudelleenkirjoituksiaSanalle;
  }

  // Load command, the word, Begin Erase/Programming Cycle and the burn delay.
  void KirjoitaSana(int16_t lataus, int16_t sana) {
    p_.Lataa(lataus, static_cast<uint16_t>(sana));
    p_.Komento(komento::kAloitaOhjelmointi);
    p_.Polta();
  }

  void Askel() { Palkki(tila_, ikkuna_, palkki::kAskel); }

  // The abort request, looked at after every written location and before the
  // configuration word: a stop asked for is never followed by another word
  // burnt, least of all by a protecting configuration word. The link lets
  // the window events run at the end of every word it sends and reads.
  Tulos Keskeytä() {
    ikkuna_.SuljeEdistyminen();
    return KirjoituksenTulos::Keskeytetty;
  }
  Tulos Pysäytetty() {
    if (!tila_.Keskeytys) return std::nullopt;
    return Keskeytä();
  }

  // A failed line operation ends the write at the word where it happened.
  Tulos PorttiVika() {
    if (!linkki_.Vikaantunut()) return std::nullopt;
    IlmoitaPorttiVika(linkki_, ikkuna_, toiminnot::kOhjelmointi);
    return KirjoituksenTulos::Epäonnistui;
  }

  // A location that did not verify ends the write at it.
  Tulos Epäonnistui(Virhekoodi koodi, int osoite, int raja = 0) {
    linkki_.Resetoi();  // its own message comes first if it fails
    ikkuna_.Virheilmoitus({.koodi = koodi, .osoite = osoite, .raja = raja});
    return KirjoituksenTulos::Epäonnistui;
  }

  // The program memory, each set word written and, when verifying, read
  // back; a wrong word and every set word before it are written again (see
  // Korjaa). On a streaming port a word's read-back is compared after the
  // next word has been sent, so the words a wrong one is found after have
  // been written too: a failure names the wrong word, and a correction
  // writes them again in its pass.
  Tulos OhjelmaMuisti(const Kirjoitettava& k) {
    const int loppu = k.ohjelmaLoppu;
    int a = 0;
    while (a <= loppu || !varmistettavat_.empty()) {
      const std::optional<int16_t> sana = a <= loppu ? k.OhjelmaTiedostosta(a) : std::nullopt;
      if (sana) {
        KirjoitaSana(komento::kLataaOhjelma, *sana);
        if (auto vika = PorttiVika()) return vika;
        if (ikkuna_.chkVarmista() == 1) LueTakaisin(a, *sana);
      } else if (a > loppu) {
        linkki_.Lähetä();  // the read-backs of the last words
      }
      if (sana || a > loppu) {
        if (auto vika = PorttiVika()) return vika;
        bool alusta = false;
        if (auto tulos = Korjaa(alusta)) return tulos;
        if (alusta) {
          a = 0;
          continue;
        }
        if (sana) {
          if (auto pysähdys = Pysäytetty()) return pysähdys;
        }
      }
      if (a > loppu) continue;  // every read-back has been compared
      p_.Seuraava();
      Askel();
      ++a;
    }
    return std::nullopt;
  }

  // A wrong program word ends the write, or with correction on, starts the
  // pass again from address 0 (`alusta`), within the bounds on rewrites.
  Tulos Korjaa(bool& alusta) {
    const std::optional<Varmistettava> väärin = Väärin(false);
    if (!väärin) return std::nullopt;
    const std::vector<int> ennakolta = Unohda(false);
    const int a = väärin->osoite;
    const bool rajoissa = Laske(a);
    if (ikkuna_.chkKorjaus() != 1) return Epäonnistui(Virhekoodi::OhjelmaEiVarmistunut, a);
    // The words written ahead count as the serial path counts them in its
    // next pass, so that the same cells give the same count on every port;
    // a word past its bound ends the write when it is next found wrong.
    for (int myöhempi : ennakolta) Laske(myöhempi);
    if (!rajoissa) {
      return Epäonnistui(Virhekoodi::SanaEiKorjaannu, a, kUudelleenkirjoituksiaSanalle);
    }
    if (++kierrokset_ > kKorjauskierroksia) {
      return Epäonnistui(Virhekoodi::KorjauksetLoppuivat, a, kKorjauskierroksia);
    }
    // Correction: reset and go through the program memory again from
    // address 0, where the reset left the chip's counter, so that every set
    // word, address 0 included, is written again.
    linkki_.Resetoi();
    ikkuna_.NäytäKorjaukset(true);
    ikkuna_.AsetaKorjaukset(std::to_string(korjaukset_));
    Palkki(tila_, ikkuna_, palkki::kKirjoitus);
    if (!linkki_.KeskeytettäväViive(kKorjausviive)) return Keskeytä();
    alusta = true;
    return std::nullopt;
  }

  // The ID words; leaves the counter at 0x2007.
  Tulos Tunnukset(const Kirjoitettava& k) {
    // Load Configuration takes the counter to 0x2000; its word is not burnt.
    p_.Lataa(komento::kLataaKonfig,
             static_cast<uint16_t>(k.TunnusTiedostosta(0).value_or(kTyhjäSana)));
    Askel();
    for (int j = 0; j < 4; ++j) {
      KirjoitaSana(komento::kLataaOhjelma, k.TunnusTiedostosta(j).value_or(kTyhjäTunnus));
      p_.Seuraava();
      Askel();
      if (auto vika = PorttiVika()) return vika;
      if (auto pysähdys = Pysäytetty()) return pysähdys;
    }
    for (int i = 0; i < 3; ++i) {  // 0x2004-0x2006 are passed over
      p_.Seuraava();
      Askel();
    }
    return std::nullopt;
  }

  // The configuration word at 0x2007, where the counter stands.
  Tulos KonfigSana() {
    // The last look before the word that may turn code protection on.
    ikkuna_.SalliTapahtumat();
    if (auto pysähdys = Pysäytetty()) return pysähdys;
    const int16_t sana = Konfig();
    KirjoitaSana(komento::kLataaOhjelma, sana);
    if (auto vika = PorttiVika()) return vika;
    if (ikkuna_.chkVarmista() == 1) {
      const int16_t luettu = linkki_.LueSana();
      if (auto vika = PorttiVika()) return vika;
      if (luettu != sana)
        return Epäonnistui(Virhekoodi::KonfigEiVarmistunut,
                           osoite::kKonfigAlku + osoite::kKonfigSana);
    }
    return std::nullopt;
  }

  // The file's word, or the row's base with the options as they stand now.
  int16_t Konfig() const { return KirjoitettavaKonfiguraatio(tila_, ikkuna_, piiri_); }

  // The EEPROM, each set byte written and read back as it goes; the reads
  // stay EEPROM reads (DataTila) to the end of the job.
  Tulos DataMuisti(const Kirjoitettava& k) {
    tila_.DataTila = true;
    if (tila_.DataMaara <= 0) return std::nullopt;
    for (int i = 0; i < kDatanVälikäskyt; ++i) {
      p_.Seuraava();
      Askel();
    }
    for (int h = 0; h <= k.dataLoppu; ++h) {
      if (const std::optional<int16_t> tavu = k.DataTiedostosta(h)) {
        if (auto pysähdys = Pysäytetty()) return pysähdys;
        KirjoitaSana(komento::kLataaData, *tavu);
        if (auto vika = PorttiVika()) return vika;
        if (ikkuna_.chkVarmista() == 1) {
          LueTakaisin(h, *tavu);
          if (auto tulos = DatanVirhe()) return tulos;
        }
      }
      p_.Seuraava();
      Askel();
    }
    linkki_.Lähetä();  // the read-backs of the last bytes
    return DatanVirhe();
  }

  Tulos DatanVirhe() {
    if (auto vika = PorttiVika()) return vika;
    const std::optional<Varmistettava> väärin = Väärin(true);
    if (!väärin) return std::nullopt;
    Unohda(true);
    return Epäonnistui(Virhekoodi::DataEiVarmistunut, väärin->osoite);
  }

  OhjelmoijaTila& tila_;
  Linkki& linkki_;
  Ikkuna& ikkuna_;
  const Piiri& piiri_;
  PerheLinkki p_;
  int16_t korjaukset_ = 0;
  std::map<int, int> epäonnistumiset_;        // failed read-backs by program address
  int kierrokset_ = 0;                        // correction passes begun
  std::deque<Varmistettava> varmistettavat_;  // in the order written; kept in place while read
};

}  // namespace

KirjoituksenTulos KirjoitaSanoittain84(OhjelmoijaTila& tila, Linkki& linkki, Ikkuna& ikkuna,
                                       const Piiri& piiri) {
  SanoittainKirjoitus kirjoitus(tila, linkki, ikkuna, piiri);
  const KirjoituksenTulos tulos = kirjoitus.Aja();
  // A stop can leave read-backs in flight, and their results land in this
  // write's own entries: collect them while it still exists.
  linkki.Lähetä();
  return tulos;
}

}  // namespace sirutin
