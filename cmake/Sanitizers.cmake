# TAVRILON_SANITIZERS: build the program, its libraries, tests and benchmarks with the
# compiler's run-time checkers, e.g. -DTAVRILON_SANITIZERS="address;undefined" (the asan preset).
#
#   address    AddressSanitizer: out-of-bounds and use-after-free accesses, and, at exit, leaks
#   undefined  UndefinedBehaviorSanitizer: overflow, bad shifts, misaligned or null accesses ...
#
# Every finding ends the process with an error, so that the test that ran it fails. How the
# checkers run (the leak suppressions for Mesa and the X libraries) is set in the environment by
# the asan test preset in CMakePresets.json; what every sanitized program needs wherever it runs
# (by hand too) is compiled into it (sanitizers/runtime_defaults.cpp).
set(TAVRILON_SANITIZERS "" CACHE STRING
    "Sanitizers to build every target with, as a list such as address;undefined")

set(tavrilon_sanitizers_dir ${CMAKE_CURRENT_LIST_DIR}/sanitizers)

if(TAVRILON_SANITIZERS AND NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
  message(FATAL_ERROR "TAVRILON_SANITIZERS needs GCC or Clang, not ${CMAKE_CXX_COMPILER_ID}")
endif()

# tavrilon_sanitize(TARGET): compiles TARGET with the chosen sanitizers, and makes whatever links
# it (for a library, its users too) link their run-time.
function(tavrilon_sanitize target)
  if(NOT TAVRILON_SANITIZERS)
    return()
  endif()
  string(REPLACE ";" "," checks "${TAVRILON_SANITIZERS}")
  # No recovery: the first finding ends the process with a non-zero status. Frame pointers give
  # complete stacks in the reports.
  target_compile_options(${target} PRIVATE -fsanitize=${checks} -fno-sanitize-recover=all
                                           -fno-omit-frame-pointer)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -fsanitize=${checks})
    if("address" IN_LIST TAVRILON_SANITIZERS AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
      # Libraries stay loaded until the end (see the source), for leak reports that name them;
      # the executable exports its dlclose so that the libraries' calls reach it. And the
      # run-time's defaults: no __tls_get_addr interceptor where its guess of a thread's dynamic
      # TLS blocks kills the leak check at exit (clang before 17, GCC before 14; see the source).
      target_sources(${target} PRIVATE ${tavrilon_sanitizers_dir}/keep_libraries_loaded.cpp
                                       ${tavrilon_sanitizers_dir}/runtime_defaults.cpp)
      target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
    endif()
  else()
    target_link_options(${target} INTERFACE -fsanitize=${checks})
  endif()
endfunction()

# tavrilon_sanitize_targets_in(DIRECTORY): applies tavrilon_sanitize() to every target built from
# DIRECTORY and the directories below it, so that a test binary added anywhere under tests/ is
# checked without anyone having to remember it. Call it once, after the last add_subdirectory().
function(tavrilon_sanitize_targets_in directory)
  if(NOT TAVRILON_SANITIZERS)
    return()
  endif()
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      tavrilon_sanitize(${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    tavrilon_sanitize_targets_in(${subdirectory})
  endforeach()
endfunction()
