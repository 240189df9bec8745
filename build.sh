#!/usr/bin/env bash
# Ambrix: one entry point for set-up, build, run and test.
#   ./build.sh run    install what is missing, build, start Ambrix
#   ./build.sh test   install what is missing, build, run the whole test suite
#   ./build.sh build  install what is missing, build only
#   ./build.sh package  install what is missing, build, make the Debian package in the build folder
# BUILD_DIR (default: build) selects the build folder.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
cmd=${1:-run}; shift || true

bash scripts/setup.sh

# QtWebEngine refuses to start as root unless its sandbox is off.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---no-sandbox --disable-gpu}"
fi
export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=1

configure() {
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  fi
}

case "$cmd" in
  build)
    configure
    cmake --build "$BUILD_DIR" ;;
  run)
    configure
    cmake --build "$BUILD_DIR" --target ambrix
    exec "$BUILD_DIR/bin/ambrix" "$@" ;;
  test)
    configure
    cmake --build "$BUILD_DIR"
    cd "$BUILD_DIR"
    exec ctest --output-on-failure --timeout 600 -j2 "$@" ;;
  package)
    configure
    cmake --build "$BUILD_DIR" --target ambrix ambrix-cli
    # The package is made from the binaries just built; nothing is compiled again.
    cd "$BUILD_DIR" && exec cpack -G DEB -B "$BUILD_DIR" ;;
  *)
    echo "usage: $0 run|test|build|package" >&2; exit 2 ;;
esac
