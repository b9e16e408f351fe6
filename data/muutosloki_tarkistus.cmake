# cmake -DLOKI=... -DVERSIO=... -P muutosloki_tarkistus.cmake
# The package takes the project's version; the changelog's newest entry must
# be that version, or the package would describe another release.
file(STRINGS "${LOKI}" eka LIMIT_COUNT 1)
if(NOT eka MATCHES "^sirutin \\(([^)]+)\\) ")
  message(FATAL_ERROR "${LOKI}: first line is not an entry of sirutin: ${eka}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSIO)
  message(FATAL_ERROR "${LOKI}: newest entry ${CMAKE_MATCH_1}, project version ${VERSIO}")
endif()
