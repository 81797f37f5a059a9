# Fails when LIBRARY defines code of the Bluetooth library itself: it must
# take it from the shared object both libraries use, or a process that also
# loads the Bluetooth library by name holds two copies.
execute_process(COMMAND nm -C --defined-only "${LIBRARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm could not read ${LIBRARY}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ [tTwW] lissomar::[^\n]*" own "${symbols}")
if(own)
  list(LENGTH own count)
  list(GET own 0 first)
  string(REGEX REPLACE "^[0-9a-f]+ [tTwW] " "" first "${first}")
  message(FATAL_ERROR "${LIBRARY} holds ${count} functions of the Bluetooth library, e.g. ${first}")
endif()
