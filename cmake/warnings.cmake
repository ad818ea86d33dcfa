# Warnings are errors on both compilers.  The library's own sources get the
# strict set; tests and tools a set that third-party test headers pass.
set(NRV_UDT_STRICT_WARNINGS
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wcast-qual -Wnon-virtual-dtor
  -Wold-style-cast -Wundef -Werror)
set(NRV_UDT_WARNINGS -Wall -Wextra -Werror)
