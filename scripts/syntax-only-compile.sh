#!/usr/bin/env bash
# The compiler launcher of the test files' compile-alone check (tests/CMakeLists.txt,
# KELST_TEST_FILES_ALONE): runs the compile it is given, which checks the syntax only
# (-fsyntax-only) and so leaves no object, then makes the empty file the build expects
# after -o, so that the file is checked again only when it or what it includes changes.
set -euo pipefail
out=
prev=
for arg in "$@"; do
  [ "$prev" = -o ] && out=$arg
  prev=$arg
done
"$@"
[ -z "$out" ] || : >"$out"
