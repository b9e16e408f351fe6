// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the saved settings into the controls, the look of the window
// (places, fonts, tab order, icon) and the settings store's bad values.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QFontInfo>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "ikkuna_testi.h"
#include "ui/geometria.h"
#include "ui/kuvake.h"

namespace sirutin::testi {
namespace {

// Builds the real main window on the replaced services and compares what it shows with the saved
// settings, the geometry tables and fixed expectations. A test stores its settings first, then
// starts the window, and reads the outcome both from the widgets, found by object name, and from
// the window's own accessors and state. The two views must agree, so a control that changes
// without its state, or the reverse, fails. Each test gets its own temporary folder, so without
// stored values the defaults apply.
TEST_F(IkkunaTesti, EnsimmäinenKäynnistysTyhjälläVarastolla) {
  Form1& f = Käynnistä();

  EXPECT_EQ(f.windowTitle(), QStringLiteral("Sirutin v" SIRUTIN_VERSIO));
  EXPECT_EQ(Portit()->currentIndex(), 0);
  EXPECT_EQ(Portit()->currentText(), QStringLiteral("Ei valittu"));
  EXPECT_TRUE(Optio("optPIC(1)")->isChecked());
  EXPECT_TRUE(Optio("optOsk(1)")->isChecked());
  EXPECT_TRUE(Valinta("chkVarmista")->isChecked());
  EXPECT_FALSE(Valinta("chkKorjaus")->isChecked());
  EXPECT_TRUE(Valinta("chkKorjaus")->isEnabled());
  EXPECT_FALSE(Valinta("chkWatchDog")->isChecked());
  EXPECT_FALSE(Nappi("cmdOhjelmoi")->isEnabled());
  EXPECT_TRUE(Nappi("cmdTiedosto")->isEnabled());
  EXPECT_TRUE(Nappi("cmdLue")->isEnabled());
  // The window's own focusWidget() remembers its focus child even while the window is inactive, so
  // no activation is needed here.
  EXPECT_EQ(f.focusWidget(), Nappi("cmdTiedosto"));

  const OhjelmoijaTila& tila = f.tila();
  EXPECT_EQ(tila.PorttiNumero, 0);
  EXPECT_TRUE(tila.OletusPolku.empty());
  EXPECT_EQ(tila.McuValinta, 1);
  EXPECT_EQ(tila.OskValinta, 1);
  // The port is neither opened nor told its number at start-up.
  EXPECT_FALSE(portti->PortOpen());
  // The factory in Käynnistä sets `portti` when the window asks for its port, so these checks can
  // only follow the start.
  EXPECT_TRUE(portti->commPortit.empty());
  // Reading writes nothing.
  EXPECT_TRUE(LuettuVarasto()->allKeys().isEmpty());
}

// One row of the settings table: the stored keys and values first, then the state expected from
// them. `nimi` becomes part of the test's name, so it must be unique and hold only ASCII letters,
// digits or underscores.
struct TallennetutArvot {
  const char* nimi;
  // Keys without their group, since Tallenna puts "Asetukset/" in front. A key left out tests its
  // default.
  std::vector<std::pair<const char*, const char*>> arvot;
  // Both the row of the drop-down list and the port number: 0 is "Ei valittu", 3 is COM3.
  int portti;
  const char* polku;
  int pic;
  int osk;
  bool varmista;
  bool korjaus;
  // Separate from `korjaus`, because a box can be ticked and disabled at once. In each row it
  // equals `varmista`.
  bool korjausKäytössä;
  bool watchdog;
};

class TallennetutAsetukset : public IkkunaTesti,
                             public ::testing::WithParamInterface<TallennetutArvot> {};

TEST_P(TallennetutAsetukset, MenevätOhjaimiin) {
  const TallennetutArvot& t = GetParam();
  // Stored as text before the window exists, so that malformed values such as "x" or "1.0" reach
  // it exactly as written.
  for (const auto& [avain, arvo] : t.arvot) Tallenna(avain, QString::fromUtf8(arvo));
  Form1& f = Käynnistä();

  EXPECT_EQ(Portit()->currentIndex(), t.portti);
  // The list is editable, so its text could differ from the row that the index names. Both are
  // checked.
  EXPECT_EQ(Portit()->currentText(), Portit()->itemText(t.portti));
  EXPECT_EQ(f.tila().PorttiNumero, t.portti);
  EXPECT_EQ(f.tila().OletusPolku, t.polku);
  // Checking all four buttons proves that the others are off too: with pic 2, button 2 must be on
  // and 0, 1 and 3 off.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.optPIC(i), i == t.pic) << i;
    EXPECT_EQ(f.optOsk(i), i == t.osk) << i;
  }
  EXPECT_EQ(f.tila().McuValinta, t.pic);
  EXPECT_EQ(f.tila().OskValinta, t.osk);
  EXPECT_EQ(f.chkVarmista(), t.varmista ? 1 : 0);
  EXPECT_EQ(f.chkKorjaus(), t.korjaus ? 1 : 0);
  EXPECT_EQ(Valinta("chkKorjaus")->isEnabled(), t.korjausKäytössä);
  EXPECT_EQ(f.chkWatchDog(), t.watchdog ? 1 : 0);
  EXPECT_TRUE(f.isVisible());
  // Even a saved port number stays in the state only. The port itself is not told of it at
  // start-up.
  EXPECT_TRUE(portti->commPortit.empty());
}

// The defaults that the bad values fall back to are port 0, MCU 1, oscillator 1, verification on
// and the other two boxes off. 65539 is 65536 + 3, so a conversion that kept only the low 16 bits
// would choose COM3, while the row expects 0. The lambda at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Käynnistys, TallennetutAsetukset,
    ::testing::Values(
        TallennetutArvot{"Com3JaMuutValinnat",
                         {{"Sarjaportti", "3"},
                          {"Oletuspolku", "/home/k/hex"},
                          {"OletusMCU", "2"},
                          {"Oletusoskillaattori", "3"},
                          {"Varmistus", "1"},
                          {"Watchdog", "1"},
                          {"Korjaus", "1"}},
                         3,
                         "/home/k/hex",
                         2,
                         3,
                         true,
                         true,
                         true,
                         true},
        // Unticking chkVarmista disables chkKorjaus before Korjaus ticks it.
        TallennetutArvot{"RastittuMuttaEstetty",
                         {{"Varmistus", "0"}, {"Korjaus", "1"}},
                         0,
                         "",
                         1,
                         1,
                         false,
                         true,
                         false,
                         false},
        TallennetutArvot{"Com4LpJa16F84",
                         {{"Sarjaportti", "4"}, {"OletusMCU", "0"}, {"Oletusoskillaattori", "0"}},
                         4,
                         "",
                         0,
                         0,
                         true,
                         false,
                         true,
                         false},
        // Values out of range or not numbers: the key's default.
        TallennetutArvot{
            "PorttiLiianSuuri", {{"Sarjaportti", "5"}}, 0, "", 1, 1, true, false, true, false},
        TallennetutArvot{
            "PorttiNegatiivinen", {{"Sarjaportti", "-1"}}, 0, "", 1, 1, true, false, true, false},
        TallennetutArvot{
            "PorttiNimena", {{"Sarjaportti", "COM2"}}, 0, "", 1, 1, true, false, true, false},
        TallennetutArvot{
            "PorttiYli16Bitin", {{"Sarjaportti", "65539"}}, 0, "", 1, 1, true, false, true, false},
        TallennetutArvot{"KaikkiVaarin",
                         {{"Sarjaportti", ""},
                          {"OletusMCU", "4"},
                          {"Oletusoskillaattori", "x"},
                          {"Varmistus", "2"},
                          {"Watchdog", "-1"},
                          {"Korjaus", "1.0"}},
                         0,
                         "",
                         1,
                         1,
                         true,
                         false,
                         true,
                         false},
        // A bad key falls back alone; the good ones are kept.
        TallennetutArvot{"YksiVaarinMuutKelpaavat",
                         {{"Sarjaportti", "2"}, {"OletusMCU", "9"}, {"Varmistus", "0"}},
                         2,
                         "",
                         1,
                         1,
                         false,
                         false,
                         false,
                         false}),
    [](const auto& info) { return std::string(info.param.nimi); });

