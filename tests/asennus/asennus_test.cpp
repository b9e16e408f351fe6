// SPDX-License-Identifier: GPL-3.0-or-later
// The installed icon files must be the picture the window draws, the
// manual page of sirutin-cli must cover what its --help text offers, and the
// package must bring the font the windows are laid out for.

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <memory>

#include "cli/komennot.h"
#include "piirit/malli.h"
#include "ui/geometria.h"
#include "ui/kuvake.h"

namespace {

// QPixmap wants an application object.
class QtYmpäristö : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    sovellus_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  void TearDown() override { sovellus_.reset(); }

 private:
  int argc_ = 1;
  char nimi_[16] = "asennus_test";
  char* argv_[2] = {nimi_, nullptr};
  std::unique_ptr<QGuiApplication> sovellus_;
};

[[maybe_unused]] ::testing::Environment* const kYmpäristö =
    ::testing::AddGlobalTestEnvironment(new QtYmpäristö);

QString Data(const QString& polku) {
  return QStringLiteral(SIRUTIN_DATA "/") + polku;
}

QImage Asennettava(int koko) {
  const QString polku = Data(QStringLiteral("icons/hicolor/%1x%1/apps/sirutin.png").arg(koko));
  return QImage(polku).convertToFormat(QImage::Format_ARGB32);
}

QImage Piirretty(int koko) {
  return sirutin::SirutinKuvake()
      .pixmap(QSize(koko, koko))
      .toImage()
      .convertToFormat(QImage::Format_ARGB32);
}

// The colours of the opaque pixels; a blended pixel makes the set hold an
// alpha other than 255 and so never equals the palette's.
QSet<QRgb> Värit(const QImage& kuva) {
  QSet<QRgb> värit;
  for (int y = 0; y < kuva.height(); ++y) {
    for (int x = 0; x < kuva.width(); ++x) {
      const QRgb p = kuva.pixel(x, y);
      if (qAlpha(p) != 0) värit.insert(p);
    }
  }
  return värit;
}

