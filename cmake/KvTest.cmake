find_package(GTest REQUIRED)
include(GoogleTest)

# Every test_*.cpp of a tests/ folder becomes a GoogleTest program of its own,
# so that one folder's tests never wait on another's build.
# kv_gtest_folder(LIBS lib...)
function(kv_gtest_folder)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  # Named after the folder below tests/: tests/screen/core/test_window.cpp
  # becomes screen_core_test_window.
  file(RELATIVE_PATH area ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" area ${area})
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(name ${area}_${stem})
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${A_LIBS} kv_testsupport
                          GTest::gtest_main GTest::gmock)
    set_target_properties(${name} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
      KV_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
      KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      KV_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/tests")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "KV_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  endforeach()
endfunction()

# A test run by Debian's python3 (not a virtualenv's), so that the
# python3-dbfread and python3-dbf packages are the readers under test.
# kv_python_test(NAME name SCRIPT file [ARGS ...] [DEPENDS target...])
function(kv_python_test)
  cmake_parse_arguments(A "" "NAME;SCRIPT" "ARGS;DEPENDS" ${ARGN})
  add_test(NAME ${A_NAME}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/${A_SCRIPT} ${A_ARGS})
  set_tests_properties(${A_NAME} PROPERTIES ENVIRONMENT
    "KV_BIN_DIR=${CMAKE_BINARY_DIR}/bin;KV_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/tests;PYTHONNOUSERSITE=1")
endfunction()
