// SPDX-License-Identifier: GPL-3.0-or-later
// The window's look at the chip before a write or a read: a chip of another
// option, a protected chip and one that answers only zeros are refused with
// a message that says what was found and what to do, before anything is
// written or read; a newer chip of the option's size is written by its own
// procedure.

#include <set>

#include <QFile>

#include "hex/lataa.h"
#include "ikkuna_testi.h"
#include "sim/simuloitu_siru.h"
#include "testinimet.h"

namespace sirutin::testi {
namespace {

// Word 0 = 2805, no configuration word: the word would be formed for the
// selected option.
constexpr const char* kIlmanKonfiguraatiota = ":020000000528D1\r\n:00000001FF\r\n";

struct SirunTapaus {
  const char* nimi;
  Malli malli;  // the chip in the socket
  int ryhmä;    // the selected controller option
  bool luku;    // the read, else the write
  void (*valmistele)(SimuloituSiru&);
  const char* tiedosto;  // a file in tests/data/hex; nullptr: kIlmanKonfiguraatiota
  // Substrings of the refusal; none: the job goes through.
  std::vector<const char*> viestissä;
};

void Tyhjä(SimuloituSiru&) {}
void Ohjelmoitu(SimuloituSiru& s) {
  s.AsetaKonfigSana(0x2007, 0x3FF1);
}
void Suojattu877(SimuloituSiru& s) {
  s.AsetaKonfigSana(0x2007, 0x0F01);
}
void Suojattu84(SimuloituSiru& s) {
  s.AsetaKonfigSana(0x2007, 0x3FE1);
}
void Suojattu628A(SimuloituSiru& s) {
  s.AsetaKonfigSana(0x2007, 0x1F62);
}
void EiSirua(SimuloituSiru& s) {
  s.AsetaYhteys(SimuloituSiru::Yhteys::EiSiruaCTSAlhaalla);
}
// A word the files leave alone: the newer chips' write erases it first, the
// 16F84/87x write leaves it as it was.
constexpr int kVanhaOsoite = 0x300;
void Käytetty(SimuloituSiru& s) {
  s.AsetaOhjelmaSana(kVanhaOsoite, 0x1234);
}

class SirunTarkistus : public IkkunaTesti, public ::testing::WithParamInterface<SirunTapaus> {
 protected:
  Form1& Käynnistä(const SirunTapaus& t) {
    malli = t.malli;
    Tallenna("Sarjaportti", QStringLiteral("3"));
    Tallenna("OletusMCU", QString::number(t.ryhmä));
    Form1& f = IkkunaTesti::Käynnistä();
    t.valmistele(portti->siru);
    if (t.luku) return f;
    QString nimi = Polku("tiedosto.hex");
    if (t.tiedosto != nullptr) {
      nimi = QStringLiteral(SIRUTIN_TEST_DATA "/hex/") + QString::fromUtf8(t.tiedosto);
    } else {
      QFile tiedosto(nimi);
      EXPECT_TRUE(tiedosto.open(QIODevice::WriteOnly));
      tiedosto.write(kIlmanKonfiguraatiota);
    }
    dialogit.avattavat.push_back(nimi);
    Nappi("cmdTiedosto")->click();
    EXPECT_TRUE(Nappi("cmdOhjelmoi")->isEnabled());
    return f;
  }
};

TEST_P(SirunTarkistus, HylkääEnnenKuinMitäänKirjoitetaanTaiKirjoittaaOmallaTavalla) {
  const SirunTapaus& t = GetParam();
  Form1& f = Käynnistä(t);
  dialogit.tallennettavat.push_back(std::nullopt);
  Nappi(t.luku ? "cmdLue" : "cmdOhjelmoi")->click();

  if (t.viestissä.empty()) {
    EXPECT_TRUE(dialogit.Virheet().empty()) << dialogit.Virheet()[0].toStdString();
    EXPECT_TRUE(portti->siru.Rikkeet().empty()) << portti->siru.Rikkeet().front();
    if (!t.luku) {
      for (int i = 0; i <= f.tila().OhjelmaLoppu; ++i) {
        if (!f.tila().OhjelmaMuisti[i].Asetettu) continue;
        ASSERT_EQ(portti->siru.OhjelmaSana(i), f.tila().OhjelmaMuisti[i].Arvo) << i;
      }
      const uint16_t maski = PiirinRivi(t.malli).konfig[0].vertailu;
      EXPECT_EQ(portti->siru.KonfigSana(0x2007) & maski, f.tila().KonfigMuisti[7].Arvo & maski);
      ASSERT_FALSE(f.tila().OhjelmaMuisti[kVanhaOsoite].Asetettu);
      const bool poistaaEnsin = PiirinRivi(t.malli).kirjoitus != Kirjoitustapa::Sana84;
      EXPECT_EQ(portti->siru.OhjelmaSana(kVanhaOsoite), poistaaEnsin ? 0x3FFF : 0x1234);
    } else {
      EXPECT_EQ(dialogit.tallennusDialogit.size(), 1u);
    }
    return;
  }
  ASSERT_EQ(dialogit.Virheet().size(), 1u);
  const std::string viesti = dialogit.Virheet()[0].toStdString();
  for (const char* osa : t.viestissä) EXPECT_NE(viesti.find(osa), std::string::npos) << viesti;
  // Only reads went to the chip: no load of data to write, no Begin, no erase.
  const std::set<int> luvut{0, 4, 5, 6};
  for (const auto& k : portti->siru.Komennot()) {
    EXPECT_TRUE(luvut.count(k.koodi)) << "command " << k.koodi << " at " << k.pc;
  }
  EXPECT_EQ(dialogit.tallennusDialogit.size(), 0u);
  EXPECT_EQ(portti->siru.OhjelmaSana(0), 0x3FFF);
  EXPECT_EQ(f.cursor().shape(), Qt::ArrowCursor);
  EXPECT_TRUE(Nappi("cmdLue")->isEnabled());
  // A refused read leaves a loaded file writable; nothing was read over it.
  EXPECT_EQ(Nappi("cmdOhjelmoi")->isEnabled(), !t.luku);
}

INSTANTIATE_TEST_SUITE_P(
    Ikkuna, SirunTarkistus,
    ::testing::Values(
        // A 16F84 in the socket and the first-start option 16F870/1/2.
        SirunTapaus{"Ohjelmoitu84Ryhmassa870",
                    Malli::PIC16F84,
                    1,
                    false,
                    Ohjelmoitu,
                    nullptr,
                    {"Ohjelmointilaitteessa on 16F84", "16F870/1/2", "Valitse kontrolleriksi 16F84",
                     "Kontrolleriin ei kirjoitettu mitään."}},
        SirunTapaus{"Tyhja84Ryhmassa870",
                    Malli::PIC16F84,
                    1,
                    false,
                    Tyhjä,
                    nullptr,
                    {"puuttuu laitetunniste", "valitse kontrolleriksi 16F84",
                     "Kontrolleriin ei kirjoitettu mitään."}},
        // A protected chip of a size no option has is refused before the
        // question about its size.
        SirunTapaus{"Suojattu628A",
                    Malli::PIC16F628A,
                    0,
                    false,
                    Suojattu628A,
                    nullptr,
                    {"koodisuojaus on päällä", "sirutin-cli tyhjennä"}},
        SirunTapaus{"Suojattu877",
                    Malli::PIC16F877,
                    3,
                    false,
                    Suojattu877,
                    nullptr,
                    {"koodisuojaus on päällä", "sirutin-cli tyhjennä"}},
        SirunTapaus{"EiSirua",
                    Malli::PIC16F877,
                    3,
                    false,
                    EiSirua,
                    nullptr,
                    {"pelkkiä nollia", "Kontrolleriin ei kirjoitettu mitään."}},
        // Same-size chips, each by its own procedure.
        SirunTapaus{
            "877ARyhmassa876", Malli::PIC16F877A, 3, false, Käytetty, "vilkku_16f877a.hex", {}},
        SirunTapaus{
            "873ARyhmassa873", Malli::PIC16F873A, 2, false, Käytetty, "vilkku_16f873a.hex", {}},
        SirunTapaus{"84ARyhmassa84", Malli::PIC16F84A, 0, false, Käytetty, "vilkku_16f84.hex", {}},
        // The read.
        SirunTapaus{"Luku877Ryhmassa84",
                    Malli::PIC16F877,
                    0,
                    true,
                    Tyhjä,
                    nullptr,
                    {"Ohjelmointilaitteessa on 16F877", "Valitse kontrolleriksi 16F876/7",
                     "Kontrolleria ei luettu."}},
        SirunTapaus{"LukuSuojattu84",
                    Malli::PIC16F84,
                    0,
                    true,
                    Suojattu84,
                    nullptr,
                    {"koodisuojaus on päällä", "--tallenna-suojattu"}},
        SirunTapaus{"Luku877ARyhmassa876", Malli::PIC16F877A, 3, true, Ohjelmoitu, nullptr, {}}),
    [](const ::testing::TestParamInfo<SirunTapaus>& info) { return Testinimi({info.param.nimi}); });

// A chip of a size no option has: the window asks whether to write or read
// it as that chip, names it and its sizes, and on a yes does exactly what
// sirutin-cli does with it; on a no nothing is written or read.
class OmanKokoinenSiru : public IkkunaTesti {
 protected:
  Form1& Käynnistä(Malli sirunMalli) {
    malli = sirunMalli;
    Tallenna("Sarjaportti", QStringLiteral("3"));
    Tallenna("OletusMCU", QStringLiteral("0"));  // 16F84
    return IkkunaTesti::Käynnistä();
  }
  bool Valmis() const {
    for (const auto& i : dialogit.ilmoitukset) {
      if (i.otsikko == QStringLiteral("Valmis")) return true;
    }
    return false;
  }
  // The notes shown: boxes without the stop icon, other than the final one.
  std::vector<QString> Huomiot() const {
    std::vector<QString> tulos;
    for (const auto& i : dialogit.ilmoitukset) {
      if (i.kuvake == Dialogit::Kuvake::Ei && i.otsikko != QStringLiteral("Valmis")) {
        tulos.push_back(i.teksti);
      }
    }
    return tulos;
  }
  // Loads `sisältö` as the file to write.
  void Lataa(const char* sisältö) {
    const QString nimi = Polku("tiedosto.hex");
    QFile tiedosto(nimi);
    ASSERT_TRUE(tiedosto.open(QIODevice::WriteOnly));
    tiedosto.write(sisältö);
    tiedosto.close();
    dialogit.avattavat.push_back(nimi);
    Nappi("cmdTiedosto")->click();
    ASSERT_TRUE(Nappi("cmdOhjelmoi")->isEnabled());
  }
  // Only the identification's reads (and the reset's) have gone to the chip.
  bool VainLuettu() const {
    for (const auto& k : portti->siru.Komennot()) {
      if (k.koodi != 0 && k.koodi != 4 && k.koodi != 5 && k.koodi != 6) return false;
    }
    return true;
  }
};

class OmanKokoisenKirjoitus : public OmanKokoinenSiru,
                              public ::testing::WithParamInterface<Dialogit::Vastaus> {};

TEST_P(OmanKokoisenKirjoitus, KirjoitetaanVainKunVastataanKyllä) {
  const Dialogit::Vastaus vastaus = GetParam();
  {
    Form1& f = Käynnistä(Malli::PIC16F628A);
    dialogit.avattavat.push_back(QStringLiteral(SIRUTIN_TEST_DATA "/hex/vilkku_16f628a.hex"));
    Nappi("cmdTiedosto")->click();
    ASSERT_TRUE(Nappi("cmdOhjelmoi")->isEnabled());
    dialogit.vastaukset.push_back(vastaus);
    Nappi("cmdOhjelmoi")->click();

    ASSERT_EQ(dialogit.kylläTaiEiKysymykset.size(), 1u);
    const std::string kysymys = dialogit.kylläTaiEiKysymykset[0].teksti.toStdString();
    for (const char* osa : {"16F628A", "2048 ohjelmasanaa", "128 EEPROM-tavua",
                            "Kirjoitetaanko tiedosto kontrolleriin 16F628A?"}) {
      EXPECT_NE(kysymys.find(osa), std::string::npos) << kysymys;
    }
    EXPECT_TRUE(dialogit.Virheet().empty()) << dialogit.Virheet()[0].toStdString();
    EXPECT_TRUE(portti->siru.Rikkeet().empty()) << portti->siru.Rikkeet().front();
    if (vastaus == Dialogit::Vastaus::Kyllä) {
      EXPECT_TRUE(Valmis());
      EXPECT_EQ(Huomiot().size(), 0u) << "the file gives the configuration word";
      const OhjelmoijaTila& kuva = f.tila();
      for (int i = 0; i < 2048; ++i) {
        if (kuva.OhjelmaMuisti[i].Asetettu) {
          ASSERT_EQ(portti->siru.OhjelmaSana(i), kuva.OhjelmaMuisti[i].Arvo) << i;
        }
      }
      const uint16_t maski = PiirinRivi(Malli::PIC16F628A).konfig[0].vertailu;
      EXPECT_EQ(portti->siru.KonfigSana(0x2007) & maski, kuva.KonfigMuisti[7].Arvo & maski);
      for (int h = 0; h < 128; ++h) {
        if (kuva.DataMuisti[h].Asetettu) {
          ASSERT_EQ(portti->siru.DataTavu(h), kuva.DataMuisti[h].Arvo & 0xFF) << h;
        }
      }
    } else {
      EXPECT_FALSE(Valmis());
      EXPECT_EQ(portti->siru.OhjelmaSana(0), 0x3FFF);
      // Only the identification's reads went to the chip.
      for (const auto& k : portti->siru.Komennot()) {
        EXPECT_TRUE(k.koodi == 0 || k.koodi == 4 || k.koodi == 5 || k.koodi == 6)
            << "command " << k.koodi << " at " << k.pc;
      }
    }
    EXPECT_TRUE(Nappi("cmdLue")->isEnabled());
  }
}

INSTANTIATE_TEST_SUITE_P(Vastaukset, OmanKokoisenKirjoitus,
                         ::testing::Values(Dialogit::Vastaus::Kyllä, Dialogit::Vastaus::Ei),
                         [](const auto& info) {
                           return std::string(info.param == Dialogit::Vastaus::Kyllä ? "Kylla"
                                                                                     : "Ei");
                         });

// A file without a configuration word onto a chip whose word the write
// leaves erased: the window says so, and what the erased word means, in a
// note of its own before anything is written; the write goes on to "Valmis".
TEST_F(OmanKokoinenSiru, TyhjäksiJäävästäSanastaKerrotaanEnnenKirjoitusta) {
  Käynnistä(Malli::PIC16F628A);
  Lataa(kIlmanKonfiguraatiota);
  dialogit.vastaukset.push_back(Dialogit::Vastaus::Kyllä);
  bool ennenKirjoitusta = false;
  dialogit.ilmoitettaessa = [&](const TestiDialogit::Ilmoitettu& i) {
    if (i.otsikko != QStringLiteral("Valmis")) ennenKirjoitusta = VainLuettu();
  };
  Nappi("cmdOhjelmoi")->click();

  ASSERT_EQ(Huomiot().size(), 1u);
  const std::string huomio = Huomiot()[0].toStdString();
  for (const char* osa :
       {"tiedostossa ei ole konfiguraatiosanaa",
        "16F628A:n konfiguraatiosana jätetään tyhjäksi (3FFF)", "oskillaattori", "watchdog"}) {
    EXPECT_NE(huomio.find(osa), std::string::npos) << huomio;
  }
  EXPECT_TRUE(ennenKirjoitusta);
  EXPECT_TRUE(dialogit.Virheet().empty()) << dialogit.Virheet()[0].toStdString();
  EXPECT_TRUE(Valmis());
  EXPECT_EQ(dialogit.ilmoitukset.back().otsikko, QStringLiteral("Valmis"));
  EXPECT_EQ(portti->siru.OhjelmaSana(0), 0x2805);
  EXPECT_EQ(portti->siru.KonfigSana(0x2007), 0x3FFF);
}

// A stop while the write puts a 12F675's calibration back after its erase
// (the progress window's button, then the main window closed) does not cut
// the write-back: the chip keeps its OSCCAL word and band-gap bits, and no
// message says otherwise.
TEST_F(OmanKokoinenSiru, PysäytysEiKatkaiseKalibroinninPalautusta) {
  Käynnistä(Malli::PIC12F675);
  const uint16_t oscCal = portti->siru.OhjelmaSana(0x3FF);
  const uint16_t bandGap = PiirinRivi(Malli::PIC12F675).bandGap;
  const uint16_t bitit = portti->siru.KonfigSana(0x2007) & bandGap;
  dialogit.avattavat.push_back(QStringLiteral(SIRUTIN_TEST_DATA "/hex/vilkku_12f675.hex"));
  Nappi("cmdTiedosto")->click();
  dialogit.vastaukset.push_back(Dialogit::Vastaus::Kyllä);
  Form1& f = *ikkuna;
  // Stopped once the erase has taken the calibration; every look at the
  // events after that comes from the write-back, where the window is closed.
  bool pysäytetty = false;
  int palautuksenAikana = 0;
  KunTapahtumat([&] {
    if (f.edistyminen() == nullptr) return false;
    if (!pysäytetty) {
      if (portti->siru.OhjelmaSana(0x3FF) != 0x3FFF || f.tila().PalkkiLaskuri < 5) return false;
      QTest::mouseClick(f.edistyminen()->findChild<QPushButton*>(QStringLiteral("cmdKeskeytä")),
                        Qt::LeftButton);
      pysäytetty = true;
      return false;
    }
    ++palautuksenAikana;
    QTest::mouseClick(f.edistyminen()->findChild<QPushButton*>(QStringLiteral("cmdKeskeytä")),
                      Qt::LeftButton);
    f.close();
    return false;
  });
  Nappi("cmdOhjelmoi")->click();

  EXPECT_TRUE(pysäytetty);
  EXPECT_FALSE(Valmis());
  EXPECT_TRUE(dialogit.Virheet().empty()) << dialogit.Virheet()[0].toStdString();
  EXPECT_EQ(portti->siru.OhjelmaSana(0x3FF), oscCal);
  EXPECT_EQ(portti->siru.KonfigSana(0x2007) & bandGap, bitit);
  EXPECT_TRUE(portti->siru.Rikkeet().empty()) << portti->siru.Rikkeet().front();
  EXPECT_GT(palautuksenAikana, 0) << "the window's events never ran during the write-back";
  EXPECT_FALSE(f.isVisible());  // closed once the job was over
}

TEST_F(OmanKokoinenSiru, LuetaanKokonaanKunVastataanKyllä) {
  Käynnistä(Malli::PIC12F675);
  const uint16_t oscCal = portti->siru.OhjelmaSana(0x3FF);
  ASSERT_EQ(oscCal & 0x3F00, 0x3400) << "the simulated chip's calibration word";
  portti->siru.AsetaOhjelmaSana(0, 0x2805);
  portti->siru.AsetaDataTavu(0x50, 0xA5);
  portti->siru.AsetaDataTavu(0x7F, 0x5A);
  const QString nimi = Polku("luettu.hex");
  dialogit.vastaukset.push_back(Dialogit::Vastaus::Kyllä);
  dialogit.tallennettavat.push_back(nimi);
  Nappi("cmdLue")->click();

  ASSERT_EQ(dialogit.kylläTaiEiKysymykset.size(), 1u);
  EXPECT_TRUE(dialogit.kylläTaiEiKysymykset[0].teksti.contains(
      QStringLiteral("Luetaanko kontrolleri 12F675 kokonaan?")));
  EXPECT_TRUE(dialogit.Virheet().empty()) << dialogit.Virheet()[0].toStdString();
  OhjelmoijaTila luettu;
  struct : Viestit {
    void Virheviesti(const std::string& viesti) override { ADD_FAILURE() << viesti; }
  } viestit;
  ASSERT_TRUE(LataaTiedosto(luettu, viestit, nimi.toStdString()));
  EXPECT_EQ(luettu.OhjelmaMuisti[0].Arvo, 0x2805);
  EXPECT_EQ(luettu.OhjelmaMuisti[0x3FF].Arvo, oscCal);
  EXPECT_EQ(luettu.DataMuisti[0x50].Arvo & 0xFF, 0xA5);
  EXPECT_EQ(luettu.DataMuisti[0x7F].Arvo & 0xFF, 0x5A);
  EXPECT_FALSE(luettu.OhjelmaMuisti[0x400].Asetettu);
  EXPECT_TRUE(Nappi("cmdOhjelmoi")->isEnabled());

  // "Ei": nothing is read, and the images stay as they were.
  const int16_t ennen = luettu.OhjelmaMuisti[0].Arvo;
  dialogit.vastaukset.push_back(Dialogit::Vastaus::Ei);
  portti->siru.AsetaOhjelmaSana(0, 0x0123);
  Nappi("cmdLue")->click();
  EXPECT_EQ(dialogit.kylläTaiEiKysymykset.size(), 2u);
  EXPECT_EQ(dialogit.tallennusDialogit.size(), 1u);
  EXPECT_EQ(ikkuna->tila().OhjelmaMuisti[0].Arvo, ennen);
  EXPECT_EQ(portti->siru.OhjelmaSana(0), 0x0123);
}

}  // namespace
}  // namespace sirutin::testi
