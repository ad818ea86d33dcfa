# Steps of the install test, one per run:
#   -DSTEP=install      cmake --install into PREFIX, and check what it holds
#   -DSTEP=find_package configure, build and run the host with find_package
#   -DSTEP=pkg_config   compile the host with pkg-config's flags and run it
#   -DSTEP=tool         run the installed udt on its installed data
# with -DBUILD_DIR -DPREFIX -DWORK -DHOST -DGENERATOR -DC_COMPILER
# -DC_FLAGS -DLIBDIR -DLIBRARY_FILE -DPKG_CONFIG -DSOURCE_DIR.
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
               share/nrv_udt/data/LICENSE-unicode.txt share/doc/NRV_UDT/LICENSE
               share/doc/NRV_UDT/CHANGELOG.md)
    if(NOT EXISTS ${PREFIX}/${path})
      message(FATAL_ERROR "the install holds no ${path}")
    endif()
  endforeach()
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
  # The package's version is the one in VERSION, as udt --version gives it.
  run(${PKG_CONFIG} --modversion nrv_udt)
  string(STRIP "${output}" pc_version)
  file(STRINGS ${SOURCE_DIR}/VERSION version LIMIT_COUNT 1)
  run(${PREFIX}/bin/udt --version)
  if(NOT pc_version STREQUAL version OR NOT output STREQUAL "udt ${version}\n")
    message(FATAL_ERROR "VERSION holds ${version}, nrv_udt.pc ${pc_version}, udt --version ${output}")
  endif()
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
else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
