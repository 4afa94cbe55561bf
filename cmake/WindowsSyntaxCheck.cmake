# A Windows compile of every source of the program, syntax only (-fsyntax-only, no
# object is made), by MinGW-w64 against the system's Qt headers. It catches what
# Windows lacks wherever it stands: a system call outside a Windows branch, a POSIX
# type (uid_t, sigset_t, locale_t), a function that the Linux headers declare behind
# the C++ library or Qt (setenv, usleep, localtime_r), a Unix header, in used code,
# unused code or an inline function of a header. Each file is compiled alone, as it
# is written: the one precompiled form is the header every file includes first
# (platform/outside_headers.h), made by this compiler with these options; no header
# is forced in. So it also finds a file that uses what it does not include: every
# file of the program compiles alone.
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
# The precompiled form of the outside headers every source includes first
# (platform/outside_headers.h): the compiler looks for name.h.gch in each include
# folder just before name.h, so for the check this folder comes before the sources'.
set(win_pch_dir ${win_dir}/pch)
set(win_pch ${win_pch_dir}/platform/outside_headers.h.gch)
set(win_source_flags)
foreach(root src/kelst_platform src/kelst_base src/kelst_kit src/kelst_app src/kelst_mapweb app)
  list(APPEND win_source_flags -I${CMAKE_SOURCE_DIR}/${root})
endforeach()
list(APPEND win_source_flags -I${KELST_BUILD_PATHS_DIR})
foreach(d KELST_VERSION_MAJOR=2025 KELST_VERSION_MINOR=11 KELST_VERSION_REVISION=1 ${KELST_WINDOWS_DEFINITIONS})
  list(APPEND win_source_flags -D${d})
endforeach()

# The files: every source of the libraries and the program (the platform, where the
# Windows branches stand, and the rest, which speaks to no system). tools/jetread is
# not built for Windows (README), the tests are not shipped.
file(GLOB_RECURSE win_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/kelst_platform/*.cpp ${CMAKE_SOURCE_DIR}/src/kelst_base/*.cpp
  ${CMAKE_SOURCE_DIR}/src/kelst_kit/*.cpp ${CMAKE_SOURCE_DIR}/src/kelst_app/*.cpp
  ${CMAKE_SOURCE_DIR}/src/kelst_mapweb/*.cpp ${CMAKE_SOURCE_DIR}/app/*.cpp)

# The compile, for the check and for its test (tests/CMakeLists.txt, windows_check).
# A precompiled form the compiler finds and cannot take fails the check
# (-Winvalid-pch): the check would be as sound without it, but several times slower.
set(win_options -std=c++20 -Wall -Wextra -Wno-unused-parameter -Werror -Winvalid-pch)
set(KELST_WINDOWS_COMPILE ${KELST_MINGW_CXX} ${win_options} -fsyntax-only ${win_flags} -I${win_pch_dir}
  ${win_source_flags})

# Each file still compiles alone, as it is written: the precompiled form is the header
# it includes first, made with the check's own options. The compile takes the header
# through a file that includes it, as a source does (compiled as a file of its own, the
# header's "#pragma once" would be reported). Part of every build (one compile), so
# that the check's test finds it.
file(MAKE_DIRECTORY ${win_pch_dir}/platform)
file(WRITE ${win_dir}/outside_headers.hxx "#include \"platform/outside_headers.h\"\n")
add_custom_command(OUTPUT ${win_pch}
  COMMAND ${KELST_MINGW_CXX} ${win_options} ${win_flags} ${win_source_flags} -x c++-header
    ${win_dir}/outside_headers.hxx -o ${win_pch} -MMD -MF ${win_pch}.d -MT ${win_pch}
  DEPENDS ${CMAKE_SOURCE_DIR}/src/kelst_platform/platform/outside_headers.h
  DEPFILE ${win_pch}.d
  COMMENT "Windows precompiled headers"
  VERBATIM)
add_custom_target(windows_pch ALL DEPENDS ${win_pch})

set(stamps)
foreach(f IN LISTS win_sources)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
  set(stamp ${win_dir}/${rel}.ok)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${KELST_WINDOWS_COMPILE} -MMD -MF ${stamp}.d -MT ${stamp} ${f}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${f} ${win_pch}
    DEPFILE ${stamp}.d
    COMMENT "Windows syntax check ${rel}"
    VERBATIM)
  list(APPEND stamps ${stamp})
endforeach()

# Part of the build, or, with KELST_SOURCE_CHECKS_APART, only of the target
# source_checks (tests/CMakeLists.txt), which ./test.sh builds beside the tests.
if(KELST_SOURCE_CHECKS_APART)
  add_custom_target(windows_syntax DEPENDS ${stamps})
else()
  add_custom_target(windows_syntax ALL DEPENDS ${stamps})
endif()
