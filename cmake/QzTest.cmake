include(GoogleTest)

# A case that calls GTEST_SKIP passes as far as its exit code goes; this
# makes CTest count it as skipped instead (its output carries the mark).
set(QZ_GTEST_SKIPPED "\\[  SKIPPED \\]")

# qz_add_test(NAME SOURCES ... LIBS ...): one GoogleTest executable, registered
# case by case with CTest.
function(qz_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${QZ_SOURCE_ROOT} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    # Two properties of one value each: a list in ENVIRONMENT would be split
    # by the discovery script at its semicolon.
    PROPERTIES ENVIRONMENT "QZ_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
               ENVIRONMENT_MODIFICATION "QZ_BINARY_DIR=set:${CMAKE_BINARY_DIR}"
               SKIP_REGULAR_EXPRESSION "${QZ_GTEST_SKIPPED}")
endfunction()
