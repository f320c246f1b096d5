# Installs the build into a fresh prefix and checks what landed there: the
# files, the programs' mode, the desktop entry, the icons, the software
# centres' entry, the copyright file, the changelog and the manual pages.
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)

file(REMOVE_RECURSE ${WORK})
rq_run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK})

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${WORK} ${WORK}/*)
rq_check_files("installed under ${WORK}" "${found}")

foreach(file IN LISTS rq_expected_files)
  if(file MATCHES "^bin/")
    rq_run(test -x ${WORK}/${file})
  endif()
endforeach()

# Hints and warnings count too: a menu entry should come out clean.
set(entry ${WORK}/share/applications/rq4700-teste.desktop)
rq_run(${DESKTOP_FILE_VALIDATE} ${entry})
if(NOT rq_output STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate ${entry}:\n${rq_output}")
endif()

# The menu starts the installed program and shows the installed icon. It
# speaks English by default and Brazilian Portuguese where asked.
file(STRINGS ${entry} exec REGEX "^Exec=")
file(STRINGS ${entry} icon REGEX "^Icon=")
file(STRINGS ${entry} names REGEX "^Name(\\[pt_BR\\])?=")
if(NOT exec STREQUAL "Exec=rq4700-teste" OR NOT icon STREQUAL "Icon=rq4700-teste"
    OR NOT names STREQUAL "Name=RQ-4700 Link Test;Name[pt_BR]=Teste RQ-4700")
  message(FATAL_ERROR "${entry} names another program, icon or name: ${exec}, ${icon}, ${names}")
endif()
foreach(key IN ITEMS GenericName Comment Keywords)
  file(STRINGS ${entry} lines REGEX "^${key}(\\[pt_BR\\])?=.")
  list(LENGTH lines count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "${entry}: not one ${key} in English and one in pt_BR: [${lines}]")
  endif()
endforeach()

# The scalable icon is an SVG picture of the same size, in well-formed XML.
set(svg ${WORK}/share/icons/hicolor/scalable/apps/rq4700-teste.svg)
rq_run(${XMLLINT} --noout ${svg})
file(READ ${svg} picture)
if(NOT picture MATCHES "<svg xmlns=\"http://www.w3.org/2000/svg\"[^>]* viewBox=\"0 0 32 32\"")
  message(FATAL_ERROR "${svg} is no 32 x 32 SVG picture")
endif()

# The software centres' entry: valid, and naming what the install holds.
# Kept hint: cid-maybe-not-rdns, as the vendor's domain is the reserved
# torvi.example, whose top level the validator does not know.
file(GLOB metainfo ${WORK}/share/metainfo/*.metainfo.xml)
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic ${metainfo}
  RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate ${metainfo} (${result}):\n${report}")
endif()
rq_check_report("appstreamcli validate ${metainfo}" "${report}" "cid-maybe-not-rdns")
file(READ ${metainfo} component)
string(REGEX MATCHALL "<binary>[^<]*</binary>" binaries "${component}")
set(expected_binaries)
foreach(file IN LISTS rq_expected_files)
  if(file MATCHES "^bin/(.*)$")
    list(APPEND expected_binaries "<binary>${CMAKE_MATCH_1}</binary>")
  endif()
endforeach()
list(SORT binaries)
list(SORT expected_binaries)
foreach(text IN ITEMS "<launchable type=\"desktop-id\">rq4700-teste.desktop</launchable>"
    "<release version=\"${VERSION}\"" "<metadata_license>MIT</metadata_license>"
    "<project_license>MIT</project_license>" "/docs/linux-window.png</image>")
  string(FIND "${component}" "${text}" at)
  if(at EQUAL -1 OR NOT binaries STREQUAL expected_binaries)
    message(FATAL_ERROR "${metainfo}: no ${text}, or binaries [${binaries}]")
  endif()
endforeach()

# The machine-readable copyright file carries the licence's text as LICENSE
# has it, its empty lines written " .".
set(copyright ${WORK}/share/doc/rq4700-teste/copyright)
file(READ ${copyright} text)
file(READ ${LICENSE} licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "${LICENSE}: no copyright line and text")
endif()
set(holder "${CMAKE_MATCH_1}")
set(licence_text "${CMAKE_MATCH_2}")
if(NOT text MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    OR NOT text MATCHES "\nFiles: \\*\nCopyright: ([^\n]+)\nLicense: Expat\n(.*[^\n])\n*$"
    OR NOT CMAKE_MATCH_1 STREQUAL holder)
  message(FATAL_ERROR "${copyright} is not the copyright file of ${holder}:\n${text}")
endif()
string(REGEX REPLACE "(^|\n) \\.?" "\\1" body "${CMAKE_MATCH_2}")
if(NOT body STREQUAL licence_text)
  message(FATAL_ERROR "${copyright}: the licence's text differs from ${LICENSE}:\n${body}")
endif()

# The changelog, compressed as Debian does (gzip -9n: no name, no time, best
# compression), is one entry for this version.
set(changelog ${WORK}/share/doc/rq4700-teste/changelog.gz)
file(READ ${changelog} header HEX LIMIT 10)
if(NOT header STREQUAL "1f8b0800000000000203")
  message(FATAL_ERROR "${changelog} is not compressed with gzip -9n: ${header}")
endif()
execute_process(COMMAND gzip -dc ${changelog} OUTPUT_FILE ${WORK}/changelog COMMAND_ERROR_IS_FATAL ANY)
rq_run(${DPKG_PARSECHANGELOG} -l ${WORK}/changelog)
foreach(field IN ITEMS "Source: rq4700-teste" "Version: ${VERSION}" "Distribution: unstable"
    "Maintainer: Torvi <suporte@torvi.example>")
  if(NOT rq_output MATCHES "(^|\n)${field}\n")
    message(FATAL_ERROR "${changelog}: no \"${field}\" in\n${rq_output}")
  endif()
endforeach()

# PNG signature, then the IHDR chunk with width and height 32.
file(READ ${WORK}/share/icons/hicolor/32x32/apps/rq4700-teste.png header HEX LIMIT 24)
if(NOT header STREQUAL "89504e470d0a1a0a0000000d494844520000002000000020")
  message(FATAL_ERROR "the icon is not a 32 x 32 PNG: ${header}")
endif()

# Every manual page formats without a single groff warning; the pages of the
# window and of the program without one list every text the error box can show.
foreach(file IN LISTS rq_expected_files)
  if(file MATCHES "^share/man/man1/(.*)\\.1\\.gz$")
    execute_process(
      COMMAND gzip -dc ${WORK}/${file}
      COMMAND ${GROFF} -k -man -ww -Tutf8 -P-cbou
      RESULTS_VARIABLE results OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
    if(NOT results STREQUAL "0;0" OR NOT warnings STREQUAL "")
      message(FATAL_ERROR "${file} (${results}):\n${warnings}")
    endif()
    set(page_${CMAKE_MATCH_1} "${page}")
  endif()
endforeach()
foreach(program IN ITEMS rq4700-teste rq4700-enviar)
  foreach(text IN ITEMS "File not found." "Invalid filename." "Too many open files."
      "File access denied." "Disk full." "I/O error 19." "I/O error 32."
      "I/O error 105." "I/O error 109." "I/O error 223." "I/O error 233." "I/O error 1117."
      "I/O error 123." "I/O error 31." "dialout")
    string(FIND "${page_${program}}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${program}(1) does not mention \"${text}\"")
    endif()
  endforeach()
endforeach()
