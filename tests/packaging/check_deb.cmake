# Builds the Debian package from the build, as `cpack -G DEB` there does (it
# first brings the build up to date), and checks its control fields (the
# dependencies computed from what the programs link against), its contents,
# and what lintian says of it when LINTIAN is given.
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)

file(REMOVE_RECURSE ${WORK})
rq_run(${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK})
file(GLOB deb ${WORK}/*.deb)
list(LENGTH deb count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${WORK}, found [${deb}]")
endif()

rq_run(${DPKG_DEB} --field ${deb} Package Section Depends)
foreach(field IN ITEMS "Package: rq4700-teste\n" "Section: utils\n"
    "libqt6widgets6 \\(>= " "libc6 \\(>= ")
  if(NOT rq_output MATCHES "${field}")
    message(FATAL_ERROR "${deb}: no \"${field}\" in\n${rq_output}")
  endif()
endforeach()

# Everything below /usr, owned by root, and the same files as an install.
rq_run(${DPKG_DEB} --contents ${deb})
string(REPLACE "\n" ";" entries "${rq_output}")
set(found)
foreach(entry IN LISTS entries)
  if(entry STREQUAL "")
    continue()
  endif()
  if(NOT entry MATCHES "^([-d])[rwx-]+ root/root .* \\./(usr/(.*))?$")
    message(FATAL_ERROR "${deb}: unexpected entry: ${entry}")
  endif()
  if(CMAKE_MATCH_1 STREQUAL "-")
    list(APPEND found ${CMAKE_MATCH_3})
  endif()
endforeach()
rq_check_files("in ${deb}" "${found}")

# Nothing but this hint, for its reason: hardening-no-fortify-functions on
# rq4700-enviar, which is built with _FORTIFY_SOURCE like the others, but none
# of whose calls has a size the compiler can check, so no checked function is
# called and lintian cannot tell.
if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} --pedantic -I -E ${deb}
    RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 AND report STREQUAL "")
    message(FATAL_ERROR "lintian failed (${result}):\n${errors}")
  endif()
  rq_check_report("lintian ${deb}" "${report}"
    "hardening-no-fortify-functions [usr/bin/rq4700-enviar]")
else()
  message(STATUS "lintian not run: not installed, or a build without Debian's flags")
endif()
