# Project-wide compile settings and the helpers every module uses.

add_compile_options(-Wall -Wextra)
if(ORBELLE_WERROR)
  add_compile_options(-Werror)
  # GCC 12's optimiser reports overflows inside libstdc++'s own string code
  # that cannot happen (GCC bugs 105329, 105651); they stay warnings.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Wno-error=restrict>
                        $<$<NOT:$<CONFIG:Debug>>:-Wno-error=stringop-overflow>
                        $<$<NOT:$<CONFIG:Debug>>:-Wno-error=array-bounds>)
  endif()
endif()

# lld links the test programs in about a third of the default linker's time,
# which is a tenth of a build on a small machine.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" ORBELLE_HAVE_LLD)
if(ORBELLE_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(ORBELLE_SANITIZE)
  # g++'s "undefined" leaves out float-to-integer overflow; ask for it.
  # -Og and line tables only: stack traces keep their files and lines, and the
  # tree compiles in half the time of -O1 with full debug information.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=all -Og -g1)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(ORBELLE_TSAN)
  if(ORBELLE_SANITIZE)
    message(FATAL_ERROR "ORBELLE_TSAN and ORBELLE_SANITIZE cannot be combined: build two trees")
  endif()
  # -O1: ThreadSanitizer's own advice, and about twice as fast as -O0 under it.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -g1)
  # The same false overflow reports as an optimised build (above).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-error=restrict -Wno-error=stringop-overflow -Wno-error=array-bounds)
  endif()
  add_link_options(-fsanitize=thread)
endif()

# The tests of code that runs threads (label "threads") are also run under
# ThreadSanitizer; this target builds just them.
if(ORBELLE_TESTS)
  add_custom_target(orbelle_thread_tests)
endif()

# The fuzz tree: every module instrumented for libFuzzer and the sanitizers;
# only the orbelle_fuzz targets link the fuzzer's main.
if(ORBELLE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORBELLE_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow
                      -fno-sanitize-recover=all -fno-omit-frame-pointer -O1 -gline-tables-only)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# A clean build spends most of its time compiling the same headers and inline
# code once per file; batches of a target's sources compiled together share
# that work. Developers keep file-by-file builds (the option is off by default).
if(ORBELLE_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
  # A source included into a batch reads to GCC as a header, so a class of a
  # header defined in a .cpp over a file-local type would be reported; the
  # file-by-file build keeps the check for real headers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
  endif()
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
# A module of the system. Static unless SHARED: a library that programs and
# the libraries they load link at start-up, so that a store it keeps for the
# whole process (the platform's) exists once. A library loaded by name is
# orbelle_loadable_library, a COM-style server orbelle_com_server.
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

# Test code is compiled without optimisation under the sanitizers: it is most of
# the build, and the code under test keeps its optimisation.
function(orbelle_test_compile_options target)
  if(ORBELLE_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# Every test program keeps the settings it writes in a folder of its own,
# emptied at the start of each CTest run (the fixture orbelle_test_homes): a
# test that forgets to point XDG_CONFIG_HOME at its temporary folder never
# writes the user's registry or settings files.
set(ORBELLE_TEST_HOMES "${PROJECT_BINARY_DIR}/test-homes")
function(orbelle_test_home name)
  # Tests belong to their folder: the one that empties the homes is added
  # with the first test program, wherever that is.
  get_property(_added GLOBAL PROPERTY ORBELLE_TEST_HOMES_ADDED)
  if(NOT _added)
    add_test(NAME orbelle_test_homes COMMAND ${CMAKE_COMMAND} -E rm -rf "${ORBELLE_TEST_HOMES}")
    set_tests_properties(orbelle_test_homes PROPERTIES FIXTURES_SETUP orbelle_test_homes)
    set_property(GLOBAL PROPERTY ORBELLE_TEST_HOMES_ADDED TRUE)
  endif()
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "XDG_CONFIG_HOME=${ORBELLE_TEST_HOMES}/${name}/config")
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED orbelle_test_homes)
endfunction()

# orbelle_test(NAME SOURCES ... [DEPS ...] [LABELS ...])
# One GoogleTest program registered with CTest. Tests read the real data folder
# through ORBELLE_SHARED_DATA and their own fixtures through ORBELLE_TESTDATA.
# Its sources reuse a precompiled header of GoogleTest (with wxWidgets' for a
# program that compiles against it), bound once every folder is read, since
# the header's target may come later.
function(orbelle_test name)
  orbelle_check_target_name(${name})
  if(NOT ORBELLE_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  orbelle_test_compile_options(${name})
  # A deferred call's arguments are read when it runs: the name goes in now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL orbelle_reuse_test_pch [[${name}]])")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ORBELLE_SHARED_DATA=${ORBELLE_SHARED_DATA};ORBELLE_TESTDATA=${PROJECT_SOURCE_DIR}/testdata;ORBELLE_BUILD_DIR=${PROJECT_BINARY_DIR}"
    LABELS "${A_LABELS}")
  orbelle_test_home(${name})
  if("threads" IN_LIST A_LABELS)
    add_dependencies(orbelle_thread_tests ${name})
  endif()
endfunction()

# The targets whose compile settings a target takes: itself and, followed
# down, the PUBLIC and INTERFACE links of the libraries it links. Imported
# targets are seen only in the folder that made them; the names of those not
# seen from here go to ${result}_UNSEEN.
function(orbelle_compile_closure target result)
  set(_todo ${target})
  set(_seen "")
  set(_unseen "")
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen)
      continue()
    endif()
    if(NOT TARGET ${_t})
      if(_t MATCHES "::")
        list(APPEND _unseen ${_t})
      endif()
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_libs ${_t} INTERFACE_LINK_LIBRARIES)
    if(_t STREQUAL target)
      get_target_property(_libs ${_t} LINK_LIBRARIES)
    endif()
    if(_libs)
      foreach(_lib IN LISTS _libs)
        if(NOT _lib MATCHES "^\\$<")
          list(APPEND _todo ${_lib})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${result} ${_seen} PARENT_SCOPE)
  set(${result}_UNSEEN ${_unseen} PARENT_SCOPE)
