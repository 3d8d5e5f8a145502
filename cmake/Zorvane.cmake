# Shared build rules: one static library per area, one test binary per area.

add_library(zv_options INTERFACE)
target_compile_options(zv_options INTERFACE
  -Wall -Wextra -Werror -ffp-contract=off -fno-fast-math)
if(ZV_SANITIZE)
  target_compile_options(zv_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(zv_options INTERFACE -fsanitize=address,undefined)
endif()
# ThreadSanitizer, for the tests whose code runs a network thread; it cannot be combined with ZV_SANITIZE.
option(ZV_TSAN "Build with ThreadSanitizer" OFF)
if(ZV_TSAN)
  if(ZV_SANITIZE OR ZV_FUZZ)
    message(FATAL_ERROR "ZV_TSAN cannot be combined with ZV_SANITIZE or ZV_FUZZ")
  endif()
  # g++ warns that ThreadSanitizer does not model the fences Asio's handler recycling uses.
  target_compile_options(zv_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer
    $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
  target_link_options(zv_options INTERFACE -fsanitize=thread)
endif()
if(ZV_FUZZ)
  # -UNDEBUG: fuzzed input must meet the debug assertions too, so the fuzz build keeps them.
  target_compile_options(zv_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -UNDEBUG)
  target_link_options(zv_options INTERFACE -fsanitize=address,undefined)
endif()

# Adds every CMakeLists.txt-bearing child folder of the current folder, sorted by name.
function(zv_add_children)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# zv_library(NAME SOURCES a.cpp ... DEPS lib ...): a static library with include root src/.
function(zv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    # An area that has only headers so far still gives a library to link against.
    set(ARG_SOURCES ${PROJECT_BINARY_DIR}/empty/${name}.cpp)
    file(WRITE ${ARG_SOURCES} "")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE zv_options ${ARG_PRIVATE_DEPS})
endfunction()

# zv_tests(NAME SOURCES a.cpp ... DEPS lib ...): one GoogleTest binary; each test becomes a CTest test.
function(zv_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE zv_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  # Every test of this folder (the binary's and any added beside it) carries the binary's name
  # as its label, so one ctest run can pick several areas (ctest -L) and run them side by side.
  # The folder's label reaches only the tests added here, not the discovered ones: they get it too
  # (first: an empty ENVIRONMENT would take the next word as its value).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR} PROPERTIES LABELS ${name} ENVIRONMENT "${ARG_ENV}")
  set_property(DIRECTORY APPEND PROPERTY LABELS ${name})
endfunction()

# zv_bench(NAME SOURCES a.cpp ... DEPS lib ...): a Google Benchmark binary (built, not run, by make test).
function(zv_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # tests/ last: the benchmarks reuse its GoogleTest-free support headers (the loopback peers).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE zv_options ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE ZV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
