# cmake -DGROFF=... -DSIVU=... -P groff_tarkistus.cmake
# Formats a manual page with every groff warning on and fails on any output.
execute_process(COMMAND "${GROFF}" -k -man -ww -z "${SIVU}"
                RESULT_VARIABLE tulos OUTPUT_VARIABLE ulos ERROR_VARIABLE virheet)
if(NOT tulos EQUAL 0 OR NOT "${ulos}${virheet}" STREQUAL "")
  message(FATAL_ERROR "groff ${SIVU} (${tulos}):\n${ulos}${virheet}")
endif()
