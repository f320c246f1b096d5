# What an install puts under its prefix, and the check that a listing holds
# exactly that. Included by the install and package checks.
set(rq_expected_files
  bin/rq4700-teste
  bin/rq4700-enviar
  share/applications/rq4700-teste.desktop
  share/icons/hicolor/32x32/apps/rq4700-teste.png
  share/man/man1/rq4700-teste.1.gz
  share/man/man1/rq4700-enviar.1.gz)
if(WITH_SIM)
  list(APPEND rq_expected_files
    bin/rq4700-sim
    share/man/man1/rq4700-sim.1.gz)
endif()
list(SORT rq_expected_files)

function(rq_check_files what found)
  list(SORT found)
  set(missing ${rq_expected_files})
  if(found)
    list(REMOVE_ITEM missing ${found})
  endif()
  set(unexpected ${found})
  list(REMOVE_ITEM unexpected ${rq_expected_files})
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
