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
# its files when a unit holds two or more.
#
# A header of ours that defines such an object (`inline const QString k = …;`, or a
# plain `const QString k = …;` of which every unit that includes it makes a copy) is
# out of the check's sight whatever the units: so a row of any object's start-up code
# on a header's line that defines a namespace-scope object or a static member
# (header-objects.awk) fails too, naming the header and line. Inline code of a header
# that a file's own object runs (a constructor, a function) is not such a line.
# Writes <stamp>, the list of the objects checked, when nothing fails. Its own tests
# (startup_order_guard, tests/fixtures/startup_order) run it on probe units; what it
# leaves to the run, a reader alone in its unit, has the run's own probe
# (startup_order_run); startup_order_programs checks that the build gave it the
# program's own objects (app/) too.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root="$(dirname "$here")/"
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
  : >"$work/code"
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

# "<first line> <last line>" of each statement of a header that defines an object: at
# namespace scope, or a static member of a class, not constexpr or constinit. A row of
# the start-up code on such a line is that object made at run time. A row on a function's
# declaration cannot be (a declaration leaves no code), so "T name(args);" counts as an
# object too: it is one made by its constructor.
header_objects() {
  awk -f "$here/header-objects.awk" "$1"
}

# The rows of the start-up code: "<file>\t<line>" of each row naming a file of ours (the
# system's headers aside), whatever its name (a header may be named .h, .hpp, .inc, .def
# or anything else an #include takes), or "-\t-" when the object has no line tables.
# Nothing when the object has no run-time initialisation.
startup_rows() {
  startup_code "$1" |
    awk '
      /^\/.*:[0-9]+/ { rows = 1 }
      /__asan_before_dynamic_init/ { marks = 1; next }
      /^\/[^ ]*:[0-9]+/ && !/^\/usr\// {
        f = $0; sub(/ .*$/, "", f); n = f; sub(/:[0-9]+$/, "", f); sub(/^.*:/, "", n)
        if (!((f, n) in seen)) { seen[f, n] = 1; rows_of[f, n] = f "\t" n }
      }
      END { if (!marks) exit; if (!rows) print "-\t-"; for (k in rows_of) print rows_of[k] }'
}

# The file of this tree that a row of the line tables names. The compile cache shares
# objects between checkouts (test.sh's CCACHE_BASEDIR): an object taken from the cache
# names the files of the checkout that compiled it, which may be gone or hold other
# lines by now. A hit means the same sources, so the file is found here by the longest
# end of its path that names a file of this tree. A file neither of this tree nor
# elsewhere on the machine is printed as nothing: the guard cannot read what the code
# on its lines makes, and says so rather than pass it.
file_here() {
  local file=$1 rest
  case "$file" in "$root"*) [ -f "$file" ] && echo "$file"; return ;; esac
  rest=${file#/}
  while [[ "$rest" == */* ]]; do
    rest=${rest#*/}
    if [ -f "$root$rest" ]; then
      echo "$root$rest"
      return
    fi
  done
  [ -f "$file" ] && echo "$file"
  return 0
}

# "<count>|<files>|<header objects>|<files not found>" of one object: the sources with run-time
# initialisation in it (-1 without line tables), and the "<header>:<line>" of each
# object a header defines that its start-up code makes.
initialising_files() {
  local object=$1 file line text
  declare -A objects_of=() here_of=()
  startup_rows "$object" |
    while IFS=$'\t' read -r file line; do
      if [ "$file" = "-" ]; then
        echo "-"
        continue
      fi
      [ -n "${here_of[$file]+set}" ] || here_of[$file]=$(file_here "$file")
      if [ -z "${here_of[$file]}" ]; then
        echo "M $file"
        continue
      fi
      file=${here_of[$file]}
      case "$file" in
        *.c | *.cc | *.cpp | *.cxx | *.c++ | *.C)
          text=$(sed -n "${line}p" "$file")
          [[ "$text" =~ ^[[:space:]]*[}]*[[:space:]]*(//.*)?$ ]] || echo "$file" ;;
        # Any other file is included text, a header by whatever name (.h, .hpp, .inc,
        # .def, …): what it defines is made in every unit that includes it.
        *)
          [ -n "${objects_of[$file]+set}" ] || objects_of[$file]=$(header_objects "$file" | tr '\n' ' ')
          set -- ${objects_of[$file]}
          while [ $# -ge 2 ]; do
            if [ "$line" -ge "$1" ] && [ "$line" -le "$2" ]; then
              echo "H $file:$1"
              break
            fi
            shift 2
          done ;;
      esac
    done | sort -u |
    awk -v root="$root" '
         # A file of the tree by its path in it (src/…, app/…).
         function short(f) { return index(f, root) == 1 ? substr(f, length(root) + 1) : f }
         $0 == "-" { bad = 1; next }
         /^H / { sub(/^H /, ""); h = h (h == "" ? "" : ", ") short($0); next }
         /^M / { sub(/^M /, ""); m = m (m == "" ? "" : ", ") $0; next }
         { n++; s = s (s == "" ? "" : ", ") short($0) }
         END { print (bad ? -1 : n + 0) "|" s "|" h "|" m }'
}

faults=0
for object in "$@"; do
  # A precompiled header is among a target's objects; it holds no code.
  case "$object" in *.gch) continue ;; esac
  # An object that is not there has nothing to read: it would pass unread.
  if [ ! -f "$object" ]; then
    echo "$object: no such object to check" >&2
    faults=1
    continue
  fi
  while IFS='|' read -r count files headers missing; do
    if [ "$count" -lt 0 ]; then
      echo "$object: no line tables to read the files from; build with -g1 at least" >&2
      faults=1
      continue
    fi
    if [ -n "$missing" ]; then
      echo "$object: its start-up code is on lines of $missing, found neither in this tree nor on this" \
        "machine, so what they make cannot be read; build it afresh (CCACHE_DISABLE=1)" >&2
      faults=1
    fi
    if [ -n "$headers" ]; then
      echo "$object: $headers define a namespace-scope object made at run time in a header: every unit" \
        "that includes it makes its own copy, or the first to run makes the one (inline), where the start-up" \
        "order check sees no read of it; make it constexpr, or define it in one .cpp file" >&2
      faults=1
    fi
    # Two files in one unit: only a unit holds two (.../Unity/...).
    case "$object" in *Unity/*) ;; *) continue ;; esac
    [ "$count" -ge 2 ] || continue
    echo "$object: $files make namespace-scope objects at run time in one unit, where the start-up order" \
      "check cannot see one of them read another's; name all but one of them in KELST_RUNTIME_INIT" \
      "(cmake/KelstTargets.cmake)" >&2
    faults=1
  done < <(initialising_files "$object")
done
[ "$faults" = 0 ] || exit 1
mkdir -p "$(dirname "$stamp")"
# The stamp names the objects checked, one a line by its whole path: the test run
# checks that the program's own are among them (startup_order_programs).
for object in "$@"; do realpath -m -- "$object"; done >"$stamp"
