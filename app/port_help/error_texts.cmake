# Makes the error box's texts from the error table, docs/errors.tsv, when
# the program is built:
#
#   cmake -D DATA=docs/errors.tsv -D SYSTEM=linux|windows -D OUTPUT=FILE -P error_texts.cmake
#
# writes FILE, a C++ header with the likely cause and what to check of each
# code on SYSTEM, in Brazilian Portuguese, as plain text (the backticks that
# mark code in the data go); FILE is left alone when it would not change.
cmake_minimum_required(VERSION 3.25)

set(rq_data ${DATA})
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/error_table_data.cmake)

# A C++ string literal of a text of the data (still encoded).
function(rq_cxx_string text variable)
  string(REPLACE "`" "" text "${text}")
  rq_decode("${text}" text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${variable} "\"${text}\"" PARENT_SCOPE)
endfunction()

rq_read_data()
rq_rows_for(${SYSTEM} keys)
set(rows "")
foreach(key IN LISTS keys)
  rq_cxx_string("${rq_${key}_cause_pt_BR}" cause)
  rq_cxx_string("${rq_${key}_check_pt_BR}" check)
  string(APPEND rows "    {${rq_${key}_code},\n     ${cause},\n     ${check}},\n")
endforeach()
set(header "// Made from docs/errors.tsv by app/port_help/error_texts.cmake, for ${SYSTEM}.
#pragma once

#include \"port_help/error_texts.h\"

namespace rq {

inline constexpr ErrorTexts errorTableRows[] = {
${rows}};

}  // namespace rq
")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL header)
  file(WRITE ${OUTPUT} "${header}")
endif()