// An inch is 1440 twips, so at 96 dpi a pixel is 15 of them. The expected values use integer
// division, which agrees with rounding only while the remainder is at most 7; a table entry with a
// larger one would fail here.
TEST(Geometria, MuunnosOnTwipsitJaettuna15Kun96Dpi) {
  auto tarkista = [](const Ohjain& o) {
    const QRect odotettu(o.paikka.vasen / 15, o.paikka.ylä / 15, o.paikka.leveys / 15,
                         o.paikka.korkeus / 15);
    EXPECT_EQ(Pikseleiksi(o.paikka, 96.0), odotettu) << o.nimi;
  };
  for (const Ohjain& o : geometria::kForm1) tarkista(o);
  for (const Ohjain& o : geometria::kForm2) tarkista(o);
  // Other screens scale: 150 % doubles half again, rounding to the nearest.
  EXPECT_EQ(Pikseleiksi(Twips{120, 3240, 2055, 375}, 144.0), QRect(12, 324, 206, 38));
  // 7/15 is 0.47 and 8/15 is 0.53, so the rounding border lies between them. In the 144 dpi case
  // above, a pixel is 10 twips: 2055 gives 205.5 and 375 gives 37.5, and both halves go up, to 206
  // and 38.
  EXPECT_EQ(Pikseleiksi(7, 96.0), 0);
  EXPECT_EQ(Pikseleiksi(8, 96.0), 1);
}

