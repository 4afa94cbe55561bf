#!/bin/sh
# Runs a test program at most twice: the web engine's helper processes now and then
# never start on a busy machine and the program then waits for its page for ever.
# Only a run that does not end in time is repeated; any other result stands.
limit=${KELST_HANG_LIMIT:-120}
for attempt in 1 2; do
  timeout --kill-after=10 "$limit" "$@"
  rc=$?
  [ "$rc" -ne 124 ] && [ "$rc" -ne 137 ] && exit "$rc"
  echo "run $attempt did not end within $limit s" >&2
done
exit "$rc"
