# Converts a sample at punctuation levels 0 and 4 with the bundled English
# data, has espeak-ng speak each to a WAV file with its own punctuation
# reading off, and checks that both are valid RIFF/WAVE files with sound
# and that level 4, which names the punctuation, speaks longer.
#   cmake -DUDT=path -DESPEAK=path-or-NOTFOUND -DWORK=dir -P speak_levels.cmake
if(NOT ESPEAK OR NOT EXISTS "${ESPEAK}")
  message("espeak-ng is not installed (Debian package espeak-ng); test skipped")
  return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(sample "Hello, world! Is it 12:30? Yes; \"quotes\" (and brackets) - 50% off.")

# The size of the data chunk of a RIFF/WAVE file, after checking its form:
# the RIFF head, a PCM fmt chunk, and chunks that add up to the file.
function(wave_data_size file result)
  file(SIZE ${file} size)
  file(READ ${file} head LIMIT 12 HEX)
  if(size LESS 44 OR NOT head MATCHES "^52494646........57415645$")
    message(FATAL_ERROR "${file} is not a RIFF/WAVE file")
  endif()
  set(at 12)
  set(format_found FALSE)
  set(data_size -1)
  while(at LESS size)
    file(READ ${file} chunk OFFSET ${at} LIMIT 8 HEX)
    string(SUBSTRING "${chunk}" 0 8 id)
    string(SUBSTRING "${chunk}" 8 8 le)
    string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" be "${le}")
    math(EXPR length "0x${be}")
    math(EXPR body "${at} + 8")
    if(id STREQUAL "666d7420")  # "fmt "
      file(READ ${file} format OFFSET ${body} LIMIT 2 HEX)
      if(NOT format STREQUAL "0100")
        message(FATAL_ERROR "${file}: the fmt chunk is not PCM (${format})")
      endif()
      set(format_found TRUE)
    elseif(id STREQUAL "64617461")  # "data"
      set(data_size ${length})
    endif()
    math(EXPR at "${body} + ${length} + (${length} % 2)")
  endwhile()
  if(NOT at EQUAL size OR NOT format_found OR data_size LESS 1)
    message(FATAL_ERROR "${file}: chunks end at ${at} of ${size} bytes, fmt found: ${format_found}, data: ${data_size}")
  endif()
  set(${result} ${data_size} PARENT_SCOPE)
endfunction()

foreach(level 0 4)
  execute_process(COMMAND ${UDT} convert --level ${level} --color never "${sample}"
    OUTPUT_FILE ${WORK}/level${level}.txt RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "udt convert --level ${level} failed (${status}): ${err}")
  endif()
  # Without --punct espeak-ng speaks no punctuation of its own.
  execute_process(COMMAND ${ESPEAK} -v en -w ${WORK}/level${level}.wav -f ${WORK}/level${level}.txt
    RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "espeak-ng failed on level ${level} (${status}): ${err}")
  endif()
  wave_data_size(${WORK}/level${level}.wav bytes${level})
  file(READ ${WORK}/level${level}.txt text)
  string(STRIP "${text}" text)
  message(STATUS "level ${level}: ${bytes${level}} bytes of sound for: ${text}")
endforeach()
if(NOT bytes4 GREATER bytes0)
  message(FATAL_ERROR "level 4 gave ${bytes4} bytes of sound, level 0 ${bytes0}: naming the punctuation must speak longer")
endif()
