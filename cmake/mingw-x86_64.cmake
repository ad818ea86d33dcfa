# Cross build of the 64-bit Windows DLL.
set(nrv_mingw_processor x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Debian's wine launcher starts the 32-bit loader whenever wine32 is
# installed, and that loader hands each 64-bit program on to the 64-bit one.
# Calling the 64-bit loader directly halves the start of every program and
# takes out the hand-over, which, with many programs started at once, now
# and then fails ("ShellExecuteEx failed: Internal error").
find_program(nrv_wine64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(nrv_wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${nrv_wine64})
endif()
