# The error table is written once, in docs/errors.tsv; each document that
# shows it holds a copy, checked here whole against the data:
#   docs/guia.md                            Markdown, both systems, Portuguese
#   packaging/man/en/rq4700-{teste,enviar}.1.in     roff, Linux, English
#   packaging/man/pt_BR/rq4700-{teste,enviar}.1.in  roff, Linux, Portuguese
#   packaging/windows/LEIA-ME.txt.in        plain text, Windows, Portuguese
# The copies are kept in the sources so that each document reads whole where
# it is written, and the Windows build needs no step of its own.
#
#   cmake -D SOURCE_DIR=. -D WRITE=ON -P tests/docs/error_tables.cmake
# writes every copy anew from the data. As a test (no WRITE) it also formats
# the manual pages with GROFF, when given, and reads the table there as a
# reader sees it, and checks BUILT_LEIA_ME, when given (the LEIA-ME.txt of a
# Windows build, with its byte order mark and CR LF line ends).
cmake_minimum_required(VERSION 3.25)

set(rq_data ${SOURCE_DIR}/docs/errors.tsv)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/error_table_data.cmake)
set(rq_code_word_en code)
set(rq_code_word_pt_BR código)

# Every code the port can give has its row.
function(rq_check_codes)
  set(header ${SOURCE_DIR}/port/include/port/error_codes.h)
  file(STRINGS ${header} definitions REGEX "^constexpr int [A-Za-z]+ = [0-9]+;")
  if(NOT definitions)
    rq_fail("${header}: no codes found")
  endif()
  foreach(definition IN LISTS definitions)
    string(REGEX REPLACE "^constexpr int ([A-Za-z]+) = ([0-9]+);.*" "\\1;\\2" name_code "${definition}")
    list(GET name_code 0 name)
    list(GET name_code 1 code)
    if(NOT code IN_LIST rq_keys AND NOT "${code}-linux" IN_LIST rq_keys AND NOT "${code}-windows" IN_LIST rq_keys)
      rq_fail("${rq_data}: no row for code ${code} (${name} in ${header})")
    endif()
  endforeach()
endfunction()

# A text rewritten part by part: the plain parts by the function plain_step,
# the code (between backticks) by code_step; each takes a part and the
# variable to set.
function(rq_rewrite_parts text plain_step code_step variable)
  string(REPLACE "`" ";" parts "${text}")
  list(LENGTH parts count)
  math(EXPR last "${count} - 1")
  set(result "")
  foreach(index RANGE ${last})
    list(GET parts ${index} part)
    math(EXPR odd "${index} % 2")
    if(odd)
      cmake_language(CALL ${code_step} "${part}" part)
    else()
      cmake_language(CALL ${plain_step} "${part}" part)
    endif()
    string(APPEND result "${part}")
  endforeach()
  set(${variable} "${result}" PARENT_SCOPE)
endfunction()

function(rq_unchanged part variable)
  set(${variable} "${part}" PARENT_SCOPE)
endfunction()

function(rq_plain_text text variable)
  string(REPLACE "`" "" text "${text}")
  string(REPLACE "${rq_fixed_space}" " " text "${text}")
  rq_decode("${text}" text)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# A roff text line: code in bold, with minus signs and spaces that do not
# break; a backslash is written \e.
function(rq_roff_plain part variable)
  string(REPLACE "${rq_backslash}" "\\e" part "${part}")
  set(${variable} "${part}" PARENT_SCOPE)
endfunction()

function(rq_roff_code part variable)
  rq_roff_plain("${part}" part)
  string(REPLACE "-" "\\-" part "${part}")
  string(REPLACE " " "\\ " part "${part}")
  set(${variable} "\\fB${part}\\fR" PARENT_SCOPE)
endfunction()

function(rq_roff_text text variable)
  rq_rewrite_parts("${text}" rq_roff_plain rq_roff_code line)
  rq_decode("${line}" line)
  set(${variable} "${line}" PARENT_SCOPE)
endfunction()

