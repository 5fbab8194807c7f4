# Every test's time limit: a base figure given where the test is registered, the seconds it may
# take on a fast machine, multiplied by the suite's time scale when ctest reads the tests
# (cmake/TimeScale.cmake): ctest's TIMEOUT. Each test keeps a limit of its own a little earlier
# and, when that runs out, says which test, after how long, on which scale and what it was
# waiting for. A limit is given here, never as a TIMEOUT property of its own.
#
#   tavrilon_time_limit(SECONDS TESTS NAME...)
#       for tests registered with add_test; a script test runs under ${TAVRILON_WITHIN_LIMIT}
#       (tests/support/within_limit.sh), which keeps the limit for it
#   tavrilon_discover_tests(TARGET SECONDS [gtest_discover_tests options...])
#       gtest_discover_tests with this limit on each case found (the binary's main keeps it:
#       tests/support/test_main.cpp) and the build-time limit on listing the cases
#
# tests/time_limits, added after every test, writes the limits into the file that ctest reads
# last.
include(${CMAKE_CURRENT_LIST_DIR}/TimeScale.cmake)

# Runs a script test's command within the test's limit: `add_test(NAME x COMMAND
# ${TAVRILON_WITHIN_LIMIT} bash script.sh ...)`. What still runs when the limit runs out is read
# from the process table by tools/process_list.
set(TAVRILON_WITHIN_LIMIT ${PROJECT_SOURCE_DIR}/tests/support/within_limit.sh
    --processes $<TARGET_FILE:process_list>)

# Seconds that listing a test binary's cases may take while building (gtest_discover_tests runs
# each binary with --gtest_list_tests), on a fast machine: CMake's default of 5 is short for a
# sanitized binary on a busy machine. Listing happens at build time, so this one limit takes the
# scale that the environment holds when CMake configures (script/test sets it first).
set(tavrilon_test_discovery_base_timeout 60)
tavrilon_read_time_scale(tavrilon_configured_time_scale)
math(EXPR tavrilon_test_discovery_timeout
     "${tavrilon_test_discovery_base_timeout} * ${tavrilon_configured_time_scale}")

# tavrilon_time_limit(SECONDS TESTS NAME... | TEST_LIST VARIABLE): records the limit, for
# tests/time_limits to write out. VARIABLE names the list of a gtest_discover_tests call, which
# holds the cases' names only once ctest has read them.
function(tavrilon_time_limit seconds)
  cmake_parse_arguments(PARSE_ARGV 1 limit "" "TEST_LIST" "TESTS")
  if(NOT seconds MATCHES "^[1-9][0-9]*$" OR seconds LESS_EQUAL tavrilon_time_limit_grace OR
     (NOT limit_TESTS AND NOT limit_TEST_LIST))
    message(FATAL_ERROR "usage: tavrilon_time_limit(SECONDS TESTS NAME... | TEST_LIST VARIABLE)")
  endif()
  if(limit_TEST_LIST)
    set(tests "\${${limit_TEST_LIST}}")
  else()
    set(tests)
    foreach(test IN LISTS limit_TESTS)
      string(APPEND tests " [==[${test}]==]")
    endforeach()
  endif()
  set_property(GLOBAL APPEND_STRING PROPERTY TAVRILON_TIME_LIMITS
               "tavrilon_apply_time_limit(${seconds} ${tests})\n")
endfunction()

# tavrilon_discover_tests(TARGET SECONDS [gtest_discover_tests options...]): the cases of a test
# binary, each with a time limit of SECONDS on a fast machine. Each call has a list of its own,
# so that the same binary can be registered again (under softpipe, under weston) with its own.
function(tavrilon_discover_tests target seconds)
  get_property(count GLOBAL PROPERTY TAVRILON_DISCOVERED_LISTS)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY TAVRILON_DISCOVERED_LISTS ${count})
  set(list tavrilon_discovered_${count}_${target})
  gtest_discover_tests(${target} ${ARGN}
    DISCOVERY_TIMEOUT ${tavrilon_test_discovery_timeout}
    TEST_LIST ${list})
  tavrilon_time_limit(${seconds} TEST_LIST ${list})
endfunction()
