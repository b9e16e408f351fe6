# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DGZIP=... -DIN=... -DOUT=... -P gzip.cmake
# Compresses IN into OUT as Debian wants its documentation: best compression,
# no file name or time stamp in the header, so that equal input gives an
# equal package.
execute_process(COMMAND "${GZIP}" -9 -n -c "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE tulos)
if(NOT tulos EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "gzip ${IN}: ${tulos}")
endif()
