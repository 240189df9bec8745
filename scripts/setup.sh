#!/usr/bin/env bash
# Installs every Debian package Ambrix needs to build, run and test (Debian 12).
# Idempotent: packages already installed are left alone; runs apt-get only when something is missing.
set -euo pipefail

BUILD_PACKAGES=(qt6-base-dev qt6-webengine-dev qt6-webengine-dev-tools libqscintilla2-qt6-dev
  libgl-dev libmicrohttpd-dev nettle-dev ninja-build cmake g++ pkg-config ccache
  libssh-dev qtkeychain-qt6-dev libeditorconfig-dev)
# Tools the program runs for the user, and the icon theme it falls back on.
RUN_PACKAGES=(perltidy libperl-critic-perl perl-doc adwaita-icon-theme)
TEST_PACKAGES=(qt6-pdf-dev python3-pyftpdlib python3-openssl vsftpd lighttpd wrk ripgrep diffutils grep
  curl perl libcgi-pm-perl procps openssh-server openssh-client gnome-keyring libsecret-tools dbus
  geany desktop-file-utils appstream)

missing=()
for p in "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Refresh the package lists when they are missing or older than a day.
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*Packages*' -mtime -1 2>/dev/null | head -n 1)" ]; then
  "${SUDO[@]}" apt-get update -q
fi
if ! "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  "${SUDO[@]}" apt-get update -q
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
