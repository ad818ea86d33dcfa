# Prepares the data folders the command-line cases use: the fixture built
# into work/data with its languages.tsv, and folders whose Chr01033.udt is missing, empty, or one
# byte too long; and a copy of the bad source, so that udt build runs on it
# where its output would land in the build tree.
#   cmake -DUDT=path -DSOURCE=fixture -DBAD_SOURCE=file -DLANGUAGES=file -DWORK=dir [-DEMULATOR=wine] -P tool_fixtures.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/missing ${WORK}/empty ${WORK}/longer)
execute_process(COMMAND ${EMULATOR} ${UDT} build ${SOURCE} -o ${WORK}/data/Chr01033.udt
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "udt build of the fixture failed (${status}):\n${out}${err}")
endif()
file(COPY ${LANGUAGES} DESTINATION ${WORK}/data)
file(TOUCH ${WORK}/empty/Chr01033.udt)
file(COPY_FILE ${WORK}/data/Chr01033.udt ${WORK}/longer/Chr01033.udt)
file(APPEND ${WORK}/longer/Chr01033.udt "x")
file(COPY ${BAD_SOURCE} DESTINATION ${WORK})