// Every control of both windows stands where its table puts it, and the
// option buttons inside their frames.
TEST_F(IkkunaTesti, OhjaimetTaulukonPaikoilla) {
  Form1& f = Käynnistä();
  // The expected rectangles below are worked out for 96 dpi, so at another resolution the test
  // stops here instead of failing for each control.
  ASSERT_EQ(NäytönDpi(), 96.0);
  EXPECT_EQ(f.size(), QSize(4830 / 15, 4380 / 15));
  for (const Ohjain& o : geometria::kForm1) {
    // The name is passed with its length, so it needs no terminating zero.
    const auto* w = f.findChild<QWidget*>(QString::fromUtf8(o.nimi.data(), o.nimi.size()));
    ASSERT_NE(w, nullptr) << o.nimi;
    // geometry() counts from the parent's corner, so this position means the right place only
    // together with the parent checked below.
    EXPECT_EQ(w->geometry(), Pikseleiksi(o.paikka, 96.0)) << o.nimi;
    const bool kehyksessä = o.nimi.starts_with("opt");
    const QString vanhempi = w->parentWidget()->objectName();
    if (kehyksessä) {
      EXPECT_EQ(vanhempi, o.nimi.starts_with("optPIC") ? "Frame1" : "Frame2") << o.nimi;
    } else {
      EXPECT_EQ(vanhempi, QStringLiteral("Form1")) << o.nimi;
    }
  }

  // The progress window is built directly on an empty state. As a local it is gone before
  // TearDown, which fails if a top-level Form2 is still there.
  OhjelmoijaTila tila;
  Form2 f2(tila, &f);
  EXPECT_EQ(f2.size(), QSize(4350 / 15, 1410 / 15));
  for (const Ohjain& o : geometria::kForm2) {
    const auto* w = f2.findChild<QWidget*>(QString::fromUtf8(o.nimi.data(), o.nimi.size()));
    ASSERT_NE(w, nullptr) << o.nimi;
    EXPECT_EQ(w->geometry(), Pikseleiksi(o.paikka, 96.0)) << o.nimi;
  }
}

