#!/usr/bin/env bash
# The start-up order check of the test run (AddressSanitizer's
# check_initialization_order) sees an initializer read another unit's object that is
# made at run time, never one of its own unit. So each unit of the libraries holds at
# most one file whose namespace-scope objects are made at run time.
#
#   startup-order-units.sh <stamp> <object>...
#
# For each object of the sanitizer build compiled from several files (a unit,
# .../Unity/...), the files are those whose lines the compiler put between the
# sanitizer's marks around the unit's run-time initialisation
# (__asan_before_dynamic_init ... __asan_after_dynamic_init): the code it made for
# their objects, whatever the objects are (a QString constant, a table filled by a
# function, a class with a constructor). Fails naming the unit and its files when a
# unit holds two or more; touches <stamp> otherwise.
set -euo pipefail
stamp=$1
shift

# "<count>\t<files>" of the files with run-time initialisation in one object. The
# compiler gives parts of the unit's initialisation function the unit's last line as
# well (the closing brace of the last file's namespace): a row on a line that holds
# only braces or a comment names no initialiser and is not counted.
initialising_files() {
  local object=$1 address size file line text
  nm -S --defined-only "$object" | awk '$4 ~ /^_GLOBAL__sub_I_/ { print $1, $2 }' |
    while read -r address size; do
      objdump -d -l -r -j .text --start-address=$((0x$address)) --stop-address=$((0x$address + 0x$size)) "$object" |
        awk '
          /^\/.*:[0-9]+/ { rows = 1 }
          /__asan_before_dynamic_init/ { inside = 1; marks = 1; next }
          /__asan_after_dynamic_init/ { inside = 0; next }
          # A line-table row naming a source of ours inside the marks.
          inside && /^\/.*\.cpp:[0-9]+/ {
            f = $0; sub(/ .*$/, "", f); n = f; sub(/:[0-9]+$/, "", f); sub(/^.*:/, "", n)
            if (!((f, n) in seen)) { seen[f, n] = 1; print f "\t" n }
          }
          END { if (marks && !rows) print "-\t-" }'
    done |
    while IFS=$'\t' read -r file line; do
      if [ "$file" = "-" ]; then
        echo "-"
        continue
      fi
      text=$(sed -n "${line}p" "$file")
      [[ "$text" =~ ^[[:space:]]*[}]*[[:space:]]*(//.*)?$ ]] || echo "$file"
    done | sort -u |
    awk '$0 == "-" { bad = 1; next } { sub(/^.*\/src\//, "src/"); n++; s = s (s == "" ? "" : ", ") $0 }
         END { print (bad ? -1 : n + 0) "\t" s }'
}

faults=0
for object in "$@"; do
  case "$object" in *Unity/*) ;; *) continue ;; esac
  while IFS=$'\t' read -r count files; do
    if [ "$count" -lt 0 ]; then
      echo "$object: no line tables to read the files from; build with -g1 at least" >&2
      faults=1
      continue
    fi
    [ "$count" -ge 2 ] || continue
    echo "$object: $files make namespace-scope objects at run time in one unit, where the start-up order" \
      "check cannot see one of them read another's; name all but one of them in KELST_RUNTIME_INIT" \
      "(cmake/KelstTargets.cmake)" >&2
    faults=1
  done < <(initialising_files "$object")
done
[ "$faults" = 0 ] || exit 1
mkdir -p "$(dirname "$stamp")"
touch "$stamp"
