# Whether the shipped programs start on Windows 7: its loader refuses a
# program that imports a function its DLLs lack, so every function each
# program imports must be in TABLE (windows7_functions.txt). Either
#
#   cmake -D OBJDUMP=... -D BITS=64|32 -D TABLE=... -D BUILD_DIR=... -D WORK=... -P check_windows7.cmake
#
# which installs the build into WORK, as the zip is made, and reads every
# .exe there, or the same with -D PROGRAMS=a.exe;b.exe for those programs.
cmake_minimum_required(VERSION 3.25)

function(rq_fail)
  string(JOIN "" message ${ARGN})
  message(FATAL_ERROR "${message}")
endfunction()

if(BITS EQUAL 64)
  set(other_processor x86)
else()
  set(other_processor x64)
endif()

# "DLL function" for every line of the table this processor's Windows has;
# DLL names in capitals, as the loader matches them.
file(STRINGS ${TABLE} rows REGEX "^[^#]")
set(known "")
foreach(row IN LISTS rows)
  if(NOT row MATCHES "^([^ ]+) +([^ ]+) +(XP|Vista|7|crt)( +(x64|x86))?$")
    rq_fail("${TABLE}: a line that is not DLL, function, minimum client and processor: ${row}")
  endif()
  if(NOT CMAKE_MATCH_5 STREQUAL other_processor)
    string(TOUPPER "${CMAKE_MATCH_1}" dll)
    list(APPEND known "${dll} ${CMAKE_MATCH_2}")
  endif()
endforeach()

if(NOT DEFINED PROGRAMS)
  file(REMOVE_RECURSE ${WORK})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE PROGRAMS ${WORK}/*.exe)
  if(NOT PROGRAMS)
    rq_fail("the installation in ${WORK} holds no program")
  endif()
endif()

set(missing "")
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
  # One block per DLL: its name, a heading, then one line per import, each
  # "<address> <hint> <name>"; an import by number alone has no name.
  string(REGEX MATCHALL "\tDLL Name: [^\n]+\n[^\n]*\n(\t[^\n]+\n)*" blocks "${dump}")
  if(NOT blocks)
    rq_fail("${program}: objdump shows no import table")
  endif()
  foreach(block IN LISTS blocks)
    string(REGEX MATCH "^\tDLL Name: ([^\n]+)\n[^\n]*\n" heading "${block}")
    string(TOUPPER "${CMAKE_MATCH_1}" dll)
    string(LENGTH "${heading}" start)
    string(SUBSTRING "${block}" ${start} -1 imports)
    string(REGEX REPLACE "\n$" "" imports "${imports}")
    string(REPLACE "\n" ";" imports "${imports}")
    foreach(import IN LISTS imports)
      if(import MATCHES "^\t[0-9a-f]+\t +[0-9]+ +([A-Za-z_?@$][^ ]*)$")
        if(NOT "${dll} ${CMAKE_MATCH_1}" IN_LIST known)
          get_filename_component(name ${program} NAME)
          list(APPEND missing "${name}: ${dll} ${CMAKE_MATCH_1}")
        endif()
      else()
        rq_fail("${program}: an import of ${dll} that names no function: \"${import}\"")
      endif()
    endforeach()
  endforeach()
endforeach()

if(missing)
  list(JOIN missing "\n  " missing)
  rq_fail("functions that Windows 7 does not export, or that ${TABLE} does not list yet (read the "
          "function's \"minimum supported client\" in the Win32 documentation: a newer one is looked up "
          "at run time, with a fallback, and an older one gets its line in the table):\n  ${missing}")
endif()
