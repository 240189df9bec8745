#!/usr/bin/env bash
# Find in files against grep and ripgrep on one generated corpus, in interleaved rounds:
#   one thread:  ambrix-cli find --jobs 1  against  rg -niF -j1 (and grep -rniF);
#   all cores:   ambrix-cli find            against  rg -niF (its default threads).
# usage: bench/search/run.sh BUILD_DIR   (FILES=20000 SIZE_MB=300 RUNS=5 CORPUS=... to change)
# Times whole processes (walk, read, split, match, print) for a case-insensitive literal; every
# tool writes its output to a file, as writing to /dev/null lets grep stop at the first match.
# Prints per tool the median wall and CPU time and the largest peak memory, the median of the
# rounds' wall-time ratios, and the machine's load.
set -euo pipefail
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
FILES=${FILES:-20000}
SIZE_MB=${SIZE_MB:-300}
RUNS=${RUNS:-5}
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
echo "corpus: $(find "$CORPUS" -type f ! -name .complete | wc -l) files, $(du -sm --apparent-size --exclude=.complete "$CORPUS" | cut -f1) MB, $(cat "$CORPUS/.complete") occurrences; $(nproc) cores"

# Warm the page cache so that every tool reads from memory.
"$CLI" find --recurse --filter '*.*' "$PATTERN" "$CORPUS" > "$OUT/warm" || true

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One timed run: appends "WALL CPU PEAK_KB" to $OUT/NAME.times.
run() {
  local name=$1; shift
  /usr/bin/time -f "%e %U %S %M" -o "$OUT/$name.time" "$@" > "$OUT/$name.out" || true
  # GNU time puts "Command exited with non-zero status" before the figures
  tail -n 1 "$OUT/$name.time" | awk '{ printf "%.3f %.3f %d\n", $1, $2 + $3, $4 }' >> "$OUT/$name.times"
}
for _ in $(seq "$RUNS"); do
  run ours1 "$CLI" find --jobs 1 --recurse --filter '*.*' "$PATTERN" "$CORPUS"
  run rg1 rg -niF --no-ignore -j1 "$PATTERN" "$CORPUS"
  run ours "$CLI" find --recurse --filter '*.*' "$PATTERN" "$CORPUS"
  run rg rg -niF --no-ignore "$PATTERN" "$CORPUS"
  run grep grep -rniF "$PATTERN" "$CORPUS"
done
load=$(cut -d' ' -f1-3 /proc/loadavg)

show() {
  local name=$1 label=$2 wall cpu peak
  wall=$(cut -d' ' -f1 "$OUT/$name.times" | median)
  cpu=$(cut -d' ' -f2 "$OUT/$name.times" | median)
  peak=$(cut -d' ' -f3 "$OUT/$name.times" | sort -n | tail -n 1)
  printf '%-28s: wall %.2fs cpu %.2fs peak %d KB  (%d lines)\n' "$label" "$wall" "$cpu" "$peak" "$(wc -l < "$OUT/$name.out")"
}
ratio() { paste -d' ' "$OUT/$1.times" "$OUT/$2.times" | awk '{ printf "%.4f\n", $1 / ($4 + 0.005) }' | median; }
show ours1 "ambrix-cli find --jobs 1"
show rg1 "rg -niF -j1"
show ours "ambrix-cli find (all cores)"
show rg "rg -niF (its threads)"
show grep "grep -rniF"
printf 'one thread : ratio to rg -j1 %.2f (target <= 1.0)\n' "$(ratio ours1 rg1)"
printf 'all cores  : ratio to rg    %.2f (target <= 1.0)\n' "$(ratio ours rg)"
printf 'one thread : ratio to grep  %.2f\n' "$(ratio ours1 grep)"
echo "median of $RUNS interleaved rounds; load $load"

# Same matches as grep, and the threads keep the single-threaded order.
cut -d: -f1,2 "$OUT/ours.out" | sort > "$OUT/ours.lines"
cut -d: -f1,2 "$OUT/grep.out" | sort > "$OUT/grep.lines"
same=no
cmp -s "$OUT/ours.lines" "$OUT/grep.lines" && same=yes
order=no
cmp -s "$OUT/ours.out" "$OUT/ours1.out" && order=yes
echo "same file:line set as grep: $same; all cores print exactly what one thread prints: $order"
[ "$same" = yes ] && [ "$order" = yes ]
