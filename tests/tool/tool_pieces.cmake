# A line converted in pieces gives what the whole line gives: udt convert
# with pieces of 16 and of 17 units against the default, which converts
# each line of the text whole, under several settings.
#   cmake -DUDT=path -DDATA=dir -DTEXT=file [-DEMULATOR=wine] -P tool_pieces.cmake
set(settings
  "--level 0"
  "--level 4 --numbers 2"
  "--level 2 --numbers 1"
  "--mode 4 --mark @"
  "--mode 5"
  "--level 5 --custom 031122222311 --numbers 2"
  "--level 4 --items"
  "--level 3 --plain abc --numbers 2"
  "--level 4 --blank a --numbers 2"
  "--level 4 --numbers 2 --positions"
  "--mode 4 --mark @ --items --positions")
function(convert result)
  execute_process(COMMAND ${EMULATOR} ${UDT} convert --data ${DATA} ${ARGN} -f ${TEXT}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "udt convert ${ARGN} failed (${status}): ${err}")
  endif()
  set(${result} "${out}" PARENT_SCOPE)
endfunction()
foreach(setting IN LISTS settings)
  separate_arguments(args UNIX_COMMAND "${setting}")
  convert(whole ${args})
  foreach(piece 16 17)
    convert(pieces ${args} --piece ${piece})
    if(NOT pieces STREQUAL whole)
      message(FATAL_ERROR "${setting}, pieces of ${piece} units:\n${pieces}\nwhole lines:\n${whole}")
    endif()
  endforeach()
endforeach()
