# Installing the library for hosts: the shared library (on Windows the DLL
# in bin with its import library and export list in lib), the header, a
# CMake package that gives the imported targets NRV_UDT::NRV_UDT and
# NRV_UDT::nrv_udt_engine, and a pkg-config file for each.  The tool and the data files install from their own
# folders.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(NRV_UDT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/NRV_UDT)
set(NRV_UDT_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/nrv_udt/data)

install(TARGETS NRV_UDT nrv_udt_engine EXPORT NRV_UDTTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/nrv_udt.h ${PROJECT_SOURCE_DIR}/include/nrv_udt_engine.h
  ${PROJECT_SOURCE_DIR}/include/nrv_udt.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  # The export list beside MinGW's import library, from which another
  # toolchain makes its own (lib /def:NRV_UDT.def).
  install(FILES ${PROJECT_SOURCE_DIR}/src/api/exports/exports.def DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RENAME NRV_UDT.def)
  install(FILES ${PROJECT_BINARY_DIR}/src/engine_exports.def DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RENAME nrv_udt_engine.def)
endif()
install(EXPORT NRV_UDTTargets NAMESPACE NRV_UDT:: DESTINATION ${NRV_UDT_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/NRV_UDTConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/NRV_UDTConfig.cmake
  INSTALL_DESTINATION ${NRV_UDT_CMAKE_DIR}
  PATH_VARS NRV_UDT_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/NRV_UDTConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/package/NRV_UDTConfig.cmake
  ${PROJECT_BINARY_DIR}/package/NRV_UDTConfigVersion.cmake
  DESTINATION ${NRV_UDT_CMAKE_DIR})

# The .pc file names its prefix relative to its own folder, so the
# installed tree works wherever it is put.
file(RELATIVE_PATH NRV_UDT_PC_TO_PREFIX
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" NRV_UDT_PC_TO_PREFIX "${NRV_UDT_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/nrv_udt.pc.in ${PROJECT_BINARY_DIR}/package/nrv_udt.pc @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/nrv_udt_engine.pc.in ${PROJECT_BINARY_DIR}/package/nrv_udt_engine.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/nrv_udt.pc ${PROJECT_BINARY_DIR}/package/nrv_udt_engine.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The project's licence and history go with every install; the Unicode
# licence of the data goes beside the data files.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
