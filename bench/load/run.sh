#!/bin/sh
# Loading a 100 MB file of 1,000,000 lines: the full document load path against the editor
# control's bare setText of the same decoded text, each in a fresh process, offscreen.
# Two files: LF breaks (taken as they are) and CR LF breaks (normalised while streaming).
# Usage: bench/load/run.sh BUILD_DIR [RUNS]
set -eu
build=${1:?usage: run.sh BUILD_DIR [RUNS]}
runs=${2:-3}
driver="$build/bin/bench_load"
[ -x "$driver" ] || { echo "build the bench_load target first" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

measure() {
  file=$1
  size=$(stat -c %s "$file")
  echo "== $(basename "$file"): $size bytes, 1000000 lines"
  best_full=""; best_bare=""; fx=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    f=$("$driver" full "$file" 2>/dev/null); b=$("$driver" bare "$file" 2>/dev/null)
    echo "$f"; echo "$b"
    fm=$(echo "$f" | sed -n 's/.*ms=\([0-9]*\).*/\1/p'); bm=$(echo "$b" | sed -n 's/.*ms=\([0-9]*\).*/\1/p')
    if [ -z "$best_full" ] || [ "$fm" -lt "$best_full" ]; then best_full=$fm; fi
    if [ -z "$best_bare" ] || [ "$bm" -lt "$best_bare" ]; then best_bare=$bm; fi
    fx=$(echo "$f" | sed -n 's/.*peak_over_base_x=\([0-9.]*\).*/\1/p')
    i=$((i + 1))
  done
  "$driver" phases "$file" 2>/dev/null
  awk -v f="$best_full" -v b="$best_bare" -v x="$fx" 'BEGIN {
    printf "best full %d ms, best bare %d ms, ratio %.2f (target <= 1.3)\n", f, b, f / b;
    printf "full load peak memory over the empty window: %.2f x file size (target <= 3)\n", x }'
}

"$driver" generate "$work/lf.pl" 1000000
measure "$work/lf.pl"
rm -f "$work/lf.pl"
"$driver" generate "$work/crlf.pl" 1000000 crlf
measure "$work/crlf.pl"
