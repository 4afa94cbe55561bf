# A Windows compile of the platform library, syntax only (-fsyntax-only, no object is
# made), by MinGW-w64 against the system's Qt headers. It catches a system call
# outside a Windows branch, a Unix header, a name that only one system defines. It
# runs without the precompiled header, so it also finds a platform file that uses
# what it does not include.
#
# Each file is one build step with its own stamp and dependency file: the build runs
# them in parallel and checks again only what changed.
#
# The libraries without a MinGW build on this system (libarchive, curl, libxlsxwriter,
# SQLite, MeCab, ICU, zlib, QtKeychain) lend their own headers, which are written for
# Windows too: each is linked into a folder of its own, so that the rest of the
# system's include folder (the C library's Linux headers) stays out.

find_program(KELST_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets WebEngineCore WebChannel Network)

set(win_dir ${CMAKE_BINARY_DIR}/windows-syntax)
set(win_include ${win_dir}/include)
file(MAKE_DIRECTORY ${win_include})
# name in the folder, then a file that tells where it is
foreach(pair "curl;curl/curl.h" "archive.h;archive.h" "archive_entry.h;archive_entry.h"
             "xlsxwriter.h;xlsxwriter.h" "xlsxwriter;xlsxwriter/worksheet.h" "sqlite3.h;sqlite3.h"
             "mecab.h;mecab.h" "unicode;unicode/ucol.h" "zlib.h;zlib.h" "zconf.h;zconf.h"
             "qt6keychain;qt6keychain/keychain.h")
  list(GET pair 0 name)
  list(GET pair 1 probe)
  string(MAKE_C_IDENTIFIER "KELST_WIN_HEADER_${probe}" var)
  find_path(${var} ${probe} REQUIRED)
  if(NOT EXISTS ${win_include}/${name})
    file(CREATE_LINK ${${var}}/${name} ${win_include}/${name} SYMBOLIC)
  endif()
endforeach()

# Qt's own include folders (its Linux mkspec aside); the web engine's for the map page.
set(qt_dirs)
foreach(module Core Gui Widgets PrintSupport WebEngineWidgets WebEngineCore WebChannel Network)
  get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
  foreach(d IN LISTS dirs)
    if(NOT d MATCHES "mkspecs")
      list(APPEND qt_dirs ${d})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES qt_dirs)
set(win_flags)
foreach(d IN LISTS qt_dirs ITEMS ${win_include})
  list(APPEND win_flags -isystem ${d})
endforeach()
foreach(root src/kelst_platform src/kelst_base src/kelst_kit src/kelst_app src/kelst_mapweb app)
  list(APPEND win_flags -I${CMAKE_SOURCE_DIR}/${root})
endforeach()
list(APPEND win_flags -I${KELST_BUILD_PATHS_DIR})
foreach(d KELST_VERSION_MAJOR=2025 KELST_VERSION_MINOR=11 KELST_VERSION_REVISION=1 ${KELST_WINDOWS_DEFINITIONS})
  list(APPEND win_flags -D${d})
endforeach()

# The files: the platform's. No other file speaks to a system: the include-rule check
# (scripts/module-index.sh, the module_index test) fails on a system header, a system
# macro, a POSIX or Windows call or errno outside the platform, so what the rest of
# the program compiles against is Qt and the platform on both systems.
file(GLOB_RECURSE win_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/kelst_platform/*.cpp)

set(stamps)
foreach(f IN LISTS win_sources)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
  set(stamp ${win_dir}/${rel}.ok)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${KELST_MINGW_CXX} -std=c++20 -fsyntax-only -Wall -Wextra -Wno-unused-parameter -Werror
      ${win_flags} -MMD -MF ${stamp}.d -MT ${stamp} ${f}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${f}
    DEPFILE ${stamp}.d
    COMMENT "Windows syntax check ${rel}"
    VERBATIM)
  list(APPEND stamps ${stamp})
endforeach()

# The rest of the program is not compiled for Windows: the include rule keeps system
# headers and calls out of it, and what needs no header of its own (setenv, usleep,
# localtime_r come with the C library behind <cstdlib>, <ctime> and Qt on Linux) is
# found here. The MinGW compiler gives the list of functions it does not declare
# behind the headers such a file may include (once per build folder), and the compiled
# code of every library and program outside the platform may call none of them.
set(win_names ${win_dir}/not-on-windows.txt)
add_custom_command(OUTPUT ${win_names}
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/not-on-windows.sh names ${win_names} ${CMAKE_CXX_COMPILER} ${KELST_MINGW_CXX}
    ${qt_dirs}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/not-on-windows.sh
  COMMENT "Functions the Windows compiler does not declare"
  VERBATIM)
set(win_calls_stamp ${win_dir}/calls.ok)
set(win_calls_files)
foreach(target kelst_base kelst_kit kelst_app kelst_windows kelst_mapweb kelst)
  list(APPEND win_calls_files $<TARGET_OBJECTS:${target}>)
endforeach()
add_custom_command(OUTPUT ${win_calls_stamp}
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/not-on-windows.sh check ${win_names} ${win_calls_stamp} ${win_calls_files}
  DEPENDS ${win_names} ${win_calls_files}
  COMMENT "Calls outside the platform that Windows does not have"
  VERBATIM COMMAND_EXPAND_LISTS)
list(APPEND stamps ${win_calls_stamp})

add_custom_target(windows_syntax ALL DEPENDS ${stamps})
