# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DLOKI=... -DMETAINFO=... -DSIVUT=a;b -DVERSIO=... -P versio_tarkistus.cmake
# Everything installed that names a version must name the project's: the
# changelog's newest entry (the package would describe another release), the
# AppStream file's newest release and the manual pages' headers.

# Fails unless `teksti` matches `kuvio`, whose first group is VERSIO.
function(vaadi_versio tiedosto teksti kuvio mika)
  if(NOT teksti MATCHES "${kuvio}")
    message(FATAL_ERROR "${tiedosto}: no ${mika}: ${teksti}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL VERSIO)
    message(FATAL_ERROR "${tiedosto}: ${mika} ${CMAKE_MATCH_1}, project version ${VERSIO}")
  endif()
endfunction()

file(STRINGS "${LOKI}" eka LIMIT_COUNT 1)
vaadi_versio("${LOKI}" "${eka}" "^sirutin \\(([^)]+)\\) " "newest entry")

file(READ "${METAINFO}" xml)
vaadi_versio("${METAINFO}" "${xml}" "<release version=\"([^\"]+)\"" "newest release")

foreach(sivu IN LISTS SIVUT)
  file(STRINGS "${sivu}" otsikko REGEX "^\\.TH ")
  vaadi_versio("${sivu}" "${otsikko}" "\"Sirutin ([^\"]+)\"" "version in .TH")
  file(STRINGS "${sivu}" tekija REGEX "^Sirutin [0-9.]+, ")
  vaadi_versio("${sivu}" "${tekija}" "^Sirutin ([0-9.]+), " "version in TEKIJÄNOIKEUS")
endforeach()
