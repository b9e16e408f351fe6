// SPDX-License-Identifier: GPL-3.0-or-later
// FTDI adapters in the port list: an entry each after the serial adapters,
// the list asked again when it opens, the choice in the settings by serial
// number, and writes and reads through the FTDI backend on a simulated
// adapter in front of a simulated chip, with its failures told the way the
// serial port's are.

#include <optional>
#include <string>

#include <QFontMetrics>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

#include "device/ohjelmoi.h"
#include "ikkuna_testi.h"
#include "link/ftdi_portti.h"
#include "link/linkki.h"
#include "sim/simuloitu_ftdi.h"
#include "state/virhe.h"
#include "ui/porttiluettelo.h"

namespace sirutin::testi {
namespace {

const QString kVilkku = QStringLiteral(SIRUTIN_TEST_DATA "/hex/vilkku_16f84.hex");
const QStringList kKiinteät{"Ei valittu", "COM1", "COM2", "COM3", "COM4"};
constexpr const char* kSarjanumero = "A50285BI";
const QString kEntry = QStringLiteral("FTDI A50285BI (nopea)");
// The same entry in the closed list, whose field is too narrow for "(nopea)".
const QString kSuljettu = QStringLiteral("FTDI A50285BI");

// --- The entries ------------------------------------------------------------

struct Luettelo {
  const char* nimi;
  std::vector<FtdiTieto> laitteet;
  int virhe;
  std::vector<Porttimerkintä> odotetut;
};

class FtdiSovittimienMerkinnät : public ::testing::TestWithParam<Luettelo> {};

TEST_P(FtdiSovittimienMerkinnät, SarjanumeroJärjestyksessäJaVainAvattavat) {
  FtdiLista lista;
  lista.laitteet = GetParam().laitteet;
  lista.virhe = GetParam().virhe;
  const std::vector<Porttimerkintä> merkinnät = FtdiSovittimet(lista);
  EXPECT_EQ(merkinnät, GetParam().odotetut);
  EXPECT_EQ(lista.kyselyjä, 1);
  // Each entry names its adapter the way the port reads it back; one that
  // cannot be opened names no device and tells how to get the permission.
  for (const Porttimerkintä& m : merkinnät) {
    if (!m.syy.isEmpty()) {
      EXPECT_TRUE(m.laite.isEmpty());
      EXPECT_TRUE(m.syy.contains(QStringLiteral("60-sirutin-ftdi.rules")) &&
                  m.syy.contains(QStringLiteral("plugdev")))
          << m.syy.toStdString();
      continue;
    }
    const std::optional<std::string> numero = FtdiSarjanumero(m.laite.toStdString());
    ASSERT_TRUE(numero) << m.laite.toStdString();
    EXPECT_EQ(m.nimi, QStringLiteral("FTDI %1 (nopea)").arg(QString::fromStdString(*numero)));
  }
}

FtdiTieto Lukematon() {
  FtdiTieto t = Ftdi("");
  t.luettavissa = false;
  return t;
}

INSTANTIATE_TEST_SUITE_P(
    Luettelu, FtdiSovittimienMerkinnät,
    ::testing::Values(
        Luettelo{"Yksi", {Ftdi(kSarjanumero)}, 0, {{kEntry, "ftdi:A50285BI"}}},
        Luettelo{"Sarjanumeroittain",
                 {Ftdi("FTB6SPL1"), Ftdi("A50285BI"), Ftdi("A1")},
                 0,
                 {{"FTDI A1 (nopea)", "ftdi:A1"},
                  {kEntry, "ftdi:A50285BI"},
                  {"FTDI FTB6SPL1 (nopea)", "ftdi:FTB6SPL1"}}},
        // No entry can name an adapter whose serial number is not known: one
        // without permission is shown last, with its reason and no device,
        // one without a serial number not at all.
        Luettelo{"LukemattomatViimeisinaJaNimettomatPois",
                 {Lukematon(), Ftdi(""), Ftdi("A1")},
                 0,
                 {{"FTDI A1 (nopea)", "ftdi:A1"},
                  {"FTDI: ei lupaa (väylä 1, laite 7)", "",
                   QString::fromStdString(FtdiPortti::EiLupaaTeksti())}}},
        Luettelo{"SamaNumeroKerran", {Ftdi("A1"), Ftdi("A1")}, 0, {{"FTDI A1 (nopea)", "ftdi:A1"}}},
        Luettelo{"EiYhtaan", {}, 0, {}},
        // Whatever a failed listing left behind is not shown.
        Luettelo{"LuetteluEpaonnistuu", {Ftdi("A1")}, -3, {}}),
    [](const auto& info) { return std::string(info.param.nimi); });

TEST(FtdiSarjanumero, VainFtdiNimiJaNumero) {
  struct Tapaus {
    const char* laite;
    std::optional<std::string> numero;
  };
  for (const Tapaus& t : {Tapaus{"ftdi:A50285BI", "A50285BI"}, Tapaus{"ftdi:a b", "a b"},
                          Tapaus{"ftdi:", std::nullopt}, Tapaus{"ftdi", std::nullopt},
                          Tapaus{"FTDI:A1", std::nullopt}, Tapaus{"sim-ftdi:16F84", std::nullopt},
                          Tapaus{"/dev/ttyUSB0", std::nullopt}, Tapaus{"", std::nullopt}}) {
    EXPECT_EQ(FtdiSarjanumero(t.laite), t.numero) << t.laite;
  }
}

// --- The window -------------------------------------------------------------

class FtdiIkkunaTesti : public IkkunaTesti {
 protected:
  // FTDI entries open a simulated adapter with this serial number in front
  // of `ftdiSiru`; `tehtäessä` sees each adapter made.
  void Sovitin(const char* sarjanumero) {
    ftdiTehdas = [this, sarjanumero]() -> std::unique_ptr<FtdiLaite> {
      SimuloituFtdi::Asetukset asetukset;
      asetukset.sarjanumero = sarjanumero;
      auto uusi = std::make_unique<SimuloituFtdi>(ftdiSiru, kello, asetukset);
      sovitin = uusi.get();
      ++sovittimia;
      if (tehtäessä) tehtäessä(*uusi);
      return uusi;
    };
  }

