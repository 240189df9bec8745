#!/usr/bin/env bash
# Start-up against geany: from process start until the window showing the document (named after
# it) is on the screen, for one .pl file given on the command line, under Xvfb. Runs both in
# interleaved pairs, each with a fresh settings folder, and prints the median time of each, the
# median of the pairs' ratios, each side's peak memory (until it was closed) and the load.
# usage: bench/startup/run.sh BUILD_DIR   (RUNS=7; DISPLAY_NUMBER=N starts an Xvfb of its own on
# :N, otherwise the one on $DISPLAY is used; needs Xvfb, xdotool and geany)
set -euo pipefail
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
RUNS=${RUNS:-7}
DISPLAY_NUMBER=${DISPLAY_NUMBER:-}
for tool in Xvfb xdotool geany; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed" >&2; exit 2; }
done
cmake --build "$BUILD" --target ambrix >/dev/null 2>&1
APP=$BUILD/bin/ambrix
OUT=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$OUT"
}
trap cleanup EXIT
if [ -n "$DISPLAY_NUMBER" ]; then
  Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x900x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$DISPLAY_NUMBER"
fi
[ -n "${DISPLAY:-}" ] || { echo "run.sh: set DISPLAY or DISPLAY_NUMBER" >&2; exit 2; }
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

file=$OUT/startup_probe.pl
printf 'use strict;\nuse warnings;\n\nmy %%seen;\nfor my $word (split /\\s+/, "a b c a") {\n    $seen{$word}++;\n}\nprint join(", ", sort keys %%seen), "\\n";\n' > "$file"

# One start: appends "SECONDS PEAK_KB" to $OUT/NAME.times.
start() {
  local name=$1; shift
  local home started ended tpid
  home=$(mktemp -d)
  started=$(date +%s.%N)
  HOME=$home QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
    /usr/bin/time -f "%M" -o "$OUT/$name.peak" "$@" "$file" >/dev/null 2>&1 &
  tpid=$!
  # xdotool's own --sync waits half a second between looks: look every 10 ms instead.
  ended=
  for _ in $(seq 6000); do
    if xdotool search --onlyvisible --name "startup_probe.pl" >/dev/null 2>&1; then
      ended=$(date +%s.%N)
      break
    fi
    sleep 0.01
  done
  [ -n "$ended" ] || ended=$(date +%s.%N)
  sleep 0.5 # let it settle, so that its peak memory counts a shown window
  pkill -TERM -P "$tpid" 2>/dev/null || true
  wait "$tpid" 2>/dev/null || true
  echo "$(echo "$ended - $started" | bc) $(tail -n 1 "$OUT/$name.peak")" >> "$OUT/$name.times"
  rm -rf "$home"
}
start ours "$APP" # warm-up, not counted
start geany geany -i
rm -f "$OUT"/*.times
for _ in $(seq "$RUNS"); do
  start ours "$APP"
  start geany geany -i
done

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for side in ours geany; do
  printf '%-6s: %.3fs to the document, peak %d KB\n' "$side" "$(cut -d' ' -f1 "$OUT/$side.times" | median)" \
    "$(cut -d' ' -f2 "$OUT/$side.times" | sort -n | tail -n 1)"
done
ratio=$(paste -d' ' "$OUT/ours.times" "$OUT/geany.times" | awk '{ printf "%.4f\n", $1 / $3 }' | median)
printf 'ratio to geany (median of %d pairs): %.2f (target <= 1.0); load %s\n' "$RUNS" "$ratio" "$(cut -d' ' -f1-3 /proc/loadavg)"