# A Markdown table's cell: code stays code; | would end the cell.
function(rq_markdown_text text variable)
  string(REPLACE "|" "\\|" text "${text}")
  rq_decode("${text}" text)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# The box's first line, with the code where the line does not show it.
function(rq_heading key code_word variable)
  set(heading "${rq_${key}_first_line}")
  if(NOT heading MATCHES "^I/O error ")
    string(APPEND heading " (${code_word} ${rq_${key}_code})")
  endif()
  set(${variable} "${heading}" PARENT_SCOPE)
endfunction()

# Each document's table, as it must read there.
function(rq_render_markdown variable)
  rq_rows_for(all keys)
  set(system_both "ambos")
  set(system_linux "Linux")
  set(system_windows "Windows")
  set(table "| A caixa diz | código | sistema | causa provável | o que fazer |\n|---|---|---|---|---|\n")
  foreach(key IN LISTS keys)
    rq_markdown_text("${rq_${key}_cause_pt_BR}" cause)
    rq_markdown_text("${rq_${key}_check_pt_BR}" check)
    string(APPEND table "| ${rq_${key}_first_line} | ${rq_${key}_code} | ${system_${rq_${key}_system}} "
      "| ${cause} | ${check} |\n")
  endforeach()
  set(${variable} "${table}" PARENT_SCOPE)
endfunction()

function(rq_render_roff language variable)
  rq_rows_for(linux keys)
  set(table "")
  foreach(key IN LISTS keys)
    rq_heading(${key} ${rq_code_word_${language}} heading)
    if(heading MATCHES "^(.*\\.) (\\(.*\\))$")
      set(tag ".BR \"${CMAKE_MATCH_1}\" \" ${CMAKE_MATCH_2}\"")
    else()
      set(tag ".B \"${heading}\"")
    endif()
    rq_roff_text("${rq_${key}_cause_${language}}" cause)
    rq_roff_text("${rq_${key}_check_${language}}" check)
    string(APPEND table ".TP\n${tag}\n${cause}\n.br\n${check}\n")
  endforeach()
  set(${variable} "${table}" PARENT_SCOPE)
endfunction()

# A text's width in characters (string(LENGTH) counts bytes): its bytes
# less those that continue a UTF-8 character.
function(rq_width text variable)
  string(HEX "${text}" hex)
  string(REGEX MATCHALL "[0-9a-f][0-9a-f]" bytes "${hex}")
  list(LENGTH bytes width)
  list(FILTER bytes INCLUDE REGEX "^[89ab]")
  list(LENGTH bytes continuing)
  math(EXPR width "${width} - ${continuing}")
  set(${variable} ${width} PARENT_SCOPE)
endfunction()

# Lines of at most 76 characters, each indented by four spaces; code is
# never broken across lines.
function(rq_fixed_spaces part variable)
  string(REPLACE " " "${rq_fixed_space}" part "${part}")
  set(${variable} "${part}" PARENT_SCOPE)
endfunction()

