# What an install puts under its prefix, package by package, and the check
# that a listing holds exactly that. Included by the install and package
# checks. rq_packages: the packages; rq_files_PACKAGE: each one's files;
# rq_expected_files: all of them, as an install of the whole build has them.
set(rq_files_rq4700-teste
  bin/rq4700-teste
  share/applications/rq4700-teste.desktop
  share/doc/rq4700-teste/changelog.gz
  share/doc/rq4700-teste/copyright
  share/icons/hicolor/32x32/apps/rq4700-teste.png
  share/icons/hicolor/scalable/apps/rq4700-teste.svg
  share/metainfo/example.torvi.rq4700_teste.metainfo.xml
  share/man/man1/rq4700-teste.1.gz
  share/man/pt_BR/man1/rq4700-teste.1.gz)
set(rq_files_rq4700-enviar
  bin/rq4700-enviar
  share/doc/rq4700-enviar/changelog.gz
  share/doc/rq4700-enviar/copyright
  share/man/man1/rq4700-enviar.1.gz
  share/man/pt_BR/man1/rq4700-enviar.1.gz)
set(rq_files_rq4700-sim
  bin/rq4700-sim
  share/doc/rq4700-sim/changelog.gz
  share/doc/rq4700-sim/copyright
  share/man/man1/rq4700-sim.1.gz
  share/man/pt_BR/man1/rq4700-sim.1.gz)
set(rq_packages rq4700-teste rq4700-enviar)
if(WITH_SIM)
  list(APPEND rq_packages rq4700-sim)
endif()
set(rq_expected_files)
foreach(package IN LISTS rq_packages)
  list(SORT rq_files_${package})
  list(APPEND rq_expected_files ${rq_files_${package}})
endforeach()
list(SORT rq_expected_files)

# Fails unless found (a list of files) is expected, no more, no less.
function(rq_check_files what found expected)
  list(SORT found)
  set(missing ${expected})
  if(found)
    list(REMOVE_ITEM missing ${found})
  endif()
  set(unexpected ${found})
  list(REMOVE_ITEM unexpected ${expected})
  if(missing OR unexpected)
    message(FATAL_ERROR "${what}: missing [${missing}], unexpected [${unexpected}]")
  endif()
endfunction()

function(rq_run)
  execute_process(COMMAND ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${output}")
  endif()
  set(rq_output "${output}" PARENT_SCOPE)
endfunction()

# A checker's report (lintian's, appstreamcli's): lines "X: ... tag ..." with
# X the level. Fails on an error or warning, and on a hint or pedantic note
# whose tag is not one of the accepted ones, which the caller lists with the
# reason each is kept.
function(rq_check_report what report accepted)
  string(REPLACE "\n" ";" lines "${report}")
  set(refused)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([EWIPX]): (.*)$")
      continue()
    endif()
    set(level ${CMAKE_MATCH_1})
    set(text "${CMAKE_MATCH_2}")
    set(known FALSE)
    foreach(tag IN LISTS accepted)
      string(FIND "${text}" "${tag}" at)
      if(NOT at EQUAL -1)
        set(known TRUE)
      endif()
    endforeach()
    if(level MATCHES "[EW]" OR NOT known)
      string(APPEND refused "${line}\n")
    endif()
  endforeach()
  if(refused)
    message(FATAL_ERROR "${what}:\n${refused}")
  endif()
endfunction()
