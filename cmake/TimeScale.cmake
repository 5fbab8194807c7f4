# The suite's one time scale, as CMake and ctest apply it: every time limit is a base figure,
# the seconds it needs on a fast machine, times the whole number in the environment variable
# TAVRILON_TIME_SCALE (1 when it is unset; script/test chooses it for the machine, with
# tools/time-scale). The harness reads the same variable for its waits (harness/processes/time_scale.h).
#
# Read twice: by cmake/TimeLimits.cmake when CMake configures, for the one limit that applies
# while building (listing a test binary's cases), and by ctest each time it reads the tests,
# through the file that tests/time_limits writes, so that one build serves any scale.

# Seconds before ctest's limit at which a test gives up by itself, on a fast machine: the test
# keeps that earlier limit and says what ran out (tests/support/test_main.cpp,
# tests/support/within_limit.sh), and ctest's kill, which says only "Timeout", is left for a
# test that cannot even do that.
set(tavrilon_time_limit_grace 10)

# tavrilon_read_time_scale(RESULT): the scale from the environment; a value that is not a whole
# number from 1 up is an error, so that a mistyped setting cannot give a fast machine's limits.
function(tavrilon_read_time_scale result)
  set(scale "$ENV{TAVRILON_TIME_SCALE}")
  if(scale STREQUAL "")
    set(scale 1)
  elseif(NOT scale MATCHES "^[1-9][0-9]?[0-9]?$")
    message(FATAL_ERROR "TAVRILON_TIME_SCALE=${scale}: the time scale must be a whole number "
                        "from 1 to 999, the factor that every time limit is multiplied by")
  endif()
  set(${result} ${scale} PARENT_SCOPE)
endfunction()

# tavrilon_apply_time_limit(SECONDS TEST...): run by ctest. Each test's TIMEOUT is SECONDS times
# the scale; its own limit, the grace earlier, is handed to it in TAVRILON_TEST_TIME_LIMIT, with
# its name in TAVRILON_TEST_NAME.
function(tavrilon_apply_time_limit seconds)
  tavrilon_read_time_scale(scale)
  math(EXPR timeout "${seconds} * ${scale}")
  math(EXPR limit "(${seconds} - ${tavrilon_time_limit_grace}) * ${scale}")
  foreach(test IN LISTS ARGN)
    set_tests_properties("${test}" PROPERTIES TIMEOUT ${timeout} ENVIRONMENT_MODIFICATION
      "TAVRILON_TEST_TIME_LIMIT=set:${limit};TAVRILON_TEST_NAME=set:${test}")
  endforeach()
endfunction()
