// The installed icon files must be the picture the window draws, the
// manual page of sirutin-cli must cover what its --help text offers, and the
// package must bring the font the windows are laid out for.

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <memory>

#include "cli/komennot.h"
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