TEST_F(IkkunaTesti, TabJärjestys) {
  Käynnistä();
  // The focus chain also passes widgets that the table does not list, such as the window itself.
  // This set filters them out.
  std::set<QString> taulussa;
  for (const Ohjain& o : geometria::kForm1) {
    taulussa.insert(QString::fromUtf8(o.nimi.data(), o.nimi.size()));
  }
  // The chain holds every control that takes the focus; Tab itself stops at
  // only the selected button of an option group (SarkainTuleeOptioryhmään...).
  std::vector<QString> järjestys;
  QWidget* w = Nappi("cmdTiedosto");
  // The chain is a ring, so the walk ends on coming back to cmdTiedosto. The test stands at the
  // bottom of the loop because the walk also starts there.
  do {
    if (taulussa.count(w->objectName()) && w->focusPolicy() != Qt::NoFocus) {
      järjestys.push_back(w->objectName());
    }
    w = w->nextInFocusChain();
  } while (w != Nappi("cmdTiedosto") && järjestys.size() < 40);
  // cmdOhjelmoi belongs here although it is disabled at start-up, because neither the chain nor
  // the focus policy depends on that. The order is not numeric: optOsk(3) comes before optOsk(2),
  // and the optPIC group is split by other controls.
  const std::vector<QString> odotettu{
      "cmdTiedosto", "txtTiedosto", "txtTavut",  "cmdLoppu",  "cmdOhjelmoi", "cmdLue",
      "cmbPortti",   "optPIC(0)",   "optPIC(1)", "optOsk(0)", "optOsk(1)",   "optOsk(3)",
      "optOsk(2)",   "chkVarmista", "optPIC(2)", "optPIC(3)", "chkWatchDog", "chkKorjaus"};
  // The chain may continue through the window itself back to the start.
  ASSERT_GE(järjestys.size(), odotettu.size());
  // Only the beginning is compared. The size check above must come first, since resize would fill
  // a shorter list with empty names.
  järjestys.resize(odotettu.size());
  EXPECT_EQ(järjestys, odotettu);
}

// Real key presses: Tab stops at only the selected button of an option
// group, so Space there changes nothing; the arrow keys move within the group
// and select, and Tab then stops at the newly selected button.
TEST_F(IkkunaTesti, SarkainTuleeOptioryhmäänValitunNapinKohdalla) {
  // Both choices differ from the default 1, so the stops below show that Tab follows the selection
  // and not a fixed button.
  Tallenna("OletusMCU", "3");            // 16F876/7
  Tallenna("Oletusoskillaattori", "2");  // HS
  Form1& f = Käynnistä();
  f.activateWindow();
  // The application has no focus widget until one of its windows is active, and `paina` sends its
  // keys to that widget.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  auto kohdalla = [] {
    const QWidget* w = QApplication::focusWidget();
    return w == nullptr ? QString() : w->objectName();
  };
  // Returns the name of the control that has the focus after the key, so one call both presses and
  // tells where it led.
  auto paina = [&](Qt::Key näppäin, Qt::KeyboardModifiers muunnin = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), näppäin, muunnin);
    return kohdalla();
  };

  // Once round from the first control; the write button is disabled.
  ASSERT_EQ(kohdalla(), QStringLiteral("cmdTiedosto"));
  std::vector<QString> pysäkit{kohdalla()};
  // With only the start in the list, back and front are the same entry, so the size test lets the
  // first press through. After that the loop ends at the first return to the start, or after 20
  // presses if that never comes.
  for (int i = 0; i < 20 && (pysäkit.size() == 1 || pysäkit.back() != pysäkit.front()); ++i) {
    pysäkit.push_back(paina(Qt::Key_Tab));
  }
  // Eleven stops and the start again. Each option group appears once, and the disabled cmdOhjelmoi
  // is passed over.
  const std::vector<QString> odotetut{"cmdTiedosto", "txtTiedosto", "txtTavut",   "cmdLoppu",
                                      "cmdLue",      "cmbPortti",   "optOsk(2)",  "chkVarmista",
                                      "optPIC(3)",   "chkWatchDog", "chkKorjaus", "cmdTiedosto"};
  EXPECT_EQ(pysäkit, odotetut);

  // Into each group and Space: the selection stays.
  Portit()->setFocus(Qt::TabFocusReason);
  // An ASSERT, because the Space that follows goes to whatever has the focus and would otherwise
  // act on the wrong control.
  ASSERT_EQ(paina(Qt::Key_Tab), QStringLiteral("optOsk(2)"));
  paina(Qt::Key_Space);
  EXPECT_TRUE(f.optOsk(2));
  EXPECT_EQ(f.tila().OskValinta, 2);
  EXPECT_EQ(paina(Qt::Key_Tab), QStringLiteral("chkVarmista"));
  ASSERT_EQ(paina(Qt::Key_Tab), QStringLiteral("optPIC(3)"));
  paina(Qt::Key_Space);
  EXPECT_TRUE(f.optPIC(3));
  EXPECT_EQ(f.tila().McuValinta, 3);

  // An arrow moves to the neighbour and selects it.
  EXPECT_EQ(paina(Qt::Key_Up), QStringLiteral("optPIC(2)"));
  EXPECT_TRUE(f.optPIC(2));
  EXPECT_FALSE(f.optPIC(3));
  EXPECT_EQ(f.tila().McuValinta, 2);
  EXPECT_EQ(paina(Qt::Key_Tab), QStringLiteral("chkWatchDog"));
  // Going backwards must also enter a group at its selected button, here the one that the arrow
  // key chose.
  EXPECT_EQ(paina(Qt::Key_Tab, Qt::ShiftModifier), QStringLiteral("optPIC(2)"));
  EXPECT_EQ(paina(Qt::Key_Tab, Qt::ShiftModifier), QStringLiteral("chkVarmista"));
  EXPECT_EQ(paina(Qt::Key_Tab, Qt::ShiftModifier), QStringLiteral("optOsk(2)"));

  // A click selects as well, and moves the group's stop with it.
  Optio("optOsk(0)")->click();
  // click() does not move the focus, so it is set to the list, the stop just before the group. One
  // Tab then enters the group.
  Portit()->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(paina(Qt::Key_Tab), QStringLiteral("optOsk(0)"));
  EXPECT_EQ(f.tila().OskValinta, 0);
}

