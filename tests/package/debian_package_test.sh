#!/bin/sh
# The Debian package, end to end on this machine: built with CPack, checked
# with lintian, installed with dpkg, used as installed, and removed again.
# Whatever happens on the way, the package does not stay installed.
#
# Usage: debian_package_test.sh CPACK BUILD-DIR SOURCE-DIR ICONS PROGRAM...
# Needs root and dpkg; exits with 77 (skipped) without them.
set -u
cpack=$1 build=$2 source=$3 icons=$4
shift 4
programs=$*

skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in dpkg dpkg-deb dpkg-query; do
    command -v $tool >/dev/null 2>&1 || skip "$tool (package dpkg) is not installed"
done
# CPack finds the libraries' packages with dpkg-shlibdeps, which needs file.
command -v dpkg-shlibdeps >/dev/null 2>&1 || skip "dpkg-shlibdeps (package dpkg-dev) is not installed"
command -v file >/dev/null 2>&1 || skip "file (package file) is not installed"
case $(dpkg-query -W -f='${db:Status-Status}' quindle 2>/dev/null) in
    "" | not-installed) ;;
    *) skip "a quindle package is already installed here; not touching it (dpkg --purge quindle to run this test)" ;;
esac

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d)
installed=no
cleanup() {
    if [ $installed = yes ]; then
        dpkg --purge quindle >"$work/purge.log" 2>&1 || {
            echo "FAIL: dpkg --purge quindle:"
            cat "$work/purge.log"
        }
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# 1. Build it.
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
deb=$(find "$work/out" -maxdepth 1 -name 'quindle_*.deb' | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "FAIL: cpack made no quindle_*.deb"; exit 1; }
echo "built $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quindle ] || fail "Package: $(field Package)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
depends=$(field Depends)
needed="libc6 fonts-urw-base35"
case " $programs " in *" quindle "*) needed="$needed libqt6core6 libqt6gui6 libqt6widgets6" ;; esac
for package in $needed; do
    printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" ||
        fail "Depends lacks $package: $depends"
done
[ "$failures" -eq 0 ] || exit 1

# 2. Lintian: errors fail the test, warnings are shown.
if command -v lintian >/dev/null 2>&1; then
    # lintian leaves a database of its own in TMPDIR (mldbm-elf-*): it gets
    # one inside the work folder, which goes with the test.
    mkdir -p "$work/tmp"
    TMPDIR="$work/tmp" lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1
    status=$?
    grep -v '^running with root privileges' "$work/lintian.log"
    [ $status -eq 0 ] || fail "lintian finds errors"
else
    echo "NOTE: lintian is not installed; the package is not checked with it"
fi

# 3. Install it; its dependencies must be on the machine already.
installed=yes
if ! dpkg -i "$deb" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: dpkg -i $(basename "$deb")"
    exit 1
fi
[ "$(dpkg-query -W -f='${db:Status-Status}' quindle)" = installed ] || fail "quindle is not installed"

dpkg-query -L quindle | while read -r path; do
    [ -d "$path" ] || printf '%s\n' "${path#/usr/}"
done >"$work/listing"
if grep -q '^/' "$work/listing"; then
    fail "the package installs outside /usr: $(grep '^/' "$work/listing")"
fi
# shellcheck disable=SC2086 # one argument per program
"$source/tests/package/check_installed.sh" /usr "$work/listing" "$source" "$build" "$icons" $programs ||
    failures=$((failures + 1))

if command -v man >/dev/null 2>&1; then
    for page in "$source"/dist/man/*.1; do
        name=$(basename "$page" .1)
        [ "$(man -w "$name" 2>/dev/null)" = "/usr/share/man/man1/$name.1.gz" ] ||
            fail "man -w $name does not find the installed page"
    done
fi
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate /usr/share/applications/quindle.desktop ||
        fail "the installed desktop entry does not validate"
fi

# 4. Remove it: nothing of it stays behind.
installed=no
if ! dpkg --purge quindle >"$work/purge.log" 2>&1; then
    cat "$work/purge.log"
    fail "dpkg --purge quindle"
fi
case $(dpkg-query -W -f='${db:Status-Status}' quindle 2>/dev/null) in
    "" | not-installed) ;;
    *) fail "quindle is still known to dpkg after the purge" ;;
esac
while read -r path; do
    [ ! -e "/usr/$path" ] || fail "/usr/$path is still there after the purge"
done <"$work/listing"
[ ! -e /usr/share/doc/quindle ] || fail "/usr/share/doc/quindle is still there after the purge"

[ "$failures" -eq 0 ] || exit 1
echo "the Debian package builds, installs, works and goes again"
