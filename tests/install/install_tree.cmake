# Steps of the install test, one per run:
#   -DSTEP=install      cmake --install into PREFIX, and check what it holds
#   -DSTEP=find_package configure, build and run the host with find_package
#   -DSTEP=pkg_config   compile the host with pkg-config's flags and run it
#   -DSTEP=tool         run the installed udt on its installed data
#   -DSTEP=python       the installed Python package on the library beside it
#                       and the installed data (with -DPYTHON -DPYTHON_DIR)
# with -DBUILD_DIR -DPREFIX -DWORK -DHOST -DGENERATOR -DC_COMPILER -DC_FLAGS
# -DLIBDIR -DLIBRARY_DIR -DLIBRARY_FILE -DIMPORT_LIBRARY -DTOOL_FILE, and for
# the engine library -DENGINE_LIBRARY_FILE -DENGINE_IMPORT_LIBRARY -DENGINE_HOST
# -DPKG_CONFIG -DSOURCE_DIR -DWINDOWS.  A Windows build adds -DEMULATOR (wine, which runs
# the host and the tool), -DTOOLCHAIN (the host's), and for the installed
# DLL's export check -DEXPORT_SCRIPT -DOBJDUMP -DFORMAT -DEXPORT_NAMES
# -DSYSTEM_DLLS.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# The engine host names the comma at level 4 that it reads as itself at 0.
function(check_engine_host output)
  if(NOT output MATCHES "^level 0: Hello, +world! +It +is 12:30\r?\nlevel 4: Hello comma +world")
    message(FATAL_ERROR "the engine host gave: ${output}")
  endif()
  message(STATUS "${output}")
endfunction()

if(WINDOWS)
  set(exe .exe)
  set(export_list ${LIBDIR}/NRV_UDT.def ${LIBDIR}/nrv_udt_engine.def)
  # A host finds the DLL beside itself or on the search path; under wine
  # the installed bin folder is put on it.
  set(ENV{WINEPATH} "Z:${PREFIX}/${LIBRARY_DIR}")
else()
  set(exe "")
  set(export_list "")
