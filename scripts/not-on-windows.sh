#!/usr/bin/env bash
# The functions of the Linux C library that Windows does not have, as the two
# compilers tell it, and the program's code outside the platform that calls one.
#
#   not-on-windows.sh names <out> <linux c++> <mingw c++> <include folder>...
#     Writes <out>: one name a line, every function a program file outside the
#     platform may reach on Linux (the C++ library's and Qt's headers, which pull in
#     the C library's) that the MinGW-w64 compiler does not declare behind the same
#     headers. setenv, usleep and localtime_r compile on Linux without a header of
#     their own, and fail on Windows: they are on the list because MinGW says so,
#     not because anyone wrote them down.
#   not-on-windows.sh check <names> <stamp> <object or library>...
#     Fails, naming the function and the object, when the compiled code of the
#     objects calls a function on the list (an undefined C symbol of that name:
#     the compiler's own record of what the code calls, whatever header or macro
#     brought it); touches <stamp> otherwise.
set -euo pipefail

names() {
  local out=$1 cxx=$2 mingw=$3
  shift 3
  local work flags=() d
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  for d in "$@"; do flags+=(-isystem "$d"); done
  # What a file outside the platform may include: the C++ standard library and Qt.
  {
    for h in algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono \
             cinttypes climits clocale cmath compare complex concepts condition_variable csetjmp \
             csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype \
             deque exception filesystem fstream functional future iomanip ios iostream iterator \
             limits list locale map memory mutex new numeric optional queue random ranges regex \
             set shared_mutex span sstream stack stdexcept string string_view system_error thread \
             tuple type_traits typeinfo unordered_map unordered_set utility variant vector \
             QtCore QtGui QtWidgets QtPrintSupport QtNetwork; do
      echo "#include <$h>"
    done
  } >"$work/probe.cpp"
  # Every name the Linux headers declare as called: a word before "(".
  "$cxx" -std=c++20 -fPIC -E -P "${flags[@]}" "$work/probe.cpp" -o "$work/linux.i"
  grep -oE '\b[A-Za-z][A-Za-z0-9_]*[[:space:]]*\(' "$work/linux.i" | sed 's/[[:space:](]*$//' |
    LC_ALL=C sort -u >"$work/candidates"
  # MinGW is asked for each at once: a using-declaration of a name its headers do not
  # declare at file scope is an error on that name's line.
  local first
  first=$(($(wc -l <"$work/probe.cpp") + 2))
  {
    cat "$work/probe.cpp"
    echo 'namespace kelst_windows_probe {'
    sed 's/.*/using ::&;/' "$work/candidates"
    echo '}'
  } >"$work/using.cpp"
  "$mingw" -std=c++20 -fsyntax-only -fmax-errors=0 "${flags[@]}" "$work/using.cpp" 2>"$work/errors" || true
  if ! grep -q 'using.cpp:[0-9]*:[0-9]*: error:' "$work/errors"; then
    echo "not-on-windows.sh: the MinGW compiler refused no name; see $mingw" >&2
    exit 1
  fi
  grep -oE 'using\.cpp:[0-9]+:[0-9]+: error:' "$work/errors" | cut -d: -f2 | LC_ALL=C sort -un |
    awk -v first="$first" 'NR == FNR { refused[$1 - first + 1] = 1; next } (FNR in refused)' - "$work/candidates" \
      >"$work/names"
  mv "$work/names" "$out"
}

check() {
  local list=$1 stamp=$2
  shift 2
  local found f objects=()
  # The objects (a target's objects include its precompiled header, which is none).
  for f in "$@"; do
    case "$f" in *.o) objects+=("$f") ;; esac
  done
  # "<file>: U <symbol>" for each undefined symbol of each object.
  found=$(nm -A -u "${objects[@]}" | awk -v list="$list" '
    BEGIN { while ((getline n < list) > 0) missing[n] = 1 }
    ($NF in missing) { where = $0; sub(/:[[:space:]]+U[[:space:]].*$/, "", where); print where ": " $NF }')
  if [ -n "$found" ]; then
    while IFS= read -r line; do
      echo "$line: Windows has no such function (MinGW-w64 does not declare it); call the platform (src/kelst_platform) for it" >&2
    done <<<"$found"
    exit 1
  fi
  touch "$stamp"
}

case "${1:-}" in
  names) shift; names "$@" ;;
  check) shift; check "$@" ;;
  *) echo "usage: not-on-windows.sh names <out> <c++> <mingw c++> <include>... | check <names> <stamp> <object>..." >&2; exit 2 ;;
esac
