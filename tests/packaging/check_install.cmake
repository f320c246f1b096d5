# Installs the build into a fresh prefix and checks what landed there: the
# files, the programs' mode, the desktop entry, the icon and the manual pages.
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

# The menu starts the installed program and shows the installed icon.
file(STRINGS ${entry} exec REGEX "^Exec=")
file(STRINGS ${entry} icon REGEX "^Icon=")
if(NOT exec STREQUAL "Exec=rq4700-teste" OR NOT icon STREQUAL "Icon=rq4700-teste")
  message(FATAL_ERROR "${entry} names another program or icon: ${exec}, ${icon}")
endif()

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
