# AUTOMOC's build step reruns only when a file its last run scanned changes, so a
# header with Q_OBJECT added since then would be missed (undefined vtable at link
# time). When the globbed list of a target's files differs from the one of the
# last configure, its step's output stamp is removed and the step runs again.
function(kelst_automoc_follows_sources target)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_sources.txt)
  string(JOIN "\n" now ${ARGN})
  set(before "")
  if(EXISTS ${list_file})
    file(READ ${list_file} before)
  endif()
  if(NOT now STREQUAL before)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${list_file} "${now}")
  endif()
endfunction()

# The file AUTOMOC compiles a target's moc output in is compiled without the target's
# precompiled headers: in most targets it is empty (their moc output is included by
# the sources), and loading the headers for nothing cost several seconds a target.
function(kelst_moc_file_without_pch target)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Headers nearly every file of the system includes, compiled once per target
# instead of once per file: the outside headers every source includes first
# (platform/outside_headers.h). Only outside headers: a change in our own code never
# rebuilds them.
set(KELST_PCH_HEADERS <platform/outside_headers.h>)

# The paths of the checkout and the build folder go into one generated header
# (kelst_build_paths.h) instead of the command line: every other compile is then
# the same in any checkout, and a shared compiler cache serves them all.
set(KELST_BUILD_PATHS_DIR ${CMAKE_BINARY_DIR}/build-paths)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kelst_build_paths.h.in ${KELST_BUILD_PATHS_DIR}/kelst_build_paths.h @ONLY)

set(KELST_UNITY_BATCH 16 CACHE STRING "Library sources compiled to one unit (1: each file alone)")
# Files that compile alone, outside the batches: each such file costs a compile of its
# own. Every file now shares a unit; a file whose helper meets a neighbour's name (a
# redefinition, an ambiguous call) renames the helper to one that says what it does in
# that file. Only a file whose names cannot change (a header it includes that brings
# its own names) goes here.
set(KELST_ALONE
)

# Files that make a namespace-scope object at run time (a QString constant, a table
# filled by code): in the sanitizer build each shares its unit with no other such file.
# The start-up order check of the test run (check_initialization_order) sees a read of
# another unit's object only: two such files in one unit would hide a reader of the
# other's object from it. The build lists the files the compiler made such code for and
# fails when a unit holds two (scripts/startup-order-units.sh): all but one of those it
# names go here. A file here keeps its place in the batches, so the units of the others
# stay as they were.
set(KELST_RUNTIME_INIT
  kelst_app/sites/site_record.cpp
)

# A library made of every source file under its folder (src/<name>), which is also
# its include directory: the folder holds only the library's own code, so a library
# sees its own folders and those of the libraries it links, nothing above them. New
# files are picked up without editing the build (CONFIGURE_DEPENDS).
function(kelst_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  if(KELST_SHARED_LIBS)
    add_library(${name} SHARED ${sources})
    # Nothing is exported by macro; without the <name>_EXPORTS definition the
    # benchmarks can reuse this library's precompiled headers.
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
  else()
    add_library(${name} STATIC ${sources})
  endif()
  kelst_automoc_follows_sources(${name} ${sources})
  # Sixteen files compile as one unit: most of a file's compile is the headers and
  # the inline code of Qt they bring, made again in every unit. Each file keeps its
  # own helpers in a namespace of its own or under names no neighbour uses.
  # The units are the batches of sixteen in the order of the files, each named by its
  # number; in the sanitizer build, which runs the start-up order check, a file of
  # KELST_RUNTIME_INIT makes a unit of its own beside its batch (<number>_<n>).
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(batch 0)
  set(in_batch 0)
  set(runtime_init 0)
  foreach(src IN LISTS sources)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${src})
    # The stand-ins for a C library's functions and the files that include a C library's
    # own header compile alone: the library's names (libarchive's struct archive beside
    # the platform's namespace archive) must not meet the system's.
    if(NOT src MATCHES "\\.cpp$" OR src MATCHES "_on_demand\\.cpp$|/libarchive_io\\.cpp$" OR rel IN_LIST KELST_ALONE)
      continue()
    endif()
    set(group ${batch})
    if(KELST_SANITIZE AND rel IN_LIST KELST_RUNTIME_INIT)
      math(EXPR runtime_init "${runtime_init} + 1")
      set(group ${batch}_${runtime_init})
    endif()
    set_source_files_properties(${src} PROPERTIES UNITY_GROUP ${group})
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL KELST_UNITY_BATCH)
      math(EXPR batch "${batch} + 1")
      set(in_batch 0)
      set(runtime_init 0)
    endif()
  endforeach()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/${folder})
  # The libraries above the platform compile with the same options: the base library
  # makes the headers' precompiled form and the others take it, instead of making the
  # same 180 MB once per library. The platform makes its own: the compiler takes a
  # precompiled header only where the definitions on the command line are the same,
  # and the platform has one of its own (KELST_HAVE_XCB).
  if(name MATCHES "^kelst_(platform|base)$")
    target_precompile_headers(${name} PRIVATE ${KELST_PCH_HEADERS})
  else()
    target_precompile_headers(${name} REUSE_FROM kelst_base)
  endif()
  kelst_moc_file_without_pch(${name})
  target_compile_definitions(${name} PUBLIC
    KELST_VERSION_MAJOR=2025 KELST_VERSION_MINOR=11 KELST_VERSION_REVISION=1)
  target_include_directories(${name} PUBLIC ${KELST_BUILD_PATHS_DIR})
endfunction()

# One GoogleTest executable for the sources directly in one test folder, registered
# with CTest as one test named after the folder.
set(KELST_TEST_UNITY_BATCH 0 CACHE STRING "Test sources compiled to one unit (0: a whole test folder)")

function(kelst_test_folder folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  string(REPLACE "/" "_" name ${folder})
  set(target test_${name})
  add_executable(${target} ${sources})
  kelst_automoc_follows_sources(${target} ${sources})
  # A test folder links only the library it tests: tests/platform/* the platform,
  # tests/common and tests/data the base library, the others the application with
  # the program's window list.
  if(folder MATCHES "^platform(/|$)")
    target_link_libraries(${target} PRIVATE kelst_testsupport_platform)
  elseif(folder MATCHES "^(common|data)$")
    target_link_libraries(${target} PRIVATE kelst_testsupport_base)
  else()
    target_link_libraries(${target} PRIVATE kelst_testsupport_base kelst_windows)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  # Every test program uses the one header set the test support compiles.
  target_precompile_headers(${target} REUSE_FROM kelst_test_pch)
  kelst_moc_file_without_pch(${target})
  # A test folder compiles as one unit: on a two-core machine the cold build spent
  # most of its time making the same header code once per batch of test files.
  # Every test file keeps its helpers in a namespace of its own, so any batch size
  # builds: KELST_TEST_UNITY_BATCH=1 compiles each file alone, 0 a folder as one unit.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KELST_TEST_UNITY_BATCH})
  # The tests' own code is not what is tested: it is compiled without optimisation in
  # both forms (half the time of -O2), the libraries it calls as the form builds them.
  target_compile_options(${target} PRIVATE -O0)
  # A folder may name a launcher its program runs under (KELST_TEST_LAUNCHER_<name>).
  add_test(NAME ${name} COMMAND ${KELST_TEST_LAUNCHER_${name}} $<TARGET_FILE:${target}>)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 1800)
endfunction()
