#!/usr/bin/env bash
# Line difference against GNU diff on two kinds of generated file pairs of 500,000 lines:
#   code   - code-like text with many repeated lines, 1% scattered edits, one moved block;
#   unique - nearly all lines distinct, 1% of them replaced, one moved block of 5,000 lines.
# Times whole processes in interleaved pairs (ours, then GNU diff, RUNS times) and prints, per
# kind, the median wall and CPU time of each side, the median of the pairs' wall-time ratios,
# each side's largest peak memory and the machine's load.
# usage: bench/diff/run.sh BUILD_DIR   (LINES=500000 RUNS=5 KINDS="code unique" to change)
set -euo pipefail
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
LINES=${LINES:-500000}
RUNS=${RUNS:-5}
KINDS=${KINDS:-code unique}
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

cmake --build "$BUILD" --target ambrix-cli >/dev/null 2>&1
CLI=$BUILD/bin/ambrix-cli

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One timed run: appends "WALL CPU PEAK_KB" to $OUT/NAME.times.
run() {
  local name=$1; shift
  /usr/bin/time -f "%e %U %S %M" -o "$OUT/$name.time" "$@" > "$OUT/$name.out" || true
  # GNU time puts "Command exited with non-zero status" before the figures
  tail -n 1 "$OUT/$name.time" | awk '{ printf "%.3f %.3f %d\n", $1, $2 + $3, $4 }' >> "$OUT/$name.times"
}

for kind in $KINDS; do
  data=$BUILD/bench-diff-$kind-$LINES
  if [ ! -f "$data/.complete" ]; then
    mkdir -p "$data"
    /usr/bin/python3 "$HERE/make_pair.py" "$data/one.txt" "$data/two.txt" "$LINES" "$kind"
    touch "$data/.complete"
  fi
  echo "== $kind: $(wc -l < "$data/one.txt") and $(wc -l < "$data/two.txt") lines, $(du -m --apparent-size "$data/one.txt" | cut -f1) MB each"
  cat "$data/one.txt" "$data/two.txt" > /dev/null # page cache
  rm -f "$OUT"/*.times
  run ours "$CLI" diff "$data/one.txt" "$data/two.txt" # warm-up, not counted
  rm -f "$OUT"/*.times
  for _ in $(seq "$RUNS"); do
    run ours "$CLI" diff "$data/one.txt" "$data/two.txt"
    run diff diff "$data/one.txt" "$data/two.txt"
  done
  load=$(cut -d' ' -f1-3 /proc/loadavg)

  # Lines changed on each side, from both outputs.
  ours_changed=$(awk '$1=="add"{a+=$4} $1=="delete"{d+=$4} $1=="modify"{a+=$4; d+=$4} END{printf "%d deleted, %d added", d, a}' "$OUT/ours.out")
  diff_changed=$(awk '/^</{d++} /^>/{a++} END{printf "%d deleted, %d added", d, a}' "$OUT/diff.out")
  for side in ours diff; do
    read -r "wall_$side" < <(cut -d' ' -f1 "$OUT/$side.times" | median)
    read -r "cpu_$side" < <(cut -d' ' -f2 "$OUT/$side.times" | median)
    read -r "peak_$side" < <(cut -d' ' -f3 "$OUT/$side.times" | sort -n | tail -n 1)
  done
  ratio=$(paste -d' ' "$OUT/ours.times" "$OUT/diff.times" | awk '{ printf "%.4f\n", $1 / ($4 + 0.005) }' | median)
  echo "ambrix-cli diff: wall ${wall_ours}s cpu ${cpu_ours}s peak ${peak_ours} KB  ($(wc -l < "$OUT/ours.out") records; $ours_changed)"
  echo "GNU diff       : wall ${wall_diff}s cpu ${cpu_diff}s peak ${peak_diff} KB  ($diff_changed)"
  printf 'ratio to GNU diff (median of %d pairs): wall %.2f (target <= 0.8); load %s\n' "$RUNS" "$ratio" "$load"
done
