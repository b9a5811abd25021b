# The standard and third-party headers that nearly every file includes, compiled once per target: a
# small file otherwise spends most of its compile time re-reading the JSON library and the standard
# containers.
set(ORVENDA_PRECOMPILED_HEADERS
  <algorithm> <atomic> <chrono> <cmath> <cstdint> <filesystem> <functional> <map> <memory> <mutex>
  <optional> <string> <string_view> <thread> <vector> <nlohmann/json.hpp>)
set(ORVENDA_TEST_PRECOMPILED_HEADERS ${ORVENDA_PRECOMPILED_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# Each library's files are also compiled a few at a time in one unit (a unity build): most of a
# small file's compile time goes to the project's and the libraries' headers, which a unit reads
# once. The headers are C++ ones: C files (generated code among them) go without.
function(compile_with_shared_headers name sources)
  target_precompile_headers(${name} PRIVATE ${ORVENDA_PRECOMPILED_HEADERS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${ORVENDA_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
  list(FILTER sources INCLUDE REGEX "\\.c$")
  if(sources)
    set_source_files_properties(${sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# One static library per source folder, from every .cpp file in it (sub-folders included).
function(folder_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  folders_library(${name} FOLDERS ${folder} DEPS ${ARG_DEPS})
endfunction()

# One test executable per test folder, from every *_test.cpp file in it; each case is its own CTest test.
# Its files are compiled a few at a time in one unit, as a library's are.
function(folder_tests name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  add_executable(${name} ${sources} ${support})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(${name} PRIVATE ${ORVENDA_TEST_PRECOMPILED_HEADERS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${ORVENDA_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
  # Labelled with the executable's name, so that `ctest -L` picks whole suites (scripts/test-sanitized).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ORVENDA_TEST_TIMEOUT} LABELS ${name})
endfunction()

# One static library from several sibling source folders that form one layer (a library whose
# folders may include each other).
function(folders_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS" ${ARGN})
  set(sources)
  foreach(folder ${ARG_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    list(APPEND sources ${found})
  endforeach()
  # A program's entry (main.cpp) belongs to its executable, not to the folder's library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    compile_with_shared_headers(${name} "${sources}")
  else()
    # Folders not yet written: an empty library, so dependents still configure.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
