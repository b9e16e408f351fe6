// SPDX-License-Identifier: GPL-3.0-or-later
#include "hex/tallenna.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace sirutin {
namespace {

constexpr const char* kLoppuTietue = ":00000001FF";
constexpr const char* kRivinLoppu = "\r\n";

// Record bytes start the running checksum sum and go to the text as the same
// value, so the checksum always fits the line.
void Tavu(int tavu, int& summa, std::string& kahva) {
  kahva += AlaTavu(tavu);
  summa += tavu & 0xFF;
}

// The record head: ':', count, the byte address high byte first, type 00.
int Alku(int määrä, int tavuOsoite, std::string& kahva) {
  int summa = 0;
  kahva += ':';
  Tavu(määrä, summa, kahva);
  Tavu(tavuOsoite >> 8, summa, kahva);
  Tavu(tavuOsoite, summa, kahva);
  kahva += "00";
  return summa;
}

void Loppu(int summa, std::string& kahva) {
  kahva += TarkistusSumma(summa);
  kahva += kRivinLoppu;
}

#ifdef _WIN32

// The name in UTF-16 for the wide Windows calls; false when `utf8` is not
// valid UTF-8.
bool Leveäksi(const std::string& utf8, std::wstring& leveä) {
  leveä.clear();
  if (utf8.empty()) return true;
  const int pituus = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
  if (pituus <= 0) return false;
  leveä.resize(static_cast<std::size_t>(pituus));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                               static_cast<int>(utf8.size()), leveä.data(), pituus) == pituus;
}

// The system's text for an error code in UTF-8, in the user's language, without
// the line end and the full stop Windows puts after it ("Access is denied"):
// the caller builds its own sentence around it, as around strerror on POSIX.
std::string Virhe(DWORD koodi) {
  wchar_t* puskuri = nullptr;
  const DWORD pituus = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, koodi, 0, reinterpret_cast<wchar_t*>(&puskuri), 0, nullptr);
  std::string teksti;
  if (pituus > 0) {
    const int tavuja = ::WideCharToMultiByte(CP_UTF8, 0, puskuri, static_cast<int>(pituus), nullptr,
                                             0, nullptr, nullptr);
    teksti.resize(static_cast<std::size_t>(std::max(tavuja, 0)));
    ::WideCharToMultiByte(CP_UTF8, 0, puskuri, static_cast<int>(pituus), teksti.data(), tavuja,
                          nullptr, nullptr);
  }
  if (puskuri) ::LocalFree(puskuri);
  while (!teksti.empty() &&
         (std::isspace(static_cast<unsigned char>(teksti.back())) || teksti.back() == '.')) {
    teksti.pop_back();
  }
  if (teksti.empty()) teksti = "Windows-virhe " + std::to_string(koodi);
  return teksti;
}

// WriteFile until everything is out.
bool KirjoitaKaikki(HANDLE tiedostonKahva, const std::string& teksti) {
  const char* p = teksti.data();
  std::size_t jäljellä = teksti.size();
  while (jäljellä > 0) {
    const DWORD pala = static_cast<DWORD>(std::min<std::size_t>(jäljellä, 1u << 30));
    DWORD kirjoitettu = 0;
    if (!::WriteFile(tiedostonKahva, p, pala, &kirjoitettu, nullptr)) return false;
    p += kirjoitettu;
    jäljellä -= kirjoitettu;
  }
  return true;
}