  // The window with the 16F84 option, a serial adapter and the FTDI
  // adapter in the list, and the sample program loaded.
  Form1& KäynnistäJaLataa() {
    laitteet = {Laite("/dev/ttyUSB0")};
    ftdiLista.laitteet = {Ftdi(kSarjanumero)};
    Tallenna("OletusMCU", "0");
    Form1& f = Käynnistä();
    dialogit.avattavat.push_back(kVilkku);
    Nappi("cmdTiedosto")->click();
    EXPECT_TRUE(Nappi("cmdOhjelmoi")->isEnabled());
    return f;
  }

  // The text of the last message box, "" when none.
  QString ViimeinenViesti() const {
    return dialogit.ilmoitukset.empty() ? QString() : dialogit.ilmoitukset.back().teksti;
  }

  SimuloituSiru ftdiSiru{Malli::PIC16F84, kello};
  SimuloituFtdi* sovitin = nullptr;  // the last one made; owned by the window
  int sovittimia = 0;
  std::function<void(SimuloituFtdi&)> tehtäessä;
};

TEST_F(FtdiIkkunaTesti, MerkinnätSarjasovittimienJälkeenJaListaPäivittyyAvattaessa) {
  laitteet = {Laite("/dev/ttyACM0"), Laite("/dev/ttyUSB0")};
  ftdiLista.laitteet = {Ftdi(kSarjanumero)};
  Käynnistä();
  EXPECT_EQ(Rivit(Portit()), (kKiinteät + QStringList{"/dev/ttyACM0", "/dev/ttyUSB0", kEntry}));
  EXPECT_EQ(Portit()->currentText(), QStringLiteral("Ei valittu"));

  // Another adapter plugged in, a serial adapter pulled out: seen when the
  // list opens, not before.
  ftdiLista.laitteet = {Ftdi(kSarjanumero), Ftdi("A1")};
  laitteet = {Laite("/dev/ttyACM0")};
  const int kyselyjä = ftdiLista.kyselyjä;
  EXPECT_EQ(Rivit(Portit()), (kKiinteät + QStringList{"/dev/ttyACM0", "/dev/ttyUSB0", kEntry}));
  Portit()->showPopup();
  Portit()->hidePopup();
  EXPECT_EQ(ftdiLista.kyselyjä, kyselyjä + 1);
  EXPECT_EQ(Rivit(Portit()), (kKiinteät + QStringList{"/dev/ttyACM0", "FTDI A1 (nopea)", kEntry}));

  // When the adapters cannot be listed, the serial entries stay.
  ftdiLista.virhe = -3;
  Portit()->showPopup();
  Portit()->hidePopup();
  EXPECT_EQ(Rivit(Portit()), (kKiinteät + QStringList{"/dev/ttyACM0"}));
  EXPECT_EQ(Portit()->currentIndex(), 0);
  EXPECT_TRUE(portti->commPortit.empty());
}

TEST_F(FtdiIkkunaTesti, ValintaTallentuuSarjanumerollaJaPuuttuvaPysyyValittuna) {
  laitteet = {Laite("/dev/ttyUSB0")};
  ftdiLista.laitteet = {Ftdi("A1"), Ftdi(kSarjanumero)};
  {
    Käynnistä();
    ValitseHiirellä(Portit(), 7);
    ASSERT_EQ(Portit()->currentText(), kSuljettu);
    Nappi("cmdLoppu")->click();
  }
  EXPECT_EQ(LuettuVarasto()->value(QStringLiteral("Asetukset/Sarjaportti")).toString(),
            QStringLiteral("ftdi:A50285BI"));
  {
    // Found again in another place of the list.
    laitteet.clear();
    ftdiLista.laitteet = {Ftdi(kSarjanumero)};
    Form1& f = Käynnistä();
    EXPECT_EQ(f.tila().PorttiNumero, 5);
    EXPECT_EQ(Portit()->currentIndex(), 5);
    EXPECT_EQ(Portit()->currentText(), kSuljettu);
    EXPECT_TRUE(portti->commPortit.empty());
  }
  {
    // Unplugged for this start: still chosen, last in the list, and saved
    // again by name.
    laitteet = {Laite("/dev/ttyUSB0")};
    ftdiLista.laitteet = {Ftdi("A1")};
    Form1& f = Käynnistä();
    EXPECT_EQ(f.tila().PorttiNumero, 7);
    EXPECT_EQ(Portit()->currentText(), kSuljettu);
    EXPECT_EQ(Rivit(Portit()),
              (kKiinteät + QStringList{"/dev/ttyUSB0", "FTDI A1 (nopea)", kEntry}));
    Nappi("cmdLoppu")->click();
  }
  EXPECT_EQ(LuettuVarasto()->value(QStringLiteral("Asetukset/Sarjaportti")).toString(),
            QStringLiteral("ftdi:A50285BI"));
}

// Without the udev rule an adapter is still seen in the list, greyed out,
// its tooltip saying why and what to do; it cannot be chosen.
TEST_F(FtdiIkkunaTesti, LuvatonSovitinNäkyyHarmaanaSyynKanssa) {
  ftdiLista.laitteet = {Lukematon(), Ftdi(kSarjanumero)};
  Käynnistä();
  const QString luvaton = QStringLiteral("FTDI: ei lupaa (väylä 1, laite 7)");
  ASSERT_EQ(Rivit(Portit()), (kKiinteät + QStringList{kEntry, luvaton}));
  const auto* malli = qobject_cast<QStandardItemModel*>(Portit()->model());
  ASSERT_NE(malli, nullptr);
  EXPECT_FALSE(malli->item(6)->isEnabled());
  EXPECT_TRUE(malli->item(5)->isEnabled());
  EXPECT_EQ(Portit()->itemData(6, Qt::ToolTipRole).toString(),
            QString::fromStdString(FtdiPortti::EiLupaaTeksti()));
  // The keyboard steps over it from the entry before.
  ValitseHiirellä(Portit(), 5);
  QTest::keyClick(Portit(), Qt::Key_Down);
  EXPECT_EQ(Portit()->currentIndex(), 5);
  EXPECT_TRUE(portti->commPortit.empty() || portti->commPortit.back() != 6);
}

// The closed list shows the chosen entry whole, the longest names of each
// kind included: an FTDI adapter's usual eight-character serial number and a
// two-digit serial adapter.
TEST_F(FtdiIkkunaTesti, SuljettuListaNäyttääValitunKokonaan) {
  laitteet = {Laite("/dev/ttyACM10"), Laite("/dev/ttyUSB10")};
  ftdiLista.laitteet = {Ftdi(kSarjanumero)};
  Käynnistä();
  const QStringList odotetut{"/dev/ttyACM10", "/dev/ttyUSB10", kSuljettu};
  for (int i = 0; i < odotetut.size(); ++i) {
    ValitseHiirellä(Portit(), 5 + i);
    QLineEdit* kenttä = Portit()->lineEdit();
    EXPECT_EQ(kenttä->text(), odotetut[i]);
    // QLineEdit keeps two pixels free on each side of its text.
    const int tilaa = kenttä->contentsRect().width() - kenttä->textMargins().left() -
                      kenttä->textMargins().right() - 4;
    EXPECT_LE(QFontMetrics(kenttä->font()).horizontalAdvance(kenttä->text()), tilaa)
        << odotetut[i].toStdString();
  }
}

// A saved adapter absent at start-up is tried by the write, which fails with
// its message and the reason in one box and selects "Ei valittu"; the name
// is still saved, until the user chooses an entry of their own.
TEST_F(FtdiIkkunaTesti, PuuttuvaSovitinKerrotaanKerranJaNimiSäilyy) {
  Sovitin("MUU");  // another adapter on the bus, not the saved one
  Tallenna("Sarjaportti", QStringLiteral("ftdi:A50285BI"));
  Tallenna("OletusMCU", "0");
  ftdiLista.laitteet = {Ftdi("MUU")};
  {
    Form1& f = Käynnistä();
    dialogit.avattavat.push_back(kVilkku);
    Nappi("cmdTiedosto")->click();
    Nappi("cmdOhjelmoi")->click();
    EXPECT_EQ(
        dialogit.Virheet(),
        std::vector<QString>{QString::fromUtf8(kValittuPorttiEiKäy) + "\n\n" +
                             QString::fromStdString(FtdiPortti::EiLöydyTeksti(kSarjanumero))});
    EXPECT_EQ(f.tila().PorttiNumero, 0);
    EXPECT_EQ(Portit()->currentText(), QStringLiteral("Ei valittu"));
    Nappi("cmdLoppu")->click();
  }
  EXPECT_EQ(LuettuVarasto()->value(QStringLiteral("Asetukset/Sarjaportti")).toString(),
            QStringLiteral("ftdi:A50285BI"));
  {
    // The user's own choice of "Ei valittu" is saved as such.
    Käynnistä();
    ValitseHiirellä(Portit(), 0);
    Nappi("cmdLoppu")->click();
  }
  EXPECT_EQ(LuettuVarasto()->value(QStringLiteral("Asetukset/Sarjaportti")).toString(),
            QStringLiteral("0"));
}

TEST_F(FtdiIkkunaTesti, KirjoitusJaLukuKulkevatFtdiSovittimenKautta) {
  Sovitin(kSarjanumero);
  Form1& f = KäynnistäJaLataa();
  EXPECT_EQ(sovittimia, 0);  // made when first opened
  ValitseHiirellä(Portit(), 6);
  ASSERT_EQ(Portit()->currentText(), kSuljettu);
  Nappi("cmdOhjelmoi")->click();

  ASSERT_EQ(sovittimia, 1);
  EXPECT_TRUE(dialogit.Virheet().empty()) << dialogit.Virheet().front().toStdString();
  EXPECT_EQ(dialogit.ilmoitukset.back().otsikko, QStringLiteral("Valmis"));
  SirullaKuva(ftdiSiru, f.tila());
  // The adapter in bit-bang mode took whole steps in its stream, and the
  // serial port was never opened.
  EXPECT_NE(f.portti().Virta(), nullptr);
  EXPECT_TRUE(portti->avaukset.empty());
  EXPECT_TRUE(portti->siru.Komennot().empty());
  // Given back at the job's end: out of bit-bang mode, its lines at rest,
  // and the serial driver has it again.
  EXPECT_EQ(sovitin->Tila(), ftdi_tila::kSarja);
  EXPECT_FALSE(sovitin->Auki());
  EXPECT_FALSE(sovitin->AjuriIrrotettu());
  EXPECT_FALSE(f.portti().PortOpen());

  // The read goes through the same adapter.
  ftdiSiru.AsetaOhjelmaSana(0, 0x1234);
  dialogit.tallennettavat.push_back(std::nullopt);
  Nappi("cmdLue")->click();
  EXPECT_TRUE(dialogit.Virheet().empty());
  EXPECT_EQ(f.tila().OhjelmaMuisti[0].Arvo, 0x1234);
  EXPECT_EQ(sovittimia, 1);
  EXPECT_EQ(sovitin->Tila(), ftdi_tila::kSarja);
  EXPECT_FALSE(sovitin->Auki());
  EXPECT_FALSE(sovitin->AjuriIrrotettu());
}

TEST_F(FtdiIkkunaTesti, SarjaporttiJaFtdiVuorotellen) {
  Sovitin(kSarjanumero);
  Form1& f = KäynnistäJaLataa();
  ValitseHiirellä(Portit(), 6);
  Nappi("cmdOhjelmoi")->click();
  ASSERT_TRUE(sovitin != nullptr);

  // Another entry leaves the adapter with its serial driver.
  ValitseHiirellä(Portit(), 5);
  EXPECT_FALSE(sovitin->Auki());
  EXPECT_FALSE(sovitin->AjuriIrrotettu());
  EXPECT_FALSE(f.portti().PortOpen());
  Nappi("cmdOhjelmoi")->click();
  EXPECT_EQ(portti->avatutLaitteet, std::vector<std::string>{"/dev/ttyUSB0"});
  EXPECT_EQ(f.portti().Virta(), nullptr);
  SirullaKuva(portti->siru, f.tila());

  ValitseHiirellä(Portit(), 6);
  EXPECT_FALSE(portti->PortOpen());
  ftdiSiru.AsetaOhjelmaSana(0, 0);
  Nappi("cmdOhjelmoi")->click();
  EXPECT_FALSE(sovitin->Auki());
  EXPECT_EQ(sovittimia, 1);  // the same adapter, opened again
  EXPECT_EQ(portti->avatutLaitteet.size(), 1u);
  EXPECT_TRUE(dialogit.Virheet().empty());
  SirullaKuva(ftdiSiru, f.tila());
}

// An FTDI entry that cannot be opened is told with the command's own
// message, as a serial port that cannot be opened is, and the reason in the
// same box: the entry alone cannot tell an unplugged adapter from one without
// permission. Neither opens the serial port.
struct FtdiEiAukea {
  const char* nimi;
  const char* sovitin;  // the adapter's serial number; nullptr = no FTDI support
  int avausKoodi;
  int usbKoodi;
  const char* nappi;
  const char* viesti;
  std::string syy;
};

class FtdiAvausEpäonnistuu : public FtdiIkkunaTesti,
                             public ::testing::WithParamInterface<FtdiEiAukea> {};

TEST_P(FtdiAvausEpäonnistuu, KomennonOmaViesti) {
  const FtdiEiAukea& t = GetParam();
  if (t.sovitin != nullptr) Sovitin(t.sovitin);
  tehtäessä = [&t](SimuloituFtdi& s) { s.AsetaAvausVirhe(t.avausKoodi, t.usbKoodi); };
  Form1& f = KäynnistäJaLataa();
  ValitseHiirellä(Portit(), 6);
  if (std::string(t.nappi) == "cmdLue") dialogit.tallennettavat.push_back(std::nullopt);
  Nappi(t.nappi)->click();

  // One box: the command's own message, then why.
  EXPECT_EQ(dialogit.Virheet(), std::vector<QString>{QString::fromUtf8(t.viesti) + "\n\n" +
                                                     QString::fromStdString(t.syy)});
  EXPECT_EQ(f.portti().Syy(), t.syy);
  EXPECT_FALSE(f.portti().PortOpen());
  EXPECT_TRUE(portti->avaukset.empty());
  EXPECT_FALSE(ftdiSiru.PortOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Avaus, FtdiAvausEpäonnistuu,
    ::testing::Values(
        // Listed, then pulled out before the write.
        FtdiEiAukea{"Poissa", "MUU", 0, 0, "cmdOhjelmoi", kValittuPorttiEiKäy,
                    FtdiPortti::EiLöydyTeksti(kSarjanumero)},
        FtdiEiAukea{"PoissaLuettaessa", "MUU", 0, 0, "cmdLue", kPorttiEiKäytettävissä,
                    FtdiPortti::EiLöydyTeksti(kSarjanumero)},
        FtdiEiAukea{"EiLupaa", kSarjanumero, ftdi_koodi::kEiAukea, ftdi_koodi::kUsbPääsy,
                    "cmdOhjelmoi", kValittuPorttiEiKäy, FtdiPortti::EiLupaaTeksti()},
        FtdiEiAukea{"Varattu", kSarjanumero, ftdi_koodi::kEiVaraudu, ftdi_koodi::kUsbVarattu,
                    "cmdLue", kPorttiEiKäytettävissä, FtdiPortti::VarattuTeksti()},
        // A window built without libftdi1 lists no FTDI adapter; an entry
        // that names one anyway never reaches the serial port.
        FtdiEiAukea{"IlmanFtdia", nullptr, 0, 0, "cmdOhjelmoi", kValittuPorttiEiKäy,
                    "FTDI-sovitinta ei voi avata: tämä Sirutin on käännetty ilman "
                    "libftdi1-kirjastoa"}),
    [](const auto& info) { return std::string(info.param.nimi); });

TEST_F(FtdiIkkunaTesti, IrrotettuSovitinKerrotaanSyynKanssaKutenSarjaportinVika) {
  Sovitin(kSarjanumero);
  Form1& f = KäynnistäJaLataa();
  ValitseHiirellä(Portit(), 6);
  Nappi("cmdOhjelmoi")->click();
  ASSERT_TRUE(dialogit.Virheet().empty());
  // The write's reset pulse (three bytes, timed on the clock), then the
  // rate measured in its start wait of a second with bytes that hold the
  // lines at rest.
  const long alku =
      3 + FtdiPortti::MittauksenTavut(FtdiPortti::TodellinenTahti(FtdiPortti::kOletusTahti),
                                      FtdiPortti::OdotuksenMittausMs(1000));
  const long tavuja = sovitin->Tavuja() - alku;
  ASSERT_GT(tavuja, 1000);
  f.portti().Sulje();

  // Pulled out halfway through the same write, past both.
  sovitin->IrrotaTavujenJälkeen(alku + tavuja / 2);
  Nappi("cmdOhjelmoi")->click();
  const Virhe katkos{.koodi = Virhekoodi::PorttiKatkesi,
                     .toiminto = "Ohjelmointi",
                     .syy = "FTDI-sovitin irrotettiin kesken työn"};
  EXPECT_EQ(dialogit.Virheet(), std::vector<QString>{QString::fromStdString(VirheTeksti(katkos))});
  EXPECT_FALSE(f.portti().PortOpen());
  EXPECT_FALSE(sovitin->Auki());
  EXPECT_TRUE(Nappi("cmdOhjelmoi")->isEnabled());
}

// Pulled out in the write's first reset pulse, or in the rate measured in
// the wait after it: one box that says the adapter was pulled out, the
// reset's own message with the cause added as for an adapter that cannot be
// opened.
TEST_F(FtdiIkkunaTesti, IrrotusResetissäKertooSyyn) {
  const long mittaus = FtdiPortti::MittauksenTavut(
      FtdiPortti::TodellinenTahti(FtdiPortti::kOletusTahti), FtdiPortti::OdotuksenMittausMs(1000));
  for (const long kohta : {1L, 3 + mittaus / 2}) {
    SCOPED_TRACE("pulled after " + std::to_string(kohta));
    Sovitin(kSarjanumero);
    tehtäessä = [kohta](SimuloituFtdi& uusi) { uusi.IrrotaTavujenJälkeen(kohta); };
    Form1& f = KäynnistäJaLataa();
    ValitseHiirellä(Portit(), 6);
    dialogit.ilmoitukset.clear();
    Nappi("cmdOhjelmoi")->click();
    const std::vector<QString> virheet = dialogit.Virheet();
    ASSERT_EQ(virheet.size(), 1u);
    EXPECT_TRUE(virheet[0].contains("FTDI-sovitin irrotettiin kesken työn"))
        << virheet[0].toStdString();
    if (kohta == 1) {
      EXPECT_EQ(virheet[0], QString::fromUtf8(kPorttiEiKäytettävissä) +
                                "\n\nFTDI-sovitin irrotettiin kesken työn");
    }
    EXPECT_FALSE(f.portti().PortOpen());
    EXPECT_TRUE(Nappi("cmdOhjelmoi")->isEnabled());
  }
}

}  // namespace
}  // namespace sirutin::testi
