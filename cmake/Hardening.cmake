# tavrilon_harden(TARGET): Debian's hardening flags (what dpkg-buildflags gives a package on
# Debian 12) for one target, with GCC or Clang on an ELF platform such as Linux.
#
#   position-independent executable  the program can be loaded at a random address (ASLR)
#   -fstack-protector-strong          a canary guards every function with a local array or a
#                                     local whose address is taken; an overrun aborts
#   -D_FORTIFY_SOURCE=2               memcpy, snprintf and friends check their sizes where the
#                                     compiler knows them; needs optimisation, so only in
#                                     optimised builds, and never under AddressSanitizer, which
#                                     the checked variants would bypass
#   -Wl,-z,relro -Wl,-z,now           the dynamic linker resolves every symbol at start-up, then
#                                     makes the relocations and the GOT read-only (full RELRO)
#   -Wformat -Werror=format-security  a printf-style format that is not a literal is an error
#
# Elsewhere (MSVC, Apple's Mach-O linker) the flags mean nothing or something else; there the
# function does nothing and the toolchain's own defaults apply.
option(TAVRILON_HARDENING "Build the program with Debian's hardening flags" ON)

include(CheckPIESupported)
check_pie_supported(OUTPUT_VARIABLE tavrilon_pie_message LANGUAGES CXX)

# Whether tavrilon_harden() does anything with this compiler and platform, and whether it adds
# _FORTIFY_SOURCE in a given configuration: the ELF checks in tests/packaging/ read both.
if(TAVRILON_HARDENING AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$"
   AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  set(TAVRILON_HARDENING_APPLIES ON)
else()
  set(TAVRILON_HARDENING_APPLIES OFF)
endif()
if(TAVRILON_HARDENING_APPLIES AND NOT TAVRILON_SANITIZERS)
  set(TAVRILON_FORTIFY_CONFIGS Release RelWithDebInfo MinSizeRel)
else()
  set(TAVRILON_FORTIFY_CONFIGS "")
endif()

function(tavrilon_harden target)
  if(NOT TAVRILON_HARDENING_APPLIES)
    return()
  endif()
  # CMake compiles with -fPIE (or -fPIC for a library) and, with check_pie_supported() above,
  # links an executable with -pie.
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${target} PRIVATE -fstack-protector-strong -Wformat
                                           -Werror=format-security)
  if(TAVRILON_FORTIFY_CONFIGS)
    # A toolchain that defines _FORTIFY_SOURCE itself would warn about a second definition.
    string(REPLACE ";" "," fortify_configs "${TAVRILON_FORTIFY_CONFIGS}")
    target_compile_options(${target} PRIVATE
                           "$<$<CONFIG:${fortify_configs}>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY")
    target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
  endif()
endfunction()
