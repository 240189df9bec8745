#!/usr/bin/env bash
# Find in files against grep and single-threaded ripgrep on one generated corpus.
# usage: bench/search/run.sh BUILD_DIR   (FILES=20000 SIZE_MB=300 RUNS=3 CORPUS=... to change)
# Times whole processes (walk, read, split, match, print) for a case-insensitive literal; every
# tool writes its output to a file, as writing to /dev/null lets grep stop at the first match.
set -euo pipefail
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
FILES=${FILES:-20000}
SIZE_MB=${SIZE_MB:-300}
RUNS=${RUNS:-3}
CORPUS=${CORPUS:-$BUILD/bench-search-corpus-$FILES-$SIZE_MB}
PATTERN=search_target
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

cmake --build "$BUILD" --target ambrix-cli bench_search_corpus >/dev/null 2>&1
CLI=$BUILD/bin/ambrix-cli
if [ ! -f "$CORPUS/.complete" ]; then
  rm -rf "$CORPUS"
  echo "generating $FILES files, about $SIZE_MB MB in $CORPUS"
  expected=$("$BUILD/bin/bench_search_corpus" "$CORPUS" "$FILES" "$SIZE_MB")
  echo "$expected" > "$CORPUS/.complete"
fi
echo "corpus: $(find "$CORPUS" -type f ! -name .complete | wc -l) files, $(du -sm --apparent-size --exclude=.complete "$CORPUS" | cut -f1) MB, $(cat "$CORPUS/.complete") occurrences"

# Warm the page cache so that every tool reads from memory.
"$CLI" find --recurse --filter '*.*' "$PATTERN" "$CORPUS" > "$OUT/warm" || true

# RUNS rounds, each running every tool once (interleaved, so that a change in the machine's load
# hits all alike); per tool the round with the best wall time: "WALL CPU" in seconds (CPU = user
# + system; on a busy machine the CPU time is the steadier figure).
declare -A best
run() {
  local name=$1; shift
  /usr/bin/time -f "%e %U %S" -o "$OUT/$name.time" "$@" > "$OUT/$name.out" || true
  # GNU time puts "Command exited with non-zero status" before the figures
  local line
  line=$(tail -n 1 "$OUT/$name.time" | awk '{ printf "%.2f %.2f", $1, $2 + $3 }')
  if [ -z "${best[$name]:-}" ] || awk -v t="${line%% *}" -v b="${best[$name]%% *}" 'BEGIN{exit !(t<b)}'; then
    best[$name]=$line
  fi
}
for _ in $(seq "$RUNS"); do
  run ours "$CLI" find --recurse --filter '*.*' "$PATTERN" "$CORPUS"
  run grep grep -rniF "$PATTERN" "$CORPUS"
  run rg rg -niF --no-ignore -j1 "$PATTERN" "$CORPUS"
done
read -r t_ours c_ours <<< "${best[ours]}"
read -r t_grep c_grep <<< "${best[grep]}"
read -r t_rg c_rg <<< "${best[rg]}"

n_ours=$(wc -l < "$OUT/ours.out")
n_grep=$(wc -l < "$OUT/grep.out")
n_rg=$(wc -l < "$OUT/rg.out")
cut -d: -f1,2 "$OUT/ours.out" | sort > "$OUT/ours.lines"
cut -d: -f1,2 "$OUT/grep.out" | sort > "$OUT/grep.lines"
same=no
cmp -s "$OUT/ours.lines" "$OUT/grep.lines" && same=yes

echo "ambrix-cli find : wall ${t_ours}s cpu ${c_ours}s  ($n_ours matches)"
echo "grep -rniF      : wall ${t_grep}s cpu ${c_grep}s  ($n_grep matching lines)"
echo "rg -niF -j1     : wall ${t_rg}s cpu ${c_rg}s  ($n_rg matching lines)"
awk -v o="$t_ours" -v g="$t_grep" -v r="$t_rg" -v co="$c_ours" -v cg="$c_grep" -v cr="$c_rg" 'BEGIN {
  d = 0.005 # keep a 0.00 s reading from dividing by zero
  printf "ratio to grep  : wall %.2f, cpu %.2f (target <= 1.0)\n", o/(g+d), co/(cg+d)
  printf "ratio to rg -j1: wall %.2f, cpu %.2f (target <= 1.5)\n", o/(r+d), co/(cr+d) }'
echo "same file:line set as grep: $same"
[ "$same" = yes ]
