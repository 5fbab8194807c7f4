# Whether the tests and the benchmarks are built. The program itself needs only the compiler,
# CMake and its three libraries; the tests need more (GoogleTest, Xlib with XTest, libpng, and
# the programs they run), the benchmarks Google Benchmark on top.
#
#   TAVRILON_BUILD_TESTS       AUTO (the default): built when everything they need is found,
#   TAVRILON_BUILD_BENCHMARKS  with one status line naming what is missing otherwise;
#                              ON: what is missing is a configure error; OFF: not built.
#   TAVRILON_TEST_UNDER_MUTTER the same for the window tests' runs under GNOME's mutter, whose
#                              dozens of packages `script/bootstrap gnome` installs and
#                              `script/bootstrap test` does not: by default they run where
#                              mutter is installed.
#
# Sets TAVRILON_TESTS_ENABLED, TAVRILON_BENCHMARKS_ENABLED and TAVRILON_MUTTER_TESTS_ENABLED for
# the CMakeLists.txt files below.
set(TAVRILON_BUILD_TESTS AUTO CACHE STRING
    "Build the tests: AUTO (when their dependencies are found), ON or OFF")
set(TAVRILON_BUILD_BENCHMARKS AUTO CACHE STRING
    "Build the benchmarks (they need the tests): AUTO, ON or OFF")
set(TAVRILON_TEST_UNDER_MUTTER AUTO CACHE STRING
    "Run the window tests under mutter too: AUTO (where it is installed), ON or OFF")
set_property(CACHE TAVRILON_BUILD_TESTS PROPERTY STRINGS AUTO ON OFF)
set_property(CACHE TAVRILON_BUILD_BENCHMARKS PROPERTY STRINGS AUTO ON OFF)
set_property(CACHE TAVRILON_TEST_UNDER_MUTTER PROPERTY STRINGS AUTO ON OFF)

# tavrilon_resolve_build(SWITCH WHAT MISSING RESULT [GROUP]): turns AUTO, ON or OFF and the list
# of what is missing into a yes or no in RESULT, stopping or saying why where that is wanted;
# GROUP is the group of script/bootstrap that installs what is missing (test by default).
function(tavrilon_resolve_build switch what missing result)
  set(group test)
  if(ARGC GREATER 4)
    set(group ${ARGV4})
  endif()
  string(TOUPPER "${${switch}}" choice)
  if(choice STREQUAL "AUTO")
    if(missing)
      list(JOIN missing ", " names)
      message(STATUS "Not building the ${what}: missing ${names}. `script/bootstrap ${group}` "
                     "installs them; -D${switch}=OFF leaves the ${what} out without this note.")
      set(${result} OFF PARENT_SCOPE)
    else()
      set(${result} ON PARENT_SCOPE)
    endif()
  elseif(choice)
    if(missing)
      list(JOIN missing "\n  " names)
      message(FATAL_ERROR "${switch} is ${${switch}}, but the ${what} need what is not "
                          "installed:\n  ${names}\n`script/bootstrap ${group}` installs it all.")
    endif()
    set(${result} ON PARENT_SCOPE)
  else()
    set(${result} OFF PARENT_SCOPE)
  endif()
endfunction()

# tavrilon_find_programs(MISSING PROGRAM|PACKAGE...): finds each program, and adds to the list
# MISSING the ones that are not installed, each with the package that brings it.
function(tavrilon_find_programs missing)
  foreach(program_and_package IN LISTS ARGN)
    string(REPLACE "|" ";" program_and_package "${program_and_package}")
    list(GET program_and_package 0 program)
    list(GET program_and_package 1 package)
    find_program(TAVRILON_${program}_PROGRAM ${program})
    mark_as_advanced(TAVRILON_${program}_PROGRAM)
    if(NOT TAVRILON_${program}_PROGRAM)
      list(APPEND ${missing} "the program ${program} (${package})")
    endif()
  endforeach()
  set(${missing} "${${missing}}" PARENT_SCOPE)
endfunction()

set(tavrilon_tests_missing "")
set(tavrilon_benchmarks_missing "")

string(TOUPPER "${TAVRILON_BUILD_TESTS}" tavrilon_tests_choice)
if(tavrilon_tests_choice STREQUAL "AUTO" OR tavrilon_tests_choice)
  find_package(GTest QUIET)
  find_package(X11 QUIET)
  find_package(PNG QUIET)
  if(NOT TARGET GTest::gtest OR NOT TARGET GTest::gtest_main)
    list(APPEND tavrilon_tests_missing "GoogleTest (libgtest-dev)")
  endif()
  if(NOT TARGET X11::X11)
    list(APPEND tavrilon_tests_missing "Xlib (libx11-dev)")
  endif()
  if(NOT TARGET X11::Xtst)
    list(APPEND tavrilon_tests_missing "XTest (libxtst-dev)")
  endif()
  if(NOT TARGET PNG::PNG)
    list(APPEND tavrilon_tests_missing "libpng (libpng-dev)")
  endif()
  # Programs that the tests run: the X server, the GL call recorder and the image tools.
  tavrilon_find_programs(tavrilon_tests_missing "Xvfb|xvfb" "apitrace|apitrace"
                         "convert|imagemagick")
endif()
tavrilon_resolve_build(TAVRILON_BUILD_TESTS tests "${tavrilon_tests_missing}"
                       TAVRILON_TESTS_ENABLED)

string(TOUPPER "${TAVRILON_BUILD_BENCHMARKS}" tavrilon_benchmarks_choice)
if(tavrilon_benchmarks_choice STREQUAL "AUTO" OR tavrilon_benchmarks_choice)
  # The benchmarks drive the real program with the tests' window harness.
  if(NOT TAVRILON_TESTS_ENABLED)
    list(APPEND tavrilon_benchmarks_missing "the tests (TAVRILON_BUILD_TESTS)")
  endif()
  find_package(benchmark QUIET)
  if(NOT TARGET benchmark::benchmark)
    list(APPEND tavrilon_benchmarks_missing "Google Benchmark (libbenchmark-dev)")
  endif()
endif()
if(NOT TAVRILON_TESTS_ENABLED AND tavrilon_benchmarks_choice STREQUAL "AUTO")
  # Said once already, for the tests.
  set(TAVRILON_BENCHMARKS_ENABLED OFF)
else()
  tavrilon_resolve_build(TAVRILON_BUILD_BENCHMARKS benchmarks "${tavrilon_benchmarks_missing}"
                         TAVRILON_BENCHMARKS_ENABLED)
endif()

# GNOME's compositor for the window tests: mutter, the Xwayland it starts and the session bus
# it runs on.
set(tavrilon_mutter_tests_missing "")
string(TOUPPER "${TAVRILON_TEST_UNDER_MUTTER}" tavrilon_mutter_choice)
if(TAVRILON_TESTS_ENABLED AND (tavrilon_mutter_choice STREQUAL "AUTO" OR tavrilon_mutter_choice))
  tavrilon_find_programs(tavrilon_mutter_tests_missing "mutter|mutter" "Xwayland|xwayland"
                         "dbus-run-session|dbus-daemon")
endif()
if(NOT TAVRILON_TESTS_ENABLED)
  set(TAVRILON_MUTTER_TESTS_ENABLED OFF)
else()
  tavrilon_resolve_build(TAVRILON_TEST_UNDER_MUTTER "window tests' runs under mutter"
                         "${tavrilon_mutter_tests_missing}" TAVRILON_MUTTER_TESTS_ENABLED gnome)
endif()
