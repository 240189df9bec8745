#!/bin/sh
# Loading a 100 MB file of 1,000,000 lines: the full document load path against the editor
# control's bare setText of the same decoded text, each in a fresh process, offscreen.
# Usage: bench/load/run.sh BUILD_DIR [RUNS]
set -eu
build=${1:?usage: run.sh BUILD_DIR [RUNS]}
runs=${2:-3}
driver="$build/bin/bench_load"
[ -x "$driver" ] || { echo "build the bench_load target first" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
file="$work/big.pl"
"$driver" generate "$file" 1000000
size=$(stat -c %s "$file")
echo "file: $size bytes, 1000000 lines"

best_full=""; best_bare=""
i=0
while [ "$i" -lt "$runs" ]; do
  f=$("$driver" full "$file"); b=$("$driver" bare "$file")
  echo "$f"; echo "$b"
  fm=$(echo "$f" | sed -n 's/.*ms=\([0-9]*\).*/\1/p'); bm=$(echo "$b" | sed -n 's/.*ms=\([0-9]*\).*/\1/p')
  [ -z "$best_full" ] || [ "$fm" -lt "$best_full" ] && best_full=$fm
  [ -z "$best_bare" ] || [ "$bm" -lt "$best_bare" ] && best_bare=$bm
  fx=$(echo "$f" | sed -n 's/.*peak_over_base_x=\([0-9.]*\).*/\1/p')
  i=$((i + 1))
done
"$driver" phases "$file"
awk -v f="$best_full" -v b="$best_bare" -v x="$fx" 'BEGIN {
  printf "best full %d ms, best bare %d ms, ratio %.2f (target <= 1.3)\n", f, b, f / b;
  printf "full load peak memory over the empty window: %.2f x file size (target <= 3)\n", x }'
