#!/usr/bin/env bash
# Writes MODULES.md, the index of which files hold each namespace of src/, from
# the namespace blocks of the code, with the tables of every window and every kind
# of database file. With --check it writes nothing and fails when MODULES.md differs
# from what it would write, when a window's caption or a creator's file cannot be
# read from the code, or when an include breaks the floors of src/ (see floors
# below); a test runs it so.
set -euo pipefail
cd "$(dirname "$0")/.."

# One line "<namespace>\t<file>" for every named namespace block that declares or
# defines something; blocks that only name classes ahead (class X;) are not counted.
# Strings, character literals and comments are dropped before braces are counted.
namespaces() {
  find src -name '*.h' -o -name '*.cpp' | LC_ALL=C sort | while read -r file; do
    awk -v file="$file" '
      function strip(s) {
        gsub(/\\./, "", s)
        gsub(/"[^"]*"/, "", s)
        gsub(/'"'"'[^'"'"']*'"'"'/, "", s)
        sub(/\/\/.*/, "", s)
        gsub(/\/\*[^*]*\*\//, "", s)
        return s
      }
      BEGIN { depth = 0; top = 0 }
      {
        line = strip($0)
        if (line ~ /^[ \t]*$/) next
        if (match(line, /^[ \t]*namespace[ \t]+[A-Za-z_][A-Za-z0-9_:]*[ \t]*\{/)) {
          name = substr(line, RSTART, RLENGTH)
          sub(/^[ \t]*namespace[ \t]+/, "", name)
          sub(/[ \t]*\{$/, "", name)
          full = top > 0 && names[top] != "" ? names[top] "::" name : name
          ++top; names[top] = full; opened[top] = depth + 1
          depth += gsub(/\{/, "{", line) - gsub(/\}/, "}", line)
          next
        }
        if (line ~ /^[ \t]*namespace[ \t]*\{/) {
          ++top; names[top] = ""; opened[top] = depth + 1
          depth += gsub(/\{/, "{", line) - gsub(/\}/, "}", line)
          next
        }
        if (top > 0 && depth == opened[top] && names[top] != "" &&
            line !~ /^[ \t]*(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*;[ \t]*$/ && line !~ /^[ \t]*\}/)
          print names[top] "\t" file
        depth += gsub(/\{/, "{", line) - gsub(/\}/, "}", line)
        while (top > 0 && depth < opened[top]) --top
      }' "$file"
  done | LC_ALL=C sort -u
}

table() {
  echo "| namespace | files |"
  echo "|---|---|"
  # A header and its source stand as one entry: src/kelst_base/common/paths.{h,cpp}.
  awk -F '\t' '
    function entry(stem, kinds) {
      return "`" stem (kinds == "h cpp" ? ".{h,cpp}" : "." kinds) "`"
    }
    function flush() {
      if (stem != "") files = files (files == "" ? "" : ", ") entry(stem, kinds)
      stem = ""; kinds = ""
    }
    function row() {
      flush()
      if (last != "") print "| `" last "` | " files " |"
      files = ""
    }
    $1 != last { row(); last = $1 }
    {
      s = $2; sub(/\.[^.]*$/, "", s); k = $2; sub(/^.*\./, "", k)
      if (s != stem) { flush(); stem = s; kinds = k } else kinds = (kinds == "cpp" && k == "h") ? "h cpp" : kinds " " k
    }
    END { row() }'
}

# Captions the rule below cannot read from the code: a caption set by a base class,
# chosen at run time, or a window without one ("—"). Each text must still occur in
# the sources.
caption_overrides=(
  "kl_fd_2027 データ授受　【2027形式】"
  "kl_fd データ授受"
  "kl_prn_03 【メモ価格印刷】"
  "kl_prn_03_2 【メモ価格印刷】"
  "FrmCsvExp CSVデータ出力"
  "FrmCsvImp CSVデータ取込"
  "kl_st —"
  "frmListBox —"
)

# The caption of window class $1 in folder $2: the first text its own functions give
# setWindowTitle, directly or through a constant of the same file; its own file first.
caption_of() {
  local class=$1 dir=$2 entry file found
  for entry in "${caption_overrides[@]}"; do
    if [ "${entry%% *}" = "$class" ]; then echo "${entry#* }"; return; fi
  done
  for file in "$dir/$class.cpp" $(find "$dir" -maxdepth 1 -name '*.cpp' ! -name "$class.cpp" | LC_ALL=C sort); do
    [ -f "$file" ] || continue
    found=$(awk -v cls="$class" '
      BEGIN { inside = 0 }
      /^[^ \t\/#{}]/ { inside = index($0, cls "::") > 0 }
      /^}/ { inside = 0 }
      inside && /setWindowTitle[(]/ {
        line = $0
        if (match(line, /setWindowTitle[(][^"]*"[^"]*"/)) {
          t = substr(line, RSTART, RLENGTH); sub(/^[^"]*"/, "", t); sub(/"$/, "", t); print t; exit
        }
        if (match(line, /setWindowTitle[(][A-Za-z_][A-Za-z0-9_]*[)]/)) {
          name = substr(line, RSTART + 15, RLENGTH - 16); print "=" name; exit
        }
      }' "$file")
    if [ -n "$found" ]; then
      if [ "${found:0:1}" = "=" ]; then
        found=$(grep -m1 -E "\b${found:1}\b *= *QStringLiteral\(\"" "$file" | sed -E 's/.*QStringLiteral\("([^"]*)".*/\1/' || true)
      fi
      [ -n "$found" ] && { echo "$found"; return; }
    fi
  done
}

# One line "<class>\t<caption>\t<folder>\t<name it opens by>" for every window: a
# class of the file of its own name that is a widget (or derives from a window base).
windows() {
  find src -name '*.h' ! -path 'src/kelst_platform/*' | LC_ALL=C sort | while read -r header; do
    local class base dir folder caption name
    class=$(basename "$header" .h)
    base=$(grep -m1 -E "^class $class( final)? : public " "$header" | sed -E 's/^class [^:]*: public ([A-Za-z_:0-9]+).*/\1/') || true
    [ -n "$base" ] || continue
    case "$base" in
      QWidget|QDialog|QMainWindow|QFrame|*Window|*Dialog|kl_fd_2027) ;;
      *) continue ;;
    esac
    dir=$(dirname "$header")
    folder=${dir#src/*/}
    caption=$(caption_of "$class" "$dir")
    name=$(grep -hE "RegisterWorkWindow\(QStringLiteral\(\"[^\"]+\"\), &$class::" app/program_windows.cpp |
             sed -E 's/.*QStringLiteral\("([^"]+)"\).*/\1/' | head -1 || true)
    printf '%s\t%s\t%s\t%s\n' "$class" "${caption:-?}" "$folder" "$name"
  done
}

# The tables of each schema accessor: "<accessor>\t<table>" in the order the code
# defines them (a table's name is the s(u"…") of a TableDef or a table maker's text).
schema_tables() {
  awk '
    /^[A-Za-z].*[ &]([A-Z][A-Za-z0-9]*)[(][^;]*$/ {
      if (match($0, /[ &][A-Z][A-Za-z0-9]*[(]/)) { fn = substr($0, RSTART + 1, RLENGTH - 2) }
    }
    /^}/ { fn = "" }
    fn != "" && (/TableDef/ || /[.]name = s[(]/) && match($0, /s[(]u"[^"]*"/) {
      t = substr($0, RSTART + 4, RLENGTH - 5); print fn "\t" t
    }
    fn != "" {
      line = $0
      while (match(line, /[a-z]+Table[(]u"[^"]*"/)) {
        t = substr(line, RSTART, RLENGTH); sub(/^[^"]*"/, "", t); sub(/"$/, "", t); print fn "\t" t
        line = substr(line, RSTART + RLENGTH)
      }
    }' $(find src/kelst_base/data -name 'schema*.cpp' | LC_ALL=C sort)
}

# One line "<creator>\t<file names>\t<tables>" for every creator of a kind of
# database file: its file names from the comment above it (data/database_creators.h),
# its tables from the schema accessors its body builds from.
database_kinds() {
  local tables
  tables=$(schema_tables)
  awk -v tables="$tables" '
    BEGIN {
      n = split(tables, rows, "\n")
      for (i = 1; i <= n; i++) {
        split(rows[i], f, "\t")
        if (f[1] in list) list[f[1]] = list[f[1]] ", " f[2]; else list[f[1]] = f[2]
      }
    }
    FNR == 1 { file++ }
    file == 1 && /^namespace [a-z_]+ [{]/ { ns = $2 }
    file == 1 && /^\/\// { comment = comment " " $0; next }
    file == 1 && match($0, /^void (Create[A-Za-z0-9]+Database)[(]/) {
      name = substr($0, 6, RLENGTH - 6)
      names = ""; rest = comment
      while (match(rest, /[ (][A-Za-z0-9_<>*\/.-]+[.](MDB|mdb)/)) {
        t = substr(rest, RSTART + 1, RLENGTH - 1); names = names (names == "" ? "" : ", ") "`" t "`"
        rest = substr(rest, RSTART + RLENGTH)
      }
      order[++count] = name; qualified[name] = ns "::" name; files[name] = names
      comment = ""; next
    }
    file == 1 { comment = "" }
    file == 2 && match($0, /^void (Create[A-Za-z0-9]+Database)[(]/) { fn = substr($0, 6, RLENGTH - 6) }
    file == 2 && /^}/ { fn = "" }
    file == 2 && fn != "" {
      line = $0
      while (match(line, /schema::[A-Z][A-Za-z0-9]*[(]/)) {
        a = substr(line, RSTART + 8, RLENGTH - 9)
        if (a != "CreateDatabaseFromSchema" && a != "ToJet" && !((fn, a) in seen)) {
          seen[fn, a] = 1
          if (fn in used) used[fn] = used[fn] ", " list[a]; else used[fn] = list[a]
        }
        line = substr(line, RSTART + RLENGTH)
      }
    }
    END {
      for (i = 1; i <= count; i++) { c = order[i]; print qualified[c] "\t" files[c] "\t" used[c] }
    }' src/kelst_base/data/database_creators.h src/kelst_base/data/database_creators.cpp
}

window_table() {
  echo "| window | caption | folder | opens by name |"
  echo "|---|---|---|---|"
  awk -F '\t' '{ print "| `" $1 "` | " $2 " | `" $3 "` | " ($4 == "" ? "" : "`" $4 "`") " |" }'
}

database_table() {
  echo "| creator | file | tables |"
  echo "|---|---|---|"
  awk -F '\t' '{ print "| `" $1 "` | " $2 " | " $3 " |" }'
}

render() {
  local all
  all=$(namespaces)
  cat <<'EOF'
# Module index

Which files hold each namespace of `src/`, every window and every kind of database
file. Generated by `scripts/module-index.sh` from the code; the test `module_index`
fails when this file no longer matches it. Classes are not listed: a window is a
class in a file of its own name.

## The system's own procedure modules and our helpers beside them

The system's modules keep their names (`DAV_EVI`, `ZkGlobal`, `MduFileOperation`,
`MduWnd`, `kelst`, `kl_mst`, `CALCLIB`, `kl_print` …); a module's procedures may
live in several files grouped by topic. Helpers of our own that are no procedures of
those modules have namespaces of their own, named after their topic (`schema`,
`stamps`, `upgrade`, `textio`, `kihon_sets` …).

EOF
  grep -v $'\tsrc/kelst_platform/' <<<"$all" | table || true
  cat <<'EOF'

## Windows

Every window with its caption and folder (under `src/kelst_app/`, the kit's under
`src/kelst_kit/`). A window with a name opens by it through `app::OpenWorkWindow`
(`app/program_windows.cpp`); the others are opened by the window that uses them.

EOF
  windows | window_table
  cat <<'EOF'

## Database files

Every kind of database file with its creator (`data/database_creators.h`), the name
its files are stored under (`<ccc>` the municipality number in at least three digits,
`common/municipality_files.h`) and its tables (`data/schema.h`).

EOF
  database_kinds | database_table
  cat <<'EOF'

## The platform (src/kelst_platform/platform)

EOF
  grep $'\tsrc/kelst_platform/' <<<"$all" | table || true
}

# The windows' includes of the shell that are not yet turned round: each names the
# shell's data-file list or start-up from a maintenance window.
known_shell_includes=(
  "src/kelst_app/maintenance/KAN_BAKREST.cpp shell/kl_file.h"
  "src/kelst_app/maintenance/KAN_BAKREST_migration.cpp shell/kelst_startup.h"
  "src/kelst_app/maintenance/KAN_COPY.cpp shell/kl_file.h"
  "src/kelst_app/maintenance/frmDlgFileRemake.cpp shell/kl_file.h"
)

# The floors of src/: every include is spelt from a library's folder, never climbing
# out of one ("../"), and no window includes the shell above it (the window kit lies
# below the windows, the shell hosts them). Prints each fault; fails when there is one.
floors() {
  local faults=0 file header line
  while IFS= read -r line; do
    echo "$line: an include climbs out of its folder; spell it from the library's folder" >&2
    faults=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(\.\./|\./\.\./)' src || true)
  while IFS= read -r line; do
    file=${line%%:*}
    header=$(sed -E 's/.*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$line")
    case "$file" in src/kelst_app/shell/*) continue ;; esac
    if printf '%s\n' "${known_shell_includes[@]}" | grep -qxF "$file $header"; then continue; fi
    echo "$line: a window includes the shell; use the window kit (kit/) or common/" >&2
    faults=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"shell/' src/kelst_app || true)
  return $faults
}

# Windows whose caption and creators whose file or tables the code does not tell;
# captions kept above that no longer occur in the sources.
unread() {
  local faults=0 entry text class caption folder name creator files tables
  while IFS=$'\t' read -r class caption folder name; do
    if [ "$caption" = "?" ]; then
      echo "window $class ($folder): no caption found; add it to caption_overrides" >&2
      faults=1
    fi
  done < <(windows)
  for entry in "${caption_overrides[@]}"; do
    text=${entry#* }
    [ "$text" = "—" ] && continue
    if ! grep -rqF -- "$text" src; then
      echo "window ${entry%% *}: the caption $text is no longer in the sources" >&2
      faults=1
    fi
  done
  while IFS=$'\t' read -r creator files tables; do
    if [ -z "$files" ] || [ -z "$tables" ]; then
      echo "$creator: no file name in its comment or no tables in its schema" >&2
      faults=1
    fi
  done < <(database_kinds)
  return $faults
}

if [ "${1:-}" = "--check" ]; then
  status=0
  unread || status=1
  if ! diff -u MODULES.md <(render); then
    echo "MODULES.md is out of date: run scripts/module-index.sh" >&2
    status=1
  fi
  floors || status=1
  exit $status
fi
render > MODULES.md