endfunction()

# Whether a target links one of the given targets, directly or not.
function(orbelle_links_any target result)
  orbelle_compile_closure(${target} _closure)
  set(_found FALSE)
  foreach(_t IN LISTS ARGN)
    if(_t IN_LIST _closure)
      set(_found TRUE)
    endif()
  endforeach()
  set(${result} ${_found} PARENT_SCOPE)
endfunction()

# Whether a target compiles against wxWidgets: whether it takes the window
# layer's compile settings.
function(orbelle_uses_wx target result)
  orbelle_links_any(${target} _found platform_ui platform_ui_pch)
  set(${result} ${_found} PARENT_SCOPE)
endfunction()

# A target's sources reuse the precompiled header of the target pch. Headers
# are compiled position-independent, as for a library; an executable's sources
# must match to use one.
function(orbelle_reuse_pch target pch)
  target_precompile_headers(${target} REUSE_FROM ${pch})
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()

function(orbelle_reuse_test_pch name)
  # wxWidgets' settings (such as _FILE_OFFSET_BITS) change what the standard
  # headers hold, so a program built with them needs a header built with them.
  orbelle_uses_wx(${name} _wx)
  if(_wx)
    set(_pch platform_ui_testing_pch)
  else()
    set(_pch testsupport_pch)
  endif()
  orbelle_reuse_pch(${name} ${_pch})
endfunction()

