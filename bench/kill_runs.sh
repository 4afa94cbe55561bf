#!/usr/bin/env bash
# Kills every run that replaces a folder or a file by renames at chosen points
# (before the first rename, between the two, after the last, inside a file copy,
# between a record's temporary file and its rename, and not at all), then
# starts the program as a user would and checks every folder and file. Run by hand
# after a build, from the checkout:
#   bench/kill_runs.sh [build folder] [rows] [kinds, e.g. "merge sites"]
# Then the runs that change several files of a data file together (merge: a
# municipality merge; sites: a site-number conversion; csv: a CSV import through the
# shipped template 全項目 into three municipalities; exchange: an exchange import of
# two towns' site records and memo prices; memo: the save of a municipality's memo
# prices with its item file; delete: a bulk delete of every kind), killed at every
# file call:
# every rename (before and after it), every database open and every file copy of
# the run, and at its end's message; each kill is followed by a real start, and the
# data file must be all old or all new with nothing of the run left.
# Prints one line per run and the counts at the end; exits 1 when data was lost.
set -uo pipefail
build=${1:-build-test-release}
rows=${2:-2000}
only=${3:-}
wanted() { [ -z "$only" ] || [[ " $only " == *" $1 "* ]]; }
tool="$build/bench/kill_runs"
fixture="$(dirname "$0")/../tests/fixtures/jet/DateTestDatabase.mdb"
[ -x "$tool" ] || { echo "build the kill_runs target first ($tool)"; exit 2; }
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

lost=0; ok=0; killed=0
for kind in own restore restore-mst copy convert convert-list backup upgrade; do
  wanted "$kind" || continue
  case $kind in
    own) points="none" ;;
    upgrade) points="none before1 after1" ;;
    restore|restore-mst) points="none before1 after1 after2 box record1 record2 record3" ;;
    backup) points="none before1 after1 after2 after3 after4 box copy1 copy2" ;;
    *) points="none before1 after1 after2 record1 record2 record3" ;;
  esac
  for point in $points; do
    dir="$work/$kind-$point"
    rm -rf "$dir"; mkdir -p "$dir/home/data"
    # The trash of each run lies in its own folder, never in the user's.
    export HOME="$dir/home" XDG_DATA_HOME="$dir/home/data"
    case $kind in
      upgrade) arg=$rows ;;
      convert|convert-list) arg=$fixture ;;
      *) arg=256 ;;
    esac
    "$tool" "$kind-prepare" "$dir" "$arg" >/dev/null || { echo "$kind: preparation failed"; exit 2; }
    "$tool" "$kind-run" "$dir" "$point" >/dev/null 2>&1
    status=$?
    if [ "$status" -eq 137 ]; then how="killed $point"; killed=$((killed + 1)); else how="ran to the end (exit $status)"; fi
    check_arg=""; [ "$kind" = upgrade ] && check_arg=$rows
    line=$("$tool" "$kind-check" "$dir" $check_arg 2>/dev/null)
    if [ $? -eq 0 ]; then ok=$((ok + 1)); else lost=$((lost + 1)); fi
    echo "$kind, $how: $line"
  done
done
echo "$ok whole, $lost lost, $killed killed at their point"

for kind in merge sites csv exchange memo delete; do
  wanted "$kind" || continue
  ref="$work/$kind-ref"
  mkdir -p "$ref/home/data"
  export HOME="$ref/home" XDG_DATA_HOME="$ref/home/data"
  "$tool" "$kind-prepare" "$ref" >/dev/null || { echo "$kind: preparation failed"; exit 2; }
  counts=$("$tool" "$kind-count" "$ref" 2>/dev/null)
  steps=$(sed -n 's/.*steps=\([0-9]*\).*/\1/p' <<<"$counts")
  copies=$(sed -n 's/.*copies=\([0-9]*\).*/\1/p' <<<"$counts")
  rm -rf "$ref"; mkdir -p "$ref/home/data"
  "$tool" "$kind-prepare" "$ref" >/dev/null
  "$tool" "$kind-run" "$ref" none >/dev/null 2>&1
  "$tool" "$kind-dump" "$ref" >"$work/$kind-expected.txt" 2>/dev/null
  points="none box"
  for ((i = 1; i <= steps; i++)); do points="$points step$i"; done
  for ((i = 1; i <= copies; i++)); do points="$points copy$i"; done
  old=0; new=0; half=0; left=0; kills=0
  for point in $points; do
    dir="$work/$kind-$point"
    rm -rf "$dir"; mkdir -p "$dir/home/data"
    export HOME="$dir/home" XDG_DATA_HOME="$dir/home/data"
    "$tool" "$kind-prepare" "$dir" >/dev/null || { echo "$kind: preparation failed"; exit 2; }
    "$tool" "$kind-run" "$dir" "$point" >/dev/null 2>&1
    status=$?
    if [ "$status" -eq 137 ]; then how="killed $point"; kills=$((kills + 1)); else how="ran to the end ($point, exit $status)"; fi
    line=$("$tool" "$kind-check" "$dir" "$work/$kind-expected.txt" 2>/dev/null)
    if [ $? -eq 0 ]; then ok=$((ok + 1)); else lost=$((lost + 1)); fi
    case $line in
      *state=old*) old=$((old + 1)) ;;
      *state=new*) new=$((new + 1)) ;;
      *) half=$((half + 1)) ;;
    esac
    case $line in *"left=[]"*) ;; *) left=$((left + 1)) ;; esac
    echo "$kind, $how: $line"
    rm -rf "$dir"
  done
  echo "$kind: $steps steps and $copies copies, $kills killed: $old old, $new new, $half half, $left with leftovers"
done
echo "$ok whole, $lost lost in all"
[ "$lost" -eq 0 ]