// The frame, title bar included, stands in the middle of the screen.
TEST_F(IkkunaTesti, KehysKeskelläNäyttöä) {
  Form1& f = Käynnistä();
  const QMargins kehys = f.windowHandle()->frameMargins();
  // Without frame margins the test could not tell a centred frame from a centred client area.
  ASSERT_FALSE(kehys.isNull()) << "the platform gives no frame to centre";
  const QPoint keskikohta = f.screen()->availableGeometry().center();
  // Centres are whole pixels, so odd and even sizes can differ by one. The limit is on the sum of
  // the x and y differences.
  EXPECT_LE((f.frameGeometry().center() - keskikohta).manhattanLength(), 1)
      << f.frameGeometry().center().x() << "," << f.frameGeometry().center().y();
  EXPECT_EQ(f.frameGeometry().size(), f.size().grownBy(kehys));
}

// A window placed before it is shown stays where it was put.
TEST_F(IkkunaTesti, EnnenNäyttämistäSijoitettuIkkunaPysyy) {
  // Built by hand because Käynnistä shows the window at once and leaves no moment to move it
  // before that. The device sources and the FTDI factory are left empty, and the fixture's
  // `ikkuna` and `portti` stay null.
  Form1::Palvelut palvelut{[this](Form1::Laitenimi nimi) -> std::unique_ptr<Portti> {
                             return std::make_unique<TestiPortti>(malli, kello, std::move(nimi));
                           },
                           kello,
                           dialogit,
                           *asetukset,
                           {},
                           {}};
  Form1 f(palvelut);
  f.move(40, 30);
  f.show();
  // For a top-level window both move() and pos() mean the corner of the frame, so the title bar
  // needs no allowance.
  EXPECT_EQ(f.pos(), QPoint(40, 30));
}

