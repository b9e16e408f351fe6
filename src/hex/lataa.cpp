// SPDX-License-Identifier: GPL-3.0-or-later
#include "hex/lataa.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "state/luvut.h"

namespace sirutin {
namespace {

// Only the head of a line carries fields: the last data position of the
// largest record (count 0xFF, 127 words) is 13 + 4 * 126 = 517. Beyond the head
// only the line's length and its last two characters (the checksum) are kept,
// so a line of any length takes the same few kilobytes.
constexpr std::size_t kPää = 1024;
// The file is read in blocks of this size whatever its line structure.
constexpr std::size_t kLohko = std::size_t{1} << 16;
// 0xFF bytes give at most 127 words (odd count: round_half_even(126.5) + 1).
constexpr int kSanojaEnintään = 127;

struct Rivi {
  std::array<char, kPää> pää{};     // the first characters of the line
  std::uint64_t pituus = 0;         // length of the whole line
  std::array<char, 2> viimeiset{};  // the last two characters, last one at [1]
};

enum class Luettu { Rivi, Loppu, Virhe };

// Splits a stream into lines: a line ends at CR LF, at CR or at LF alone, and
// the terminator is not part of it. A final terminator does not start an extra
// empty line; two terminators in a row do enclose one.
class RiviLukija {
 public:
  // The block is not cleared first: only what a read put there is looked at.
  explicit RiviLukija(std::istream& virta)
      : virta_(virta), puskuri_(std::make_unique_for_overwrite<char[]>(kLohko)) {}

  // Reads the next line into `rivi`. A line whose first character is not ':'
  // can never be a record, so the reader hands it over as soon as that
  // character is seen instead of reading the rest: a garbage file of gigabytes
  // is rejected at its first byte.
  Luettu Seuraava(Rivi& rivi) {
    rivi.pituus = 0;
    bool alkanut = false;
    for (;;) {
      if (kohta_ == loppu_ && !Täytä()) {
        if (virhe_) return Luettu::Virhe;
        return alkanut ? Luettu::Rivi : Luettu::Loppu;
      }
      if (ohitaLF_) {  // the LF of a CR LF pair belongs to the line already ended
        ohitaLF_ = false;
        if (puskuri_[kohta_] == '\n') {
          ++kohta_;
          continue;
        }
      }
      alkanut = true;
      const char* alku = puskuri_.get() + kohta_;
      const char* loppu = puskuri_.get() + loppu_;
      const char* p = alku;
      while (p != loppu && *p != '\r' && *p != '\n') ++p;
      Lisää(rivi, alku, static_cast<std::size_t>(p - alku));
      if (p == loppu) {
        kohta_ = loppu_;
        if (rivi.pää[0] != ':') return Luettu::Rivi;
        continue;
      }
      kohta_ = static_cast<std::size_t>(p - puskuri_.get()) + 1;
      ohitaLF_ = *p == '\r';
      return Luettu::Rivi;
    }
  }

  // The system's error number of a failed read, 0 when unknown.
  int VirheNumero() const { return virheNumero_; }

 private:
  static void Lisää(Rivi& rivi, const char* merkit, std::size_t määrä) {
    if (määrä == 0) return;
    if (rivi.pituus < kPää) {
      const auto tilaa = static_cast<std::size_t>(kPää - rivi.pituus);
      std::memcpy(rivi.pää.data() + rivi.pituus, merkit, std::min(tilaa, määrä));
    }
    if (määrä >= 2) {
      rivi.viimeiset = {merkit[määrä - 2], merkit[määrä - 1]};
    } else {
      rivi.viimeiset = {rivi.viimeiset[1], merkit[0]};
    }
    rivi.pituus += määrä;
  }

  // Fetches the next block; false at the end of the stream or on a read error.
  // A failed read leaves its error number in errno (the file streams keep no
  // other record of it); what the block got before the failure is dropped.
  bool Täytä() {
    if (valmis_) return false;
    errno = 0;
    virta_.read(puskuri_.get(), static_cast<std::streamsize>(kLohko));
    kohta_ = 0;
    loppu_ = static_cast<std::size_t>(virta_.gcount());
    if (virta_.bad()) {
      virheNumero_ = errno;
      virhe_ = true;
      valmis_ = true;
      loppu_ = 0;
      return false;
    }
    if (!virta_) valmis_ = true;  // the end was reached within this block
    return loppu_ > 0;
  }

