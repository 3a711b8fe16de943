#!/bin/sh
# Installs the Debian packages that building, running and testing Quindle need.
# Quick and silent when everything is already there.
set -eu

packages="
  cmake ninja-build g++ make pkg-config
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev
  qt6-base-dev libgl-dev libx11-dev libxcb1-dev libfontconfig-dev
  fonts-urw-base35 fontconfig
  xvfb xauth x11-utils xdotool imagemagick openbox twm
  valgrind
  desktop-file-utils lintian dpkg-dev file man-db groff-base
"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    echo "install-deps: need root or sudo to install:$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$as_root apt-get update -qq
# shellcheck disable=SC2086
$as_root apt-get install -y -qq --no-install-recommends $missing
