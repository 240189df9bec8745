#!/usr/bin/env bash
# Line difference against GNU diff on two generated files of 500,000 lines (1% scattered edits
# and one moved block of 5,000 lines). Times whole processes and reports their peak memory.
# usage: bench/diff/run.sh BUILD_DIR   (LINES=500000 RUNS=3 to change)
set -euo pipefail
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
LINES=${LINES:-500000}
RUNS=${RUNS:-3}
HERE=$(cd "$(dirname "$0")" && pwd)
DATA=$BUILD/bench-diff-$LINES
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

cmake --build "$BUILD" --target ambrix-cli >/dev/null 2>&1
CLI=$BUILD/bin/ambrix-cli
if [ ! -f "$DATA/.complete" ]; then
  mkdir -p "$DATA"
  /usr/bin/python3 "$HERE/make_pair.py" "$DATA/one.txt" "$DATA/two.txt" "$LINES"
  touch "$DATA/.complete"
fi
echo "files: $(wc -l < "$DATA/one.txt") and $(wc -l < "$DATA/two.txt") lines, $(du -m --apparent-size "$DATA/one.txt" | cut -f1) MB each"
cat "$DATA/one.txt" "$DATA/two.txt" > /dev/null # page cache

# RUNS rounds, each running both tools once (interleaved, so that a change in the machine's load
# hits both alike); per tool the round with the best wall time: "WALL CPU PEAK_KB".
declare -A best
run() {
  local name=$1; shift
  /usr/bin/time -f "%e %U %S %M" -o "$OUT/$name.time" "$@" > "$OUT/$name.out" || true
  # GNU time puts "Command exited with non-zero status" before the figures
  local line
  line=$(tail -n 1 "$OUT/$name.time" | awk '{ printf "%.2f %.2f %d", $1, $2 + $3, $4 }')
  if [ -z "${best[$name]:-}" ] || awk -v t="${line%% *}" -v b="${best[$name]%% *}" 'BEGIN{exit !(t<b)}'; then
    best[$name]=$line
  fi
}
for _ in $(seq "$RUNS"); do
  run ours "$CLI" diff "$DATA/one.txt" "$DATA/two.txt"
  run diff diff "$DATA/one.txt" "$DATA/two.txt"
done
read -r t_ours c_ours m_ours <<< "${best[ours]}"
read -r t_diff c_diff m_diff <<< "${best[diff]}"

# Lines changed on each side, from both outputs.
ours_changed=$(awk '$1=="add"{a+=$4} $1=="delete"{d+=$4} $1=="modify"{a+=$4; d+=$4} END{printf "%d deleted, %d added", d, a}' "$OUT/ours.out")
diff_changed=$(awk '/^</{d++} /^>/{a++} END{printf "%d deleted, %d added", d, a}' "$OUT/diff.out")

echo "ambrix-cli diff: wall ${t_ours}s cpu ${c_ours}s peak ${m_ours} KB  ($(wc -l < "$OUT/ours.out") records; $ours_changed)"
echo "GNU diff       : wall ${t_diff}s cpu ${c_diff}s peak ${m_diff} KB  ($diff_changed)"
awk -v o="$t_ours" -v g="$t_diff" -v co="$c_ours" -v cg="$c_diff" 'BEGIN {
  d = 0.005
  printf "ratio to GNU diff: wall %.2f, cpu %.2f (target <= 1.0)\n", o/(g+d), co/(cg+d) }'