TEST_F(IkkunaTesti, FontitJaLukitutKentät) {
  Käynnistä();
  struct Odotus {
    const char* nimi;
    bool lihava;
  };
  for (const Odotus& o :
       {Odotus{"Label1", true}, Odotus{"Label2", true}, Odotus{"Label3", true},
        Odotus{"Frame1", true}, Odotus{"Frame2", true}, Odotus{"optPIC(0)", false},
        Odotus{"optOsk(3)", false}, Odotus{"chkWatchDog", false}, Odotus{"cmdLue", false},
        Odotus{"txtTiedosto", false}, Odotus{"cmbPortti", false}}) {
    const QWidget* w = Löydä<QWidget>(o.nimi);
    // font() gives the family that was asked for. The face actually found on the machine comes
    // from QFontInfo below.
    EXPECT_EQ(w->font().family(), QStringLiteral("Arial")) << o.nimi;
    // 8.25 points is 11 pixels at 96 dpi (8.25 * 96 / 72).
    EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 8.25) << o.nimi;
    EXPECT_EQ(w->font().bold(), o.lihava) << o.nimi;
    // Arial itself, or the metric-compatible face standing in for it.
    const QString kasvo = QFontInfo(w->font()).family();
    EXPECT_TRUE(kasvo == QStringLiteral("Arial") || kasvo == QStringLiteral("Liberation Sans"))
        << o.nimi << ": " << kasvo.toStdString();
  }
  EXPECT_TRUE(Teksti("txtTiedosto")->isReadOnly());
  EXPECT_TRUE(Teksti("txtTavut")->isReadOnly());
  QComboBox* portit = Portit();
  EXPECT_TRUE(portit->isEditable());
  // Text typed into the editable list must not become a new row, since the rows' indexes serve as
  // port numbers.
  EXPECT_EQ(portit->insertPolicy(), QComboBox::NoInsert);
  // The fixture's device list and FTDI list are empty here, so only the fixed rows remain.
  const QStringList lista{"Ei valittu", "COM1", "COM2", "COM3", "COM4"};
  ASSERT_EQ(portit->count(), lista.size());
  for (int i = 0; i < portit->count(); ++i) EXPECT_EQ(portit->itemText(i), lista[i]);
  for (const char* n : {"cmdTiedosto", "cmdLue", "cmdOhjelmoi", "cmdLoppu"}) {
    // In a dialog, Enter presses a default button, and an auto-default one can take that role on
    // getting the focus. Neither flag may be set on these four.
    EXPECT_FALSE(Nappi(n)->isDefault()) << n;
    EXPECT_FALSE(Nappi(n)->autoDefault()) << n;
  }
}

TEST_F(IkkunaTesti, OmaKuvake32Ja16Pikseliä) {
  Form1& f = Käynnistä();
  const QIcon kuvake = f.windowIcon();
  const QList<QSize> koot = kuvake.availableSizes();
  for (int koko : {16, 32}) {
    // Checked first because pixmap() may scale another size to fit, which would hide a missing
    // one.
    ASSERT_TRUE(koot.contains(QSize(koko, koko))) << koko;
    // This format is not premultiplied, so each pixel gives its true colour and alpha.
    const QImage kuva = kuvake.pixmap(koko, koko).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(kuva.size(), QSize(koko, koko));
    std::set<QRgb> värit;
    int läpinäkyviä = 0;
    for (int y = 0; y < koko; ++y) {
      for (int x = 0; x < koko; ++x) {
        const QRgb p = kuva.pixel(x, y);
        // Fully transparent pixels are counted apart, so that their invisible colour does not add
        // to the palette. All others must be fully opaque, with no soft edges.
        if (qAlpha(p) == 0) {
          ++läpinäkyviä;
        } else {
          EXPECT_EQ(qAlpha(p), 255) << "blended pixel at " << x << "," << y;
          värit.insert(p);
        }
      }
    }
    EXPECT_LE(värit.size(), 16u) << koko;
    EXPECT_GE(värit.size(), 3u) << koko;  // a picture, not a blot
    EXPECT_GT(läpinäkyviä, 0) << koko;
    // More than a quarter of the area must be drawn: at least 65 of 256 pixels in the small icon
    // and 257 of 1024 in the large one.
    EXPECT_GT(koko * koko - läpinäkyviä, koko * koko / 4) << koko;
  }
}

}  // namespace
}  // namespace sirutin::testi
