#!/usr/bin/env bash
# The compare window on the code-like 500,000-line pair of bench/diff: time from Compare to the
# coloured, scrollable view and the longest event-loop stall meanwhile, against ambrix-cli diff
# on the same files, in interleaved pairs (median of the pairs' ratios), offscreen.
# usage: bench/compare/run.sh BUILD_DIR   (RUNS=3, LINES=500000, KIND=code to change)
set -euo pipefail
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
RUNS=${RUNS:-3}
LINES=${LINES:-500000}
KIND=${KIND:-code}
HERE=$(cd "$(dirname "$0")" && pwd)
cmake --build "$BUILD" --target ambrix-cli bench_compare >/dev/null 2>&1
data=$BUILD/bench-diff-$KIND-$LINES
if [ ! -f "$data/.complete" ]; then
  mkdir -p "$data"
  /usr/bin/python3 "$HERE/../diff/make_pair.py" "$data/one.txt" "$data/two.txt" "$LINES" "$KIND"
  touch "$data/.complete"
fi
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
export QT_QPA_PLATFORM=offscreen
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for _ in $(seq "$RUNS"); do
  HOME=$OUT /usr/bin/time -f "%M" -o "$OUT/window.peak" "$BUILD/bin/bench_compare" "$data/one.txt" "$data/two.txt" 2>/dev/null \
    | tee -a "$OUT/window.log" >/dev/null
  tail -n 1 "$OUT/window.peak" >> "$OUT/window.peaks"
  /usr/bin/time -f "%e %M" -o "$OUT/cli.time" "$BUILD/bin/ambrix-cli" diff "$data/one.txt" "$data/two.txt" >/dev/null || true
  tail -n 1 "$OUT/cli.time" >> "$OUT/cli.times"
done
sed -n 's/.*compare_ms=\([0-9]*\).*/\1/p' "$OUT/window.log" > "$OUT/compare"
sed -n 's/.*stall_ms=\([0-9]*\).*/\1/p' "$OUT/window.log" > "$OUT/stall"
cut -d' ' -f1 "$OUT/cli.times" > "$OUT/cli"
printf 'compare window: Compare to coloured view %d ms (median), longest stall %d ms (median; target <= 50), peak %d KB\n' \
  "$(median < "$OUT/compare")" "$(median < "$OUT/stall")" "$(sort -n "$OUT/window.peaks" | tail -n 1)"
printf 'ambrix-cli diff: %.2f s (median), peak %d KB\n' "$(median < "$OUT/cli")" "$(cut -d' ' -f2 "$OUT/cli.times" | sort -n | tail -n 1)"
printf 'ratio (median of %d pairs): %.2f (target <= 1.5); load %s\n' "$RUNS" \
  "$(paste -d' ' "$OUT/compare" "$OUT/cli" | awk '{ printf "%.4f\n", $1 / 1000 / $2 }' | median)" "$(cut -d' ' -f1-3 /proc/loadavg)"
