# udt prompt and udt replace end to end: each writes its file with the exact
# bytes of the library's own form and leaves nothing else behind, shows what
# it wrote, refuses a bad request without touching the file, and finds the
# loaded library's folder when --lib-dir is not given.
#   cmake -DUDT=path -DWORK=dir [-DEMULATOR=wine] -P ini_commands.cmake
# Non-ASCII text goes in as \XXXX escapes: wine reads a command line in the
# locale's code page.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(udt expected_status)
  execute_process(COMMAND ${EMULATOR} ${UDT} ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r\n" "\n" out "${out}")
  if(NOT status STREQUAL expected_status)
    message(FATAL_ERROR "udt ${ARGN}: exit status ${status}, expected ${expected_status}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_match text regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${what} does not match '${regex}':\n${text}")
  endif()
endfunction()

function(expect_bytes file hex)
  file(READ ${file} found HEX)
  if(NOT found STREQUAL hex)
    message(FATAL_ERROR "${file} holds\n  ${found}\nexpected\n  ${hex}")
  endif()
endfunction()

# FF FE, then "[prompts]" CR LF and CAPITAL="groß " CR LF in UTF-16LE.
set(prompt_hex "fffe5b00700072006f006d007000740073005d000d000a004300410050004900540041004c003d002200670072006f00df00200022000d000a00")
udt(0 prompt --lib-dir ${WORK} --lang 1031 "gro\\00DF ")
expect_match("${out}" "udt01031\\.ini: wrote \"groß \" \\(\\\\0067\\\\0072\\\\006F\\\\00DF\\\\0020\\)\n$" "prompt's report")
expect_bytes(${WORK}/udt01031.ini ${prompt_hex})
udt(0 prompt --lib-dir ${WORK} --lang 1031)
expect_match("${out}" "udt01031\\.ini \\(UTF-16LE\\): the prompt is \"groß \" " "the prompt shown")

# Replace="‘’" and Substitute="''" in [settings].
set(replace_hex "fffe5b00730065007400740069006e00670073005d000d000a005200650070006c006100630065003d0022001820192022000d000a0053007500620073007400690074007500740065003d0022002700270022000d000a00")
udt(0 replace --lib-dir ${WORK} --set "\\2018\\2019" "''")
expect_bytes(${WORK}/udt_replace.ini ${replace_hex})
udt(0 replace --lib-dir ${WORK})
expect_match("${out}" "udt_replace\\.ini \\(UTF-16LE\\): 2 pairs\n  \"‘\" \\\\2018  ->  \"'\" \\\\0027\n  \"’\" \\\\2019  ->  \"'\" \\\\0027\n$"
  "the pairs shown")

# Refusals leave the files as they were.
udt(2 replace --lib-dir ${WORK} --set "ab" "c")
expect_match("${err}" "REPLACE has 2 UTF-16 units and SUBSTITUTE 1" "the refusal")
string(REPEAT "\\0022" 103 too_long)
string(REPEAT "x" 103 long_enough)
udt(2 replace --lib-dir ${WORK} --set "${too_long}" "${long_enough}")
expect_match("${err}" "REPLACE takes 515 units once written" "the refusal of a long value")
udt(2 prompt --lib-dir ${WORK} --lang 1031 "a\\b")
# 100 quotes take 500 units as escapes, and 12 more pass the 511 the library reads.
string(REPEAT "\\0022" 100 quotes)
udt(2 prompt --lib-dir ${WORK} --lang 1031 "${quotes}xxxxxxxxxxxx")
expect_match("${err}" "the prompt takes 512 units in the file, its escapes included" "the refusal of a long prompt")
expect_bytes(${WORK}/udt_replace.ini ${replace_hex})
expect_bytes(${WORK}/udt01031.ini ${prompt_hex})
file(GLOB left RELATIVE ${WORK} ${WORK}/*)
list(SORT left)
if(NOT left STREQUAL "udt01031.ini;udt_replace.ini")
  message(FATAL_ERROR "the folder holds ${left}, expected only the two files written")
endif()

udt(2 prompt --lib-dir ${WORK})
expect_match("${err}" "prompt needs --lang N" "a prompt without a language")

# Without --lib-dir: the folder of the library this udt loaded.
udt(0 prompt --lang 1033)
expect_match("${out}" "bin[/\\\\]udt01033\\.ini( \\(UTF-16LE\\): the prompt is \"Caps \"|: no such file)"
  "the built library's prompt file")