  std::istream& virta_;
  std::unique_ptr<char[]> puskuri_;
  std::size_t kohta_ = 0;
  std::size_t loppu_ = 0;
  bool ohitaLF_ = false;
  bool valmis_ = false;
  bool virhe_ = false;
  int virheNumero_ = 0;
};

int HeksaNumero(char merkki) {
  if (merkki >= '0' && merkki <= '9') return merkki - '0';
  if (merkki >= 'A' && merkki <= 'F') return merkki - 'A' + 10;
  if (merkki >= 'a' && merkki <= 'f') return merkki - 'a' + 10;
  return -1;
}

// A field as a hexadecimal number: digits of either case; blanks and tabs
// inside the field contribute nothing; the first other character ends it; an
// empty field reads 0. (A line feed would be skipped too, but it ends the line
// before it can reach a field.)
int LueHeksa(const char* merkit, std::size_t määrä) {
  int arvo = 0;
  for (std::size_t k = 0; k < määrä; ++k) {
    const char merkki = merkit[k];
    if (merkki == ' ' || merkki == '\t' || merkki == '\n') continue;
    const int numero = HeksaNumero(merkki);
    if (numero < 0) break;
    arvo = arvo * 16 + numero;
  }
  return arvo;
}

// The field at positions `alku` .. `alku` + `leveys` − 1, counted from 1. The
// part beyond the end of the line is empty.
int Kenttä(const Rivi& rivi, std::size_t alku, std::size_t leveys) {
  const std::size_t käytössä = static_cast<std::size_t>(std::min<std::uint64_t>(rivi.pituus, kPää));
  if (alku - 1 >= käytössä) return 0;
  return LueHeksa(rivi.pää.data() + alku - 1, std::min(leveys, käytössä - (alku - 1)));
}

// The checksum field: the last two characters of the line, wherever the data end.
int Tarkistus(const Rivi& rivi) {
  if (rivi.pituus >= 2) return LueHeksa(rivi.viimeiset.data(), 2);
  return LueHeksa(rivi.viimeiset.data() + 1, static_cast<std::size_t>(rivi.pituus));
}

// n / 2 rounded to the nearest integer, halves to the even neighbour: the word
// address of a byte address (1 -> 0, 3 -> 2, -1 -> 0, -3 -> -2) and the word
// count of an odd byte count both come out of this rounding.
int PuoliParilliseen(int n) {
  const int alas = n >> 1;  // floor(n / 2), also for negative n
  if (n % 2 == 0) return alas;
  return alas % 2 == 0 ? alas : alas + 1;
}

enum class Tulos { LoppuTietue, TiedostonLoppu, Muoto, Summa, Lukuvirhe };

// Whether a record that carries data follows, after the end-of-file record.
// Blank lines are passed over; the first line that is no record ends the
// look (trailing text or a DOS end-of-file mark), so a long tail of anything
// else is not read. Nothing more is stored.
bool DataaPerässä(RiviLukija& lukija, Rivi& rivi) {
  while (lukija.Seuraava(rivi) == Luettu::Rivi) {
    if (rivi.pituus == 0) continue;
    if (rivi.pää[0] != ':') return false;
    if (Kenttä(rivi, 2, 2) > 0) return true;
  }
  return false;
}

// Reads the records; for a read error `virheNumero` gets the system's number.
// `perässä` tells whether data records follow the end-of-file record.
Tulos Lue(OhjelmoijaTila& tila, std::istream& virta, int& virheNumero, bool& perässä) {
  RiviLukija lukija(virta);
  Rivi rivi;
  std::array<int, kSanojaEnintään> ala{};
  std::array<int, kSanojaEnintään> ylä{};
  for (;;) {
    const Luettu luettu = lukija.Seuraava(rivi);
    if (luettu == Luettu::Loppu) return Tulos::TiedostonLoppu;
    if (luettu == Luettu::Virhe) {
      virheNumero = lukija.VirheNumero();
      return Tulos::Lukuvirhe;
    }
    if (rivi.pituus == 0 || rivi.pää[0] != ':') return Tulos::Muoto;

    const int määrä = Kenttä(rivi, 2, 2);
    // The four address digits form one 16-bit two's-complement number, so
    // 0x8000-0xFFFF are negative byte addresses.
    const int16_t tavuOsoite = Ala16(Kenttä(rivi, 4, 4));
    const int tyyppi = Kenttä(rivi, 8, 2);
    const int w = PuoliParilliseen(tavuOsoite);
    // The type matters for this test only; every other record counts as data.
    if (määrä == 0 && w == 0 && tyyppi == 1) {
      perässä = DataaPerässä(lukija, rivi);
      return Tulos::LoppuTietue;
    }

    const auto osoiteBitit = static_cast<uint16_t>(tavuOsoite);
    int summa = määrä + (osoiteBitit >> 8) + (osoiteBitit & 0xFF) + tyyppi;
    const int sanoja = määrä % 2 == 0 ? määrä / 2 : PuoliParilliseen(määrä - 2) + 1;
    for (int i = 0; i < sanoja; ++i) {
      // Fixed positions whatever the line's length; past its end they read 0.
      ala[i] = Kenttä(rivi, 10 + 4 * static_cast<std::size_t>(i), 2);
      ylä[i] = Kenttä(rivi, 12 + 4 * static_cast<std::size_t>(i), 2);
      summa += ala[i] + ylä[i];
    }

    // The window is chosen once, by the start address. Words that run past
    // the end of their image are not stored (but are summed), and a negative
    // w lies in no window: nothing is ever stored outside the images.
    enum class Alue { Ohjelma, Konfig, Data, Ei };
    Alue alue = Alue::Ei;
    MuistiPaikka* kuva = nullptr;
    int ensimmäinen = 0;
    int koko = 0;
    if (w >= 0 && w < osoite::kOhjelmaKoko) {
      alue = Alue::Ohjelma;
      kuva = tila.OhjelmaMuisti.data();
      ensimmäinen = w;
      koko = osoite::kOhjelmaKoko;
    } else if (w >= osoite::kKonfigAlku && w < osoite::kKonfigAlku + osoite::kKonfigPaikat) {
      alue = Alue::Konfig;
      kuva = tila.KonfigMuisti.data();
      ensimmäinen = w - osoite::kKonfigAlku;
      koko = osoite::kKonfigPaikat;
    } else if (w >= osoite::kDataAlku && w < osoite::kDataAlku + osoite::kDataKoko) {
      alue = Alue::Data;
      kuva = tila.DataMuisti.data();
      ensimmäinen = w - osoite::kDataAlku;
      koko = osoite::kDataKoko;
    }
    const int tallennettavia = std::clamp(koko - ensimmäinen, 0, sanoja);
    const bool summaTäsmää = (summa + Tarkistus(rivi)) % 256 == 0;

    // A program or configuration word above 0x7FFF does not fit the 16-bit
    // signed Arvo, and no 14-bit controller has one: such a file is not meant
    // for these controllers. The line is refused before any of it is stored.
    // A damaged line can show such a word too: its checksum speaks first.
    if (alue != Alue::Data) {
      for (int i = 0; i < tallennettavia; ++i) {
        if (ylä[i] > 0x7F) return summaTäsmää ? Tulos::Muoto : Tulos::Summa;
      }
    }
    for (int i = 0; i < tallennettavia; ++i) {
      MuistiPaikka& paikka = kuva[ensimmäinen + i];
      paikka.Asetettu = true;
      if (alue == Alue::Data) {
        paikka.Arvo = static_cast<int16_t>(ala[i]);  // the high byte is not stored
        // DataMaara is 16-bit: a file with more data words stops the count at
        // 32767, which still means "data present" and keeps the progress
        // maximum and the bytes figure in range.
        if (tila.DataMaara < INT16_MAX) ++tila.DataMaara;
      } else {
        paikka.Arvo = static_cast<int16_t>(ala[i] + 256 * ylä[i]);
        if (alue == Alue::Ohjelma && ensimmäinen + i > tila.OhjelmaLoppu) {
          tila.OhjelmaLoppu = static_cast<int16_t>(ensimmäinen + i);
        }
      }
    }

    // Reported after the words are stored: a bad line's words stay stored.
    if (!summaTäsmää) return Tulos::Summa;
  }
}

std::string Syy(int virheNumero) {
  return virheNumero != 0 ? std::generic_category().message(virheNumero) : std::string();
}

bool EiLöydy(Viestit& viestit, const std::string& tiedosto, std::string syy, Lataustiedot* tiedot) {
  if (tiedot) tiedot->syy = std::move(syy);
  viestit.Virheviesti(EiLöydyViesti(tiedosto));
  return false;
}

bool Ilmoita(Tulos tulos, int virheNumero, bool perässä, Viestit& viestit,
             const std::string& tiedosto, Lataustiedot* tiedot) {
  switch (tulos) {
    case Tulos::LoppuTietue:
      if (tiedot) {
        tiedot->loppuTietue = true;
        tiedot->tietueitaLopunJälkeen = perässä;
      }
      return true;
    case Tulos::TiedostonLoppu:
      return true;
    case Tulos::Muoto:
      viestit.Virheviesti(kVirheellinenMuoto);
      return false;
    case Tulos::Summa:
      viestit.Virheviesti(kVirheellinenSumma);
      return false;
    case Tulos::Lukuvirhe:
      // A read that fails half-way is no finished load, whatever came before.
      return EiLöydy(viestit, tiedosto, Syy(virheNumero), tiedot);
  }
  return false;
}

void Aloita(OhjelmoijaTila& tila, Lataustiedot* tiedot) {
  tila.OhjelmaLoppu = 0;
  tila.DataMaara = 0;
  TyhjennäPuskurit(tila);
  if (tiedot) *tiedot = {};
}

bool LueLoppuun(OhjelmoijaTila& tila, Viestit& viestit, std::istream& virta,
                const std::string& tiedosto, Lataustiedot* tiedot) {
  int virheNumero = 0;
  bool perässä = false;
  const Tulos tulos = Lue(tila, virta, virheNumero, perässä);
  return Ilmoita(tulos, virheNumero, perässä, viestit, tiedosto, tiedot);
}

}  // namespace

std::string EiLöydyViesti(const std::string& tiedosto) {
  return "Tiedostoa " + tiedosto + " ei löydy";
}

std::string EiTavallinenViesti(const std::string& tiedosto) {
  return "Tiedosto " + tiedosto + " ei ole tavallinen tiedosto";
}

bool LataaVirrasta(OhjelmoijaTila& tila, Viestit& viestit, std::istream& virta,
                   const std::string& tiedosto, Lataustiedot* tiedot) {
  Aloita(tila, tiedot);
  return LueLoppuun(tila, viestit, virta, tiedosto, tiedot);
}

bool LataaTiedosto(OhjelmoijaTila& tila, Viestit& viestit, const std::string& tiedosto,
                   Lataustiedot* tiedot) {
  namespace fs = std::filesystem;
  Aloita(tila, tiedot);
  // What the name stands for is looked at before it is opened: opening a FIFO
  // waits for a writer for ever, and a device may never end. A missing file,
  // a link loop or a folder without search permission fail here already.
  std::error_code virhe;
  // Names are UTF-8 on every system; on Windows a plain std::string path
  // would be taken in the ANSI code page and a name with ä or ö not found.
  const fs::path polku(std::u8string(tiedosto.begin(), tiedosto.end()));
  const fs::file_status laji = fs::status(polku, virhe);
  if (virhe) return EiLöydy(viestit, tiedosto, virhe.message(), tiedot);
  if (fs::is_directory(laji)) {
    return EiLöydy(viestit, tiedosto, std::make_error_code(std::errc::is_a_directory).message(),
                   tiedot);
  }
  if (!fs::is_regular_file(laji)) {
    viestit.Virheviesti(EiTavallinenViesti(tiedosto));
    return false;
  }
  // Binary: the loader finds CR, CR LF and LF line ends itself.
  errno = 0;
  std::ifstream virta(polku, std::ios::binary);
  if (!virta.is_open()) return EiLöydy(viestit, tiedosto, Syy(errno), tiedot);
  return LueLoppuun(tila, viestit, virta, tiedosto, tiedot);
}

}  // namespace sirutin