# orbelle_bench(NAME SOURCES ... [DEPS ...])
function(orbelle_bench name)
  orbelle_check_target_name(${name})
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# A fuzz target built as a test over its seeds (called by orbelle_fuzz with
# its parsed arguments in scope).
macro(orbelle_fuzz_replay name)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} testsupport_fuzzreplay)
  orbelle_test_compile_options(${name})
  set(_folders "")
  foreach(_dir IN LISTS A_SEEDS)
    if(NOT IS_ABSOLUTE "${_dir}")
      set(_dir "${PROJECT_SOURCE_DIR}/${_dir}")
    endif()
    list(APPEND _folders "${_dir}")
  endforeach()
  add_test(NAME ${name} COMMAND ${name} ${_folders})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS fuzzseeds
    ENVIRONMENT "ORBELLE_SHARED_DATA=${ORBELLE_SHARED_DATA};ORBELLE_TESTDATA=${PROJECT_SOURCE_DIR}/testdata;ORBELLE_BUILD_DIR=${PROJECT_BINARY_DIR}")
  orbelle_test_home(${name})
endmacro()

# orbelle_fuzz(NAME SOURCES ... DEPS ... [SEEDS dir ...] [MAX_LEN bytes])
# A libFuzzer target, built only in the fuzz tree (ORBELLE_FUZZ, clang). SEEDS
# are folders of sample inputs, from the project root or the real data folder
# (${ORBELLE_SHARED_DATA}); scripts/fuzz.sh starts each run's corpus with them.
# MAX_LEN caps the inputs scripts/fuzz.sh lets the fuzzer make (16384 when not
# given); give a smaller cap with the reason it still reaches every state.
# In the test build the target is a test instead: it runs its entry once over
# each seed (testsupport/fuzzreplay.cpp), without libFuzzer.
function(orbelle_fuzz name)
  orbelle_check_target_name(${name})
  cmake_parse_arguments(A "" "MAX_LEN" "SOURCES;DEPS;SEEDS" ${ARGN})
  if(NOT ORBELLE_FUZZ)
    if(ORBELLE_TESTS)
      orbelle_fuzz_replay(${name})
    endif()
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  list(JOIN A_SEEDS "\n" _seeds)
  file(WRITE "${CMAKE_BINARY_DIR}/fuzz/${name}.seeds" "${_seeds}\n")
  if(NOT A_MAX_LEN)
    set(A_MAX_LEN 16384)
  endif()
  file(WRITE "${CMAKE_BINARY_DIR}/fuzz/${name}.max_len" "${A_MAX_LEN}\n")
  set_property(GLOBAL APPEND PROPERTY ORBELLE_FUZZ_TARGETS ${name})
endfunction()

# orbelle_ui_pch(TARGET): a target that compiles against wxWidgets reuses the
# window layer's one precompiled header (platform_ui_pch), so wx's heavy
# headers are parsed once per build.
function(orbelle_ui_pch target)
  if(TARGET ${target})
    orbelle_reuse_pch(${target} platform_ui_pch)
  endif()
endfunction()

# orbelle_ui_test(NAME SOURCES ... DEPS ...): a test that opens windows. It
# runs with the window layer's test support (platform_ui_testing), reuses the
# window tests' precompiled header, carries the label "gui" and tells
# LeakSanitizer about the allocations that GTK, GLib, fontconfig and friends
# keep until the process ends.
function(orbelle_ui_test name)
  orbelle_test(${name} ${ARGN})
  if(TARGET ${name})
    target_link_libraries(${name} PRIVATE platform_ui_testing)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/platform/ui/lsan-gui.supp:print_suppressions=0")
    set_property(TEST ${name} APPEND PROPERTY LABELS gui)
  endif()
endfunction()

