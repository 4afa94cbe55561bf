#!/usr/bin/env bash
# Kills the data-file upgrade and the restore at random moments and checks what the
# next start finds. Run by hand after a build:
#   bench/kill_runs.sh [build folder] [runs] [rows] [kilobytes]
# Prints one line per run and the counts at the end; exits 1 when data was lost.
set -uo pipefail
build=${1:-build-test}
runs=${2:-20}
rows=${3:-20000}
kb=${4:-4096}
tool="$build/bench/kill_runs"
[ -x "$tool" ] || { echo "build the kill_runs target first ($tool)"; exit 2; }
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# How long one whole run takes, to spread the kills over it: the shortest of three,
# since the first run after a build pays for cold caches and would put most kills
# after the run has ended.
measure() {
  local dir="$work/measure-$1" best=0
  for _ in 1 2 3; do
    rm -rf "$dir"; mkdir -p "$dir"
    "$tool" "$1-prepare" "$dir" "$2" >/dev/null
    local start end
    start=$(date +%s%N)
    "$tool" "$1-run" "$dir" >/dev/null 2>&1
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000000 ))
    if [ "$best" -eq 0 ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

lost=0
for kind in upgrade restore; do
  size=$rows; [ "$kind" = restore ] && size=$kb
  whole_ms=$(measure "$kind" "$size")
  echo "$kind: one whole run takes ${whole_ms} ms"
  ok=0; bad=0; finished=0
  for i in $(seq 1 "$runs"); do
    dir="$work/$kind-$i"
    rm -rf "$dir"; mkdir -p "$dir"
    "$tool" "$kind-prepare" "$dir" "$size" >/dev/null
    delay=$(( RANDOM % (whole_ms + 1) ))
    "$tool" "$kind-run" "$dir" >/dev/null 2>&1 &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    if kill -KILL "$pid" 2>/dev/null; then killed="killed at ${delay} ms"; else killed="finished before ${delay} ms"; finished=$((finished + 1)); fi
    wait "$pid" 2>/dev/null
    line=$("$tool" "$kind-check" "$dir" "$size")
    if [ $? -eq 0 ]; then ok=$((ok + 1)); else bad=$((bad + 1)); fi
    echo "$kind run $i, $killed: $line"
  done
  echo "$kind: $ok whole, $bad lost, $finished finished before the kill, of $runs"
  lost=$((lost + bad))
done
[ "$lost" -eq 0 ]
