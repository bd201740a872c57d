# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Registers the cases of a GoogleTest program with ctest, run after the program is built
# (zanomi_add_test in tests/CMakeLists.txt):
#
#   cmake -D EXECUTABLE=<program> -D TARGET=<target> -D WORKING_DIRECTORY=<dir>
#         -D OUTPUT=<file> -P discover-tests.cmake
#
# Each test case is a ctest test of its own, in a process of its own, under its own name
# (Suite.Case), except the rows of a table (TEST_P): all rows of Prefix/Suite.Case run in one
# process, as the ctest test Prefix/Suite.Case, so that a table of thirty rows does not start
# the program thirty times. A failing row names itself in the output.
#
# OUTPUT then holds the add_test() calls and sets <TARGET>_TESTS to the ctest names, for the
# scripts that give some of them more properties (zanomi_cups_sandbox).
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${result}):\n${listing}\n${errors}")
endif()

set(names "")
set(script "")
set(suite "")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # "Suite." or "Prefix/Suite." opens a suite; "  Case" or "  Case/Row  # GetParam() = ..." is
  # one of its cases.
  string(REGEX REPLACE " *#.*" "" line "${line}")
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    continue()
  endif()
  if(NOT line MATCHES "^  ([^ ]+)$" OR suite STREQUAL "")
    continue()
  endif()
  set(case "${CMAKE_MATCH_1}")
  if(case MATCHES "^([^/]+)/")
    # A row of a table: the table once. A row the machine cannot run (GTEST_SKIP) passes with
    # the others: ctest would count the whole table as skipped, a failing row included.
    set(name "${suite}.${CMAKE_MATCH_1}")
    set(filter "${name}/*")
    set(skip "")
  else()
    set(name "${suite}.${case}")
    set(filter "${name}")
    set(skip "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
  endif()
  if(name IN_LIST names)
    continue()
  endif()
  list(APPEND names "${name}")
  string(APPEND script
    "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] ${skip})\n")
endforeach()
string(APPEND script "set(${TARGET}_TESTS [==[${names}]==])\n")
file(WRITE "${OUTPUT}" "${script}")
