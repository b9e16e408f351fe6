// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/porttiluettelo.h"

#include <algorithm>
#include <string_view>
#include <tuple>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "link/ftdi_portti.h"

#ifdef _WIN32
#include <QSerialPortInfo>
#endif

namespace sirutin {

namespace {

// A device name split into its letters and its number, for the order.
struct Nimetty {
  // Upper-cased by Valitse and used only for ordering; nimi keeps the spelling that the system
  // gave.
  QString alku;
  // Compared as a number, which puts 2 before 10; as text "10" would come first.
  qulonglong numero;
  QString nimi;
};

// The names that `kuvio` accepts (its first group the letters, its second
// the number), ordered by letters and then by number.
std::vector<Nimetty> Valitse(const QStringList& nimet, const QRegularExpression& kuvio) {
  std::vector<Nimetty> valitut;
  for (const QString& nimi : nimet) {
    const QRegularExpressionMatch osuma = kuvio.match(nimi);
    if (!osuma.hasMatch()) continue;
    bool luku = false;
    const qulonglong numero = osuma.captured(2).toULongLong(&luku);
    // The digits matched, but a number too large for 64 bits does not convert, and such a name is
    // dropped.
    if (!luku) continue;
    valitut.push_back({osuma.captured(1).toUpper(), numero, nimi});
  }
  std::sort(valitut.begin(), valitut.end(), [](const Nimetty& a, const Nimetty& b) {
    // The full name decides last, so that names with equal letters and number, such as ttyUSB1 and
    // ttyUSB01, still have a fixed order.
    return std::tie(a.alku, a.numero, a.nimi) < std::tie(b.alku, b.numero, b.nimi);
  });
  return valitut;
}

}  // namespace

std::vector<Porttimerkintä> KerääPortit(const std::vector<Porttilähde>& lähteet) {
  std::vector<Porttimerkintä> portit;
  for (const Porttilähde& lähde : lähteet) {
    // Calling an empty std::function would throw, so a source without a function counts as one
    // without devices.
    if (!lähde) continue;
    for (Porttimerkintä& m : lähde()) {
      // Compared with everything gathered so far, this source's own entries included: the first
      // entry for a device wins, so the order of the sources matters.
      const bool jo = !m.laite.isEmpty() &&
                      std::any_of(portit.begin(), portit.end(),
                                  [&](const Porttimerkintä& p) { return p.laite == m.laite; });
      if (!jo) portit.push_back(std::move(m));
    }
  }
  return portit;
}

std::vector<Porttimerkintä> LinuxinSarjasovittimet(const QString& kansio,
                                                   const QStringList& tiedostot) {
  // The anchors make the whole name count: "ttyUSB0" passes, "ttyUSB0.lock" and "ttyUSB" do not.
  static const QRegularExpression kuvio(QStringLiteral("^(ttyUSB|ttyACM)([0-9]+)$"));
  std::vector<Porttimerkintä> portit;
  for (const Nimetty& n : Valitse(tiedostot, kuvio)) {
    // The full path serves both as the text shown and as the device to open.
    const QString polku = QDir(kansio).filePath(n.nimi);
    portit.push_back({polku, polku});
  }
  return portit;
}

std::vector<Porttimerkintä> WindowsinSarjasovittimet(const QStringList& portit) {
  // COM1-COM4 have entries of their own.
  static const QRegularExpression kuvio(QStringLiteral("^(COM)([0-9]+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
  std::vector<Porttimerkintä> tulos;
  for (const Nimetty& n : Valitse(portit, kuvio)) {
    if (n.numero >= 5) tulos.push_back({n.nimi, n.nimi});
  }
  return tulos;
}

std::vector<Porttimerkintä> Sarjasovittimet([[maybe_unused]] const QString& laitekansio) {
#ifdef _WIN32
  // Read from the system's device lists; no port is opened.
  QStringList nimet;
  for (const QSerialPortInfo& portti : QSerialPortInfo::availablePorts()) {
    nimet << portti.portName();
  }
  return WindowsinSarjasovittimet(nimet);
#else
  // QSerialPortInfo would open every /dev/ttyS* to see whether a UART is
  // behind it; the directory listing opens nothing.
  const QStringList tiedostot =
      QDir(laitekansio)
          .entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                     QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
  // The wildcards above also let through names such as ttyUSBx, and the listing is unsorted; the
  // pattern and the sort in Valitse settle both.
  return LinuxinSarjasovittimet(laitekansio, tiedostot);
#endif
}

std::vector<Porttimerkintä> FtdiSovittimet(FtdiLaite& laite) {
  std::vector<FtdiTieto> laitteet;
  // A negative result is a failed listing and gives an empty list, not an error for the caller.
  if (laite.Luettele(laitteet) < 0) return {};
  std::vector<std::string> numerot;
  std::vector<Porttimerkintä> lukemattomat;
  for (const FtdiTieto& t : laitteet) {
    if (!t.luettavissa) {
      // The device stays empty, which keeps KerääPortit from merging several such adapters; bus
      // and address tell them apart in the text.
      lukemattomat.push_back(
          {QStringLiteral("FTDI: ei lupaa (väylä %1, laite %2)").arg(t.väylä).arg(t.osoite),
           QString(), QString::fromStdString(FtdiPortti::EiLupaaTeksti())});
    } else if (!t.sarjanumero.empty()) {
      numerot.push_back(t.sarjanumero);
    }
  }
  std::sort(numerot.begin(), numerot.end());
  // unique removes only neighbouring duplicates, hence the sort first. Adapters that share a
  // serial number end up as one entry, since the device name could not tell them apart.
  numerot.erase(std::unique(numerot.begin(), numerot.end()), numerot.end());
  std::vector<Porttimerkintä> portit;
  for (const std::string& numero : numerot) {
    // Merkintä always has a value here: the prefix is followed by a number that was checked above
    // not to be empty.
    portit.push_back(*Merkintä(QString::fromUtf8(kFtdiEtuliite) + QString::fromStdString(numero)));
  }
  portit.insert(portit.end(), lukemattomat.begin(), lukemattomat.end());
  return portit;
}

std::optional<Porttimerkintä> Merkintä(const QString& laite) {
  // The prefix is tested first, so an FTDI name never reaches the serial rules below.
  if (const std::optional<std::string> sarjanumero = FtdiSarjanumero(laite.toStdString())) {
    return Porttimerkintä{
        QStringLiteral("FTDI %1 (nopea)").arg(QString::fromStdString(*sarjanumero)), laite};
  }
#ifdef _WIN32
  const std::vector<Porttimerkintä> sarja = WindowsinSarjasovittimet({laite});
#else
  const QFileInfo tiedosto(laite);
  // The path is split and put through the same rule as the directory listing: "/dev/ttyUSB0"
  // becomes the folder "/dev" and the name "ttyUSB0". A relative name gives nothing.
  const std::vector<Porttimerkintä> sarja =
      tiedosto.isAbsolute() ? LinuxinSarjasovittimet(tiedosto.path(), {tiedosto.fileName()})
                            : std::vector<Porttimerkintä>{};
#endif
  // The rebuilt device must equal the given one to the letter, so a path that comes back spelled
  // differently is refused; the size test also guards front().
  if (sarja.size() != 1 || sarja.front().laite != laite) return std::nullopt;
  return sarja.front();
}

QString SuljettuTeksti(const QString& laite, const QString& nimi) {
  if (const std::optional<std::string> sarjanumero = FtdiSarjanumero(laite.toStdString())) {
    return QStringLiteral("FTDI %1").arg(QString::fromStdString(*sarjanumero));
  }
  return nimi;
}

std::optional<std::string> FtdiSarjanumero(const std::string& laite) {
  const std::string_view etuliite(kFtdiEtuliite);
  // With "<=" the bare prefix is refused too: "ftdi:" gives nothing, "ftdi:AB12" gives "AB12". The
  // prefix is case-sensitive.
  if (laite.size() <= etuliite.size() || !laite.starts_with(etuliite)) return std::nullopt;
  return laite.substr(etuliite.size());
}

}  // namespace sirutin
