# cmake -DLOKI=... -DMETAINFO=... -DSIVUT=a;b -DVERSIO=... -P versio_tarkistus.cmake
# Everything installed that names a version must name the project's: the
# changelog's newest entry (the package would describe another release), the
# AppStream file's newest release and the manual pages' headers.
file(STRINGS "${LOKI}" eka LIMIT_COUNT 1)
if(NOT eka MATCHES "^sirutin \\(([^)]+)\\) ")
  message(FATAL_ERROR "${LOKI}: first line is not an entry of sirutin: ${eka}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSIO)
  message(FATAL_ERROR "${LOKI}: newest entry ${CMAKE_MATCH_1}, project version ${VERSIO}")
endif()

file(READ "${METAINFO}" xml)
if(NOT xml MATCHES "<release version=\"([^\"]+)\"")
  message(FATAL_ERROR "${METAINFO}: no release")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSIO)
  message(FATAL_ERROR "${METAINFO}: newest release ${CMAKE_MATCH_1}, project version ${VERSIO}")
endif()

foreach(sivu IN LISTS SIVUT)
  file(STRINGS "${sivu}" otsikko REGEX "^\\.TH ")
  if(NOT otsikko MATCHES "\"Sirutin ([^\"]+)\"")
    message(FATAL_ERROR "${sivu}: no version in .TH: ${otsikko}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL VERSIO)
    message(FATAL_ERROR "${sivu}: .TH names ${CMAKE_MATCH_1}, project version ${VERSIO}")
  endif()
  file(STRINGS "${sivu}" tekijä REGEX "^Sirutin [0-9.]+, ")
  if(NOT tekijä STREQUAL "" AND NOT tekijä MATCHES "^Sirutin ${VERSIO}, ")
    message(FATAL_ERROR "${sivu}: TEKIJÄNOIKEUS names ${tekijä}, project version ${VERSIO}")
  endif()
endforeach()
