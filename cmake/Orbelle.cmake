# Project-wide compile settings and the helpers every module uses.

add_compile_options(-Wall -Wextra)
if(ORBELLE_WERROR)
  add_compile_options(-Werror)
endif()

if(ORBELLE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all -O1 -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# Sources include each other by their path from the project root.
include_directories("${PROJECT_SOURCE_DIR}")

# orbelle_library(NAME [SHARED] SOURCES ... [DEPS ...])
# A module of the system. Static unless SHARED (deliverables loaded by name).
function(orbelle_library name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;DEPS" ${ARGN})
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# orbelle_test(NAME SOURCES ... [DEPS ...] [LABELS ...])
# One GoogleTest program registered with CTest. Tests read the real data folder
# through ORBELLE_SHARED_DATA and their own fixtures through ORBELLE_TESTDATA.
function(orbelle_test name)
  if(NOT ORBELLE_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} orbelle_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ORBELLE_SHARED_DATA=${ORBELLE_SHARED_DATA};ORBELLE_TESTDATA=${PROJECT_SOURCE_DIR}/testdata;ORBELLE_BUILD_DIR=${PROJECT_BINARY_DIR}"
    LABELS "${A_LABELS}")
endfunction()

# orbelle_bench(NAME SOURCES ... [DEPS ...])
function(orbelle_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