function(rq_wrap text variable)
  rq_rewrite_parts("${text}" rq_unchanged rq_fixed_spaces joined)
  string(REPLACE " " ";" words "${joined}")
  set(lines "")
  set(line "")
  foreach(word IN LISTS words)
    rq_plain_text("${word}" shown)
    rq_plain_text("${line}" shown_line)
    rq_width("${shown_line} ${shown}" length)
    if(line STREQUAL "")
      set(line "    ${word}")
    elseif(length GREATER 76)
      string(APPEND lines "${line}\n")
      set(line "    ${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  string(APPEND lines "${line}\n")
  rq_plain_text("${lines}" lines)
  set(${variable} "${lines}" PARENT_SCOPE)
endfunction()

function(rq_render_text variable)
  rq_rows_for(windows keys)
  set(table "")
  foreach(key IN LISTS keys)
    rq_heading(${key} ${rq_code_word_pt_BR} heading)
    rq_wrap("${rq_${key}_cause_pt_BR}" cause)
    rq_wrap("${rq_${key}_check_pt_BR}" check)
    string(APPEND table "${heading}\n${cause}${check}")
  endforeach()
  set(${variable} "${table}" PARENT_SCOPE)
endfunction()

# What a reader of a manual page sees of each row: its heading, cause and
# check, one space between words (still encoded: a list of rows).
function(rq_render_read language variable)
  rq_rows_for(linux keys)
  set(rows)
  foreach(key IN LISTS keys)
    rq_heading(${key} ${rq_code_word_${language}} heading)
    string(REPLACE "`" "" cause "${rq_${key}_cause_${language}}")
    string(REPLACE "`" "" check "${rq_${key}_check_${language}}")
    list(APPEND rows "${heading} ${cause} ${check}")
  endforeach()
  set(${variable} "${rows}" PARENT_SCOPE)
endfunction()

# The copy in a document: between its marker lines (Markdown, roff), or,
# in plain text, from the first line that starts with a box's first line to
# the first empty line after it, or to the end. Sets rq_before, rq_table and rq_after.
function(rq_find_table document text begin end)
  if(begin STREQUAL "")
    set(first -1)
    foreach(key IN LISTS rq_keys)
      string(FIND "${text}" "\n${rq_${key}_first_line}" at)
      if(at GREATER -1 AND (first EQUAL -1 OR at LESS first))
        set(first ${at})
      endif()
    endforeach()
    if(first EQUAL -1)
      rq_fail("${document}: no line starts with a first line of the error box")
    endif()
    math(EXPR start "${first} + 1")
    string(SUBSTRING "${text}" ${start} -1 rest)
    string(FIND "${rest}" "\n\n" stop)
    if(stop EQUAL -1)
      string(LENGTH "${text}" stop)
    else()
      math(EXPR stop "${start} + ${stop} + 1")
    endif()
  else()
    foreach(marker IN ITEMS begin end)
      string(FIND "${text}" "${${marker}}\n" at_${marker})
      string(FIND "${text}" "${${marker}}\n" again REVERSE)
      if(at_${marker} EQUAL -1 OR NOT again EQUAL at_${marker})
        rq_fail("${document}: not one line \"${${marker}}\"")
      endif()
    endforeach()
    string(LENGTH "${begin}\n" begin_length)
    math(EXPR start "${at_begin} + ${begin_length}")
    set(stop ${at_end})
    if(stop LESS start)
      rq_fail("${document}: \"${end}\" comes before \"${begin}\"")
    endif()
  endif()
  math(EXPR length "${stop} - ${start}")
  string(SUBSTRING "${text}" 0 ${start} before)
  string(SUBSTRING "${text}" ${start} ${length} table)
  string(SUBSTRING "${text}" ${stop} -1 after)
  set(rq_before "${before}" PARENT_SCOPE)
  set(rq_table "${table}" PARENT_SCOPE)
  set(rq_after "${after}" PARENT_SCOPE)
endfunction()

# Compares a document's table with the data's, naming the lines that differ.
function(rq_compare document found expected)
  if(found STREQUAL expected)
    return()
  endif()
  string(MAKE_C_IDENTIFIER "${document}" name)
  file(MAKE_DIRECTORY ${WORK})
  file(WRITE ${WORK}/${name}.expected "${expected}")
  file(WRITE ${WORK}/${name}.found "${found}")
  execute_process(COMMAND diff -u --label "${rq_data}" --label "${document}"
    ${WORK}/${name}.expected ${WORK}/${name}.found OUTPUT_VARIABLE difference)
  message(NOTICE "${difference}")
  rq_fail("${document}: its error table is not the one of ${rq_data} (the lines above, - the data's, "
    "+ the document's; cmake -D SOURCE_DIR=${SOURCE_DIR} -D WRITE=ON -P ${CMAKE_CURRENT_LIST_FILE} "
    "writes it anew)")
endfunction()

rq_read_data()
rq_check_codes()
rq_render_markdown(rq_markdown)
rq_render_roff(en rq_roff_en)
rq_render_roff(pt_BR rq_roff_pt_BR)
rq_render_text(rq_text)

set(rq_markdown_begin "<!-- The error table, from docs/errors.tsv: tests/docs/error_tables.cmake writes it. -->")
set(rq_markdown_end "<!-- End of the error table. -->")
set(rq_roff_begin ".\\\" The error table, from docs/errors.tsv: tests/docs/error_tables.cmake writes it.")
set(rq_roff_end ".\\\" End of the error table.")

set(rq_documents
  "docs/guia.md|markdown|markdown"
  "packaging/man/en/rq4700-teste.1.in|roff_en|roff"
  "packaging/man/en/rq4700-enviar.1.in|roff_en|roff"
  "packaging/man/pt_BR/rq4700-teste.1.in|roff_pt_BR|roff"
  "packaging/man/pt_BR/rq4700-enviar.1.in|roff_pt_BR|roff"
  "packaging/windows/LEIA-ME.txt.in|text|")
foreach(entry IN LISTS rq_documents)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 document)
  list(GET entry 1 table)
  list(GET entry 2 markers)
  set(begin "")
  set(end "")
  if(markers)
    set(begin "${rq_${markers}_begin}")
    set(end "${rq_${markers}_end}")
  endif()
  set(path ${SOURCE_DIR}/${document})
  file(READ ${path} text)
  rq_find_table(${path} "${text}" "${begin}" "${end}")
  if(WRITE)
    if(NOT rq_table STREQUAL rq_${table})
      file(WRITE ${path} "${rq_before}${rq_${table}}${rq_after}")
      message(STATUS "Wrote the error table of ${document}")
    endif()
  else()
    rq_compare(${path} "${rq_table}" "${rq_${table}}")
  endif()
