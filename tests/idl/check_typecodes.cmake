# cmake -DDUMP=<idl_tc_dump> -DCHECK=<tc_check or empty> -DLIST=<file> -P check_typecodes.cmake
# Writes the library's type-code constants to LIST and has tc_check compare
# every one of them, all 94 required, with omniidl's.
if(NOT CHECK)
  message("SKIPPED: tc_check was not built (omniORB not found)")
  return()
endif()
execute_process(COMMAND ${DUMP} OUTPUT_FILE ${LIST} RESULT_VARIABLE dumped)
if(NOT dumped EQUAL 0)
  message(FATAL_ERROR "idl_tc_dump failed: ${dumped}")
endif()
execute_process(COMMAND ${CHECK} ${LIST} --require-all RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "tc_check: the type codes differ from omniidl's (${checked})")
endif()
