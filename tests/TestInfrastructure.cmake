# The fixtures and the local servers, for the folders that use them outside
# the test build (benchmarks, fuzz targets): made once, wherever asked first.
if(NOT TARGET qor_test_fixtures)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/fixtures ${CMAKE_BINARY_DIR}/tests/fixtures)
endif()
if(NOT TARGET qor_test_servers)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/servers ${CMAKE_BINARY_DIR}/tests/servers)
endif()
# Driving the real programs from outside, as a player does: starting them,
# reading their windows' pixels and typing and clicking through the X server.
if(NOT TARGET qor_program_drive)
  pkg_check_modules(QOR_PROGRAM_X REQUIRED IMPORTED_TARGET x11 xfixes)
  add_library(qor_program_drive STATIC
              ${PROJECT_SOURCE_DIR}/tests/program/ProgramRun.cpp ${PROJECT_SOURCE_DIR}/tests/program/XProbe.cpp
              ${PROJECT_SOURCE_DIR}/tests/program/XdoInput.cpp ${PROJECT_SOURCE_DIR}/tests/program/PracticeWalk.cpp)
  target_link_libraries(qor_program_drive PUBLIC qor_tools qor_test_fixtures PkgConfig::QOR_PROGRAM_X)
  qor_warnings(qor_program_drive)
endif()

# QOR_TEST_TIME_SCALE (the environment of `make test`, which configures
# anew each time) stretches every bound of the tests' waits
# (tests/fixtures/TestTime.h); ctest's time-outs grow by the same factor,
# rounded up to a whole number.
if(NOT DEFINED QOR_TEST_TIMEOUT_FACTOR)
  set(QOR_TEST_TIMEOUT_FACTOR 1)
  if("$ENV{QOR_TEST_TIME_SCALE}" MATCHES "^([0-9]+)(\\.([0-9]*))?$")
    set(QOR_TEST_TIMEOUT_FACTOR ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_3 MATCHES "[1-9]")
      math(EXPR QOR_TEST_TIMEOUT_FACTOR "${QOR_TEST_TIMEOUT_FACTOR} + 1")
    endif()
    if(QOR_TEST_TIMEOUT_FACTOR LESS 1)
      set(QOR_TEST_TIMEOUT_FACTOR 1)
    endif()
  endif()
endif()
# qor_test_timeout(<test> <seconds>): the test's ctest time-out, scaled.
function(qor_test_timeout test seconds)
  math(EXPR scaled "${seconds} * ${QOR_TEST_TIMEOUT_FACTOR}")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${scaled})
endfunction()
