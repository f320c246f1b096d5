# Build-time helper: writes the resource script of the icon MAINICON (named
# RQ_MAINICON in resources.h), a 32 x 32 picture of 16 colours, from the
# window's XPM, so that both systems show one picture made from one source.
# The XPM has one character a pixel, colours as #RRGGBB (at most 15 besides
# black) and None for the transparent parts; the palette has black first,
# then the colours in the XPM's order.
#
#   cmake -DXPM=mainicon.xpm -DRC=mainicon.rc -P xpm_to_icon_rc.cmake
#
# The icon goes out as the raw data of its two resources, the image and the
# group entry that names it, in 16-bit words: binary data that a resource
# script can hold and a CMake script can write.
cmake_minimum_required(VERSION 3.25)

function(rq_fail message)
  message(FATAL_ERROR "${XPM}: ${message}")
endfunction()

# Appends value to the list bytes as size bytes, least significant first.
macro(rq_append_le value size)
  math(EXPR rq_last "${size} - 1")
  foreach(rq_shift RANGE 0 ${rq_last})
    math(EXPR rq_byte "(${value} >> (8 * ${rq_shift})) & 255" OUTPUT_FORMAT HEXADECIMAL)
    list(APPEND bytes ${rq_byte})
  endforeach()
endmacro()

# The bytes in ARGN as comma-separated 16-bit words, twelve to a line.
function(rq_words out_var)
  set(words "")
  list(LENGTH ARGN count)
  math(EXPR last "${count} - 2")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET ARGN ${i} low)
    list(GET ARGN ${j} high)
    math(EXPR word "${low} | (${high} << 8)" OUTPUT_FORMAT HEXADECIMAL)
    if(i GREATER 0)
      math(EXPR column "${i} % 24")
      if(column EQUAL 0)
        string(APPEND words ",\n")
      else()
        string(APPEND words ", ")
      endif()
    endif()
    string(APPEND words "${word}")
  endforeach()
  set(${out_var} "${words}" PARENT_SCOPE)
endfunction()

file(READ "${XPM}" xpm_text)
if(xpm_text MATCHES ";[^\n]*\"")
  rq_fail("a ';' in a quoted row")
endif()
string(REGEX MATCHALL "\"[^\"]*\"" quoted "${xpm_text}")
set(rows)
foreach(item IN LISTS quoted)
  string(REGEX REPLACE "^\"(.*)\"$" "\\1" item "${item}")
  list(APPEND rows "${item}")
endforeach()

list(POP_FRONT rows values)
if(NOT values MATCHES "^32 32 ([0-9]+) 1$")
  rq_fail("not 32 x 32 pixels of one character each: '${values}'")
endif()
set(colour_count ${CMAKE_MATCH_1})

# Colour 0 is black, the colour under every transparent pixel (drawn through
# the mask, black changes nothing); black pixels of the XPM use it too.
set(palette 000000)
set(transparent "")
foreach(i RANGE 1 ${colour_count})
  list(POP_FRONT rows entry)
  if(entry MATCHES "^(.) c None$")
    set(transparent "${CMAKE_MATCH_1}")
  elseif(entry MATCHES "^(.) c #([0-9A-Fa-f][0-9A-Fa-f])([0-9A-Fa-f][0-9A-Fa-f])([0-9A-Fa-f][0-9A-Fa-f])$")
    string(HEX "${CMAKE_MATCH_1}" key)
    # Blue, green, red, as the palette of a bitmap has them.
    string(TOUPPER "${CMAKE_MATCH_4}${CMAKE_MATCH_3}${CMAKE_MATCH_2}" colour)
    if(colour STREQUAL 000000)
      set(index_of_${key} 0)
    else()
      list(LENGTH palette index_of_${key})
      list(APPEND palette ${colour})
    endif()
  else()
    rq_fail("colour '${entry}' is neither #RRGGBB nor None")
  endif()
endforeach()
list(LENGTH palette used)
if(used GREATER 16)
  rq_fail("${used} colours, more than 16")
endif()
while(used LESS 16)
  list(APPEND palette 000000)
  math(EXPR used "${used} + 1")
endwhile()

list(LENGTH rows row_count)
if(NOT row_count EQUAL 32)
  rq_fail("${row_count} rows of pixels, not 32")
endif()

# The image: a BITMAPINFOHEADER (the height counts the colour rows and the
# mask rows), the palette, the colour rows bottom up with two pixels a byte,
# then the mask rows bottom up with one bit a pixel, 1 where transparent.
set(bytes)
foreach(field IN ITEMS "40 4" "32 4" "64 4" "1 2" "4 2" "0 4" "640 4" "0 4" "0 4" "0 4" "0 4")
  separate_arguments(field)
  rq_append_le(${field})
endforeach()
foreach(colour IN LISTS palette)
  foreach(offset 0 2 4)
    string(SUBSTRING "${colour}" ${offset} 2 component)
    list(APPEND bytes 0x${component})
  endforeach()
  list(APPEND bytes 0x00)
endforeach()

list(REVERSE rows)
set(mask)
foreach(row IN LISTS rows)
  string(LENGTH "${row}" row_length)
  if(NOT row_length EQUAL 32)
    rq_fail("a row of ${row_length} pixels: '${row}'")
  endif()
  set(mask_bits 0)
  foreach(x RANGE 0 31)
    string(SUBSTRING "${row}" ${x} 1 pixel)
    if(pixel STREQUAL transparent)
      set(index 0)
      math(EXPR mask_bits "${mask_bits} | (1 << (31 - ${x}))")
    else()
      string(HEX "${pixel}" key)
      if(NOT DEFINED index_of_${key})
        rq_fail("pixel '${pixel}' has no colour")
      endif()
      set(index ${index_of_${key}})
    endif()
    math(EXPR odd "${x} % 2")
    if(odd)
      math(EXPR byte "(${left} << 4) | ${index}" OUTPUT_FORMAT HEXADECIMAL)
      list(APPEND bytes ${byte})
    else()
      set(left ${index})
    endif()
  endforeach()
  foreach(shift 24 16 8 0)
    math(EXPR byte "(${mask_bits} >> ${shift}) & 255" OUTPUT_FORMAT HEXADECIMAL)
    list(APPEND mask ${byte})
  endforeach()
endforeach()
list(APPEND bytes ${mask})
list(LENGTH bytes image_size)
rq_words(image_words ${bytes})

# The group: reserved, type 1 (icons), one image; the image's width, height,
# colour count, reserved, planes, bits a pixel, size in bytes and id.
set(image_id 1)
set(bytes)
foreach(field IN ITEMS "0 2" "1 2" "1 2" "32 1" "32 1" "16 1" "0 1" "1 2" "4 2" "${image_size} 4" "${image_id} 2")
  separate_arguments(field)
  rq_append_le(${field})
endforeach()
rq_words(group_words ${bytes})

file(WRITE "${RC}"
  "// Made from ${XPM} at build time; not to be edited.\n"
  "// The image (type 3, RT_ICON), then MAINICON (type 14, RT_GROUP_ICON).\n"
  "#include \"win32/resources.h\"\n\n"
  "${image_id} 3\nBEGIN\n${image_words}\nEND\n\n"
  "RQ_MAINICON 14\nBEGIN\n${group_words}\nEND\n")
