#!/usr/bin/env bash
# Throughput of "ambrix-cli serve" against lighttpd with mod_cgi on the same folder, on loopback:
# static files of 1.4 KB and 1 MB, each with Connection: close (every request pays for its own
# connection) and with keep-alive, and a hello-world Perl script (one request per connection on
# both servers). Rounds alternate between the servers; per case the median requests per second
# of each, the median of the rounds' ratios, each server's peak memory and the machine's load.
#
# usage: bench/http/run.sh BUILD_DIR        (DURATION, CONNECTIONS, THREADS, ROUNDS, CASES may be set)
set -euo pipefail

build=${1:?usage: run.sh BUILD_DIR}
cli=$build/bin/ambrix-cli
duration=${DURATION:-10}
connections=${CONNECTIONS:-16}
threads=${THREADS:-2}
perl=$(command -v perl)

for tool in wrk lighttpd curl; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed" >&2; exit 2; }
done
[ -x "$cli" ] || { echo "run.sh: $cli not built" >&2; exit 2; }

work=$(mktemp -d)
ambrix_pid=
lighttpd_pid=
cleanup() {
  [ -n "$ambrix_pid" ] && kill "$ambrix_pid" 2>/dev/null && wait "$ambrix_pid" 2>/dev/null || true
  [ -n "$lighttpd_pid" ] && kill "$lighttpd_pid" 2>/dev/null && wait "$lighttpd_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

docroot=$work/www
mkdir -p "$docroot"
{
  echo '<!DOCTYPE html><html><head><title>static</title></head><body>'
  for i in $(seq 1 60); do echo "<p>Line $i of a small static page used for the benchmark.</p>"; done
  echo '</body></html>'
} > "$docroot/page.html"
head -c 1400 "$docroot/page.html" > "$docroot/small.html"
head -c 786432 /dev/urandom | base64 -w 100 > "$docroot/big.txt"
truncate -s 1048576 "$docroot/big.txt"
cat > "$docroot/hello.pl" <<'PERL'
print "Content-type: text/html\n\n<html><body>Hello, world!</body></html>\n";
PERL

base=$((20000 + RANDOM % 20000))

"$cli" serve --port "$base" --perl "$perl" "$docroot" > "$work/serve.out" 2> "$work/serve.err" &
ambrix_pid=$!
for _ in $(seq 1 50); do [ -s "$work/serve.out" ] && break; sleep 0.1; done
ambrix_url=$(head -n 1 "$work/serve.out")
[ -n "$ambrix_url" ] || { echo "run.sh: ambrix-cli serve did not start" >&2; cat "$work/serve.err" >&2; exit 2; }
ambrix_port=$(echo "$ambrix_url" | sed -E 's#.*:([0-9]+)/?$#\1#')

lighttpd_port=$((ambrix_port + 200))
cat > "$work/lighttpd.conf" <<CONF
server.document-root = "$docroot"
server.bind = "127.0.0.1"
server.port = $lighttpd_port
server.modules = ("mod_cgi")
cgi.assign = (".pl" => "$perl")
server.errorlog = "$work/lighttpd.err"
server.max-connections = 1024
server.network-backend = "sendfile"
mimetype.assign = (".html" => "text/html", ".txt" => "text/plain")
CONF
lighttpd -D -f "$work/lighttpd.conf" &
lighttpd_pid=$!
for _ in $(seq 1 50); do curl -s -o /dev/null "http://127.0.0.1:$lighttpd_port/page.html" && break; sleep 0.1; done

# Both must give the same answers before their speed means anything.
for path in page.html small.html big.txt hello.pl; do
  a=$(curl -s "http://127.0.0.1:$ambrix_port/$path")
  l=$(curl -s "http://127.0.0.1:$lighttpd_port/$path")
  [ "$a" = "$l" ] || { echo "run.sh: the servers answer /$path differently" >&2; exit 2; }
done

# Prints requests per second; complains when wrk saw errors or non-2xx answers.
measure() {
  local url=$1 close=$2 out
  if [ "$close" = yes ]; then
    out=$(wrk -t"$threads" -c"$connections" -d"${duration}s" -H 'Connection: close' "$url")
  else
    out=$(wrk -t"$threads" -c"$connections" -d"${duration}s" "$url")
  fi
  if echo "$out" | grep -qE 'Non-2xx|Socket errors: connect [1-9]|read [1-9]|timeout [1-9]'; then
    echo "run.sh: errors while measuring $url:" >&2
    echo "$out" >&2
  fi
  echo "$out" | awk '/Requests\/sec/ {print $2}'
}

peak_kb() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

rounds=${ROUNDS:-3}
cases=${CASES:-small-close small-keep big-close big-keep cgi}
echo "wrk: $threads threads, $connections connections, ${duration}s per run; $rounds alternating rounds per case"
printf '%-12s %12s %12s %7s %7s\n' case ambrix_rps lighttpd_rps ratio target
for case in $cases; do
  case $case in
    small-*) path=small.html ;;
    big-*) path=big.txt ;;
    cgi) path=hello.pl ;;
  esac
  close=yes
  [ "${case#*-}" = keep ] && close=no
  target=1.0
  [ "$case" = cgi ] && target=0.9
  : > "$work/a" ; : > "$work/l" ; : > "$work/r"
  for _ in $(seq 1 "$rounds"); do
    a=$(measure "http://127.0.0.1:$ambrix_port/$path" "$close")
    l=$(measure "http://127.0.0.1:$lighttpd_port/$path" "$close")
    echo "$a" >> "$work/a"; echo "$l" >> "$work/l"
    awk -v a="$a" -v l="$l" 'BEGIN { printf "%.4f\n", (l > 0 ? a / l : 0) }' >> "$work/r"
  done
  printf '%-12s %12s %12s %7.2f %7s\n' "$case" "$(median < "$work/a")" "$(median < "$work/l")" "$(median < "$work/r")" "$target"
done
echo "peak memory: ambrix-cli serve $(peak_kb "$ambrix_pid") KB, lighttpd $(peak_kb "$lighttpd_pid") KB; load $(cut -d' ' -f1-3 /proc/loadavg)"
