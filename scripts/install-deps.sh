#!/bin/sh
# Installs the Debian packages that Quindle needs: `run` for building,
# packaging and running it (also on a virtual display), `test` for that and
# for the tests, fuzzing and benchmarks.
# Quick and silent when everything is already there; otherwise one line says
# what is installed and apt's output goes to a log shown only on failure.
#
# Usage: install-deps.sh [run|test]      (default: run)
#        install-deps.sh --list run|test  prints the packages, one a line
set -eu

# Building and packaging: compiler, CMake and Ninja, the libraries' headers
# (pkg-config finds fontconfig's; syslevel reads snapshots with nlohmann-json
# and rpm databases through SQLite), Debian's build flags and shlibdeps.
build_packages="
  cmake ninja-build g++ make pkg-config dpkg-dev file
  zlib1g-dev libsqlite3-dev nlohmann-json3-dev
  qt6-base-dev libgl-dev libx11-dev libxcb1-dev libfontconfig-dev
"
# Running: the fonts the window asks for by name, and what `make run` uses
# to show the pages on a virtual display.
run_packages="
  fonts-urw-base35 fontconfig
  xvfb x11-utils xdotool imagemagick
"
# Testing: the fuzzing compiler and its runtime, the test and benchmark
# libraries, the window managers of the window tests (openbox, twm, and
# Debian's desktops': GNOME's mutter, KDE's kwin_x11 with its Breeze
# decorations, Xfce's xfwm4, the Wayland compositor weston with Xwayland, Qt's
# Wayland platform, and dbus-run-session for a private session bus of the
# window managers that need one), valgrind, the package and manual checks, a
# terminal driver (python3), and the tools that make the rpm and pacman roots
# of the tests and answer rpm's and pacman's own version comparisons
# (librpmio9: rpm's order, which syslevel loads on rpm systems).
test_packages="
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  openbox twm mutter kwin-x11 kwin-style-breeze xfwm4 weston xwayland qt6-wayland dbus-daemon
  valgrind
  desktop-file-utils lintian man-db groff-base
  python3
  rpm librpmio9 createrepo-c dnf zypper makepkg pacman-package-manager
  libarchive-tools fakeroot zstd
"

packages_for() {
    case $1 in
        run) echo $build_packages $run_packages ;;
        test) echo $build_packages $run_packages $test_packages ;;
        *)
            echo "install-deps: unknown set '$1' (run or test)" >&2
            exit 2
            ;;
    esac
}

if [ "${1:-}" = --list ]; then
    packages_for "${2:-run}" | tr ' ' '\n'
    exit 0
fi
set_name=${1:-run}
packages=$(packages_for "$set_name")

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    echo "install-deps: need root or sudo to install:$missing" >&2
    exit 1
fi

here=$(cd "$(dirname "$0")/.." && pwd)
log=${INSTALL_DEPS_LOG:-$here/build/install-deps.log}
mkdir -p "$(dirname "$log")"

# Installed packages and their size in kB.
installed() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Installed-Size}\n' |
        awk '$1 == "ii" { n++; kb += $2 } END { print n + 0, kb + 0 }'
}
read -r packages_before kb_before <<EOF_STATS
$(installed)
EOF_STATS

printf 'install-deps: installing%s and what they need (log: %s) ... ' "$missing" "$log"
export DEBIAN_FRONTEND=noninteractive
# shellcheck disable=SC2086 # one argument per package
if ! { $as_root apt-get update && $as_root apt-get install -y --no-install-recommends $missing; } \
    >"$log" 2>&1; then
    echo "failed"
    cat "$log" >&2
    echo "install-deps: installing the packages failed; the output above is in $log" >&2
    exit 1
fi
read -r packages_after kb_after <<EOF_STATS
$(installed)
EOF_STATS
fetched=$(sed -n 's/^Need to get \([0-9.,]* [kMG]B\).*/, \1 fetched/p' "$log" | tail -n 1)
echo "$((packages_after - packages_before)) packages$fetched, $(((kb_after - kb_before + 512) / 1024)) MB on disk"
