# The README's host example is examples/host.c, word for word: the block of
# code after the line "<!-- examples/host.c -->".
#   cmake -DREADME=file -DEXAMPLE=file -P readme_example.cmake
file(READ ${README} readme)
file(READ ${EXAMPLE} example)
string(FIND "${readme}" "<!-- examples/host.c -->\n```c\n" begin)
if(begin EQUAL -1)
  message(FATAL_ERROR "${README} has no block marked <!-- examples/host.c -->")
endif()
string(LENGTH "<!-- examples/host.c -->\n```c\n" marker)
math(EXPR begin "${begin} + ${marker}")
string(SUBSTRING "${readme}" ${begin} -1 rest)
string(FIND "${rest}" "```\n" end)
string(SUBSTRING "${rest}" 0 ${end} shown)
if(NOT shown STREQUAL example)
  message(FATAL_ERROR "the README's host example differs from ${EXAMPLE}; copy the file into the README")
endif()
