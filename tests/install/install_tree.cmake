# Steps of the install test, one per run:
#   -DSTEP=install      cmake --install into PREFIX, and check what it holds
#   -DSTEP=find_package configure, build and run the host with find_package
#   -DSTEP=pkg_config   compile the host with pkg-config's flags and run it
#   -DSTEP=tool         run the installed udt on its installed data
# with -DBUILD_DIR -DPREFIX -DWORK -DHOST -DGENERATOR -DC_COMPILER
# -DC_FLAGS -DLIBDIR -DLIBRARY_FILE -DPKG_CONFIG.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX})
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
  foreach(path include/nrv_udt.h ${LIBDIR}/${LIBRARY_FILE} ${LIBDIR}/cmake/NRV_UDT/NRV_UDTConfig.cmake
               ${LIBDIR}/cmake/NRV_UDT/NRV_UDTConfigVersion.cmake ${LIBDIR}/pkgconfig/nrv_udt.pc
               bin/udt share/nrv_udt/data/Chr01033.udt share/nrv_udt/data/Chr00044.udt
               share/nrv_udt/data/Chr03079.udt share/nrv_udt/data/LICENSE-unicode.txt
               ${LIBDIR}/udt01031.ini ${LIBDIR}/udt03079.ini)
    if(NOT EXISTS ${PREFIX}/${path})
      message(FATAL_ERROR "the install holds no ${path}")
    endif()
  endforeach()
  # The prompt files beside the library are the built ones, and installing
  # again keeps one that a user has changed.
  file(READ ${BUILD_DIR}/bin/udt01031.ini built HEX)
  file(READ ${PREFIX}/${LIBDIR}/udt01031.ini installed HEX)
  if(NOT installed STREQUAL built)
    message(FATAL_ERROR "the installed udt01031.ini differs from the built one")
  endif()
  file(WRITE ${PREFIX}/${LIBDIR}/udt01031.ini "CAPITAL=\"edited \"")
  file(REMOVE ${PREFIX}/${LIBDIR}/udt03079.ini)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
  file(READ ${PREFIX}/${LIBDIR}/udt01031.ini kept)
  if(NOT kept STREQUAL "CAPITAL=\"edited \"")
    message(FATAL_ERROR "installing again overwrote the changed udt01031.ini")
  endif()
  if(NOT EXISTS ${PREFIX}/${LIBDIR}/udt03079.ini)
    message(FATAL_ERROR "installing again did not put back the missing udt03079.ini")
  endif()
  file(COPY_FILE ${BUILD_DIR}/bin/udt01031.ini ${PREFIX}/${LIBDIR}/udt01031.ini)
elseif(STEP STREQUAL "find_package")
  file(REMOVE_RECURSE ${WORK}/find_package)
  run(${CMAKE_COMMAND} -S ${HOST} -B ${WORK}/find_package -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${PREFIX}
      -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${C_FLAGS}" -DCMAKE_BUILD_TYPE=Release)
  run(${CMAKE_COMMAND} --build ${WORK}/find_package)
  run(${WORK}/find_package/host)
  message(STATUS "${output}")
elseif(STEP STREQUAL "pkg_config")
  if(NOT PKG_CONFIG)
    message(FATAL_ERROR "pkg-config is not installed (Debian package pkg-config)")
  endif()
  file(MAKE_DIRECTORY ${WORK})
  set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
  run(${PKG_CONFIG} --cflags --libs nrv_udt)
  separate_arguments(flags UNIX_COMMAND "${output}")
  run(${PKG_CONFIG} --variable=libdir nrv_udt)
  string(STRIP "${output}" libdir)
  run(${PKG_CONFIG} --variable=datadir nrv_udt)
  string(STRIP "${output}" datadir)
  separate_arguments(extra UNIX_COMMAND "${C_FLAGS}")
  run(${C_COMPILER} ${extra} ${HOST}/host.c -DNRV_UDT_DATA_DIR="" ${flags} -Wl,-rpath,${libdir}
      -o ${WORK}/host_pkg_config)
  run(${WORK}/host_pkg_config ${datadir})
  message(STATUS "${output}")
elseif(STEP STREQUAL "tool")
  run(${PREFIX}/bin/udt convert --level 4 "Hello, world.")
  if(NOT output MATCHES "^Hello [a-z ]+ world [a-z ]+\n$")
    message(FATAL_ERROR "the installed udt gave: ${output}")
  endif()
  message(STATUS "${output}")
  # The installed udt finds the prompt files beside the installed library.
  run(${PREFIX}/bin/udt prompt --lang 1031)
  if(NOT output MATCHES "^${PREFIX}/${LIBDIR}/udt01031\\.ini \\(UTF-16LE\\): the prompt is \"groß \"")
    message(FATAL_ERROR "the installed udt gave: ${output}")
  endif()
  message(STATUS "${output}")
else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
