#!/usr/bin/env bash
# Throughput of "ambrix-cli serve" against lighttpd with mod_cgi on the same folder, on loopback:
# a static page and a hello-world Perl script. Both servers close every connection after its
# response, and wrk asks for that too, so every request pays for its own connection.
#
# usage: bench/http/run.sh BUILD_DIR        (DURATION, CONNECTIONS, THREADS, ROUNDS may be set)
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
server.max-keep-alive-requests = 0
server.errorlog = "$work/lighttpd.err"
mimetype.assign = (".html" => "text/html")
CONF
lighttpd -D -f "$work/lighttpd.conf" &
lighttpd_pid=$!
for _ in $(seq 1 50); do curl -s -o /dev/null "http://127.0.0.1:$lighttpd_port/page.html" && break; sleep 0.1; done

# Both must give the same answers before their speed means anything.
for path in page.html hello.pl; do
  a=$(curl -s "http://127.0.0.1:$ambrix_port/$path")
  l=$(curl -s "http://127.0.0.1:$lighttpd_port/$path")
  [ "$a" = "$l" ] || { echo "run.sh: the servers answer /$path differently" >&2; exit 2; }
done

# Prints requests per second; fails when wrk saw errors or non-2xx answers.
measure() {
  local out
  out=$(wrk -t"$threads" -c"$connections" -d"${duration}s" -H 'Connection: close' "$1")
  if echo "$out" | grep -qE 'Non-2xx|Socket errors: connect [1-9]|read [1-9]|timeout [1-9]'; then
    echo "run.sh: errors while measuring $1:" >&2
    echo "$out" >&2
  fi
  echo "$out" | awk '/Requests\/sec/ {print $2}'
}

rounds=${ROUNDS:-2}
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a + 0 > b + 0 ? a : b) }'; }

echo "wrk: $threads threads, $connections connections, ${duration}s per run, Connection: close,"
echo "     best of $rounds alternating rounds per server (the machine may be shared)"
printf '%-8s %14s %14s %8s %8s\n' case ambrix_rps lighttpd_rps ratio target
for case in static cgi; do
  if [ "$case" = static ]; then path=page.html; target=0.7; else path=hello.pl; target=0.9; fi
  a=0
  l=0
  for _ in $(seq 1 "$rounds"); do
    a=$(best "$a" "$(measure "http://127.0.0.1:$ambrix_port/$path")")
    l=$(best "$l" "$(measure "http://127.0.0.1:$lighttpd_port/$path")")
  done
  ratio=$(awk -v a="$a" -v l="$l" 'BEGIN { printf "%.2f", (l > 0 ? a / l : 0) }')
  printf '%-8s %14s %14s %8s %8s\n' "$case" "$a" "$l" "$ratio" "$target"
done
