// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/syyt.h"

#include <cerrno>
#include <cstring>

namespace sirutin::cli {

std::string SuomeksiSyy(const std::string& syy) {
  // The number, its text in English as glibc and Qt write it (Qt writes
  // some of them itself, whatever the locale), and the Finnish.
  struct Käännös {
    int numero;
    const char* englanniksi;
    const char* suomeksi;
  };
  static constexpr Käännös kKäännökset[] = {
      {ENOENT, "No such file or directory", "laitetta ei ole (polkua ei löydy)"},
      {ENODEV, "No such device", "laitetta ei ole"},
      {ENXIO, "No such device or address", "laitetta ei ole tai se ei vastaa"},
      {EACCES, "Permission denied", "ei lupaa käyttää laitetta"},
      {EPERM, "Operation not permitted", "ei lupaa käyttää laitetta"},
      {EBUSY, "Device or resource busy", "laite on toisen ohjelman käytössä"},
      {ENOTTY, "Inappropriate ioctl for device", "laite ei ole sarjaportti"},
      {EISDIR, "Is a directory", "polku on kansio, ei sarjaportti"},
      {ENOTDIR, "Not a directory", "polun osa ei ole kansio"},
      {EIO, "Input/output error", "laitteen siirtovirhe (irrotettiinko se?)"},
      {EBADF, "Bad file descriptor", "portti ei ole auki"},
  };
  // Also this process's own strerror, in whatever language its locale has.
  for (const Käännös& k : kKäännökset) {
    if (syy == k.englanniksi || syy == std::strerror(k.numero)) return k.suomeksi;
  }
  return syy;
}

}  // namespace sirutin::cli