// Creates a new temporary file next to `kohde` with the attributes `ominaisuudet`.
// CREATE_NEW keeps it from ever reusing a file that exists.
HANDLE LuoVäliaikainen(const std::filesystem::path& kohde, DWORD ominaisuudet, std::wstring& nimi) {
  static std::atomic<unsigned> laskuri{0};
  const std::filesystem::path kansio = kohde.parent_path();
  for (int yritys = 0; yritys < 16; ++yritys) {
    // ".<name>.<pid>.<unique>.tmp" beside the target, as on POSIX.
    std::wstring oma = L".";
    oma += kohde.filename().wstring();
    oma += L'.';
    oma += std::to_wstring(::GetCurrentProcessId());
    oma += L'.';
    oma += std::to_wstring(std::chrono::steady_clock::now().time_since_epoch().count() +
                           laskuri.fetch_add(1));
    oma += L".tmp";
    nimi = (kansio / oma).wstring();
    const HANDLE tiedostonKahva =
        ::CreateFileW(nimi.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, ominaisuudet, nullptr);
    if (tiedostonKahva != INVALID_HANDLE_VALUE) return tiedostonKahva;
    const DWORD virhe = ::GetLastError();
    if (virhe != ERROR_FILE_EXISTS && virhe != ERROR_ALREADY_EXISTS) return tiedostonKahva;
  }
  ::SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// The name comes in UTF-8 and goes to the wide calls, so any name the user can
// type works. MoveFileExW with MOVEFILE_REPLACE_EXISTING replaces the target
// in one step (plain rename() refuses an existing file here), and
// MOVEFILE_WRITE_THROUGH returns only once the move is on disk. The name itself
// is replaced, a symbolic link included.
bool Korvaa(const std::string& tiedosto, const std::string& teksti, std::string* syy) {
  std::wstring leveä;
  if (!Leveäksi(tiedosto, leveä)) {
    if (syy) *syy = Virhe(ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  const std::filesystem::path kohde(leveä);

  // An existing file stays hidden or a system file if it was one, as it would
  // when overwritten in place. Read-only is not carried over: Windows refuses
  // to replace a read-only file, and the user hears so.
  constexpr DWORD kSäilyvät =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  DWORD ominaisuudet = FILE_ATTRIBUTE_NORMAL;
  const DWORD vanhat = ::GetFileAttributesW(leveä.c_str());
  if (vanhat != INVALID_FILE_ATTRIBUTES && !(vanhat & FILE_ATTRIBUTE_DIRECTORY) &&
      (vanhat & kSäilyvät)) {
    ominaisuudet = vanhat & kSäilyvät;
  }

  std::wstring väliaikainen;
  const HANDLE tiedostonKahva = LuoVäliaikainen(kohde, ominaisuudet, väliaikainen);
  if (tiedostonKahva == INVALID_HANDLE_VALUE) {
    if (syy) *syy = Virhe(::GetLastError());
    return false;
  }

  // The data must be on disk before the move makes it the target: after a
  // crash the target is then either the old file or the complete new one.
  bool onnistui = KirjoitaKaikki(tiedostonKahva, teksti) && ::FlushFileBuffers(tiedostonKahva);
  DWORD virhe = onnistui ? 0 : ::GetLastError();
  if (!::CloseHandle(tiedostonKahva) && onnistui) {
    onnistui = false;
    virhe = ::GetLastError();
  }
  if (onnistui && !::MoveFileExW(väliaikainen.c_str(), leveä.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    onnistui = false;
    virhe = ::GetLastError();
  }
  if (!onnistui) {
    ::DeleteFileW(väliaikainen.c_str());
    if (syy) *syy = Virhe(virhe);
    return false;
  }
  return true;
}

#else

std::string Virhe(int numero) {
  return std::generic_category().message(numero);
}

// write() until everything is out; interrupted calls are repeated.
bool KirjoitaKaikki(int kuvaaja, const std::string& teksti) {
  const char* p = teksti.data();
  std::size_t jäljellä = teksti.size();
  while (jäljellä > 0) {
    const ssize_t kirjoitettu = ::write(kuvaaja, p, jäljellä);
    if (kirjoitettu < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += kirjoitettu;
    jäljellä -= static_cast<std::size_t>(kirjoitettu);
  }
  return true;
}

// Creates a new temporary file next to `kohde`. O_EXCL keeps it from ever
// reusing a file that exists; the mode 0666 lets the user's umask apply as it
// would to the target created directly.
int LuoVäliaikainen(const std::filesystem::path& kohde, std::string& nimi) {
  // Clock ticks and a running count make the name unlikely to exist; O_EXCL
  // makes a clash harmless (the next attempt takes a new name).
  static std::atomic<unsigned> laskuri{0};
  const std::filesystem::path kansio = kohde.parent_path();
  for (int yritys = 0; yritys < 16; ++yritys) {
    // A hidden ".<name>.<pid>.<unique>.tmp" beside the target.
    std::string oma = ".";
    oma += kohde.filename().string();
    oma += '.';
    oma += std::to_string(::getpid());
    oma += '.';
    oma += std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() +
                          laskuri.fetch_add(1));
    oma += ".tmp";
    nimi = (kansio / oma).string();
    const int kuvaaja = ::open(nimi.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (kuvaaja >= 0 || errno != EEXIST) return kuvaaja;
  }
  return -1;
}

bool Korvaa(const std::string& tiedosto, const std::string& teksti, std::string* syy) {
  // A symbolic link stays a link: the file it points to is the one replaced
  // (a dangling link is replaced itself).
  std::filesystem::path kohde(tiedosto);
  std::error_code ohita;
  if (std::filesystem::is_symlink(kohde, ohita)) {
    const std::filesystem::path todellinen = std::filesystem::canonical(kohde, ohita);
    if (!ohita) kohde = todellinen;
  }
  std::string väliaikainen;
  const int kuvaaja = LuoVäliaikainen(kohde, väliaikainen);
  if (kuvaaja < 0) {
    if (syy) *syy = Virhe(errno);
    return false;
  }

  // An existing file keeps its permissions, as it would when overwritten in
  // place; should that fail, the new file keeps the mode the umask gives.
  struct stat vanha {};
  if (::stat(kohde.c_str(), &vanha) == 0 && S_ISREG(vanha.st_mode)) {
    static_cast<void>(::fchmod(kuvaaja, vanha.st_mode & 07777));
  }

  // The data must be on disk before the rename makes it the target: after a
  // crash the target is then either the old file or the complete new one.
  bool onnistui = KirjoitaKaikki(kuvaaja, teksti) && ::fsync(kuvaaja) == 0;
  int virhe = onnistui ? 0 : errno;
  if (::close(kuvaaja) != 0 && onnistui) {
    onnistui = false;
    virhe = errno;
  }
  if (onnistui && ::rename(väliaikainen.c_str(), kohde.c_str()) != 0) {
    onnistui = false;
    virhe = errno;
  }
  if (!onnistui) {
    ::unlink(väliaikainen.c_str());
    if (syy) *syy = Virhe(virhe);
    return false;
  }

  // Make the rename itself durable; a folder that cannot be synced does not
  // make the saved file any less complete.
  const std::string kansio = kohde.has_parent_path() ? kohde.parent_path().string() : ".";
  const int kansionKuvaaja = ::open(kansio.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (kansionKuvaaja >= 0) {
    static_cast<void>(::fsync(kansionKuvaaja));
    ::close(kansionKuvaaja);
  }
  return true;
}

#endif

}  // namespace

std::string AlaTavu(int luku) {
  static constexpr char kNumerot[] = "0123456789ABCDEF";
  const unsigned tavu = static_cast<unsigned>(luku) & 0xFFu;
  return {kNumerot[tavu >> 4], kNumerot[tavu & 0xFu]};
}

std::string YläTavu(int luku) {
  return AlaTavu(static_cast<int>(static_cast<unsigned>(luku) >> 8));
}

std::string TarkistusSumma(int luku) {
  // 256 - (luku mod 256), with 256 written as 00: the two's complement of the
  // sum's low byte.
  return AlaTavu(static_cast<int>(0u - static_cast<unsigned>(luku)));
}

int Seuraava(const OhjelmoijaTila& tila, int i) {
  const int loppu = std::min<int>(tila.OhjelmaLoppu, osoite::kOhjelmaKoko - 1);
  for (int k = std::max(i, 0); k <= loppu; ++k) {
    if (tila.OhjelmaMuisti[k].Asetettu) return k;
  }
  return -1;
}

int Peräkkäin(const OhjelmoijaTila& tila, int alku) {
  // The image size is a multiple of 8, so a block never reaches past it.
  const int lohkonLoppu = alku | 7;
  int määrä = 1;
  while (alku + määrä <= lohkonLoppu && tila.OhjelmaMuisti[alku + määrä].Asetettu) ++määrä;
  return määrä;
}

void Tiedostoon(const OhjelmoijaTila& tila, int määrä, int alku, std::string& kahva) {
  int summa = Alku(2 * määrä, 2 * alku, kahva);
  for (int k = alku; k < alku + määrä; ++k) {
    const int arvo = tila.OhjelmaMuisti[k].Arvo;
    Tavu(arvo, summa, kahva);
    Tavu(arvo >> 8, summa, kahva);
  }
  Loppu(summa, kahva);
}

void TallennaKonfig(const OhjelmoijaTila& tila, std::string& kahva) {
  int summa = Alku(8, 2 * osoite::kKonfigAlku, kahva);  // ID words 0x2000-0x2003
  for (int k = 0; k < 4; ++k) {
    const int arvo = tila.KonfigMuisti[k].Arvo;
    Tavu(arvo, summa, kahva);
    Tavu(arvo >> 8, summa, kahva);
  }
  Loppu(summa, kahva);
  summa = Alku(2, 2 * (osoite::kKonfigAlku + osoite::kKonfigSana), kahva);
  const int arvo = tila.KonfigMuisti[osoite::kKonfigSana].Arvo;
  Tavu(arvo, summa, kahva);
  Tavu(arvo >> 8, summa, kahva);
  Loppu(summa, kahva);
  // The 87/88's second configuration word only when the image has it: a
  // file for any other chip stays as it always was.
  const MuistiPaikka& toinen = tila.KonfigMuisti[osoite::kToinenKonfig];
  if (!toinen.Asetettu) return;
  summa = Alku(2, 2 * (osoite::kKonfigAlku + osoite::kToinenKonfig), kahva);
  Tavu(toinen.Arvo, summa, kahva);
  Tavu(toinen.Arvo >> 8, summa, kahva);
  Loppu(summa, kahva);
}

void TallennaData(const OhjelmoijaTila& tila, std::string& kahva) {
  // DataLoppu comes from the controller table (63, 127 or 255); the bound
  // keeps any other value inside the image.
  const int loppu = std::min<int>(tila.DataLoppu, osoite::kDataKoko - 1);
  for (int k = 0; k <= loppu; k += 8) {
    int summa = Alku(16, 2 * (osoite::kDataAlku + k), kahva);
    for (int i = 0; i < 8; ++i) {
      Tavu(tila.DataMuisti[k + i].Arvo, summa, kahva);  // only the low 8 bits
      Tavu(0, summa, kahva);
    }
    Loppu(summa, kahva);
  }
}

std::string HexTeksti(const OhjelmoijaTila& tila) {
  std::string kahva;
  kahva.reserve(64 * 1024);
  for (int alku = Seuraava(tila, 0); alku >= 0;) {
    const int määrä = Peräkkäin(tila, alku);
    Tiedostoon(tila, määrä, alku, kahva);
    alku = Seuraava(tila, alku + määrä);
  }
  TallennaKonfig(tila, kahva);
  TallennaData(tila, kahva);
  kahva += kLoppuTietue;
  kahva += kRivinLoppu;
  return kahva;
}

bool TallennaTiedosto(const OhjelmoijaTila& tila, const std::string& tiedosto, std::string* syy) {
  return Korvaa(tiedosto, HexTeksti(tila), syy);
}

}  // namespace sirutin
