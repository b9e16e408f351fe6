// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/sarjaportti.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <QSerialPort>
#include <QString>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <iterator>
#include <type_traits>
#else
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace sirutin {

namespace {

// At 300 bit/s the zero byte keeps the transmit line at space for nine bit
// times, 30 ms: the reset pulse into programming mode.
constexpr qint32 kNopeus = 300;

#ifdef _WIN32
static_assert(std::is_same_v<DWORD, unsigned long>, "the seam passes DWORDs as unsigned long");

// The system's text for a Windows error code, in the user's language, as UTF-8.
std::string WindowsVirhe(DWORD koodi) {
  wchar_t teksti[512] = {};
  DWORD pituus = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                koodi, 0, teksti, static_cast<DWORD>(std::size(teksti)), nullptr);
  while (pituus > 0 &&
         (teksti[pituus - 1] == L'\r' || teksti[pituus - 1] == L'\n' || teksti[pituus - 1] == L' '))
    --pituus;
  if (pituus == 0) return "Windows error " + std::to_string(koodi);
  return QString::fromWCharArray(teksti, static_cast<qsizetype>(pituus)).toStdString();
}
#else
// QSerialPort's own rule for turning a port name into a device path.
std::string JärjestelmäPolku(const std::string& nimi) {
  if (nimi.starts_with('/') || nimi.starts_with("./") || nimi.starts_with("../")) return nimi;
  return "/dev/" + nimi;
}
#endif

}  // namespace

#ifdef _WIN32
bool LinjaKutsut::EscapeCommFunction(void* kahva, unsigned long toiminto) {
  return ::EscapeCommFunction(static_cast<HANDLE>(kahva), toiminto) != FALSE;
}

bool LinjaKutsut::GetCommModemStatus(void* kahva, unsigned long* tila) {
  return ::GetCommModemStatus(static_cast<HANDLE>(kahva), tila) != FALSE;
}
#else
int LinjaKutsut::ioctl(int fd, unsigned long pyyntö, int* arvo) {
  return ::ioctl(fd, pyyntö, arvo);
}
#endif

std::string Sarjaportti::OletusNimi(int16_t numero) {
  if (numero < 1 || numero > 4) return {};
#ifdef _WIN32
  return "COM" + std::to_string(numero);
#else
  return "/dev/ttyS" + std::to_string(numero - 1);
#endif
}

Sarjaportti::Sarjaportti(Nimeäjä nimeäjä, LinjaKutsut* kutsut)
    : nimeäjä_(nimeäjä ? std::move(nimeäjä) : Nimeäjä(OletusNimi)),
      kutsut_(kutsut),
      portti_(std::make_unique<QSerialPort>()) {
  if (kutsut_ == nullptr) {
    omatKutsut_ = std::make_unique<LinjaKutsut>();
    kutsut_ = omatKutsut_.get();
  }
  // Stored now, applied by every open.
  portti_->setBaudRate(kNopeus);
  portti_->setDataBits(QSerialPort::Data8);
  portti_->setParity(QSerialPort::NoParity);
  portti_->setStopBits(QSerialPort::OneStop);
  // RTS is the programming clock: hardware flow control would fight over it.
  portti_->setFlowControl(QSerialPort::NoFlowControl);
}

Sarjaportti::~Sarjaportti() {
  Sulje();
}

void Sarjaportti::AsetaLaite(std::string polku) {
  laite_ = std::move(polku);
}

bool Sarjaportti::PortOpen() const {
  return portti_->isOpen();
}

void Sarjaportti::CommPort(int16_t numero) {
  numero_ = numero;
}

bool Sarjaportti::AvausEpäonnistui(std::string syy, bool lupa) {
  syy_ = std::move(syy);
  lupaPuuttui_ = lupa;
  return false;
}

bool Sarjaportti::Avaa() {
  if (PortOpen()) return true;
  linjaVika_ = false;
  lupaPuuttui_ = false;
  syy_.clear();

  std::string nimi = laite_;
  if (nimi.empty() && numero_ != 0) nimi = nimeäjä_(numero_);
  if (nimi.empty()) return AvausEpäonnistui(std::strerror(ENODEV), false);

  portti_->setPortName(QString::fromStdString(nimi));
  // Write only: nothing is ever received, and without a read notifier the
  // port needs no event loop.
  if (!portti_->open(QIODevice::WriteOnly)) {
    const QSerialPort::SerialPortError virhe = portti_->error();
    std::string syy = portti_->errorString().toStdString();
    portti_->clearError();
#ifndef _WIN32
    if (virhe == QSerialPort::PermissionError) {
      // QSerialPort reports a port held elsewhere (its lock file, or TIOCEXCL
      // set by the holder) as a permission error too; the access check tells
      // the two apart.
      if (faccessat(AT_FDCWD, JärjestelmäPolku(nimi).c_str(), W_OK, AT_EACCESS) != 0 &&
          (errno == EACCES || errno == EPERM)) {
        return AvausEpäonnistui(std::strerror(errno), true);
      }
      return AvausEpäonnistui(std::strerror(EBUSY), false);
    }
#else
    (void)virhe;
#endif
    return AvausEpäonnistui(std::move(syy), false);
  }

  // The system raises RTS and DTR when a port opens; the protocol rests with
  // both down.
#ifdef _WIN32
  Vaihda(CLRRTS);
  Vaihda(CLRDTR);
#else
  Vaihda(TIOCMBIC, TIOCM_RTS | TIOCM_DTR);
#endif
  return true;
}