# orbelle_loadable_library(NAME FILE <name the code loads> SOURCES ... [DEPS ...]
#                          [OUTPUT_DIRECTORY dir] [SHARED])
# A deliverable that a program opens by name (os::Library): FILE is the
# Windows name ("kestrova.dll"), which becomes the file os::MapLibraryName
# finds ("libkestrova.so") in the programs' folder <build>/bin (a test's
# stand-in goes beside its test with OUTPUT_DIRECTORY). It takes the
# platform from the shared platform libraries, so host and library use one
# copy of each process-wide store. Only what its own sources export
# (__attribute__((visibility("default")))) is visible: the code it takes
# from the project's static libraries stays its own. SHARED makes it a
# library that programs may also link, rather than a module.
function(orbelle_loadable_library name)
  cmake_parse_arguments(A "SHARED" "FILE;OUTPUT_DIRECTORY" "SOURCES;DEPS" ${ARGN})
  if(NOT A_FILE)
    message(FATAL_ERROR "orbelle_loadable_library(${name}) needs FILE, the name the code loads")
  endif()
  orbelle_check_target_name(${name})
  # The one naming rule of os::MapLibraryName.
  get_filename_component(_stem "${A_FILE}" NAME)
  string(REGEX REPLACE "\\.[dD][lL][lL]$" "" _stem "${_stem}")
  string(TOLOWER "${_stem}" _stem)
  if(NOT A_OUTPUT_DIRECTORY)
    set(A_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
    # Lies beside the programs, which load it by name: they build it too.
    set_property(GLOBAL APPEND PROPERTY ORBELLE_PROGRAM_LIBRARIES ${name})
  endif()
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} MODULE ${A_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${_stem} PREFIX "lib" SUFFIX ".so"
                        LIBRARY_OUTPUT_DIRECTORY "${A_OUTPUT_DIRECTORY}")
  target_link_options(${name} PRIVATE "LINKER:--exclude-libs,ALL")
  orbelle_uses_wx(${name} _wx)
  if(_wx)
    orbelle_ui_pch(${name})
  endif()
endfunction()

# orbelle_com_server(NAME FILE <name the code loads> SOURCES ... [DEPS ...]
#                    [OUTPUT_DIRECTORY dir] [SHARED]
#                    [EXPORTS c_name ...] [CXX_EXPORTS "Class::Function(args)" ...])
# A loadable library that is a COM-style in-process server: it must define
# and export the four entries the COM layer calls, and nothing else but the
# further entries it names: EXPORTS with C linkage (each must be defined),
# CXX_EXPORTS as the demangler writes them. SHARED as for
# orbelle_loadable_library.
set(ORBELLE_COM_ENTRIES DllGetClassObject DllCanUnloadNow DllRegisterServer DllUnregisterServer)
function(orbelle_com_server name)
  cmake_parse_arguments(C "SHARED" "FILE;OUTPUT_DIRECTORY" "SOURCES;DEPS;EXPORTS;CXX_EXPORTS" ${ARGN})
  set(_pass FILE ${C_FILE} SOURCES ${C_SOURCES})
  if(C_DEPS)
    list(APPEND _pass DEPS ${C_DEPS})
  endif()
  if(C_OUTPUT_DIRECTORY)
    list(APPEND _pass OUTPUT_DIRECTORY ${C_OUTPUT_DIRECTORY})
  endif()
  if(C_SHARED)
    list(APPEND _pass SHARED)
  endif()
  orbelle_loadable_library(${name} ${_pass})
  set(_entries ${ORBELLE_COM_ENTRIES} ${C_EXPORTS})
  set(_script "${CMAKE_CURRENT_BINARY_DIR}/${name}.exports")
  list(JOIN _entries "; " _globals)
  set(_cxx "")
  if(C_CXX_EXPORTS)
    list(JOIN C_CXX_EXPORTS "\"; \"" _cxx)
    set(_cxx " extern \"C++\" { \"${_cxx}\"; };")
  endif()
  file(WRITE "${_script}" "{ global: ${_globals};${_cxx} local: *; };\n")
  target_link_options(${name} PRIVATE "LINKER:--version-script=${_script}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${_script}")
  # Every name the script exports must be defined (both GNU ld and lld).
  target_link_options(${name} PRIVATE "LINKER:--no-undefined-version")
endfunction()