endif()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX})
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
  foreach(path include/nrv_udt.h include/nrv_udt_engine.h include/nrv_udt.hpp
               ${LIBRARY_DIR}/${LIBRARY_FILE} ${IMPORT_LIBRARY} ${export_list}
               ${LIBRARY_DIR}/${ENGINE_LIBRARY_FILE} ${ENGINE_IMPORT_LIBRARY}
               ${LIBDIR}/pkgconfig/nrv_udt_engine.pc
               ${LIBDIR}/cmake/NRV_UDT/NRV_UDTConfig.cmake
               ${LIBDIR}/cmake/NRV_UDT/NRV_UDTConfigVersion.cmake ${LIBDIR}/pkgconfig/nrv_udt.pc
               bin/${TOOL_FILE} share/nrv_udt/data/Chr01033.udt share/nrv_udt/data/Chr00044.udt
               share/nrv_udt/data/Chr03079.udt share/nrv_udt/data/LICENSE-unicode.txt
               share/doc/NRV_UDT/LICENSE share/doc/NRV_UDT/CHANGELOG.md
               ${LIBRARY_DIR}/udt01031.ini ${LIBRARY_DIR}/udt03079.ini)
    if(NOT EXISTS ${PREFIX}/${path})
      message(FATAL_ERROR "the install holds no ${path}")
    endif()
  endforeach()
  # The library reads its prompt and replacement files from its own folder.
  file(GLOB_RECURSE ini_files RELATIVE ${PREFIX} ${PREFIX}/*.ini)
  foreach(path IN LISTS ini_files)
    get_filename_component(folder ${path} DIRECTORY)
    if(NOT folder STREQUAL LIBRARY_DIR)
      message(FATAL_ERROR "the install puts ${path} elsewhere than beside the library in ${LIBRARY_DIR}")
    endif()
  endforeach()
  if(WINDOWS)
    # The installed DLL is the build's width, with the nine exports.
    run(${CMAKE_COMMAND} -DTOOL=${OBJDUMP} -DLIBRARY=${PREFIX}/${LIBRARY_DIR}/${LIBRARY_FILE}
        -DWINDOWS=ON -DNAMES=${EXPORT_NAMES} -DORDINALS=ON -DFORMAT=${FORMAT}
        -DSYSTEM_DLLS=${SYSTEM_DLLS} -P ${EXPORT_SCRIPT})
    run(${CMAKE_COMMAND} -DTOOL=${OBJDUMP} -DLIBRARY=${PREFIX}/${LIBRARY_DIR}/${ENGINE_LIBRARY_FILE}
        -DWINDOWS=ON -DPREFIX=nrv_ -DFORMAT=${FORMAT} -DSYSTEM_DLLS=${SYSTEM_DLLS} -P ${EXPORT_SCRIPT})
    # udt.exe is linked to the two DLLs beside it and to nothing else but the system.
    run(${OBJDUMP} -p ${PREFIX}/bin/${TOOL_FILE})
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${output}")
    foreach(import IN LISTS imports)
      if(NOT import MATCHES "^DLL Name: (${LIBRARY_FILE}|${ENGINE_LIBRARY_FILE}|[A-Za-z0-9_]+32\\.dll|msvcrt\\.dll)$")
        message(FATAL_ERROR "the installed ${TOOL_FILE} needs a DLL the install lacks: ${import}")
      endif()
    endforeach()
  endif()
  # The prompt files beside the library are the built ones, and installing
  # again keeps one that a user has changed.
  file(READ ${BUILD_DIR}/bin/udt01031.ini built HEX)
  file(READ ${PREFIX}/${LIBRARY_DIR}/udt01031.ini installed HEX)
  if(NOT installed STREQUAL built)
    message(FATAL_ERROR "the installed udt01031.ini differs from the built one")
  endif()
  file(WRITE ${PREFIX}/${LIBRARY_DIR}/udt01031.ini "CAPITAL=\"edited \"")
  file(REMOVE ${PREFIX}/${LIBRARY_DIR}/udt03079.ini)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
  file(READ ${PREFIX}/${LIBRARY_DIR}/udt01031.ini kept)
  if(NOT kept STREQUAL "CAPITAL=\"edited \"")
    message(FATAL_ERROR "installing again overwrote the changed udt01031.ini")
  endif()
  if(NOT EXISTS ${PREFIX}/${LIBRARY_DIR}/udt03079.ini)
    message(FATAL_ERROR "installing again did not put back the missing udt03079.ini")
  endif()
  file(COPY_FILE ${BUILD_DIR}/bin/udt01031.ini ${PREFIX}/${LIBRARY_DIR}/udt01031.ini)
elseif(STEP STREQUAL "find_package")
  file(REMOVE_RECURSE ${WORK}/find_package)
  set(toolchain "")
  if(TOOLCHAIN)
    # The toolchain searches packages only below the MinGW root, so the
    # package's folder is given as such, as a cross-building host gives it.
    set(toolchain -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DNRV_UDT_DIR=${PREFIX}/${LIBDIR}/cmake/NRV_UDT)
  endif()
  run(${CMAKE_COMMAND} -S ${HOST} -B ${WORK}/find_package -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${PREFIX}
      -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${C_FLAGS}" -DCMAKE_BUILD_TYPE=Release
      -DENGINE_HOST=${ENGINE_HOST} ${toolchain})
  run(${CMAKE_COMMAND} --build ${WORK}/find_package)
  run(${EMULATOR} ${WORK}/find_package/host${exe})
  message(STATUS "${output}")
  run(${EMULATOR} ${WORK}/find_package/engine_host${exe} ${PREFIX}/share/nrv_udt/data)
  check_engine_host("${output}")
elseif(STEP STREQUAL "pkg_config")
  if(NOT PKG_CONFIG)
    message(FATAL_ERROR "pkg-config is not installed (Debian package pkg-config)")
  endif()
  file(MAKE_DIRECTORY ${WORK})
  set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
  run(${PKG_CONFIG} --cflags --libs nrv_udt)
  separate_arguments(flags UNIX_COMMAND "${output}")
  # The package's version is the one in VERSION, as udt --version gives it.
  run(${PKG_CONFIG} --modversion nrv_udt)
  string(STRIP "${output}" pc_version)
  file(STRINGS ${SOURCE_DIR}/VERSION version LIMIT_COUNT 1)
  run(${EMULATOR} ${PREFIX}/bin/${TOOL_FILE} --version)
  string(STRIP "${output}" tool_version)
  if(NOT pc_version STREQUAL version OR NOT tool_version STREQUAL "udt ${version}")
    message(FATAL_ERROR "VERSION holds ${version}, nrv_udt.pc ${pc_version}, udt --version ${tool_version}")
  endif()
  run(${PKG_CONFIG} --variable=libdir nrv_udt)
  string(STRIP "${output}" libdir)
  run(${PKG_CONFIG} --variable=datadir nrv_udt)
  string(STRIP "${output}" datadir)
  separate_arguments(extra UNIX_COMMAND "${C_FLAGS}")
  if(WINDOWS)
    set(link_extra "")
  else()
    set(link_extra -Wl,-rpath,${libdir})
  endif()
  run(${C_COMPILER} ${extra} ${HOST}/host.c -DNRV_UDT_DATA_DIR="" ${flags} ${link_extra}
      -o ${WORK}/host_pkg_config${exe})
  run(${EMULATOR} ${WORK}/host_pkg_config${exe} ${datadir})
  message(STATUS "${output}")
  run(${PKG_CONFIG} --cflags --libs nrv_udt_engine)
  separate_arguments(engine_flags UNIX_COMMAND "${output}")
  run(${C_COMPILER} ${extra} -std=c11 ${ENGINE_HOST} ${engine_flags} ${link_extra}
      -o ${WORK}/engine_host_pkg_config${exe})
  run(${EMULATOR} ${WORK}/engine_host_pkg_config${exe} ${datadir})
  check_engine_host("${output}")
elseif(STEP STREQUAL "tool")
  run(${EMULATOR} ${PREFIX}/bin/${TOOL_FILE} convert --level 4 "Hello, world.")
  if(NOT output MATCHES "^Hello [a-z ]+ world [a-z ]+\r?\n$")
    message(FATAL_ERROR "the installed udt gave: ${output}")
  endif()
  message(STATUS "${output}")
  # The installed udt finds the prompt files beside the installed library.
  run(${EMULATOR} ${PREFIX}/bin/${TOOL_FILE} prompt --lang 1031)
  if(NOT output MATCHES "[/\\\\]${LIBRARY_DIR}[/\\\\]udt01031\\.ini \\(UTF-16LE\\): the prompt is \"groß \"")
    message(FATAL_ERROR "the installed udt gave: ${output}")
  endif()
  message(STATUS "${output}")
elseif(STEP STREQUAL "python")
  # Nothing but the install: no variable names another library or data.
  unset(ENV{NRV_UDT_LIBRARY})
  unset(ENV{NRV_UDT_DATA})
  set(ENV{PYTHONPATH} ${PREFIX}/${PYTHON_DIR})
  set(ENV{PYTHONDONTWRITEBYTECODE} 1)
  # One statement a line: a semicolon would split CMake's argument.
  run(${PYTHON} -c "import nrv_udt\ne = nrv_udt.open()\nprint(e._lib._name)\nprint(e.data_folder)\nprint(e.reader(level=4).convert('Hello, world.'))")
  set(package_output "${output}")
  run(${PREFIX}/bin/${TOOL_FILE} convert --level 4 "Hello, world.")
  set(expected "${PREFIX}/${PYTHON_DIR}/nrv_udt/libnrv_udt_engine.so\n${PREFIX}/share/nrv_udt/data\n${output}")
  if(NOT package_output STREQUAL expected)
    message(FATAL_ERROR "the installed package gave:\n${package_output}\nnot:\n${expected}")
  endif()
  message(STATUS "${package_output}")
else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
