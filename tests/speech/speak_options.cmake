# The engine reader's options as a listener hears them: an English sentence
# with emoji (runs of a skin-tone sequence and of one emoji) and one with runs
# of one punctuation mark and a grouped number are converted at level 4 with
# the bundled data, the options off and then on (--code-points --repeats 4
# --numbers-in-context), and spoken by espeak-ng; with the options on each
# sentence must take less time to say, as sox measures the two WAV files.
# The letters, digits and the blank are the plain characters, so that the
# emoji are named rather than passed through.
#   cmake -DUDT=path -DESPEAK=path-or-NOTFOUND -DSOX=path-or-NOTFOUND -DDATA=dir
#         -DWORK=dir -P speak_options.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ESPEAK OR NOT EXISTS "${ESPEAK}")
  message("espeak-ng is not installed (Debian package espeak-ng); test skipped")
  return()
endif()
if(NOT SOX OR NOT EXISTS "${SOX}")
  message("sox is not installed (Debian package sox); test skipped")
  return()
endif()
if(NOT EXISTS "${DATA}/Seq01033.udt")
  message("the bundled data has no companion file Seq01033.udt (no sequences or texts yet); test skipped")
  return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(plain "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ")
set(sentences
  "Great job 👍🏽👍🏽👍🏽👍🏽 and thanks 😀😀😀😀😀"
  "Wait!!!!!!!! Really???????? It costs 1,000,000 dollars.")

# The seconds of sound espeak-ng makes of the converted sentence.
function(spoken_seconds sentence name options result)
  execute_process(COMMAND ${UDT} convert --data ${DATA} --level 4 --plain "${plain}" --color never
                          ${options} "${sentence}"
    OUTPUT_FILE ${WORK}/${name}.txt RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "udt convert ${options} failed (${status}): ${err}")
  endif()
  execute_process(COMMAND ${ESPEAK} -v en -w ${WORK}/${name}.wav -f ${WORK}/${name}.txt
    RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "espeak-ng failed on ${name} (${status}): ${err}")
  endif()
  execute_process(COMMAND ${SOX} --i -D ${WORK}/${name}.wav
    RESULT_VARIABLE status OUTPUT_VARIABLE seconds ERROR_VARIABLE err)
  string(STRIP "${seconds}" seconds)
  if(NOT status EQUAL 0 OR NOT seconds MATCHES "^[0-9]+(\\.[0-9]+)?$")
    message(FATAL_ERROR "sox could not measure ${WORK}/${name}.wav (${status}): ${seconds}${err}")
  endif()
  file(READ ${WORK}/${name}.txt text)
  string(STRIP "${text}" text)
  message(STATUS "${name}: ${seconds} s for: ${text}")
  set(${result} ${seconds} PARENT_SCOPE)
endfunction()

set(i 0)
foreach(sentence IN LISTS sentences)
  math(EXPR i "${i} + 1")
  spoken_seconds("${sentence}" sentence${i}_off "" off)
  spoken_seconds("${sentence}" sentence${i}_on "--code-points;--repeats;4;--numbers-in-context" on)
  # CMake compares whole numbers: milliseconds.
  string(REGEX REPLACE "^([0-9]+)\\.?([0-9]?[0-9]?[0-9]?).*$" "\\1;\\2" off_parts "${off}")
  string(REGEX REPLACE "^([0-9]+)\\.?([0-9]?[0-9]?[0-9]?).*$" "\\1;\\2" on_parts "${on}")
  foreach(which off on)
    list(GET ${which}_parts 0 whole)
    list(LENGTH ${which}_parts n)
    set(fraction "")
    if(n GREATER 1)
      list(GET ${which}_parts 1 fraction)
    endif()
    string(APPEND fraction "000")
    string(SUBSTRING "${fraction}" 0 3 fraction)
    math(EXPR ${which}_ms "${whole} * 1000 + 1${fraction} - 1000")
  endforeach()
  if(NOT on_ms LESS off_ms)
    message(FATAL_ERROR "'${sentence}': ${on_ms} ms with the options on, ${off_ms} ms off: the options must make it shorter")
  endif()
endforeach()
