#!/bin/sh
# The recovery journal of a 100 MB document (1,000,000 lines) while typing goes on: the longest
# event-loop stall (target <= 50 ms) and the time of one journal write. Offscreen.
# Usage: bench/journal/run.sh BUILD_DIR [WRITES]
set -eu
build=${1:?usage: run.sh BUILD_DIR [WRITES]}
writes=${2:-5}
driver="$build/bin/bench_journal"
generator="$build/bin/bench_load"
[ -x "$driver" ] && [ -x "$generator" ] || { echo "build the bench target first" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
"$generator" generate "$work/large.pl" 1000000
echo "-- typing with the journal written every second"
"$driver" "$work/large.pl" "$writes" 2>/dev/null
echo "-- the same typing without any journal (the machine's own stalls)"
"$driver" "$work/large.pl" 0 2>/dev/null
