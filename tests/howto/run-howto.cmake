# run-howto.cmake - runs one how-to and holds it to its exit status and output:
#   cmake -DSTATUS=<n> [-DOUTPUT=<exact stdout, \n ending each line>]
#         [-DERROR=<regex stderr must match>] -P run-howto.cmake -- <program> <args...>
# The status catches the accounting check after main() (HowtoWorld.cpp), which
# a pass expression alone would not.
set(_command)
set(_seen_separator OFF)
foreach(_i RANGE 1 ${CMAKE_ARGC})
  if(_i EQUAL CMAKE_ARGC)
    break()
  endif()
  if(_seen_separator)
    list(APPEND _command "${CMAKE_ARGV${_i}}")
  elseif(CMAKE_ARGV${_i} STREQUAL "--")
    set(_seen_separator ON)
  endif()
endforeach()
execute_process(COMMAND ${_command} RESULT_VARIABLE _status OUTPUT_VARIABLE _out
                ERROR_VARIABLE _err)
if(NOT _status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${_status}, expected ${STATUS}\nstdout:\n${_out}\nstderr:\n${_err}")
endif()
if(DEFINED OUTPUT)
  string(REPLACE "\\n" "\n" _expected "${OUTPUT}")
  if(NOT _out STREQUAL _expected)
    message(FATAL_ERROR "stdout:\n${_out}\nexpected:\n${_expected}")
  endif()
endif()
if(DEFINED ERROR AND NOT _err MATCHES "${ERROR}")
  message(FATAL_ERROR "stderr:\n${_err}\ndoes not match: ${ERROR}")
endif()
