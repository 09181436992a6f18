# Debian's hardening flags (what dpkg-buildflags gives with hardening=+all),
# for every target of an optimised build:
#   -D_FORTIFY_SOURCE=2        checked versions of the C library's string and
#                              memory calls where the sizes are known
#   -fstack-protector-strong   a canary in functions with arrays or addresses
#                              of locals
#   -Wl,-z,relro -Wl,-z,now    relocations resolved at start-up, then made
#                              read-only
#   position-independent executables, so that the programs load at random
#                              addresses
# Left out of debug builds (fortification needs optimisation and warns without
# it) and of sanitizer builds (the sanitizers check the same calls their own
# way).
option(FOUNTAIN_HARDENING "Build with Debian's hardening flags" ON)

if(FOUNTAIN_HARDENING AND NOT FOUNTAIN_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
