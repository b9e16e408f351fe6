// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the simulated chip keeps for the tests to look at, apart from the chip
// itself: the recording of every port operation, the commands as the chip
// decoded them, and the log of protocol violations. Both faces of the chip
// (the serial port and the FTDI adapter's pins) write into the same one, so
// a line-order test reads one record whichever path drove the chip.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sirutin {

class SirunKirjanpito {
 public:
  // Every port operation in order. For CTS `arvo` is the value read; for
  // Avaa and Output whether it succeeded.
  struct Operaatio {
    enum class Laji { RTS, DTR, CTS, Output, Avaa, Sulje } laji;
    bool arvo;
    uint32_t aika;
  };
  // Commands as the chip decoded them: the code, the data word of a load (as
  // received, 14 bits) or of a read (as presented), the counter before the
  // command took effect.
  struct Komento {
    int koodi;
    std::optional<uint16_t> data;
    int pc;
  };

  const std::vector<Operaatio>& Nauhoitus() const { return nauhoitus_; }
  const std::vector<Komento>& Komennot() const { return komennot_; }
  // Each "<time> ms, PC 0x....: <what>".
  const std::vector<std::string>& Rikkeet() const { return rikkeet_; }

  // Switches the recording of operations and of decoded commands (both grow
  // without bound) on or off; on by default. The violations are always kept.
  void Nauhoita(bool päällä) { nauhoita_ = päällä; }
  void TyhjennäNauhoitus() { nauhoitus_.clear(); }
  void TyhjennäKomennot() { komennot_.clear(); }

  void Kirjaa(Operaatio::Laji laji, bool arvo, uint32_t nyt);
  // A decoded command; the data word follows with Data, if the command has
  // one and the recording is on.
  void KomentoAlkaa(int koodi, int pc);
  void Data(uint16_t data);
  void Rike(uint32_t nyt, int pc, const std::string& mitä);
  // RTS, DTR and CTS operations since construction, recorded or not.
  void LinjaOperaatio() { ++linjaOperaatioita_; }
  long LinjaOperaatioita() const { return linjaOperaatioita_; }

 private:
  bool nauhoita_ = true;
  std::vector<Operaatio> nauhoitus_;
  std::vector<Komento> komennot_;
  long odottaa_ = -1;  // entry in komennot_ waiting for its data word
  std::vector<std::string> rikkeet_;
  long linjaOperaatioita_ = 0;
};

}  // namespace sirutin
