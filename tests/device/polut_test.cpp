// SPDX-License-Identifier: GPL-3.0-or-later
// The same job on both paths: the chip as the serial port itself, and the
// chip behind the FTDI backend on the simulated adapter. The chip must end
// the same, see the same line changes in the same order, decode the same
// commands, and the host must get the same samples, the same result and the
// same messages. On the FTDI path a verified word is one USB transfer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/kirjoitus_perhe.h"
#include "device/lue.h"
#include "device/ohjelmoi.h"
#include "device/sirun_luku.h"
#include "device/tunnistus.h"
#include "device/tyhjennys.h"
#include "hex/lataa.h"
#include "laite_testi.h"

namespace sirutin {
namespace {

using testi::LaiteTesti;
using testi::Polku;
using Laji = SimuloituSiru::Operaatio::Laji;

// The FTDI port's cause when its adapter was pulled out.
const std::string kIrrotettu = "FTDI-sovitin irrotettiin kesken työn";

// The line changes as the chip saw them: an RTS or DTR operation that changed
// its line, the reset byte, opening and closing. CTS reads are left out (the
// adapter samples the pins without a read), and so are line writes that
// changed nothing (a byte per line state cannot show them).
std::vector<std::string> Muutokset(const SimuloituSiru& siru) {
  std::vector<std::string> tulos;
  bool rts = false, dtr = false;
  for (const auto& o : siru.Nauhoitus()) {
    switch (o.laji) {
      case Laji::RTS:
        if (o.arvo != rts) tulos.push_back(o.arvo ? "R1" : "R0");
        rts = o.arvo;
        break;
      case Laji::DTR:
        if (o.arvo != dtr) tulos.push_back(o.arvo ? "D1" : "D0");
        dtr = o.arvo;
        break;
      case Laji::CTS:
        break;
      case Laji::Output:
        tulos.push_back(o.arvo ? "O" : "O!");
        break;
      case Laji::Avaa:
        tulos.push_back(o.arvo ? "A" : "A!");
        break;
      case Laji::Sulje:
        tulos.push_back("S");
        rts = dtr = false;
        break;
    }
  }
  return tulos;
}

// The CTS values read on the serial path, in order.
std::vector<bool> LuetutCTS(const SimuloituSiru& siru) {
  std::vector<bool> tulos;
  for (const auto& o : siru.Nauhoitus()) {
    if (o.laji == Laji::CTS) tulos.push_back(o.arvo);
  }
  return tulos;
}

struct Komento {
  int koodi, data, pc;
  bool operator==(const Komento&) const = default;
};

std::vector<Komento> Komennot(const SimuloituSiru& siru) {
  std::vector<Komento> tulos;
  for (const auto& k : siru.Komennot()) tulos.push_back({k.koodi, k.data.value_or(-1), k.pc});
  return tulos;
}

// Everything the chip holds, as it reads.
std::vector<int> Muisti(const SimuloituSiru& siru) {
  std::vector<int> tulos;
  for (int i = 0; i < siru.OhjelmaKoko(); ++i) tulos.push_back(siru.OhjelmaSana(i));
  for (int k = 0x2000; k <= 0x200F; ++k) tulos.push_back(siru.KonfigSana(k));
  for (int h = 0; h < siru.DataKoko(); ++h) tulos.push_back(siru.DataTavu(h));
  return tulos;
}

// The images as the host ended up with them.
std::vector<int> Kuvat(const OhjelmoijaTila& tila) {
  std::vector<int> tulos;
  auto Lisää = [&](const MuistiPaikka& p) { tulos.push_back(p.Asetettu ? p.Arvo : -100000); };
  for (const auto& p : tila.OhjelmaMuisti) Lisää(p);
  for (const auto& p : tila.KonfigMuisti) Lisää(p);
  for (const auto& p : tila.DataMuisti) Lisää(p);
  tulos.push_back(tila.PalkkiLaskuri);
  tulos.push_back(tila.DataMaara);
  return tulos;
}

void PieniKuva(OhjelmoijaTila& tila, int loppu) {
  for (int i = 0; i <= loppu; ++i) {
    tila.OhjelmaMuisti[i] = {static_cast<int16_t>((0x155 * i + 3) & 0x3FFF), true};
  }
  tila.OhjelmaLoppu = static_cast<int16_t>(loppu);
  tila.KonfigMuisti[1] = {0x0A, true};
  tila.KonfigMuisti[7] = {0x3F32, true};
  for (int h = 0; h < 6; ++h) tila.DataMuisti[h] = {static_cast<int16_t>(0x90 + h), true};
  tila.DataMaara = 6;
}

// The jobs: the write and the read of the window, and the identification,
// the whole-chip erase followed by the check of every location, and the read
// of the locations a file sets (as vertaa makes it) of sirutin-cli.
// The newer families also: the read of the whole chip by its sizes.
enum class Työ { Kirjoitus, Luku, Tunnistus, Tyhjennys, Vertailu, KokoLuku };

struct Tapaus {
  const char* nimi;
  Malli malli;
  std::function<void(LaiteTesti&)> valmistele;
  Työ työ;
};

void PrintTo(const Tapaus& t, std::ostream* os) {
  *os << t.nimi;
}

// Runs the case on a fresh chip on `polku`; the result as an int.
int Aja(LaiteTesti& t, const Tapaus& tapaus) {
  tapaus.valmistele(t);
  switch (tapaus.työ) {
    case Työ::Kirjoitus:
      return static_cast<int>(Ohjelmoi(t.tila, t.linkki, t.ikkuna, t.siru.malli()));
    case Työ::Luku:
      return static_cast<int>(LueKontrolleri(t.tila, t.linkki, t.ikkuna));
    case Työ::Tunnistus: {
      Tunnistus tunnistus;
      const int tulos = static_cast<int>(TunnistaSiru(t.tila, t.linkki, t.ikkuna, tunnistus));
      return tulos * 100 + static_cast<int>(tunnistus.tulos);
    }
    case Työ::Tyhjennys: {
      const Malli malli = t.siru.malli();
      const bool tyhjennetty =
          PiirinRivi(malli).kirjoitus == Kirjoitustapa::Sana84
              ? TyhjennäSiru(t.linkki, t.ikkuna, static_cast<int32_t>(MallinPoistoaika(malli)))
              : TyhjennäPerhe(t.tila, t.linkki, t.ikkuna, PiirinRivi(malli));
      if (!tyhjennetty) return -1;
      if (!AloitaOhjelmointitila(t.linkki)) return -2;
      const Lukualue kaikki = Lukualue::KokoSiru(MallinOhjelmaKoko(malli), MallinDataKoko(malli));
      return static_cast<int>(LueAlue(t.tila, t.linkki, t.ikkuna, kaikki, true));
    }
    case Työ::KokoLuku: {
      if (!AloitaOhjelmointitila(t.linkki)) return -2;
      const Malli malli = t.siru.malli();
      const Lukualue kaikki = Lukualue::KokoSiru(MallinOhjelmaKoko(malli), MallinDataKoko(malli));
      return static_cast<int>(LueAlue(t.tila, t.linkki, t.ikkuna, kaikki, true));
    }
    case Työ::Vertailu: {
      if (!AloitaOhjelmointitila(t.linkki)) return -2;
      const Lukualue alue = Lukualue::Kuvasta(t.tila, t.siru.DataKoko() - 1);
      return static_cast<int>(LueAlue(t.tila, t.linkki, t.ikkuna, alue, true));
    }
  }
  return -3;
}

// A chip with code protection on, every memory holding something.
void SuojattuSiru(LaiteTesti& t, uint16_t konfig) {
  for (int i = 0; i < t.siru.OhjelmaKoko(); ++i) {
    t.siru.AsetaOhjelmaSana(i, static_cast<uint16_t>((i * 7 + 1) & 0x3FFF));
  }
  for (int j = 0; j < 4; ++j) t.siru.AsetaKonfigSana(0x2000 + j, static_cast<uint16_t>(j + 2));
  for (int h = 0; h < t.siru.DataKoko(); ++h) t.siru.AsetaDataTavu(h, static_cast<uint8_t>(h + 9));
  t.siru.AsetaKonfigSana(0x2007, konfig);
}

class SamaMolemmilla : public ::testing::TestWithParam<Tapaus> {};

TEST_P(SamaMolemmilla, ChipLinesSamplesResultAndMessages) {
  LaiteTesti sarja(GetParam().malli, Polku::Sarja);
  LaiteTesti ftdi(GetParam().malli, Polku::Ftdi);
  const int tulosSarja = Aja(sarja, GetParam());
  const int tulosFtdi = Aja(ftdi, GetParam());

  EXPECT_EQ(tulosFtdi, tulosSarja);
  EXPECT_EQ(ftdi.ikkuna.virheet, sarja.ikkuna.virheet);
  EXPECT_EQ(ftdi.ikkuna.valmiit, sarja.ikkuna.valmiit);
  EXPECT_EQ(ftdi.ikkuna.tapahtumia, sarja.ikkuna.tapahtumia);
  EXPECT_EQ(ftdi.ikkuna.prosentit, sarja.ikkuna.prosentit);
  EXPECT_TRUE(Kuvat(ftdi.tila) == Kuvat(sarja.tila));
  EXPECT_TRUE(Muisti(ftdi.siru) == Muisti(sarja.siru));
  EXPECT_TRUE(Komennot(ftdi.siru) == Komennot(sarja.siru));
  const auto muutoksetSarja = Muutokset(sarja.siru);
  EXPECT_GT(muutoksetSarja.size(), 100u);
  EXPECT_TRUE(Muutokset(ftdi.siru) == muutoksetSarja);
  EXPECT_EQ(sarja.loki.näytteet, LuetutCTS(sarja.siru));
  EXPECT_TRUE(ftdi.loki.näytteet == sarja.loki.näytteet);
  EXPECT_TRUE(sarja.siru.Rikkeet().empty()) << sarja.siru.Rikkeet().front();
  EXPECT_TRUE(ftdi.siru.Rikkeet().empty()) << ftdi.siru.Rikkeet().front();
}

// "verified write" as verified_write.
std::string TapauksenNimi(const ::testing::TestParamInfo<Tapaus>& info) {
  std::string nimi;
  for (char c : std::string(info.param.nimi)) {
    nimi += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return nimi;
}

INSTANTIATE_TEST_SUITE_P(
    Työt, SamaMolemmilla,
    ::testing::Values(Tapaus{"verified write", Malli::PIC16F877,
                             [](LaiteTesti& t) { PieniKuva(t.tila, 60); }, Työ::Kirjoitus},
                      Tapaus{"16F84 write, 20 ms burn delay", Malli::PIC16F84,
                             [](LaiteTesti& t) { PieniKuva(t.tila, 30); }, Työ::Kirjoitus},
                      Tapaus{"unverified write", Malli::PIC16F877,
                             [](LaiteTesti& t) {
                               PieniKuva(t.tila, 300);
                               t.ikkuna.varmista = 0;
                             },
                             Työ::Kirjoitus},
                      Tapaus{"failing cell", Malli::PIC16F877,
                             [](LaiteTesti& t) {
                               PieniKuva(t.tila, 40);
                               t.siru.JumitaBitit(21, 0x0100, 0x0100);
                             },
                             Työ::Kirjoitus},
                      Tapaus{"abort in the program pass", Malli::PIC16F877,
                             [](LaiteTesti& t) {
                               PieniKuva(t.tila, 200);
                               t.ikkuna.tapahtumassa = [&t](int n) {
                                 if (n == 31) t.tila.Keskeytys = true;
                               };
                             },
                             Työ::Kirjoitus},
                      Tapaus{"abort in an unverified write", Malli::PIC16F877,
                             [](LaiteTesti& t) {
                               PieniKuva(t.tila, 200);
                               t.ikkuna.varmista = 0;
                               t.ikkuna.tapahtumassa = [&t](int n) {
                                 if (n == 57) t.tila.Keskeytys = true;
                               };
                             },
                             Työ::Kirjoitus},
                      Tapaus{"full read", Malli::PIC16F84,
                             [](LaiteTesti& t) {
                               for (int i = 0; i < 1024; ++i) {
                                 t.siru.AsetaOhjelmaSana(
                                     i, static_cast<uint16_t>((i * 91 + 5) & 0x3FFF));
                               }
                               t.siru.AsetaKonfigSana(0x2007, 0x3FF1);
                               for (int h = 0; h < 64; ++h)
                                 t.siru.AsetaDataTavu(h, static_cast<uint8_t>(~h));
                               t.siru.AsetaDatanYläbitit(0x2A00);
                             },
                             Työ::Luku},
                      Tapaus{"abort in the read", Malli::PIC16F877,
                             [](LaiteTesti& t) {
                               t.ikkuna.tapahtumassa = [&t](int n) {
                                 if (n == 300) t.tila.Keskeytys = true;
                               };
                             },
                             Työ::Luku},
                      Tapaus{"identification with a revision", Malli::PIC16F876,
                             [](LaiteTesti& t) {
                               t.siru.AsetaRevisio(5);
                               t.siru.AsetaKonfigSana(0x2007, 0x3F3A);
                             },
                             Työ::Tunnistus},
                      Tapaus{"erase of a protected 16F84", Malli::PIC16F84,
                             [](LaiteTesti& t) { SuojattuSiru(t, 0x000F); }, Työ::Tyhjennys},
                      Tapaus{"erase of a protected 16F877", Malli::PIC16F877,
                             [](LaiteTesti& t) { SuojattuSiru(t, 0x0E31); }, Työ::Tyhjennys},
                      Tapaus{"read of the locations a file sets", Malli::PIC16F873,
                             [](LaiteTesti& t) {
                               SuojattuSiru(t, 0x3F31);
                               PieniKuva(t.tila, 90);
                             },
                             Työ::Vertailu}),
    TapauksenNimi);

// On the FTDI path a verified word goes out before the word before it has
// been read back (Linkki::kEnnakko words ahead), so a read-back that fails is
// found with the word after it already written: that is the one difference
// from the serial path. The result, the messages and, after a correction,
// the chip are the same.
struct Ennakko {
  const char* nimi;
  std::function<void(LaiteTesti&)> valmistele;
  std::optional<Virhe> virhe;             // the failure; none: the write ends well
  int hylättyjä;                          // read-backs that fail
  std::optional<int> kirjoitettuLisäksi;  // a word the FTDI path alone has written
};

class EnnakkoTesti : public ::testing::TestWithParam<Ennakko> {};

TEST_P(EnnakkoTesti, OnlyTheWordsSentAheadDiffer) {
  LaiteTesti sarja(Malli::PIC16F877, Polku::Sarja);
  LaiteTesti ftdi(Malli::PIC16F877, Polku::Ftdi);
  for (LaiteTesti* t : {&sarja, &ftdi}) {
    PieniKuva(t->tila, 40);
    GetParam().valmistele(*t);
  }
  const KirjoituksenTulos tulosSarja = Ohjelmoi(sarja.tila, sarja.linkki, sarja.ikkuna);
  EXPECT_EQ(tulosSarja,
            GetParam().virhe ? KirjoituksenTulos::Epäonnistui : KirjoituksenTulos::Valmis);
  EXPECT_EQ(sarja.ikkuna.ilmoitukset,
            GetParam().virhe ? std::vector<Virhe>{*GetParam().virhe} : std::vector<Virhe>{});
  EXPECT_EQ(Ohjelmoi(ftdi.tila, ftdi.linkki, ftdi.ikkuna), tulosSarja);
  EXPECT_EQ(ftdi.ikkuna.virheet, sarja.ikkuna.virheet);
  EXPECT_EQ(ftdi.ikkuna.valmiit, sarja.ikkuna.valmiit);
  EXPECT_EQ(ftdi.Komentoja(komento::kAloitaOhjelmointi),
            sarja.Komentoja(komento::kAloitaOhjelmointi) + GetParam().hylättyjä * Linkki::kEnnakko);
  if (const auto a = GetParam().kirjoitettuLisäksi) {
    EXPECT_EQ(sarja.siru.OhjelmaSana(*a), 0x3FFF);
    EXPECT_EQ(ftdi.siru.OhjelmaSana(*a), ftdi.tila.OhjelmaMuisti[*a].Arvo);
    sarja.siru.AsetaOhjelmaSana(*a, static_cast<uint16_t>(ftdi.tila.OhjelmaMuisti[*a].Arvo));
  }
  EXPECT_TRUE(Muisti(ftdi.siru) == Muisti(sarja.siru));
  EXPECT_TRUE(ftdi.siru.Rikkeet().empty()) << ftdi.siru.Rikkeet().front();
}

INSTANTIATE_TEST_SUITE_P(
    Kirjoitus, EnnakkoTesti,
    ::testing::Values(
        Ennakko{"Correction",
                [](LaiteTesti& t) {
                  t.ikkuna.korjaus = 1;
                  t.siru.EpäonnistuKertaa(7, 1);
                  t.siru.EpäonnistuKertaa(33, 2);
                },
                std::nullopt, 3, std::nullopt},
        Ennakko{"FailedWord", [](LaiteTesti& t) { t.siru.JumitaBitit(21, 0x0004, 0x0000); },
                Virhe{.koodi = Virhekoodi::OhjelmaEiVarmistunut, .osoite = 21}, 1, 22},
        // The last word and the last EEPROM byte have nothing sent
        // after them: their read-backs come with the end of the
        // pass, and fail the same way.
        Ennakko{"LastWord", [](LaiteTesti& t) { t.siru.JumitaBitit(40, 0x0001, 0x0000); },
                Virhe{.koodi = Virhekoodi::OhjelmaEiVarmistunut, .osoite = 40}, 0, std::nullopt},
        Ennakko{"LastDataByte", [](LaiteTesti& t) { t.siru.VikaannuDatatavu(5); },
                Virhe{.koodi = Virhekoodi::DataEiVarmistunut, .osoite = 5}, 0, std::nullopt},
        // The same failure at word 0, with no chip to take the
        // word sent ahead.
        Ennakko{
            "NoChip",
            [](LaiteTesti& t) { t.siru.AsetaYhteys(SimuloituSiru::Yhteys::EiSiruaCTSYlhäällä); },
            Virhe{.koodi = Virhekoodi::OhjelmaEiVarmistunut, .osoite = 0}, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.nimi); });

// On the FTDI path a verified word costs one USB transfer: increment, load,
// word, Begin Programming, the burn delay and the read-back go as one.
TEST(FtdiPolku, OneTransferPerVerifiedWord) {
  for (int sanoja : {50, 250}) {
    LaiteTesti t(Malli::PIC16F877, Polku::Ftdi);
    PieniKuva(t.tila, sanoja - 1);
    t.tila.DataMaara = 0;
    ASSERT_EQ(Ohjelmoi(t.tila, t.linkki, t.ikkuna), KirjoituksenTulos::Valmis);
    // The set-up byte, the reset's fall and release, the rate measurement
    // in the start wait (rounds of a short exchange and a long one of
    // several transfers), one per program word, one for the last increment
    // with the last word's read-back, and one for the ID words and the
    // configuration word with its read-back.
    const long pitkä = FtdiPortti::TodellinenTahti(FtdiPortti::kOletusTahti) *
                       FtdiPortti::OdotuksenMittausMs(LaiteTesti::kKirjoituksenAlkuviive) / 1000;
    const long mittaus = FtdiPortti::kMittauksia *
                         (1 + (pitkä + FtdiPortti::kSuurinSiirto - 1) / FtdiPortti::kSuurinSiirto);
    EXPECT_EQ(t.sovitin.Siirtoja(), 1 + 2 + mittaus + sanoja + 2) << sanoja;
    EXPECT_EQ(t.ftdi.Siirtoja(), t.sovitin.Siirtoja());
  }
}

// A read never depends on an earlier one: the whole chip goes in programs of
// up to the link's read cap, not one transfer per location.
TEST(FtdiPolku, AReadGoesInAFewLargeTransfers) {
  LaiteTesti t(Malli::PIC16F84, Polku::Ftdi);
  ASSERT_EQ(LueKontrolleri(t.tila, t.linkki, t.ikkuna), LuvunTulos::Valmis);
  const long lukuja = AlueenOperaatiot(Lukualue::KokoSiru(1024, 64));
  // The set-up byte, the reset's fall and release and the data line taken
  // low after it, then the read's programs; a read measures no rate.
  const long ohjelmia = t.sovitin.Siirtoja() - 4;
  EXPECT_EQ(t.ftdi.MitattuTahti(), 0);
  EXPECT_GE(ohjelmia, lukuja / (Linkki::kEnimmäisLukuOperaatiot + 83));
  // The run of increments up to the data EEPROM holds no read and goes at
  // the ordinary cap.
  const long välikäskyt = (0x2800 - 0x2008) * 18;
  EXPECT_LE(ohjelmia, (lukuja - välikäskyt) / Linkki::kEnimmäisLukuOperaatiot +
                          välikäskyt / Linkki::kEnimmäisOperaatiot + 2);
}

// Pulled out anywhere (inside a word, a read, a burn delay or the reset
// pulse): the job ends with the port's message within one word (a read's
// within one program of reads), the adapter
// is closed and its driver back, and nothing waits.
TEST(FtdiPolku, UnpluggedAnywhereEndsTheJobWithinOneProgram) {
  // Where: in the reset pulse (two bytes with TXD low, then its release),
  // in the rate measurement of a write's start wait, or that many bytes
  // into the job past both.
  enum class Missä { Nollaus, Mittaus, Työ };
  struct Kohta {
    long tavuja;
    bool luku;
    Missä missä;
  };
  for (Kohta k : {Kohta{1, false, Missä::Nollaus}, Kohta{1, true, Missä::Nollaus},
                  Kohta{2, false, Missä::Nollaus}, Kohta{100000, false, Missä::Mittaus},
                  Kohta{3000, false, Missä::Työ}, Kohta{40, false, Missä::Työ},
                  Kohta{150000, false, Missä::Työ}, Kohta{9001, false, Missä::Työ},
                  Kohta{8000, true, Missä::Työ}, Kohta{60000, true, Missä::Työ}}) {
    LaiteTesti t(Malli::PIC16F877, Polku::Ftdi);
    PieniKuva(t.tila, 400);
    if (k.missä == Missä::Työ && !k.luku) {
      t.IrrotaKirjoituksessa(k.tavuja);
    } else {
      t.Irrota(k.tavuja);
    }
    const uint32_t alku = t.kello.GetTickCount();
    const bool kesken =
        k.luku ? LueKontrolleri(t.tila, t.linkki, t.ikkuna) == LuvunTulos::Epäonnistui
               : Ohjelmoi(t.tila, t.linkki, t.ikkuna) == KirjoituksenTulos::Epäonnistui;
    EXPECT_TRUE(kesken) << k.tavuja;
    ASSERT_EQ(t.ikkuna.ilmoitukset.size(), 1u) << k.tavuja;
    const Virhe& virhe = t.ikkuna.ilmoitukset[0];
    if (k.missä == Missä::Mittaus) {
      // Before the first word: nothing was written, and the message is
      // the adapter's.
      EXPECT_EQ(t.siru.JaksojaAloitettu(), 0);
      EXPECT_EQ(t.ftdi.MitattuTahti(), 0);
    }
    if (k.missä == Missä::Nollaus) {
      // Within the reset pulse: the reset itself fails, and the port stays
      // open as a serial port does after a refused reset byte, until it is
      // closed.
      EXPECT_EQ(virhe, Virhe{.koodi = Virhekoodi::EiPorttia}) << k.tavuja;
      EXPECT_TRUE(t.ftdi.LinjaVika());
      t.ftdi.Sulje();
    } else {
      EXPECT_EQ(virhe, (Virhe{.koodi = Virhekoodi::PorttiKatkesi,
                              .toiminto = k.luku ? "Luku" : "Ohjelmointi",
                              .syy = kIrrotettu}));
      // Progress stops within the words sent ahead of the last increment
      // the chip took (the increment after a word goes out with the next
      // word's program, and a word's failure shows once the word after it
      // has been sent); a read's within one program of reads.
      EXPECT_LE(t.tila.PalkkiLaskuri,
                t.Komentoja(komento::kSeuraavaOsoite) + 1 +
                    (k.luku ? 1 + Linkki::kLukujaVioinOhi : Linkki::kSanojaVioinOhiVarmistaen))
          << k.tavuja;
    }
    EXPECT_FALSE(t.sovitin.Auki()) << k.tavuja;
    EXPECT_FALSE(t.sovitin.AjuriIrrotettu()) << k.tavuja;
    EXPECT_FALSE(t.siru.PortOpen()) << k.tavuja;
    EXPECT_EQ(t.siru.Nauhoitus().back().laji, Laji::Sulje) << k.tavuja;  // the lines dropped
    EXPECT_LT(t.kello.GetTickCount() - alku, 5000u) << k.tavuja;
  }
}

// Pulled out inside the identification's one program of reads (after the
// reset pulse): the identification fails with the port's message, never
// reads as zeros (no chip, a loose cable); the same for a short read of the
// configuration word alone, which ends in its last program too.
TEST(FtdiPolku, UnpluggedDuringIdentificationSaysTheAdapterWasPulled) {
  for (bool tunnistus : {true, false}) {
    // How many bytes the whole job drives, and where the reset pulse ends.
    LaiteTesti ehjä(Malli::PIC16F877, Polku::Ftdi);
    ASSERT_TRUE(AloitaOhjelmointitila(ehjä.linkki));
    const long nollaus = ehjä.sovitin.Tavuja();
    ASSERT_EQ(LueAlue(ehjä.tila, ehjä.linkki, ehjä.ikkuna,
                      tunnistus ? Lukualue::Tunnisteet() : Lukualue::Konfiguraatiosana(), false),
              LuvunTulos::Valmis);
    const long kaikki = ehjä.sovitin.Tavuja();
    ASSERT_GT(kaikki, nollaus + 100);
    EXPECT_EQ(ehjä.ftdi.MitattuTahti(), 0);  // no wait: no measurement
    for (long kohta : {nollaus + 5, (nollaus + kaikki) / 2, kaikki - 2}) {
      LaiteTesti t(Malli::PIC16F877, Polku::Ftdi);
      t.Irrota(kohta);
      LuvunTulos tulos = LuvunTulos::Valmis;
      if (tunnistus) {
        Tunnistus tunnisteet;
        tulos = TunnistaSiru(t.tila, t.linkki, t.ikkuna, tunnisteet);
      } else {
        ASSERT_TRUE(AloitaOhjelmointitila(t.linkki));
        tulos = LueAlue(t.tila, t.linkki, t.ikkuna, Lukualue::Konfiguraatiosana(), false);
      }
      EXPECT_EQ(tulos, LuvunTulos::Epäonnistui) << tunnistus << " " << kohta;
      // The port's failure with its cause, not a chip that read as zeros.
      EXPECT_EQ(t.ikkuna.ilmoitukset,
                (std::vector<Virhe>{
                    {.koodi = Virhekoodi::PorttiKatkesi, .toiminto = "Luku", .syy = kIrrotettu}}))
          << tunnistus << " " << kohta;
    }
  }
}

// Pulled out in a write's last program (the last words and their burn
// delays, which go out only as the write ends): the write fails with the
// port's message instead of saying it is done. Without verification nothing
// reads them back; with it, the read-backs would be zeros.
TEST(FtdiPolku, UnpluggedInTheLastProgramIsNoFinishedWrite) {
  for (Malli malli : {Malli::PIC16F84, Malli::PIC16F628A}) {
    for (bool varmista : {false, true}) {
      const auto Valmistele = [&](LaiteTesti& t) {
        PieniKuva(t.tila, 40);
        for (auto& paikka : t.tila.DataMuisti) paikka.Asetettu = false;  // the program pass ends it
        t.tila.DataMaara = 0;
        t.ikkuna.varmista = varmista ? 1 : 0;
      };
      LaiteTesti ehjä(malli, Polku::Ftdi);
      Valmistele(ehjä);
      ASSERT_EQ(Ohjelmoi(ehjä.tila, ehjä.linkki, ehjä.ikkuna), KirjoituksenTulos::Valmis);
      const long kaikki = ehjä.sovitin.Tavuja();
      for (long ennen : {2L, 40L}) {
        LaiteTesti t(malli, Polku::Ftdi);
        Valmistele(t);
        t.Irrota(kaikki - ennen);
        EXPECT_EQ(Ohjelmoi(t.tila, t.linkki, t.ikkuna), KirjoituksenTulos::Epäonnistui)
            << MallinNimi(malli) << " " << varmista << " " << ennen;
        EXPECT_TRUE(t.ikkuna.valmiit.empty()) << MallinNimi(malli);
      }
    }
  }
}

// An unverified write sends its words only at the link's cap, so a pulled
// adapter shows after at most one capped program of words: as many as the
// cap on waits holds burn delays.
TEST(FtdiPolku, UnverifiedWriteSeesAPulledAdapterWithinOneCappedProgram) {
  struct Kohta {
    const char* nimi;
    Malli malli;
    long tavuja;
    int sanoja;  // words one capped program holds
  };
  for (Kohta k : {Kohta{"16F877Alussa", Malli::PIC16F877, 20000, Linkki::kSanojaVioinOhi},
                  Kohta{"16F877Keskellä", Malli::PIC16F877, 150000, Linkki::kSanojaVioinOhi},
                  Kohta{"16F84Keskellä", Malli::PIC16F84, 150000,
                        static_cast<int>(Linkki::kEnimmäisOdotus / 20)}}) {
    LaiteTesti t(k.malli, Polku::Ftdi);
    PieniKuva(t.tila, 400);
    t.ikkuna.varmista = 0;
    t.IrrotaKirjoituksessa(k.tavuja);
    EXPECT_EQ(Ohjelmoi(t.tila, t.linkki, t.ikkuna), KirjoituksenTulos::Epäonnistui) << k.nimi;
    EXPECT_EQ(t.ikkuna.ilmoitukset, (std::vector<Virhe>{{.koodi = Virhekoodi::PorttiKatkesi,
                                                         .toiminto = "Ohjelmointi",
                                                         .syy = kIrrotettu}}))
        << k.nimi;
    // Counted past the last increment the chip took: the program that failed
    // and the word that sent it.
    EXPECT_GT(t.tila.PalkkiLaskuri, 0) << k.nimi;
    EXPECT_LE(t.tila.PalkkiLaskuri, t.Komentoja(komento::kSeuraavaOsoite) + k.sanoja + 2) << k.nimi;
  }
}

// The gputils-built program of `malli` into the images.
void Tiedosto(LaiteTesti& t) {
  std::string nimi = MallinNimi(t.siru.malli());
  std::transform(nimi.begin(), nimi.end(), nimi.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  ASSERT_TRUE(LataaTiedosto(t.tila, t.ikkuna,
                            std::string(SIRUTIN_TEST_DATA) + "/hex/vilkku_" + nimi + ".hex"));
}

// Every chip of the newer families: its file written over a protected chip,
// the whole chip read, the locations of the file read (vertaa), the erase
// with the check of every location, and the identification.
std::vector<Tapaus> PerheidenTyöt() {
  static std::deque<std::string> nimet;  // the names outlive the cases
  std::vector<Tapaus> tapaukset;
  for (const Piiri& p : kPiirit) {
    if (p.kirjoitus == Kirjoitustapa::Sana84) continue;
    const uint16_t suojattu = static_cast<uint16_t>(p.konfig[0].tyhjä & ~(1u << p.suojausBitti));
    auto Lisää = [&](const char* mikä, std::function<void(LaiteTesti&)> valmistele, Työ työ) {
      nimet.push_back(std::string(p.nimi) + " " + mikä);
      tapaukset.push_back({nimet.back().c_str(), p.malli, std::move(valmistele), työ});
    };
    // The calibrated chips keep a factory OSCCAL (a RETLW) under it all.
    const int oscCal = p.oscCal;
    auto Vanha = [suojattu, oscCal](LaiteTesti& t) {
      SuojattuSiru(t, suojattu);
      if (oscCal >= 0) t.siru.AsetaOhjelmaSana(oscCal, 0x3468);
    };
    Lisää(
        "write",
        [Vanha](LaiteTesti& t) {
          Vanha(t);
          Tiedosto(t);
        },
        Työ::Kirjoitus);
    Lisää(
        "read", [suojattu](LaiteTesti& t) { SuojattuSiru(t, suojattu | (1u << 13)); },
        Työ::KokoLuku);
    Lisää(
        "compare", [](LaiteTesti& t) { Tiedosto(t); }, Työ::Vertailu);
    Lisää("erase", Vanha, Työ::Tyhjennys);
    Lisää(
        "identification", [](LaiteTesti& t) { t.siru.AsetaRevisio(3); }, Työ::Tunnistus);
  }
  return tapaukset;
}

INSTANTIATE_TEST_SUITE_P(Perheet, SamaMolemmilla, ::testing::ValuesIn(PerheidenTyöt()),
                         TapauksenNimi);

}  // namespace
}  // namespace sirutin
