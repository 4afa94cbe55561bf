#!/usr/bin/env bash
# The start-up order check of the test run (AddressSanitizer's
# check_initialization_order) sees an initializer read another unit's object that is
# made at run time, never one of its own unit. So each unit of the libraries holds at
# most one file whose namespace-scope objects are made at run time.
#
#   startup-order-units.sh <stamp> <object>...
#
# For each object of the sanitizer build compiled from several files (a unit,
# .../Unity/...) whose start-up code the sanitizer marks as run-time initialisation
# (__asan_before_dynamic_init), the files are those whose lines the compiler put into
# that code: the code it made for their objects, whatever the objects are (a QString
# constant, a table filled by a function, a class with a constructor). Where the
# start-up code is large the compiler orders its blocks as it likes, so every line of
# it counts, not only those that stand between the marks. Fails naming the unit and
# its files when a unit holds two or more; touches <stamp> otherwise. Its own test
# (startup_order_guard, tests/fixtures/startup_order) runs it on probe units.
set -euo pipefail
stamp=$1
shift

# "<count>\t<files>" of the files with run-time initialisation in one object. What
# the unit runs at start-up is its `_GLOBAL__sub_I_` functions and every function of
# the object's own they call or jump to, however deep: the compiler moves large
# initialisation into a function of its own (`__static_initialization_and_destruction_0`)
# or a cold part, and an initializer may call a helper of its own file. Those are
# disassembled in the place of the call. The compiler gives parts of the unit's
# initialisation function the unit's last line as well (the closing brace of the last
# file's namespace): a row on a line that holds only braces or a comment names no
# initialiser and is not counted.
startup_code() {
  local object=$1 work
  work=$(mktemp -d)
  # The object's local functions: "<section> <address> <size> <name>".
  objdump -t "$object" | awk '$2 == "l" && $3 == "F" { print $4, $1, $5, $6 }' >"$work/functions"
  # The functions reached from the start-up ones, each disassembled once.
  awk '$4 ~ /^_GLOBAL__sub_I_/ { print $4 }' "$work/functions" >"$work/todo"
  : >"$work/done"
  while [ -s "$work/todo" ]; do
    local name section address size
    name=$(head -n 1 "$work/todo")
    sed -i 1d "$work/todo"
    grep -qxF -- "$name" "$work/done" && continue
    echo "$name" >>"$work/done"
    read -r section address size < <(awk -v n="$name" '$4 == n { print $1, $2, $3; exit }' "$work/functions")
    {
      echo "@function $name"
      objdump -d -l -r -j "$section" --start-address=$((0x$address)) --stop-address=$((0x$address + 0x$size)) "$object" |
        sed -n '/^Disassembly of section/,$p' | tail -n +2
    } >>"$work/code"
    # A call or jump whose target is a local function: an address within the section
    # (<name>, no offset), or a relocation naming it.
    grep -oE '(call|jmp)[a-z]*[[:space:]]+[0-9a-f]+ <[^>+]+>|R_X86_64_(PLT|PC)32[[:space:]]+[^ +-]+' "$work/code" |
      sed -E 's/.*<([^>]+)>$/\1/; s/^R_X86_64_(PLT|PC)32[[:space:]]+//' | sort -u |
      awk 'NR == FNR { local[$4] = 1; next } ($1 in local)' "$work/functions" - |
      grep -vxF -f "$work/done" >>"$work/todo" || true
  done
  # The start-up functions with every call to a local function replaced by its code.
  awk '
    /^@function / { name = $2; n[name] = 0; next }
    { line[name, ++n[name]] = $0 }
    function emit(f, depth,   i, l, t) {
      if (depth > 50 || on[f]) return
      on[f] = 1
      for (i = 1; i <= n[f]; i++) {
        l = line[f, i]
        print l
        t = ""
        if (match(l, /(call|jmp)[a-z]*[ \t]+[0-9a-f]+ <[^>+]+>$/)) { t = l; sub(/^.*</, "", t); sub(/>$/, "", t) }
        else if (match(l, /R_X86_64_(PLT|PC)32[ \t]+[^ +-]+/)) { t = substr(l, RSTART, RLENGTH); sub(/^R_X86_64_(PLT|PC)32[ \t]+/, "", t) }
        if (t != "" && t != f && (t in n)) emit(t, depth + 1)
      }
      on[f] = 0
    }
    END { for (f in n) if (f ~ /^_GLOBAL__sub_I_/) emit(f, 0) }' "$work/code"
  rm -rf "$work"
}

initialising_files() {
  local object=$1 file line text
  startup_code "$object" |
    awk '
      /^\/.*:[0-9]+/ { rows = 1 }
      /__asan_before_dynamic_init/ { marks = 1; next }
      # A line-table row naming a source of ours.
      /^\/.*\.cpp:[0-9]+/ {
        f = $0; sub(/ .*$/, "", f); n = f; sub(/:[0-9]+$/, "", f); sub(/^.*:/, "", n)
        if (!((f, n) in seen)) { seen[f, n] = 1; rows_of[f, n] = f "\t" n }
      }
      END { if (!marks) exit; if (!rows) print "-\t-"; for (k in rows_of) print rows_of[k] }' |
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
