# Unpacks each Debian package of the package check (DEBS) alone, into a tree
# of its own, as dpkg installs it, and checks that it stands alone: its
# files, its program answering from that tree with no file of the other
# packages, every library the program needs present on the system or named
# among its dependencies when the program loads it itself, and for
# rq4700-enviar no Qt anywhere: not among the libraries its program links
# (readelf), nor among those the loader brings in (ldd), nor in what its
# dependencies pull in, followed down through the system's packages.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# The libraries a program without a window may link: the C and C++ run-time
# and udev's; in a build under the sanitizers (SANITIZED), theirs too.
set(allowed_libraries "libc\\.so\\.6" "ld-linux[-a-z0-9_]*\\.so\\.[0-9]+" "libm\\.so\\.6"
  "libstdc\\+\\+\\.so\\.6" "libgcc_s\\.so\\.1" "libudev\\.so\\.1")
if(SANITIZED)
  list(APPEND allowed_libraries "libasan\\.so\\.[0-9]+" "libubsan\\.so\\.[0-9]+")
endif()
list(JOIN allowed_libraries "|" allowed_libraries)

# The names in a relation field: "a (>= 1), b | c:any" -> a;b;c.
function(rq_relation_names field result)
  string(REGEX REPLACE "\\([^)]*\\)" "" field "${field}")
  string(REGEX REPLACE "\\[[^]]*\\]" "" field "${field}")
  string(REGEX REPLACE "[,|]" ";" field "${field}")
  set(names)
  foreach(name IN LISTS field)
    string(STRIP "${name}" name)
    string(REGEX REPLACE ":.*$" "" name "${name}")
    if(NOT name STREQUAL "")
      list(APPEND names ${name})
    endif()
  endforeach()
  set(${result} ${names} PARENT_SCOPE)
endfunction()

# Every package that names pulls in, as the system's installed packages
# depend on one another (Depends and Pre-Depends).
function(rq_dependency_closure names result)
  set(closure)
  set(queue ${names})
  while(queue)
    list(POP_FRONT queue name)
    if(name IN_LIST closure)
      continue()
    endif()
    list(APPEND closure ${name})
    execute_process(COMMAND ${DPKG_QUERY} -W "-f=\${Depends}, \${Pre-Depends}\\n" ${name}
      RESULT_VARIABLE failed OUTPUT_VARIABLE relations ERROR_VARIABLE errors)
    if(failed)
      message(FATAL_ERROR "${name}, a dependency, is not installed here; cannot follow it:\n${errors}")
    endif()
    rq_relation_names("${relations}" more)
    list(APPEND queue ${more})
  endwhile()
  set(${result} ${closure} PARENT_SCOPE)
endfunction()

foreach(package IN LISTS rq_packages)
  file(GLOB deb ${DEBS}/${package}_${VERSION}_*.deb)
  list(LENGTH deb count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package ${package} in ${DEBS}, found [${deb}]")
  endif()
  set(tree ${WORK}/${package})
  rq_run(${DPKG_DEB} -x ${deb} ${tree})
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${tree}/usr ${tree}/*)
  rq_check_files("${package} unpacked in ${tree}" "${found}" "${rq_files_${package}}")

  # Its program, from the tree: the version, on standard output.
  set(program ${tree}/usr/bin/${package})
  rq_run(${program} --version)
  if(NOT rq_output STREQUAL "${package} ${VERSION}\n")
    message(FATAL_ERROR "${program} --version says [${rq_output}]")
  endif()

  # Every library it needs is found.
  rq_run(${LDD} ${program})
  set(loaded "${rq_output}")
  if(loaded MATCHES "not found")
    message(FATAL_ERROR "${program} needs a library that is not there:\n${loaded}")
  endif()
  # A program that loads libudev or CUPS's library itself, when it first
  # lists the ports or uses a print queue, depends on it by name: the loader
  # would not find it otherwise.
  rq_run(${DPKG_DEB} --field ${deb} Depends)
  set(depends "${rq_output}")
  file(STRINGS ${program} udev REGEX "libudev[.]so[.]1" LIMIT_COUNT 1)
  if(udev AND NOT depends MATCHES "(^|, )libudev1 \\(>= 183\\)(,|\n)")
    message(FATAL_ERROR "${program} loads libudev.so.1, but ${package} does not depend on libudev1: ${depends}")
  endif()
  file(STRINGS ${program} cups REGEX "libcups[.]so[.]2" LIMIT_COUNT 1)
  if(cups AND NOT depends MATCHES "(^|, )libcups2 \\(>= 1[.]7\\)(,|\n)")
    message(FATAL_ERROR "${program} loads libcups.so.2, but ${package} does not depend on libcups2: ${depends}")
  endif()
  if(NOT package STREQUAL "rq4700-enviar")
    continue()
  endif()

  # The program without a window sends from its tree alone too.
  rq_run(${program} --porta ${WORK}/beep.bin bipe)
  file(READ ${WORK}/beep.bin sent HEX)
  if(NOT sent STREQUAL "1b07")
    message(FATAL_ERROR "${program} --porta ${WORK}/beep.bin bipe wrote [${sent}], not 1b07")
  endif()

  rq_run(${READELF} -d ${program})
  string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]*\\]" needed "${rq_output}")
  list(TRANSFORM needed REPLACE "^.*\\[(.*)\\]$" "\\1")
  foreach(library IN LISTS needed)
    if(NOT library MATCHES "^(${allowed_libraries})$")
      message(FATAL_ERROR "${program} links ${library}, beyond the C and C++ run-time and udev: [${needed}]")
    endif()
  endforeach()
  if(loaded MATCHES "[Qq]t")
    message(FATAL_ERROR "${program} loads Qt:\n${loaded}")
  endif()

  rq_run(${DPKG_DEB} --field ${deb} Depends Pre-Depends Recommends)
  string(REGEX REPLACE "(^|\n)[A-Za-z-]+:" "," fields "${rq_output}")
  rq_relation_names("${fields}" relations)
  rq_dependency_closure("${relations}" closure)
  foreach(name IN LISTS closure)
    if(name MATCHES "qt")
      message(FATAL_ERROR "${package} pulls in ${name}, of Qt: [${closure}]")
    endif()
  endforeach()
  message(STATUS "${package} pulls in [${closure}]")
endforeach()