endforeach()
if(WRITE)
  return()
endif()

# The manual pages as a reader sees them: formatted without a warning, the
# table read from its first row to its last exactly as the data has it.
if(GROFF)
  rq_render_read(en rq_read_en)
  rq_render_read(pt_BR rq_read_pt_BR)
  set(PROJECT_VERSION 0.0.0)
  set(RQ_RELEASE_DATE 2000-01-01)
  set(RQ_WITH_SIM 1)
  file(MAKE_DIRECTORY ${WORK})
  foreach(language IN ITEMS en pt_BR)
    foreach(program IN ITEMS rq4700-teste rq4700-enviar)
      set(source ${SOURCE_DIR}/packaging/man/${language}/${program}.1.in)
      set(page ${WORK}/${language}-${program}.1)
      configure_file(${source} ${page} @ONLY)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${GROFF} -k -man -ww -Tutf8 -P-cbou -rLL=1000n ${page}
        RESULT_VARIABLE result OUTPUT_VARIABLE formatted ERROR_VARIABLE warnings)
      if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
        rq_fail("groff on ${source} (${result}):\n${warnings}")
      endif()
      string(REGEX REPLACE "[ \n]+" " " formatted "${formatted}")
      list(JOIN rq_read_${language} " " table)
      rq_decode("${table}" table)
      string(FIND "${formatted}" "${table}" at)
      if(at GREATER -1)
        continue()
      endif()
      foreach(row IN LISTS rq_read_${language})
        rq_decode("${row}" row)
        string(FIND "${formatted}" "${row}" at)
        if(at EQUAL -1)
          rq_fail("${source}: formatted, the page does not read this row of ${rq_data}:\n${row}")
        endif()
      endforeach()
      rq_fail("${source}: formatted, the page reads every row of ${rq_data}, but not in one piece "
        "and in order")
    endforeach()
  endforeach()
endif()

# The LEIA-ME.txt of a Windows build: the same table, in its CR LF lines.
if(BUILT_LEIA_ME)
  file(READ ${BUILT_LEIA_ME} bytes HEX LIMIT 3)
  if(NOT bytes STREQUAL "efbbbf")
    rq_fail("${BUILT_LEIA_ME}: no UTF-8 byte order mark")
  endif()
  file(READ ${BUILT_LEIA_ME} text OFFSET 3)
  string(REPLACE "\r\n" "\n" text "${text}")
  rq_find_table(${BUILT_LEIA_ME} "${text}" "" "")
  rq_compare(${BUILT_LEIA_ME} "${rq_table}" "${rq_text}")
endif()
