# Makes the zip from the build, as `cpack --preset windows` does (it first
# brings the build up to date), and checks it as a user gets it: its name
# and files, programs for its processor with no debug sections and of the
# size the documents give, texts that Notepad shows from Windows 7 on, and
# the programs themselves under Wine.

function(rq_fail)
  string(JOIN "" message ${ARGN})
  message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CPACK} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(zip ${WORK}/rq4700-teste-${VERSION}-win${BITS}.zip)
file(GLOB made ${WORK}/*.zip)
if(NOT made STREQUAL zip)
  rq_fail("expected ${zip} alone, cpack made [${made}]")
endif()

# The four files at its top, nothing else.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
list(SORT listing)
if(NOT listing STREQUAL "LEIA-ME.txt;LICENSE;rq4700-enviar.exe;rq4700-teste.exe")
  rq_fail("${zip} holds [${listing}]")
endif()
set(unpacked ${WORK}/unpacked)
file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${unpacked})

if(BITS EQUAL 64)
  set(format pei-x86-64)
else()
  set(format pei-i386)
endif()
foreach(program IN ITEMS rq4700-teste.exe rq4700-enviar.exe)
  execute_process(COMMAND ${OBJDUMP} -h ${unpacked}/${program} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
  if(NOT sections MATCHES "file format ${format}\n")
    rq_fail("${program} is not a ${format} program:\n${sections}")
  endif()
  if(sections MATCHES "\\.debug")
    rq_fail("${program} carries debug sections:\n${sections}")
  endif()
endforeach()

# The window program is as large as the sentence of SIZES says for this
# build, within a tenth either way (in KB of 1024 bytes, as Windows counts).
file(READ ${SIZES} sizes)
string(REGEX REPLACE "[ \t\r\n]+" " " sizes "${sizes}")
if(NOT sizes MATCHES "`rq4700-teste\\.exe` is ([0-9]+) KB in the 64-bit build, ([0-9]+) KB in the 32-bit one")
  rq_fail("${SIZES} has no sentence \"`rq4700-teste.exe` is N KB in the 64-bit build, M KB in the 32-bit one\"")
endif()
if(BITS EQUAL 64)
  set(stated ${CMAKE_MATCH_1})
else()
  set(stated ${CMAKE_MATCH_2})
endif()
file(SIZE ${unpacked}/rq4700-teste.exe bytes)
math(EXPR measured "(${bytes} + 512) / 1024")
math(EXPR least "${stated} * 9 / 10")
math(EXPR most "${stated} * 11 / 10")
if(measured LESS least OR measured GREATER most)
  rq_fail("${SIZES} says rq4700-teste.exe is ${stated} KB in the ${BITS}-bit build, but it is ${measured} KB "
          "(${bytes} bytes): write that in the sentence")
endif()

# A file's bytes as "xx " each: file(READ) without HEX drops carriage
# returns.
function(rq_bytes file variable)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "(..)" "\\1 " hex "${hex}")
  set(${variable} "${hex}" PARENT_SCOPE)
endfunction()

# The licence as the repository has it, with Windows' line ends.
rq_bytes(${LICENSE} license)
string(REPLACE "0a " "0d 0a " license "${license}")
rq_bytes(${unpacked}/LICENSE packed)
if(NOT packed STREQUAL license)
  rq_fail("LICENSE is not the repository's with CR LF line ends:\n${packed}")
endif()

# UTF-8 with its mark, CR LF and nothing else at every line end, for this
# version and processor.
rq_bytes(${unpacked}/LEIA-ME.txt readme)
if(NOT readme MATCHES "^ef bb bf ")
  rq_fail("LEIA-ME.txt does not start with the UTF-8 mark EF BB BF")
endif()
string(REPLACE "0d 0a " "" joined "${readme}")
if(joined MATCHES "0[ad] ")
  rq_fail("LEIA-ME.txt has a line end other than CR LF")
endif()
file(READ ${unpacked}/LEIA-ME.txt readme OFFSET 3)
foreach(wanted IN ITEMS
    "^Teste RQ-4700 ${VERSION} para Windows de ${BITS} bits\n"
    "Testa a comunicação entre o computador"
    "\nFile access denied\\. \\(código 5\\)\n")
  if(NOT readme MATCHES "${wanted}")
    rq_fail("LEIA-ME.txt has no \"${wanted}\":\n${readme}")
  endif()
endforeach()

# The window program from the zip opens its window and ends when it is
# closed; the program without one sends its bytes.
execute_process(COMMAND ${DISPLAY_RUN} ${PROGRAM_WINDOW} Z:${unpacked}/rq4700-teste.exe "EXEMPLO EM KALDRI DIRETO"
  WORKING_DIRECTORY ${unpacked} OUTPUT_VARIABLE seen ERROR_VARIABLE seen)
if(NOT seen STREQUAL "window: EXEMPLO EM KALDRI DIRETO (TForm1)\nended: 0\n")
  rq_fail("rq4700-teste.exe from the zip:\n${seen}")
endif()
execute_process(COMMAND ${RUN} Z:${unpacked}/rq4700-enviar.exe --quieto --porta gaveta.bin gaveta
  WORKING_DIRECTORY ${unpacked} RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
file(READ ${unpacked}/gaveta.bin sent HEX)
if(NOT status EQUAL 0 OR NOT said STREQUAL "" OR NOT sent STREQUAL "1b700096ff")
  rq_fail("rq4700-enviar.exe from the zip ended with ${status}, said \"${said}\" and sent [${sent}]")
endif()
