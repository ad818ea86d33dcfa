# Each shared library holds only its own face and the core: NRV_UDT defines
# none of the engine's entry points (the nrv_ names), and nrv_udt_engine none
# of the symbols of the nine exports' face (their state, Init and Close,
# their settings and plans) nor the nine names themselves.
#   cmake -DNM=nm -DEXPORTS_LIBRARY=... -DENGINE_LIBRARY=... -DEXPORTS_FACE=archive -P faces.cmake
cmake_minimum_required(VERSION 3.25)
function(defined_symbols file result)
  execute_process(COMMAND ${NM} --defined-only ${file} RESULT_VARIABLE status OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} ${file} failed (${status}): ${err}")
  endif()
  set(symbols)
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    # Code and data, local or global: "address type name".
    if(line MATCHES "^[0-9a-fA-F]+ [tTdDbBrR] (.+)$")
      list(APPEND symbols "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${result} ${symbols} PARENT_SCOPE)
endfunction()

defined_symbols(${EXPORTS_LIBRARY} in_exports)
defined_symbols(${ENGINE_LIBRARY} in_engine)
defined_symbols(${EXPORTS_FACE} face)
set(faults)
foreach(symbol IN LISTS in_exports)
  if(symbol MATCHES "^nrv_")
    list(APPEND faults "NRV_UDT holds the engine's ${symbol}")
  endif()
endforeach()
# Only the face's own symbols count: the constants of the standard headers
# and a sanitizer's module constructors stand in every object alike.
set(nine Close CreateUDTString GetNumbers GetPunctuation Init SetCharacterRanges
  SetCustomPunctuation SetNumbers SetPunctuation)
list(APPEND face ${nine})
foreach(symbol IN LISTS face)
  if(NOT symbol MATCHES "^_ZN[A-Z]*3nrv" AND NOT symbol IN_LIST nine)
    continue()
  endif()
  if(symbol IN_LIST in_engine)
    list(APPEND faults "nrv_udt_engine holds the nine exports' ${symbol}")
  endif()
endforeach()
list(LENGTH face face_count)
if(face_count LESS 20)
  list(APPEND faults "the nine exports' face defines only ${face_count} symbols: is it the archive?")
endif()
if(faults)
  list(JOIN faults "\n  " faults)
  message(FATAL_ERROR "  ${faults}")
endif()
