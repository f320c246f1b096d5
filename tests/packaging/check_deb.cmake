# Builds the Debian packages from the build, as `cpack -G DEB` there does (it
# first brings the build up to date), and checks each one's control fields
# (the dependencies computed from what its program links against), its
# contents, and what lintian says of them when LINTIAN is given. The
# packages stay in WORK for the check of each one alone.
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)

file(REMOVE_RECURSE ${WORK})
rq_run(${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK})
file(GLOB made RELATIVE ${WORK} ${WORK}/*.deb)
rq_run(${DPKG} --print-architecture)
string(STRIP "${rq_output}" architecture)
set(expected)
foreach(package IN LISTS rq_packages)
  list(APPEND expected ${package}_${VERSION}_${architecture}.deb)
endforeach()
list(SORT made)
list(SORT expected)
if(NOT made STREQUAL expected)
  message(FATAL_ERROR "expected the packages [${expected}] in ${WORK}, found [${made}]")
endif()

# The fields each package must have (regular expressions), and the packages
# it must not name in any relation: the window needs Qt's widgets and udev
# (its port list), the virtual printer Qt's drawing, and the command line no
# Qt at all; both the window and the command line CUPS's library (the print
# queues).
set(recommends "rq4700-enviar, rq4700-sim")
if(NOT WITH_SIM)
  set(recommends rq4700-enviar)
endif()
set(fields_rq4700-teste "\nDepends: [^\n]*libqt6widgets6 \\(>= " "\nDepends: [^\n]*libudev1 \\(>= "
  "\nDepends: [^\n]*libcups2 \\(>= "
  "\nRecommends: ${recommends}\n")
set(fields_rq4700-enviar "\nDepends: [^\n]*libc6 \\(>= " "\nDepends: [^\n]*libcups2 \\(>= ")
set(fields_rq4700-sim "\nDepends: [^\n]*libqt6gui6 \\(>= ")
# What each description must mention: the network names where the package
# reaches or plays a network printer.
set(mentions "tcp://HOST" "A.B.C.D:PORTA")

foreach(package IN LISTS rq_packages)
  set(deb ${WORK}/${package}_${VERSION}_${architecture}.deb)
  rq_run(${DPKG_DEB} --field ${deb})
  set(control "\n${rq_output}")
  foreach(field IN ITEMS "\nPackage: ${package}\n" "\nVersion: ${VERSION}\n" "\nSection: utils\n"
      "\nPriority: optional\n" "\nMaintainer: Torvi <suporte@torvi.example>\n"
      ${fields_${package}})
    if(NOT control MATCHES "${field}")
      message(FATAL_ERROR "${deb}: no \"${field}\" in\n${control}")
    endif()
  endforeach()
  foreach(text IN LISTS mentions)
    string(FIND "${control}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${deb}: the description does not mention ${text}:\n${control}")
    endif()
  endforeach()
  if(package STREQUAL "rq4700-enviar" AND control MATCHES "\n(Pre-Depends|Depends|Recommends|Suggests): [^\n]*qt")
    message(FATAL_ERROR "${deb} names Qt among its relations:\n${control}")
  endif()

  # Everything below /usr, owned by root, and the same files as the
  # package's part of an install.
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
  rq_check_files("in ${deb}" "${found}" "${rq_files_${package}}")
endforeach()

# Nothing but this hint, for its reason: hardening-no-fortify-functions on
# rq4700-enviar, which is built with _FORTIFY_SOURCE like the others, but
# whose calls may all be of sizes the compiler cannot check, so that no
# checked function is called and lintian cannot tell.
if(LINTIAN)
  file(GLOB debs ${WORK}/*.deb)
  execute_process(COMMAND ${LINTIAN} --pedantic -I -E ${debs}
    RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 AND report STREQUAL "")
    message(FATAL_ERROR "lintian failed (${result}):\n${errors}")
  endif()
  rq_check_report("lintian ${debs}" "${report}"
    "rq4700-enviar: hardening-no-fortify-functions [usr/bin/rq4700-enviar]")
else()
  message(STATUS "lintian not run: not installed, or a build without Debian's flags")
endif()