# The batch build (ORBELLE_UNITY, the CI's) gives every target of C++ sources
# that has no precompiled header of its own one of the shared ones: test code
# built without optimisation the test programs', other wx code the window
# layer's, the rest orbelle_std_pch (cmake/stdpch.h) unless compiled with
# -pthread (_REENTRANT must match the header's). Parsing the same standard and
# wx headers is a third of a library's compile time. The file-by-file build
# keeps them out, so that a source missing an #include still fails there.
if(ORBELLE_UNITY)
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/orbelle_std_pch.cpp" CONTENT "")
  add_library(orbelle_std_pch OBJECT "${PROJECT_BINARY_DIR}/orbelle_std_pch.cpp")
  target_precompile_headers(orbelle_std_pch PRIVATE "${PROJECT_SOURCE_DIR}/cmake/stdpch.h")
endif()

# Whether a target's sources are compiled with -pthread, which libraries
# (Threads::Threads, GLib's pkg-config settings) hand on in their compile
# options: TRUE, FALSE, or UNKNOWN when it links a folder's own imported
# target.
function(orbelle_compiles_threaded target result)
  orbelle_compile_closure(${target} _closure)
  if(_closure_UNSEEN)
    set(${result} UNKNOWN PARENT_SCOPE)
    return()
  endif()
  set(_found FALSE)
  foreach(_t IN LISTS _closure)
    get_target_property(_options ${_t} INTERFACE_COMPILE_OPTIONS)
    if(_t STREQUAL target)
      get_target_property(_options ${_t} COMPILE_OPTIONS)
    endif()
    if(_options MATCHES "-pthread")
      set(_found TRUE)
    endif()
  endforeach()
  set(${result} ${_found} PARENT_SCOPE)
endfunction()

function(orbelle_targets_under dir result)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    orbelle_targets_under("${_sub}" _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${result} ${_targets} PARENT_SCOPE)
endfunction()

# Called once every folder is read (and after the tests have bound theirs).
function(orbelle_batch_pch)
  orbelle_targets_under("${PROJECT_SOURCE_DIR}" _targets)
  get_property(_project_options DIRECTORY "${PROJECT_SOURCE_DIR}" PROPERTY COMPILE_OPTIONS)
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(_own ${_t} PRECOMPILE_HEADERS)
    get_target_property(_reused ${_t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(_own OR _reused)
      continue()
    endif()
    # The shared headers are C++ only; a target with C sources would look
    # for a C one.
    get_target_property(_sources ${_t} SOURCES)
    set(_cxx ${_sources})
    list(FILTER _cxx INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    set(_c ${_sources})
    list(FILTER _c INCLUDE REGEX "\\.c$")
    if(NOT _cxx OR _c)
      continue()
    endif()
    # Options of its own (-fno-math-errno) may change what the standard
    # headers hold: such a target keeps to its own parsing.
    get_target_property(_options ${_t} COMPILE_OPTIONS)
    set(_others ${_options})
    list(REMOVE_ITEM _others ${_project_options})
    list(FILTER _others EXCLUDE REGEX "^(-W.*|-O0|-fPIC|_options-NOTFOUND)$")
    if(_others)
      continue()
    endif()
    orbelle_uses_wx(${_t} _wx)
    if("-O0" IN_LIST _options)
      # Only the test programs' headers match unoptimised code, and they
      # need GoogleTest's settings.
      orbelle_links_any(${_t} _gtest GTest::gtest GTest::GTest testsupport)
      if(NOT _gtest OR NOT TARGET testsupport_pch)
        continue()
      endif()
      if(_wx)
        set(_pch platform_ui_testing_pch)
      else()
        set(_pch testsupport_pch)
      endif()
    elseif(_wx)
      set(_pch platform_ui_pch)
    else()
      orbelle_compiles_threaded(${_t} _threaded)
      if(NOT _threaded STREQUAL "FALSE")
        continue()
      endif()
      set(_pch orbelle_std_pch)
    endif()
    orbelle_reuse_pch(${_t} ${_pch})
  endforeach()
endfunction()
