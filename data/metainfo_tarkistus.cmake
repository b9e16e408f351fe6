# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DMETAINFO=... -DSAANTO=... -DLISENSSI=... -P metainfo_tarkistus.cmake
# The AppStream file must name the licence the repository carries, and
# provide a modalias for every FTDI product the udev rule opens (lintian asks
# for them; a software centre offers the package by them).
file(READ "${METAINFO}" xml)
if(NOT xml MATCHES "<project_license>GPL-3.0-or-later</project_license>")
  message(FATAL_ERROR "${METAINFO}: project_license is not GPL-3.0-or-later")
endif()
file(STRINGS "${LISENSSI}" otsikko LIMIT_COUNT 2)
if(NOT otsikko MATCHES "GNU GENERAL PUBLIC LICENSE;.*Version 3,")
  message(FATAL_ERROR "${LISENSSI} is not the GNU GPL version 3: ${otsikko}")
endif()
file(STRINGS "${SAANTO}" tuotteet REGEX "ATTR\\{idProduct\\}==\"[0-9a-f]+\"")
if(NOT tuotteet)
  message(FATAL_ERROR "${SAANTO}: no product")
endif()
foreach(rivi IN LISTS tuotteet)
  string(REGEX MATCH "==\"([0-9a-f]+)\"" _ "${rivi}")
  string(TOUPPER "${CMAKE_MATCH_1}" tuote)
  if(NOT xml MATCHES "<modalias>usb:v0403p${tuote}d\\*</modalias>")
    message(FATAL_ERROR "${METAINFO}: no modalias for the rule's product ${tuote}")
  endif()
endforeach()
