# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file carries the licence's SPDX line near its top, so that a
# file copied out of the tree still says under which terms it may be used.
#   cmake -DJUURI=<top of the tree> -P lisenssi.cmake
set(rivi "SPDX-License-Identifier: GPL-3.0-or-later")
file(GLOB_RECURSE tiedostot LIST_DIRECTORIES false
     "${JUURI}/src/*" "${JUURI}/tests/*.cpp" "${JUURI}/tests/*.h" "${JUURI}/tests/*.cmake"
     "${JUURI}/tests/*CMakeLists.txt" "${JUURI}/tests/*.asm" "${JUURI}/bench/*" "${JUURI}/fuzz/*.cpp"
     "${JUURI}/fuzz/*.h" "${JUURI}/fuzz/CMakeLists.txt" "${JUURI}/cmake/*" "${JUURI}/scripts/*"
     "${JUURI}/data/*.cmake" "${JUURI}/data/CMakeLists.txt" "${JUURI}/data/man/*.1"
     "${JUURI}/data/*.desktop" "${JUURI}/data/udev/*.rules")
list(APPEND tiedostot "${JUURI}/CMakeLists.txt" "${JUURI}/.ci/run")
set(puuttuvat)
foreach(tiedosto IN LISTS tiedostot)
  file(STRINGS "${tiedosto}" alku LIMIT_COUNT 3)
  string(FIND "${alku}" "${rivi}" kohta)
  if(kohta EQUAL -1)
    file(RELATIVE_PATH nimi "${JUURI}" "${tiedosto}")
    list(APPEND puuttuvat "${nimi}")
  endif()
endforeach()
if(puuttuvat)
  list(JOIN puuttuvat "\n  " luettelo)
  message(FATAL_ERROR "Ilman SPDX-riviä (${rivi}):\n  ${luettelo}")
endif()
