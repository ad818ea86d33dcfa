# The data files and companion files that this build's udt wrote must be
# byte for byte those that the native udt wrote from the same sources: a
# data file is the same file for every host, whatever the width of the
# program that built it.
#   cmake -DDATA=dir -DREFERENCE=dir -P data_matches_native.cmake
file(GLOB built RELATIVE ${DATA} ${DATA}/Chr*.udt ${DATA}/Seq*.udt)
file(GLOB reference RELATIVE ${REFERENCE} ${REFERENCE}/Chr*.udt ${REFERENCE}/Seq*.udt)
if(reference STREQUAL "")
  message(FATAL_ERROR "no native data files in ${REFERENCE}: build them first "
    "(cmake --build --preset native --target udt_data; scripts/test does this), "
    "or point NRV_UDT_NATIVE_DATA at another native build's data folder")
endif()
if(built STREQUAL "")
  message(FATAL_ERROR "this build wrote no data files in ${DATA}")
endif()
list(SORT built)
list(SORT reference)
if(NOT built STREQUAL reference)
  message(FATAL_ERROR "the two builds wrote different files:\n  here: ${built}\n  native: ${reference}")
endif()
set(differing "")
foreach(name IN LISTS built)
  file(SHA256 ${DATA}/${name} here)
  file(SHA256 ${REFERENCE}/${name} native)
  if(NOT here STREQUAL native)
    list(APPEND differing ${name})
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "these data files differ from the native ones in ${REFERENCE}: ${differing}")
endif()
list(LENGTH built count)
message(STATUS "${count} data files identical to the native build's")
