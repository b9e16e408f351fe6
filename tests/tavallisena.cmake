# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DOHJELMA=... -DSUODATIN=... [-DSETPRIV=...] [-DOHJELMAT=...] -P tavallisena.cmake
# Runs the GoogleTest cases that SUODATIN selects as an ordinary user. The
# permission tests skip themselves under root, which reads and writes past
# every permission bit; run as root, this drops to the user nobody with
# setpriv. OHJELMAT are the programs the cases run (sirutin-cli): each is
# named to them in an environment variable of its name in capitals
# (SIRUTIN_CLI). When nobody cannot reach the build folder (one under
# /root), the test program and these run from copies in a folder of their
# own under the temporary folder. Skipped (a line "ohitettu: ..." that CTest
# looks for) when the cases already run as an ordinary user, as their own
# CTest tests do, or root cannot be dropped here.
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
set(ajettavat ${OHJELMA} ${OHJELMAT})
set(kopiot "")
execute_process(COMMAND ${pudotus} test -x "${OHJELMA}" RESULT_VARIABLE nahtavissa)
if(NOT nahtavissa EQUAL 0)
  # Copies that nobody can run; the cases make their files in the temporary
  # folder, and take no test data from the source tree.
  string(RANDOM LENGTH 10 tunnus)
  set(kopiot "/tmp/sirutin_tavallisena_${tunnus}")
  file(MAKE_DIRECTORY "${kopiot}")
  set(kaikille OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
               WORLD_EXECUTE)
  file(CHMOD "${kopiot}" PERMISSIONS ${kaikille})
  file(COPY ${ajettavat} DESTINATION "${kopiot}" FILE_PERMISSIONS ${kaikille})
  get_filename_component(nimi "${OHJELMA}" NAME)
  set(OHJELMA "${kopiot}/${nimi}")
  set(kopioidut "")
  foreach(ohjelma ${OHJELMAT})
    get_filename_component(nimi "${ohjelma}" NAME)
    list(APPEND kopioidut "${kopiot}/${nimi}")
  endforeach()
  set(OHJELMAT ${kopioidut})
  execute_process(COMMAND ${pudotus} test -x "${OHJELMA}" RESULT_VARIABLE nahtavissa)
  if(NOT nahtavissa EQUAL 0)
    file(REMOVE_RECURSE "${kopiot}")
    message("ohitettu: the user nobody cannot run ${OHJELMA} here")
    return()
  endif()
endif()
set(ymparisto "")
foreach(ohjelma ${OHJELMAT})
  get_filename_component(nimi "${ohjelma}" NAME)
  string(TOUPPER "${nimi}" muuttuja)
  string(REPLACE "-" "_" muuttuja "${muuttuja}")
  list(APPEND ymparisto "${muuttuja}=${ohjelma}")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ymparisto} ${pudotus} "${OHJELMA}"
                        "--gtest_filter=${SUODATIN}"
                RESULT_VARIABLE tulos OUTPUT_VARIABLE ulos ERROR_VARIABLE virheet)
if(kopiot)
  file(REMOVE_RECURSE "${kopiot}")
endif()
message("${ulos}${virheet}")
if(NOT tulos EQUAL 0)
  message(FATAL_ERROR "failed as nobody (${tulos})")
endif()
# Every selected case ran to its end: none skipped, none missing.
if(ulos MATCHES "SKIPPED" OR NOT ulos MATCHES "\\[  PASSED  \\] [1-9]")
  message(FATAL_ERROR "the cases did not run as nobody")
endif()
