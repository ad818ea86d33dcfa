# Cross build of the 32-bit Windows DLL.
set(nrv_mingw_processor i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