void Sarjaportti::Sulje() {
  if (PortOpen()) portti_->close();
}

void Sarjaportti::KirjaaLinjaVika() {
  linjaVika_ = true;
#ifdef _WIN32
  syy_ = WindowsVirhe(GetLastError());
#else
  syy_ = std::strerror(errno);
#endif
}

#ifdef _WIN32

void Sarjaportti::Vaihda(unsigned long toiminto) {
  if (!PortOpen()) {
    linjaVika_ = true;
    syy_ = std::strerror(EBADF);
    return;
  }
  if (!kutsut_->EscapeCommFunction(portti_->handle(), toiminto)) KirjaaLinjaVika();
}

void Sarjaportti::RTSEnable(bool päällä) {
  Vaihda(päällä ? SETRTS : CLRRTS);
}

void Sarjaportti::DTREnable(bool päällä) {
  Vaihda(päällä ? SETDTR : CLRDTR);
}

bool Sarjaportti::CTSHolding() {
  if (!PortOpen()) {
    linjaVika_ = true;
    syy_ = std::strerror(EBADF);
    return false;
  }
  unsigned long tila = 0;
  if (!kutsut_->GetCommModemStatus(portti_->handle(), &tila)) {
    KirjaaLinjaVika();
    return false;
  }
  return (tila & MS_CTS_ON) != 0;
}

#else

void Sarjaportti::Vaihda(unsigned long pyyntö, int bitit) {
  if (!PortOpen()) {
    linjaVika_ = true;
    syy_ = std::strerror(EBADF);
    return;
  }
  // TIOCMBIS/TIOCMBIC touch only the given bits: one call, where setting the
  // whole word with TIOCMSET would first need a TIOCMGET.
  if (kutsut_->ioctl(portti_->handle(), pyyntö, &bitit) < 0) KirjaaLinjaVika();
}

void Sarjaportti::RTSEnable(bool päällä) {
  Vaihda(päällä ? TIOCMBIS : TIOCMBIC, TIOCM_RTS);
}

void Sarjaportti::DTREnable(bool päällä) {
  Vaihda(päällä ? TIOCMBIS : TIOCMBIC, TIOCM_DTR);
}

bool Sarjaportti::CTSHolding() {
  if (!PortOpen()) {
    linjaVika_ = true;
    syy_ = std::strerror(EBADF);
    return false;
  }
  int tila = 0;
  if (kutsut_->ioctl(portti_->handle(), TIOCMGET, &tila) < 0) {
    KirjaaLinjaVika();
    return false;
  }
  return (tila & TIOCM_CTS) != 0;
}

#endif

bool Sarjaportti::Output() {
  if (!PortOpen()) {
    syy_ = std::strerror(EBADF);
    return false;
  }
  const char nolla = 0;
  // write() only queues the byte for QSerialPort's write notifier, which
  // fires from the event loop; flush() hands it to the device now.
  if (portti_->write(&nolla, 1) == 1 && portti_->flush()) return true;
  syy_ = portti_->errorString().toStdString();
  // A reset byte that did not go now must not go later, by surprise, in the
  // middle of a transfer.
  portti_->clear(QSerialPort::Output);
  portti_->clearError();
  return false;
}

bool Sarjaportti::OdotaLähetys() {
  if (!PortOpen()) {
    syy_ = std::strerror(EBADF);
    return false;
  }
  if (!portti_->flush()) {
    syy_ = portti_->errorString().toStdString();
    portti_->clearError();
    return false;
  }
#ifdef _WIN32
  if (!FlushFileBuffers(portti_->handle())) {
    syy_ = WindowsVirhe(GetLastError());
    return false;
  }
#else
  int tulos;
  do {
    tulos = ::tcdrain(portti_->handle());
  } while (tulos < 0 && errno == EINTR);
  if (tulos < 0) {
    syy_ = std::strerror(errno);
    return false;
  }
#endif
  return true;
}

}  // namespace sirutin
