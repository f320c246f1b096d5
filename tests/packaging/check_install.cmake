# Installs the build into a fresh prefix and checks what landed there: the
# files, the programs' mode, the desktop entry, the icons, the software
# centres' entry, the copyright files, the changelogs and the manual pages;
# and each package's part of the install, alone in a prefix of its own.
include(${CMAKE_CURRENT_LIST_DIR}/expected_files.cmake)

file(REMOVE_RECURSE ${WORK})
foreach(package IN LISTS rq_packages)
  string(REGEX REPLACE "^rq4700-" "" component ${package})
  set(prefix ${WORK}/components/${package})
  rq_run(${CMAKE_COMMAND} --install ${BUILD_DIR} --component ${component} --prefix ${prefix})
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
  rq_check_files("component ${component} installed under ${prefix}" "${found}" "${rq_files_${package}}")
endforeach()
file(REMOVE_RECURSE ${WORK}/components)

rq_run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK})

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${WORK} ${WORK}/*)
rq_check_files("installed under ${WORK}" "${found}" "${rq_expected_files}")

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

# The software centres' entry: valid, and naming what the window's package
# holds.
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
foreach(file IN LISTS rq_files_rq4700-teste)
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

# Each package's machine-readable copyright file carries the licence's text
# as LICENSE has it, its empty lines written " ."; its changelog is one entry
# for this version, in its own name.
file(READ ${LICENSE} licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "${LICENSE}: no copyright line and text")
endif()
set(holder "${CMAKE_MATCH_1}")
set(licence_text "${CMAKE_MATCH_2}")

# Compressed as Debian does (gzip -9n: no name, no time, best compression),
# and unpacked to unpacked.
function(rq_unpack_debian_gzip file unpacked)
  file(READ ${file} header HEX LIMIT 10)
  if(NOT header STREQUAL "1f8b0800000000000203")
    message(FATAL_ERROR "${file} is not compressed with gzip -9n: ${header}")
  endif()
  execute_process(COMMAND gzip -dc ${file} OUTPUT_FILE ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(release_timestamps)
foreach(package IN LISTS rq_packages)
  set(copyright ${WORK}/share/doc/${package}/copyright)
  file(READ ${copyright} text)
  if(NOT text MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
      OR NOT text MATCHES "\nUpstream-Name: ${package}\n"
      OR NOT text MATCHES "\nFiles: \\*\nCopyright: ([^\n]+)\nLicense: Expat\n(.*[^\n])\n*$"
      OR NOT CMAKE_MATCH_1 STREQUAL holder)
    message(FATAL_ERROR "${copyright} is not the copyright file of ${package} by ${holder}:\n${text}")
  endif()
  string(REGEX REPLACE "(^|\n) \\.?" "\\1" body "${CMAKE_MATCH_2}")
  if(NOT body STREQUAL licence_text)
    message(FATAL_ERROR "${copyright}: the licence's text differs from ${LICENSE}:\n${body}")
  endif()

  set(changelog ${WORK}/share/doc/${package}/changelog.gz)
  rq_unpack_debian_gzip(${changelog} ${WORK}/changelog-${package})
  rq_run(${DPKG_PARSECHANGELOG} -l ${WORK}/changelog-${package})
  foreach(field IN ITEMS "Source: ${package}" "Version: ${VERSION}" "Distribution: unstable"
      "Maintainer: Torvi <suporte@torvi.example>")
    if(NOT rq_output MATCHES "(^|\n)${field}\n")
      message(FATAL_ERROR "${changelog}: no \"${field}\" in\n${rq_output}")
    endif()
  endforeach()
  if(NOT rq_output MATCHES "\nTimestamp: ([0-9]+)\n")
    message(FATAL_ERROR "${changelog}: no time stamp in\n${rq_output}")
  endif()
  list(APPEND release_timestamps ${CMAKE_MATCH_1})
endforeach()
list(REMOVE_DUPLICATES release_timestamps)
list(LENGTH release_timestamps count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the changelogs give more than one release time: [${release_timestamps}]")
endif()
set(release_timestamp ${release_timestamps})

# PNG signature, then the IHDR chunk with width and height 32.
file(READ ${WORK}/share/icons/hicolor/32x32/apps/rq4700-teste.png header HEX LIMIT 24)
if(NOT header STREQUAL "89504e470d0a1a0a0000000d494844520000002000000020")
  message(FATAL_ERROR "the icon is not a 32 x 32 PNG: ${header}")
endif()

# The manual pages: each program's in English in man1 and in Brazilian
# Portuguese in pt_BR/man1, each dated with the release (the changelog's
# day), in UTF-8 that groff formats without a single warning, and shown by
# man-db's `man -l` as a user's `man` shows it. The pages of the window and
# of the program without one list every text the error box can show, in both
# languages: the texts are the program's own.
set(ENV{SOURCE_DATE_EPOCH} ${release_timestamp})
string(TIMESTAMP release_date "%Y-%m-%d" UTC)
set(headings_en "NAME" "SYNOPSIS" "DESCRIPTION" "OPTIONS" "EXIT STATUS" "SEE ALSO")
set(headings_pt_BR "NOME" "SINOPSE" "DESCRIÇÃO" "OPÇÕES" "STATUS DE SAÍDA" "VEJA TAMBÉM")
set(manual_en "User Commands")
set(manual_pt_BR "Comandos do usuário")
set(box_texts "File not found." "Invalid filename." "Too many open files." "File access denied."
  "Disk full." "I/O error 19." "I/O error 32." "I/O error 105." "I/O error 109." "I/O error 223."
  "I/O error 233." "I/O error 1117." "I/O error 31." "I/O error 10051."
  "I/O error 10054." "I/O error 10060." "I/O error 10061." "I/O error 10065." "I/O error 11001."
  "I/O error 11002.")
set(texts_rq4700-teste ${box_texts} "dialout" "0A 0D 0A")
set(texts_rq4700-enviar ${box_texts} "dialout" "0A 0D 0A" "--porta \"\" recibo")
set(texts_rq4700-sim "[1E] RS: separador de registro, ignorado" "--tcp" "--version")

# The headings of its language, each a line of its own, and the texts it must
# hold. Filled lines are stretched to the margin: one space is as good as two.
function(rq_check_page what page language program)
  string(REGEX REPLACE "([^ \n])  +" "\\1 " page "${page}")
  set(headings ${headings_${language}})
  list(TRANSFORM headings PREPEND "\n")
  list(TRANSFORM headings APPEND "\n")
  foreach(text IN LISTS headings texts_${program})
    string(FIND "${page}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what}: no \"${text}\":\n${page}")
    endif()
  endforeach()
  set(rq_page "${page}" PARENT_SCOPE)
endfunction()

set(programs)
foreach(file IN LISTS rq_expected_files)
  if(NOT file MATCHES "^share/man/(pt_BR/)?man1/(.*)\\.1\\.gz$")
    continue()
  endif()
  set(program ${CMAKE_MATCH_2})
  set(language en)
  if(CMAKE_MATCH_1)
    set(language pt_BR)
  endif()
  list(APPEND programs ${program})
  set(source ${WORK}/${language}-${program}.1)
  rq_unpack_debian_gzip(${WORK}/${file} ${source})

  string(TOUPPER ${program} title)
  file(STRINGS ${source} header ENCODING UTF-8 REGEX "^\\.TH ")
  if(NOT header STREQUAL ".TH ${title} 1 ${release_date} \"rq4700 ${VERSION}\" \"${manual_${language}}\"")
    message(FATAL_ERROR "${file}: not the ${language} page of ${VERSION} of ${release_date}: ${header}")
  endif()

  # groff as told by the page's own coding line (not by the locale), then
  # man as a reader runs it on the installed file.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${GROFF} -k -man -ww -Tutf8 -P-cbou ${source}
    RESULT_VARIABLE result OUTPUT_VARIABLE formatted ERROR_VARIABLE warnings)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff on ${file} (${result}):\n${warnings}")
  endif()
  rq_check_page("${file} as groff formats it" "${formatted}" ${language} ${program})

  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=MANPATH --unset=LANGUAGE --unset=LANG LC_ALL=C.UTF-8
      MANWIDTH=80 ${MAN} -l ${WORK}/${file}
    RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man -l ${file} (${result}):\n${warnings}")
  endif()
  rq_check_page("${file} as man shows it" "${page}" ${language} ${program})
  # Both languages say the same: the same options, codes and bytes. (The
  # brackets, which a CMake list would take for its own, are left out.)
  string(REGEX REPLACE "[][]" " " plain "${rq_page}")
  string(REGEX MATCHALL "--[a-z]+|I/O error [0-9]+\\.|[^0-9A-Za-z][0-9A-F][0-9A-F]( [0-9A-F][0-9A-F])+"
    facts "${plain}")
  list(TRANSFORM facts REPLACE "^[^-I]([0-9A-F])" "\\1")
  list(REMOVE_DUPLICATES facts)
  list(SORT facts)
  set(facts_${language}_${program} "${facts}")
endforeach()
list(REMOVE_DUPLICATES programs)
foreach(program IN LISTS programs)
  if(NOT facts_en_${program} STREQUAL facts_pt_BR_${program})
    message(FATAL_ERROR "${program}(1) says other things in English and in Portuguese:\n"
      "[${facts_en_${program}}]\n[${facts_pt_BR_${program}}]")
  endif()
endforeach()

# `man` finds the Portuguese pages under a Brazilian locale, and the English
# ones under any other, Portugal's included.
foreach(locale IN ITEMS C.UTF-8 en_US.UTF-8 pt_BR.UTF-8 pt_PT.UTF-8 de_DE.UTF-8)
  set(expected)
  foreach(program IN LISTS programs)
    if(locale MATCHES "^pt_BR")
      list(APPEND expected ${WORK}/share/man/pt_BR/man1/${program}.1.gz)
    else()
      list(APPEND expected ${WORK}/share/man/man1/${program}.1.gz)
    endif()
  endforeach()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE --unset=LANG LC_ALL=C.UTF-8
      MANPATH=${WORK}/share/man ${MAN} -L ${locale} -w ${programs}
    RESULT_VARIABLE result OUTPUT_VARIABLE found ERROR_VARIABLE errors)
  string(REGEX REPLACE "\n$" "" found "${found}")
  string(REPLACE "\n" ";" found "${found}")
  if(NOT result EQUAL 0 OR NOT found STREQUAL expected)
    message(FATAL_ERROR "man -L ${locale} -w (${result}) finds [${found}], not [${expected}]\n${errors}")
  endif()
endforeach()