TEST(Kuvakkeet, PienetOvatIkkunanKuvakePikselilleen) {
  for (int koko : {16, 32}) {
    SCOPED_TRACE(koko);
    const QImage asennettu = Asennettava(koko);
    const QImage piirretty = Piirretty(koko);
    ASSERT_FALSE(asennettu.isNull());
    ASSERT_EQ(asennettu.size(), QSize(koko, koko));
    ASSERT_EQ(piirretty.size(), QSize(koko, koko));
    int eroja = 0;
    for (int y = 0; y < koko; ++y) {
      for (int x = 0; x < koko; ++x) {
        if (asennettu.pixel(x, y) != piirretty.pixel(x, y) && eroja++ == 0) {
          ADD_FAILURE() << "first difference at " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(eroja, 0);
  }
}

// The 48-pixel file and the SVG are drawn by hand from the same 32-pixel
// layout: the same four colours, and the 48 one shrunk back is nearly the
// 32 one.
TEST(Kuvakkeet, IsoJaSvgOvatSamaKuvaSamoinVärein) {
  const QImage piirretty = Piirretty(32);
  const QSet<QRgb> paletti = Värit(piirretty);
  ASSERT_EQ(paletti.size(), 4);

  const QImage iso = Asennettava(48);
  ASSERT_FALSE(iso.isNull());
  ASSERT_EQ(iso.size(), QSize(48, 48));
  EXPECT_EQ(Värit(iso), paletti);
  const QImage pienennetty = iso.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  int eroja = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) eroja += pienennetty.pixel(x, y) != piirretty.pixel(x, y);
  }
  EXPECT_LT(eroja, 32 * 32 / 10);

  QFile svg(Data(QStringLiteral("icons/hicolor/scalable/apps/sirutin.svg")));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QString teksti = QString::fromUtf8(svg.readAll());
  QSet<QRgb> svgVärit;
  const QRegularExpression täyttö(QStringLiteral("fill=\"(#[0-9a-fA-F]{6})\""));
  for (auto osuma = täyttö.globalMatch(teksti); osuma.hasNext();) {
    svgVärit.insert(QColor::fromString(osuma.next().captured(1)).rgba());
  }
  EXPECT_EQ(svgVärit, paletti);
  EXPECT_TRUE(teksti.contains(QStringLiteral("viewBox=\"0 0 32 32\"")));
}

// --- the manual page ------------------------------------------------------------

// The page's source with groff's \- turned into plain minus signs.
QString Ohjesivu() {
  QFile sivu(Data(QStringLiteral("man/sirutin-cli.1")));
  if (!sivu.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(sivu.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
}

// The lines of one .SH section, up to the next one.
QString Osio(const QString& sivu, const QString& nimi) {
  const qsizetype alku = sivu.indexOf(QStringLiteral("\n.SH ") + nimi + QLatin1Char('\n'));
  if (alku < 0) return {};
  const qsizetype loppu = sivu.indexOf(QStringLiteral("\n.SH "), alku + 1);
  return sivu.mid(alku, loppu < 0 ? -1 : loppu - alku);
}

bool OnRivi(const QString& teksti, const QString& malli) {
  return QRegularExpression(malli, QRegularExpression::MultilineOption).match(teksti).hasMatch();
}

TEST(Ohjesivu, JokainenOhjeenValitsinOnSelitetty) {
  const QString valitsimet = Osio(Ohjesivu(), QStringLiteral("VALITSIMET"));
  ASSERT_FALSE(valitsimet.isEmpty());
  const QString ohje = QString::fromStdString(sirutin::cli::OhjeTeksti());
  // "--portti" and "-h", not the "-tiedosto" of "Intel HEX -tiedosto".
  const QRegularExpression valitsin(QStringLiteral("(?<![\\w-])(--[a-z][a-z-]*|-[a-z](?![\\w-]))"));
  QSet<QString> löydetyt;
  for (auto osuma = valitsin.globalMatch(ohje); osuma.hasNext();) {
    löydetyt.insert(osuma.next().captured(1));
  }
  EXPECT_GE(löydetyt.size(), 10);
  for (const QString& nimi : löydetyt) {
    // An item of the list: ".B --korvaa", ".BI --portti \" P\"", ".BR -h \", \" --help".
    EXPECT_TRUE(OnRivi(valitsimet, QStringLiteral("^\\.B[IR]? (.*[ \"])?") +
                                       QRegularExpression::escape(nimi) +
                                       QStringLiteral("([ \"]|$)")))
        << nimi.toStdString();
  }
}

TEST(Ohjesivu, JokainenOhjeenKomentoOnKäytössäJaSelitetty) {
  const QString sivu = Ohjesivu();
  const QString käyttö = Osio(sivu, QStringLiteral("KÄYTTÖ"));
  const QString komennot = Osio(sivu, QStringLiteral("KOMENNOT"));
  ASSERT_FALSE(käyttö.isEmpty());
  ASSERT_FALSE(komennot.isEmpty());
  const QString ohje = QString::fromStdString(sirutin::cli::OhjeTeksti());
  const QRegularExpression komento(QStringLiteral("^ +sirutin-cli ([a-zåäö]+)"),
                                   QRegularExpression::MultilineOption);
  QSet<QString> löydetyt;
  for (auto osuma = komento.globalMatch(ohje); osuma.hasNext();) {
    löydetyt.insert(osuma.next().captured(1));
  }
  EXPECT_GE(löydetyt.size(), 3);
  for (const QString& nimi : löydetyt) {
    const QString sana = QRegularExpression::escape(nimi);
    EXPECT_TRUE(
        OnRivi(käyttö, QStringLiteral("^\\.B sirutin-cli ") + sana + QStringLiteral("( |$)")))
        << nimi.toStdString();
    EXPECT_TRUE(OnRivi(komennot, QStringLiteral("^\\.BI? ") + sana + QStringLiteral("( |$)")))
        << nimi.toStdString();
  }
}

// --- the synopses ---------------------------------------------------------------

// Each command of a synopsis and the options it shows. `teksti` has a line
// per command ("sirutin-cli kirjoita TIEDOSTO --portti P [...]"), options
// continued on lines that start with "[".
using Yhteenveto = QMap<QString, QSet<QString>>;

Yhteenveto Komennot(const QString& teksti) {
  static const QRegularExpression komento(QStringLiteral("^sirutin-cli ([a-zåäö]+)(.*)$"));
  static const QRegularExpression valitsin(QStringLiteral("--[a-z][a-z-]*"));
  Yhteenveto tulos;
  QString nykyinen;
  for (const QString& raaka : teksti.split(QLatin1Char('\n'))) {
    const QString rivi = raaka.trimmed();
    QString loput;
    if (const QRegularExpressionMatch osuma = komento.match(rivi); osuma.hasMatch()) {
      nykyinen = osuma.captured(1);
      loput = osuma.captured(2);
    } else if (rivi.startsWith(QLatin1Char('[')) && !nykyinen.isEmpty()) {
      loput = rivi;
    } else {
      nykyinen.clear();
      continue;
    }
    QSet<QString>& valitsimet = tulos[nykyinen];
    for (auto v = valitsin.globalMatch(loput); v.hasNext();) valitsimet.insert(v.next().captured());
  }
  return tulos;
}

// The lines of `teksti` from the line holding `alku` up to the line before
// the next one that holds `loppu`.
QString Väli(const QString& teksti, const QString& alku, const QString& loppu) {
  const qsizetype a = teksti.indexOf(alku);
  if (a < 0) return {};
  const qsizetype l = teksti.indexOf(loppu, a + alku.size());
  return teksti.mid(a, l < 0 ? -1 : l - a);
}

// The synopsis of the manual page as plain lines: a line per paragraph, the
// macros, quotes and font changes left out.
QString SivunYhteenveto() {
  QString tulos;
  const QString käyttö = Osio(Ohjesivu(), QStringLiteral("KÄYTTÖ"));
  for (QString rivi : käyttö.split(QLatin1Char('\n'))) {
    if (rivi.startsWith(QStringLiteral(".SH"))) continue;
    if (rivi == QStringLiteral(".PP")) {
      tulos += QLatin1Char('\n');
      continue;
    }
    rivi.remove(QRegularExpression(QStringLiteral("^\\.[A-Z]+ ")));
    rivi.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
    rivi.remove(QLatin1Char('"'));
    tulos += rivi + QLatin1Char(' ');
  }
  return tulos;
}

// A text and where it comes from, for the failure's message.
struct Lähde {
  const char* nimi;
  QString teksti;
};

QString Tiedosto(const QString& polku) {
  QFile f(polku);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The README's synopsis, sirutin-cli --help and the manual page show the same
// commands with the same options, and the same kinds of port.
TEST(Yhteenvedot, OhjeSivuJaReadmeKertovatSamat) {
  const QString ohje = Väli(QString::fromStdString(sirutin::cli::OhjeTeksti()),
                            QStringLiteral("Käyttö:"), QStringLiteral("\n\n"));
  const QString readme =
      Väli(Tiedosto(QStringLiteral(SIRUTIN_DATA "/../README.md")),
           QStringLiteral("```sh\nsirutin-cli tiedot TIEDOSTO"), QStringLiteral("```\n\n"));
  const QString sivu = SivunYhteenveto();
  const Yhteenveto odotettu = Komennot(ohje);
  ASSERT_GE(odotettu.size(), 7);
  ASSERT_TRUE(odotettu.value(QStringLiteral("kirjoita")).contains(QStringLiteral("--tilasto")));
  for (const Lähde& l : {Lähde{"README.md", readme}, Lähde{"sirutin-cli.1", sivu}}) {
    const Yhteenveto saatu = Komennot(l.teksti);
    EXPECT_EQ(saatu.keys(), odotettu.keys()) << l.nimi;
    for (auto k = odotettu.begin(); k != odotettu.end(); ++k) {
      QStringList puuttuu;
      QStringList ylimääräiset;
      for (const QString& v : k.value()) {
        if (!saatu.value(k.key()).contains(v)) puuttuu << v;
      }
      for (const QString& v : saatu.value(k.key())) {
        if (!k.value().contains(v)) ylimääräiset << v;
      }
      EXPECT_TRUE(puuttuu.isEmpty() && ylimääräiset.isEmpty())
          << l.nimi << " " << k.key().toStdString() << ": missing "
          << puuttuu.join(QLatin1Char(' ')).toStdString() << "; extra "
          << ylimääräiset.join(QLatin1Char(' ')).toStdString();
    }
  }
  // Every kind of port, in all three.
  for (const Lähde& l :
       {Lähde{"--help", ohje}, Lähde{"README.md", readme}, Lähde{"sirutin-cli.1", sivu}}) {
    const QString tiivis = QString(l.teksti).remove(QLatin1Char(' '));
    for (const char* portti :
         {"COM1", "ftdi[:SARJANUMERO]", "sim:MALLI[:TILA]", "sim-ftdi:MALLI[:TILA]"}) {
      EXPECT_TRUE(tiivis.contains(QLatin1String(portti))) << l.nimi << ": " << portti;
    }
  }
}

// How a job stopped by a signal shows its status: 130 for Ctrl-C, and for
// SIGTERM and SIGHUP, which end the program by the signal itself, 128 + its
// number. Told alike in --help, the manual page's exit statuses and the README.
TEST(Paluuarvot, SignaalinLopettamaTyöKerrotaanKaikissa) {
  const QString ohje = Väli(QString::fromStdString(sirutin::cli::OhjeTeksti()),
                            QStringLiteral("Paluuarvo:"), QStringLiteral("\n\n"));
  const QString sivu = Osio(Ohjesivu(), QStringLiteral("PALUUARVOT"));
  const QString readme = Väli(Tiedosto(QStringLiteral(SIRUTIN_DATA "/../README.md")),
                              QStringLiteral("- Exit status:"), QStringLiteral("\n\n"));
  for (const Lähde& l :
       {Lähde{"--help", ohje}, Lähde{"sirutin-cli.1", sivu}, Lähde{"README.md", readme}}) {
    const QString tiivis = QString(l.teksti).simplified();
    for (const char* osa : {"130", "SIGTERM", "SIGHUP", "128 + ", "143", "129"}) {
      EXPECT_TRUE(tiivis.contains(QLatin1String(osa))) << l.nimi << ": " << osa;
    }
  }
}

// --- the chips every text names --------------------------------------------------

// The families a text names ("PIC16F84/84A-, PIC16F870...877-"), written as
// the table writes them ("16F870–877"): groff's escapes and every way of
// writing a range made an en dash.
QSet<QString> NimetytPerheet(QString teksti) {
  teksti.replace(QStringLiteral("\\-"), QStringLiteral("-"))
      .replace(QStringLiteral("\\(en"), QStringLiteral("–"))
      .replace(QStringLiteral("..."), QStringLiteral("–"));
  static const QRegularExpression perhe(
      QStringLiteral("(?<!\\w)(?:PIC)?(1[26]F\\d+[A-Z]?(?:/\\d+[A-Z]?)*(?:[–-]\\d+[A-Z]?)?)"));
  QSet<QString> perheet;
  for (auto osuma = perhe.globalMatch(teksti); osuma.hasNext();) {
    perheet.insert(osuma.next().captured(1).replace(QLatin1Char('-'), QStringLiteral("–")));
  }
  return perheet;
}

// The first thing a user reads about the program, in every place: which
// chips (every family of the table, no other), which programmers (an FTDI
// adapter among them) and the language.
TEST(Esittelyt, NimeävätTaulukonPerheetOhjelmoijatJaKielen) {
  QSet<QString> taulukko;
  for (const std::string& p : sirutin::Perheet()) taulukko.insert(QString::fromStdString(p));
  ASSERT_EQ(taulukko.size(), 8);

  const QString readme = Tiedosto(QStringLiteral(SIRUTIN_DATA "/../README.md"));
  const QString ikkunaSivu = Tiedosto(Data(QStringLiteral("man/sirutin.1")));
  const QString cliSivu = Tiedosto(Data(QStringLiteral("man/sirutin-cli.1")));
  const QString paketti = Tiedosto(QStringLiteral(SIRUTIN_CPACK_ASETUKSET));
  const QString tekijänoikeus = Tiedosto(Data(QStringLiteral("debian/copyright")));
  const QString metainfo =
      Tiedosto(Data(QStringLiteral("metainfo/org.example.sirutin.metainfo.xml")));
  const QString valikko = Tiedosto(Data(QStringLiteral("sirutin.desktop")));
  const QString ohje = QString::fromStdString(sirutin::cli::OhjeTeksti());
  ASSERT_FALSE(readme.isEmpty() || ikkunaSivu.isEmpty() || cliSivu.isEmpty() ||
               paketti.isEmpty() || tekijänoikeus.isEmpty() || metainfo.isEmpty() ||
               valikko.isEmpty());

  const auto SivunAlku = [](const QString& sivu) {
    return Osio(sivu, QStringLiteral("NIMI")) +
           Väli(Osio(sivu, QStringLiteral("KUVAUS")), QStringLiteral(".SH"),
                   QStringLiteral("\n.PP"));
  };
  const Lähde lähteet[] = {
      {"README.md", Väli(readme, QStringLiteral("Sirutin programs"), QStringLiteral("\n\n"))},
      {"sirutin.1", SivunAlku(ikkunaSivu)},
      {"sirutin-cli.1", SivunAlku(cliSivu)},
      {"--help", Väli(ohje, QStringLiteral("Ohjelmoi "), QStringLiteral("\n\n"))},
      {"sirutin.desktop", Väli(valikko, QStringLiteral("Comment="), QStringLiteral("\n"))},
      {"package description",
       Väli(paketti, QStringLiteral("set(CPACK_PACKAGE_DESCRIPTION \""), QStringLiteral("\n\n"))},
      {"copyright", Väli(tekijänoikeus, QStringLiteral("Comment:"), QStringLiteral("\n\n"))},
      {"metainfo", Väli(metainfo, QStringLiteral("<p>"), QStringLiteral("</p>"))},
      {"metainfo fi", Väli(metainfo, QStringLiteral("<p xml:lang=\"fi\">"), QStringLiteral("</p>"))},
  };
  const QRegularExpression kieli(QStringLiteral("Finnish|suome"));
  for (const Lähde& l : lähteet) {
    SCOPED_TRACE(l.nimi);
    ASSERT_FALSE(l.teksti.isEmpty());
    const QSet<QString> nimetyt = NimetytPerheet(l.teksti);
    EXPECT_EQ(nimetyt, taulukko) << "named: " << QStringList(nimetyt.values()).join(' ').toStdString();
    EXPECT_TRUE(l.teksti.contains(QStringLiteral("FTDI")));
    // The metainfo's English paragraph says the language; its Finnish one
    // is the language.
    if (QLatin1String(l.nimi) != QLatin1String("metainfo fi")) {
      EXPECT_TRUE(kieli.match(l.teksti).hasMatch());
    }
  }
}

// Next to the chip list stands the warning about the chips that this
// programmer's MCLR voltage would harm.
TEST(Esittelyt, YhdeksänVoltinVaroitusOnPiirilistanVieressä) {
  const QString readme = Tiedosto(QStringLiteral(SIRUTIN_DATA "/../README.md"));
  const QString ohje = QString::fromStdString(sirutin::cli::OhjeTeksti());
  const Lähde lähteet[] = {
      {"README.md opening", Väli(readme, QStringLiteral("Sirutin programs"), QStringLiteral("\n## "))},
      {"README.md Supported chips",
       Väli(readme, QStringLiteral("## Supported chips"), QStringLiteral("| Family |"))},
      {"--help", Väli(ohje, QStringLiteral("Ohjelmoi "), QStringLiteral("Komennot:"))},
      {"sirutin.1", Osio(Tiedosto(Data(QStringLiteral("man/sirutin.1"))), QStringLiteral("KUVAUS"))},
      {"sirutin-cli.1", Osio(Ohjesivu(), QStringLiteral("KUVAUS"))},
  };
  const QRegularExpression yhdeksän(QStringLiteral("(about|noin) 9 V"));
  const QRegularExpression kolmetoista(QStringLiteral("(about|noin) 13 V|noin 13 volttiin"));
  for (const Lähde& l : lähteet) {
    SCOPED_TRACE(l.nimi);
    EXPECT_TRUE(yhdeksän.match(l.teksti).hasMatch());
    EXPECT_TRUE(kolmetoista.match(l.teksti).hasMatch());
    EXPECT_TRUE(l.teksti.contains(QStringLiteral("PIC16F1xxx")));
  }
}

// --- the font ----------------------------------------------------------------

// The windows ask for Arial and are laid out for its widths. The face drawn
// must be Arial or its metric twin Liberation Sans, and the package must
// depend on the fonts that give the twin where Arial is missing.
TEST(Fontti, IkkunanFonttiOnSeJotaPyydetäänJaPakettiTuoSen) {
  for (const bool lihava : {false, true}) {
    const QString kasvo = QFontInfo(sirutin::ArialFontti(8.25, lihava)).family();
    EXPECT_TRUE(kasvo == QStringLiteral("Arial") || kasvo == QStringLiteral("Liberation Sans"))
        << kasvo.toStdString();
  }
  QFile asetukset(QStringLiteral(SIRUTIN_CPACK_ASETUKSET));
  ASSERT_TRUE(asetukset.open(QIODevice::ReadOnly)) << SIRUTIN_CPACK_ASETUKSET;
  const QString teksti = QString::fromUtf8(asetukset.readAll());
  const QRegularExpression riippuvuudet(
      QStringLiteral("^set\\(CPACK_DEBIAN_PACKAGE_DEPENDS \"([^\"]*)\"\\)$"),
      QRegularExpression::MultilineOption);
  const QRegularExpressionMatch osuma = riippuvuudet.match(teksti);
  ASSERT_TRUE(osuma.hasMatch());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|,)\\s*fonts-liberation\\s*(,|$)"))
                  .match(osuma.captured(1))
                  .hasMatch())
      << osuma.captured(1).toStdString();
}

}  // namespace
