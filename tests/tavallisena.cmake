# cmake -DOHJELMA=... -DSUODATIN=... [-DSETPRIV=...] -P tavallisena.cmake
# Runs the GoogleTest cases that SUODATIN selects as an ordinary user. The
# permission tests skip themselves under root, which reads and writes past
# every permission bit; run as root, this drops to the user nobody with
# setpriv. Skipped (a line "ohitettu: ..." that CTest looks for) when the
# cases already run as an ordinary user, as their own CTest tests do, or
# root cannot be dropped here.
execute_process(COMMAND id -u OUTPUT_VARIABLE kayttaja OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT kayttaja STREQUAL "0")
  message("ohitettu: not root, the cases run as this user in their own tests")
  return()
endif()
if(NOT SETPRIV)
  message("ohitettu: no setpriv to drop root with")
  return()
endif()
set(pudotus ${SETPRIV} --reuid=65534 --regid=65534 --clear-groups)
# The build folder and the test data must be readable to nobody.
execute_process(COMMAND ${pudotus} test -x "${OHJELMA}" RESULT_VARIABLE nahtavissa)
if(NOT nahtavissa EQUAL 0)
  message("ohitettu: the user nobody cannot run ${OHJELMA} here")
  return()
endif()
execute_process(COMMAND ${pudotus} "${OHJELMA}" "--gtest_filter=${SUODATIN}"
                RESULT_VARIABLE tulos OUTPUT_VARIABLE ulos ERROR_VARIABLE virheet)
message("${ulos}${virheet}")
if(NOT tulos EQUAL 0)
  message(FATAL_ERROR "failed as nobody (${tulos})")
endif()
# Every selected case ran to its end: none skipped, none missing.
if(ulos MATCHES "SKIPPED" OR NOT ulos MATCHES "\\[  PASSED  \\] [1-9]")
  message(FATAL_ERROR "the cases did not run as nobody")
endif()
