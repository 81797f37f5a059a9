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

# __FILE__ reads from the project root ("classlib/base/x.cpp") in every target,
# whether the compiler is given absolute paths or, through a compiler cache's
# base folder, paths relative to the build folder.
file(RELATIVE_PATH _orbelle_root_from_build "${CMAKE_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
add_compile_options("-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/="
                    "-fmacro-prefix-map=${_orbelle_root_from_build}/=")

# A target is named after its folder from the project root, "/" becoming "_"
# (indep/except -> indep_except); further targets of one folder add a suffix
# (platform_ui_testing, indep_project_formula_tests). So `ctest -R indep_project`
# finds a module's tests. Every helper below holds the rule.
function(orbelle_check_target_name name)
  file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" _stem "${_rel}")
  if(NOT (name STREQUAL _stem OR name MATCHES "^${_stem}_"))
    message(FATAL_ERROR "Target ${name} in ${_rel}/ must be named ${_stem} or ${_stem}_<suffix>")
  endif()
endfunction()

# orbelle_library(NAME [SHARED] SOURCES ... [DEPS ...])
# A module of the system. Static unless SHARED (deliverables loaded by name).
function(orbelle_library name)
  orbelle_check_target_name(${name})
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
  orbelle_check_target_name(${name})
  if(NOT ORBELLE_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ORBELLE_SHARED_DATA=${ORBELLE_SHARED_DATA};ORBELLE_TESTDATA=${PROJECT_SOURCE_DIR}/testdata;ORBELLE_BUILD_DIR=${PROJECT_BINARY_DIR}"
    LABELS "${A_LABELS}")
endfunction()

# orbelle_bench(NAME SOURCES ... [DEPS ...])
function(orbelle_bench name)
  orbelle_check_target_name(${name})
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# orbelle_ui_pch(TARGET): a target that compiles against wxWidgets reuses the
# window layer's one precompiled header (platform_ui_pch), so wx's heavy
# headers are parsed once per build.
function(orbelle_ui_pch target)
  if(TARGET ${target})
    target_precompile_headers(${target} REUSE_FROM platform_ui_pch)
    # The header was compiled position-independent for libraries; executables
    # must match it to use it.
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "EXECUTABLE")
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${target} PRIVATE -fPIC)
    endif()
  endif()
endfunction()

# orbelle_ui_test(NAME SOURCES ... DEPS ...): a test that opens windows. It
# runs with the window layer's test support (platform_ui_testing), reuses the
# precompiled header, carries the label "gui" and tells LeakSanitizer about
# the allocations that GTK, GLib, fontconfig and friends keep until the
# process ends.
function(orbelle_ui_test name)
  orbelle_test(${name} ${ARGN})
  if(TARGET ${name})
    target_link_libraries(${name} PRIVATE platform_ui_testing)
    orbelle_ui_pch(${name})
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/platform/ui/lsan-gui.supp:print_suppressions=0")
    set_property(TEST ${name} APPEND PROPERTY LABELS gui)
  endif()
endfunction()
