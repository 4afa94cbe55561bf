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
  local files
  mapfile -t files < <(find src -name '*.h' -o -name '*.cpp' | LC_ALL=C sort)
  awk '
      function strip(s) {
        gsub(/\\./, "", s)
        gsub(/"[^"]*"/, "", s)
        gsub(/'"'"'[^'"'"']*'"'"'/, "", s)
        sub(/\/\/.*/, "", s)
        gsub(/\/\*[^*]*\*\//, "", s)
        return s
      }
      FNR == 1 { depth = 0; top = 0; file = FILENAME }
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
      }' "${files[@]}" | LC_ALL=C sort -u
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

# One line "<class>\t<caption>\t<folder>\t<name it opens by>" for every window: a
# class of the header of its own name that is a widget (or derives from a window
# base). Its caption is the first text its own functions give setWindowTitle,
# directly or through a constant of the same file, its own file first, then the other
# sources of its folder. One pass over the headers, the sources and the window list.
windows() {
  local headers sources overrides
  mapfile -t headers < <(find src -name '*.h' ! -path 'src/kelst_platform/*' | LC_ALL=C sort)
  mapfile -t sources < <(find src -name '*.cpp' ! -path 'src/kelst_platform/*' | LC_ALL=C sort)
  overrides=$(printf '%s\n' "${caption_overrides[@]}")
  awk -v overrides="$overrides" '
    function dirname(p) { sub(/\/[^\/]*$/, "", p); return p }
    function basename(p, ext) { sub(/^.*\//, "", p); if (ext != "") sub(ext "$", "", p); return p }
    BEGIN {
      n = split(overrides, rows, "\n")
      for (i = 1; i <= n; i++) {
        k = index(rows[i], " ")
        if (k > 0) override[substr(rows[i], 1, k - 1)] = substr(rows[i], k + 1)
      }
    }
    FNR == 1 { owner = ""; found = 0 }
    FILENAME ~ /^app\// {
      if (match($0, /RegisterWorkWindow\(QStringLiteral\("[^"]+"\), &[A-Za-z0-9_]+::/)) {
        t = substr($0, RSTART, RLENGTH)
        nm = t; sub(/^[^"]*"/, "", nm); sub(/".*$/, "", nm)
        cl = t; sub(/^.*&/, "", cl); sub(/::$/, "", cl)
        if (!(cl in opens)) opens[cl] = nm
      }
      next
    }
    FILENAME ~ /\.h$/ {
      if (found) next
      cls = basename(FILENAME, "\\.h")
      if (index($0, "class " cls " : public ") == 1 || index($0, "class " cls " final : public ") == 1) {
        found = 1
        b = substr($0, index($0, ": public ") + 9)
        if (!match(b, /^[A-Za-z_:0-9]+/)) next
        b = substr(b, 1, RLENGTH)
        if (b ~ /^(QWidget|QDialog|QMainWindow|QFrame|kl_fd_2027)$/ || b ~ /(Window|Dialog)$/)
          windows[++count] = FILENAME
      }
      next
    }
    {
      # A source: the titles its functions set, with the line naming each function,
      # and the first text each constant of the file is given.
      if (!(FILENAME in seenFile)) {
        seenFile[FILENAME] = 1
        d = dirname(FILENAME)
        dirFiles[d] = dirFiles[d] (dirFiles[d] == "" ? "" : SUBSEP) FILENAME
      }
      if ($0 ~ /^[^ \t\/#{}]/) owner = $0
      if ($0 ~ /^}/) owner = ""
      if (owner != "" && $0 ~ /setWindowTitle[(]/) {
        line = $0
        if (match(line, /setWindowTitle[(][^"]*"[^"]*"/)) {
          t = substr(line, RSTART, RLENGTH); sub(/^[^"]*"/, "", t); sub(/"$/, "", t)
          titles[FILENAME, ++titleCount[FILENAME]] = t
          owners[FILENAME, titleCount[FILENAME]] = owner
        } else if (match(line, /setWindowTitle[(][A-Za-z_][A-Za-z0-9_]*[)]/)) {
          titles[FILENAME, ++titleCount[FILENAME]] = "=" substr(line, RSTART + 15, RLENGTH - 16)
          owners[FILENAME, titleCount[FILENAME]] = owner
        }
      }
      line = $0
      if (match(line, /[A-Za-z_][A-Za-z0-9_]* *= *QStringLiteral\("[^"]*"/)) {
        t = substr(line, RSTART, RLENGTH)
        id = t; sub(/ *=.*$/, "", id)
        v = t; sub(/^[^"]*"/, "", v); sub(/"$/, "", v)
        if (!((FILENAME, id) in constant)) constant[FILENAME, id] = v
      }
    }
    # The caption class cls sets in file f; "" when none.
    function captionIn(cls, f,    i, t) {
      for (i = 1; i <= titleCount[f]; i++) {
        if (index(owners[f, i], cls "::") == 0) continue
        t = titles[f, i]
        if (substr(t, 1, 1) != "=") return t
        return ((f, substr(t, 2)) in constant) ? constant[f, substr(t, 2)] : ""
      }
      return ""
    }
    END {
      for (w = 1; w <= count; w++) {
        h = windows[w]
        cls = basename(h, "\\.h")
        d = dirname(h)
        folder = d; sub(/^src\/[^\/]*\//, "", folder)
        caption = ""
        if (cls in override) caption = override[cls]
        else {
          own = d "/" cls ".cpp"
          if (own in seenFile) caption = captionIn(cls, own)
          if (caption == "") {
            m = split(dirFiles[d], fs, SUBSEP)
            for (i = 1; i <= m && caption == ""; i++)
              if (fs[i] != own) caption = captionIn(cls, fs[i])
          }
        }
        printf "%s\t%s\t%s\t%s\n", cls, (caption == "" ? "?" : caption), folder, ((cls in opens) ? opens[cls] : "")
      }
    }' "${headers[@]}" "${sources[@]}" app/program_windows.cpp
}

# The tables of each schema accessor: "<accessor>\t<table>" in the order the code
# defines them (a table's name is the s(u"…") of a TableDef or a table maker's text).
schema_tables() {
  awk '
    # The table names the schema takes from data/table_names.h.
    FILENAME ~ /table_names[.]h$/ {
      if (match($0, /StoredName k[A-Za-z0-9]+ = u"[^"]*"/)) {
        k = $0; sub(/^.*StoredName /, "", k); sub(/ .*$/, "", k)
        t = $0; sub(/^[^"]*"/, "", t); sub(/".*$/, "", t); named[k] = t
      }
      next
    }
    /^[A-Za-z].*[ &]([A-Z][A-Za-z0-9]*)[(][^;]*$/ {
      if (match($0, /[ &][A-Z][A-Za-z0-9]*[(]/)) { fn = substr($0, RSTART + 1, RLENGTH - 2) }
    }
    /^}/ { fn = "" }
    fn != "" && (/TableDef/ || /[.]name = s[(]/) && match($0, /s[(]u"[^"]*"/) {
      t = substr($0, RSTART + 4, RLENGTH - 5); print fn "\t" t
    }
    fn != "" && (/TableDef/ || /[.]name = k/) && match($0, /(TableDef[^{]*[{]|[.]name = )k[A-Za-z0-9]+/) {
      k = substr($0, RSTART, RLENGTH); sub(/^.*([{]|= )/, "", k)
      if (k in named) print fn "\t" named[k]
    }
    fn != "" {
      line = $0
      while (match(line, /[a-z]+Table[(]u"[^"]*"/)) {
        t = substr(line, RSTART, RLENGTH); sub(/^[^"]*"/, "", t); sub(/"$/, "", t); print fn "\t" t
        line = substr(line, RSTART + RLENGTH)
      }
    }' src/kelst_base/data/table_names.h $(find src/kelst_base/data -name 'schema*.cpp' | LC_ALL=C sort)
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

# The folders of the application (src/kelst_app/<folder>) and the other folders of
# the application each may include; the libraries below (common/, data/, kit/,
# platform/) are open to all. An include of a folder not named here is a fault, and
# so is a name here that no include uses: the table says what is, and a new use is
# written here first.
app_folder_uses=(
  "boundary: grid masters neighbour prefecture print"
  "csvio: grid maintenance map masters"
  "exchange: groups maintenance masters sites"
  "grid:"
  "groups: masters print"
  "maintenance: grid masters"
  "map: grid sites"
  "mapexp: csvio grid masters webmap"
  "masters: grid"
  "memoprice: grid maintenance masters"
  "neighbour: masters print"
  "prefecture: grid masters neighbour print"
  "pricelist: masters memoprice print representative"
  "print:"
  "ranking: masters neighbour print trend"
  "records: print"
  "rename: boundary grid maintenance masters prefecture"
  "representative: memoprice neighbour pricelist print ranking"
  "shell: grid maintenance masters"
  "sites: grid masters print records"
  "trend: masters memoprice print"
  "webmap: boundary masters neighbour"
)

# The knots of that table: folders that reach each other through their includes,
# each as its folders in order. A new knot, or a knot that grows, is a fault.
known_knots=(
  "pricelist representative"
)

# The floors of src/: every include is spelt from a library's folder, never climbing
# out of one ("../"), and no window includes the shell above it (the window kit lies
# below the windows, the shell hosts them). Prints each fault; fails when there is one.
floors() {
  local faults=0 file line
  while IFS= read -r line; do
    echo "$line: an include climbs out of its folder; spell it from the library's folder" >&2
    faults=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(\.\./|\./\.\./)' src || true)
  while IFS= read -r line; do
    file=${line%%:*}
    case "$file" in src/kelst_app/shell/*) continue ;; esac
    echo "$line: a window includes the shell; use the window kit (kit/) or common/" >&2
    faults=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"shell/' src/kelst_app || true)
  folder_uses || faults=1
  system_calls || faults=1
  stored_text_trims || faults=1
  return $faults
}

# A text read from the files is trimmed of half-width blanks only (vb::Trim): Qt's
# trimmed() takes full-width blanks, tabs and line breaks too, which are part of a
# stored text. A field's text trimmed by it is a fault unless it only asks whether the
# field is empty. Prints each fault; fails when there is one.
stored_text_trims() {
  local faults=0 line
  while IFS= read -r line; do
    echo "$line: a stored text is trimmed with trimmed(); use vb::Trim, which takes half-width blanks only" >&2
    faults=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' '(toText|NullToEmpty)\([^;]*\)\.trimmed\(\)|toText\(\)\.trimmed\(\)' \
             src/kelst_base src/kelst_kit src/kelst_app app | grep -vE 'trimmed\(\)\.isEmpty\(\)' || true)
  return $faults
}

# Only the platform speaks to an operating system: outside src/kelst_platform no file
# includes a system's header, asks which system it is built for, calls a POSIX or
# Windows function or reads errno: a system call elsewhere fails here on every machine,
# before the Windows compile of the build (cmake/WindowsSyntaxCheck.cmake) meets it.
# Prints each fault; fails when there is one.
system_calls() {
  local faults=0 line
  local headers='^[[:space:]]*#[[:space:]]*include[[:space:]]*<((unistd|dlfcn|signal|fcntl|pwd|grp|dirent|errno|windows|winsock2|ws2tcpip|io|direct|process|shlobj|shellapi|poll|termios|spawn|syslog|sys/[^>]+|netinet/[^>]+|arpa/[^>]+)\.h|cerrno|csignal)>'
  local systems='\b(_WIN32|_WIN64|__linux__|__unix__|__APPLE__|Q_OS_[A-Z0-9]+|WIN32)\b'
  local calls='(^|[^A-Za-z0-9_.>:])(::)?(kill|getpid|getppid|getuid|geteuid|fsync|fdatasync|flock|fcntl|mkstemp|realpath|symlink|readlink|lstat|dlopen|dlsym|dlclose|sysconf|fork|execv|execvp|waitpid|dup2|chmod|chown|umask|mmap|munmap|ioctl|_wfopen|_wrename|_wunlink)[[:space:]]*\(|(^|[^A-Za-z0-9_>:])::(open|close|read|write|stat|rename|remove|unlink|access|mkdir|rmdir|pipe)[[:space:]]*\('
  local errors='\berrno\b|\bE(NOENT|ACCES|EXIST|DQUOT|NOSPC|PERM|ROFS|BUSY|AGAIN|INTR|XDEV|NOTEMPTY|ISDIR|NOTDIR|MFILE|NFILE|IO|BADF|INVAL|SRCH|CHILD|PIPE|WOULDBLOCK|NAMETOOLONG|LOOP)\b|\b(HANDLE|DWORD|HWND|HMODULE|GetLastError|MoveFileExW|LoadLibraryW|GetProcAddress|ShellExecuteW|SHGetFolderPathW|WSAStartup)\b'
  while IFS= read -r line; do
    echo "$line: only the platform (src/kelst_platform) speaks to the operating system; call it there" >&2
    faults=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' "$headers|$systems|$calls|$errors" \
             src/kelst_base src/kelst_kit src/kelst_app src/kelst_mapweb app | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)
  return $faults
}

# The includes between the application's folders against app_folder_uses, and the
# knots of the table against known_knots. Prints each fault; fails when there is one.
folder_uses() {
  local declared knots
  declared=$(printf '%s\n' "${app_folder_uses[@]}")
  knots=$(printf '%s\n' "${known_knots[@]}")
  grep -rHE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' src/kelst_app |
    awk -v declared="$declared" -v knots="$knots" '
      BEGIN {
        n = split(declared, rows, "\n")
        for (i = 1; i <= n; i++) {
          k = index(rows[i], ":"); f = substr(rows[i], 1, k - 1)
          folder[f] = 1; order[++count] = f
          m = split(substr(rows[i], k + 1), to, " ")
          for (j = 1; j <= m; j++) { uses[f, to[j]] = 1; reach[f, to[j]] = 1 }
        }
        n = split(knots, rows, "\n")
        for (i = 1; i <= n; i++) if (rows[i] != "") knownKnot[rows[i]] = 1
        faults = 0
      }
      {
        f = $0; sub(/^src\/kelst_app\//, "", f); file = f; sub(/:.*$/, "", file); sub(/\/.*$/, "", f)
        h = $0; sub(/^[^:]*:[^"]*"/, "", h); sub(/\/.*$/, "", h)
        if (h == f || !(h in folder)) next
        if (!(f in folder)) {
          print "src/kelst_app/" file ": the folder " f " is not in app_folder_uses" > "/dev/stderr"; faults = 1; next
        }
        if (!((f, h) in uses)) {
          print "src/kelst_app/" file ": " f " includes " h ", which app_folder_uses does not give it" > "/dev/stderr"
          faults = 1
        }
        used[f, h] = 1
      }
      END {
        for (key in uses) if (!(key in used)) {
          split(key, p, SUBSEP)
          print "app_folder_uses: " p[1] " no longer includes " p[2] > "/dev/stderr"; faults = 1
        }
        # Which folders reach which through the table (a closure over the few folders).
        for (k = 1; k <= count; k++) for (i = 1; i <= count; i++) {
          if (!((order[i], order[k]) in reach)) continue
          for (j = 1; j <= count; j++) if ((order[k], order[j]) in reach) reach[order[i], order[j]] = 1
        }
        # A knot: the folders that reach a folder and are reached by it, in order.
        for (i = 1; i <= count; i++) {
          a = order[i]; if (a in inKnot) continue
          knot = a
          for (j = i + 1; j <= count; j++) {
            b = order[j]
            if (((a, b) in reach) && ((b, a) in reach)) { knot = knot " " b; inKnot[b] = 1 }
          }
          if (knot == a) continue
          found[knot] = 1
          if (!(knot in knownKnot)) { print "a knot of folders that include each other: " knot > "/dev/stderr"; faults = 1 }
        }
        for (knot in knownKnot) if (!(knot in found)) {
          print "known_knots: " knot " is no longer a knot; take it out" > "/dev/stderr"; faults = 1
        }
        exit faults
      }'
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
  # One search of the sources for every kept caption.
  local present
  present=$(printf '%s\n' "${caption_overrides[@]}" | sed 's/^[^ ]* //' | grep -vxF '—' |
              grep -rhoF -f - src | LC_ALL=C sort -u || true)
  for entry in "${caption_overrides[@]}"; do
    text=${entry#* }
    [ "$text" = "—" ] && continue
    if ! grep -qxF -- "$text" <<<"$present"; then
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

# The stored names of settings files, database files, folders and tables, each with the
# one file of src/ that spells it. Anywhere else in src/, app/ or tools/ a string
# literal that holds one of them is a fault: callers take the name from its home.
# - A file name or ending (with a dot) is matched in any letter case.
# - A master file's beginning (ending in "_": code_, mst1_, BUN_) is matched in any
#   letter case where a number, a wildcard or the literal's end follows it
#   ("code_3*.mdb", "mst1_%1.MDB", "bun_").
# - A folder (written "/NAME") is matched in its own letter case as a path element: at
#   the start of a relative path ("Map/index.html"), at the literal's end after
#   one ("\\MST"), or as the whole literal on a line that builds a path (a folder, a
#   join, a separator); the same bare word elsewhere is a settings key, a section or a
#   backup kind.
# - A table name is matched as a word; followed by a digit (主テーブル1) it is a link
#   the program names itself, not the stored table.
stored_names=(
  "src/kelst_base/common/settings_files.h Kelst.ini ZkSystem.ini ZkKelst.ini SETFOLDER.Ini WindowPos.ini"
  "src/kelst_base/common/data_file_folder.h kl_01.MDB kl_FILE.MDB kl_05.MDB kl_07.MDB kl_072.MDB kl_opt1.MDB kl_opt2.MDB kl_opt3.MDB kl_ken_03.MDB kl_Ken_02_Pat.MDB"
  "src/kelst_base/common/municipality_files.cpp _h.MDB _m.MDB _K.MDB _s.MDB _d.MDB _8.MDB"
  "src/kelst_base/common/master_file_names.h SET_001.MDB"
  "src/kelst_base/common/master_file_names.cpp code_ mst1_ BUN_"
  "src/kelst_base/common/folder_settings.h /DATA /MST /BUN /CODE /MST_KAN"
  "src/kelst_base/common/app_folder.h /Kihon /Bun /Code /Mst /Cor_V8 /Map /CsvTemplate /kakaku"
  "src/kelst_base/data/table_names.h 主テーブル サブテーブル 設定事項 T_VAR"
)

# Prints each string literal of src/, app/ and tools/ that spells a stored name outside
# its home; fails when there is one.
names_spelt_once() {
  local files
  mapfile -t files < <(find src app tools -name '*.h' -o -name '*.cpp' | LC_ALL=C sort)
  printf '%s\n' "${stored_names[@]}" | STORED_NAMES_FILES="${files[*]}" perl -CSD -Mutf8 -e '
    my (%home, @names);
    while (my $row = <STDIN>) {
      chomp $row;
      my ($file, @spelt) = split / /, $row;
      for my $n (@spelt) { $home{$n} = $file; push @names, $n; }
    }
    my $faults = 0;
    for my $file (split / /, $ENV{STORED_NAMES_FILES}) {
      open(my $in, "<:encoding(UTF-8)", $file) or die "$file: $!";
      while (my $line = <$in>) {
        next if $line =~ /^\s*#\s*include/;
        # Comments go first: a literal is text between quotes outside a comment.
        $line =~ s{^((?:[^"/]|"(?:[^"\\]|\\.)*"|/(?![/*]))*)(?://|/\*).*}{$1}s;
        my $buildsPath = $line =~ /Folder|folder|join|filePath|Backslash|separator|sep[(]/;
        while ($line =~ /"((?:[^"\\]|\\.)*)"/g) {
          my $text = $1;
          for my $n (@names) {
            next if $home{$n} eq $file;
            my $hit;
            if ($n =~ m{^/(.*)$}) {
              my $f = $1;
              $hit = $text =~ /^\Q$f\E(?:\\\\|\/)/ || $text =~ /(?:\\\\|\/)\Q$f\E$/
                     || ($buildsPath && $text =~ /^\Q$f\E$/);
            } elsif ($n =~ /\./) {
              $hit = index(lc $text, lc $n) >= 0;
            } elsif ($n =~ /_$/) {
              $hit = $text =~ /(?<![A-Za-z0-9_])\Q$n\E(?=[0-9*%]|$)/i;
            } else {
              $hit = $text =~ /(?<![A-Za-z0-9_])\Q$n\E(?![0-9A-Za-z_])/;
            }
            next unless $hit;
            print STDERR "$file:$.: \"$text\" spells $n; take it from $home{$n}\n";
            $faults = 1;
          }
        }
      }
    }
    exit $faults;'
}

if [ "${1:-}" = "--check" ]; then
  status=0
  unread || status=1
  names_spelt_once || status=1
  if ! diff -u MODULES.md <(render); then
    echo "MODULES.md is out of date: run scripts/module-index.sh" >&2
    status=1
  fi
  floors || status=1
  exit $status
fi
render > MODULES.md
