# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DGROFF=... -DSIVU=... -P groff_tarkistus.cmake
# Formats a manual page with every groff warning on and fails on any output.
execute_process(COMMAND "${GROFF}" -k -man -ww -z "${SIVU}"
                RESULT_VARIABLE tulos OUTPUT_VARIABLE ulos ERROR_VARIABLE virheet)
if(NOT tulos EQUAL 0 OR NOT "${ulos}${virheet}" STREQUAL "")
  message(FATAL_ERROR "groff ${SIVU} (${tulos}):\n${ulos}${virheet}")
endif()

# No word or path is broken by hyphenation ("~/.con-fig"), at any usual
# width: a line may end in a hyphen only where the text has one.
file(READ "${SIVU}" lahde)
string(REPLACE "\\-" "-" lahde "${lahde}")
foreach(leveys 60 70 80)
  execute_process(COMMAND "${GROFF}" -k -man -Tutf8 -P-cbou -rLL=${leveys}n "${SIVU}"
                  OUTPUT_VARIABLE teksti ERROR_QUIET)
  string(REGEX MATCHALL "[^] \n(]+‐\n *[^] \n,.:;()]+" katkot "${teksti}")
  foreach(katko IN LISTS katkot)
    string(REGEX REPLACE "‐\n *" "-" sana "${katko}")
    string(FIND "${lahde}" "${sana}" kohta)
    if(kohta EQUAL -1)
      message(FATAL_ERROR "${SIVU}: hyphenated at ${leveys} columns: ${sana}")
    endif()
  endforeach()
endforeach()
