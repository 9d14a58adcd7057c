# Hardened code generation, as Debian builds its packages: position-independent
# executables, stack protection, fortified C library calls in the optimised
# builds, and relocations made read-only at start-up. The sanitizer and fuzzing
# builds keep their own instrumentation instead.
if(NOT PELMORIX_SANITIZE AND NOT PELMORIX_FUZZ)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection)
  # Fortification needs the optimiser; without it the C library only warns.
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
