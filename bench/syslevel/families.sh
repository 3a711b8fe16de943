#!/bin/sh
# Times syslevel on an rpm root and a pacman root of COUNT packages each,
# installed by rpm and pacman themselves, against the tools' own listings:
# `rpm -qa --root` and `pacman -Q --root`; and its --json and --since
# there. Needs root (the tools chroot)
# and Debian 12's rpm, rpmbuild, makepkg and pacman.
# Then the peak memory on a hostile database of 43 MB.
# Usage: families.sh BUILD_DIR [COUNT] [RUNS]
set -eu
build=${1:?usage: families.sh BUILD_DIR [COUNT] [RUNS]}
count=${2:-1000}
runs=${3:-50}
syslevel="$(cd "$build" && pwd)/bin/syslevel"
[ -x "$syslevel" ] || { echo "families.sh: $syslevel not built" >&2; exit 1; }
for tool in rpm rpmbuild makepkg pacman; do
    command -v $tool >/dev/null 2>&1 || { echo "families.sh: no $tool here"; exit 0; }
done
[ "$(id -u)" -eq 0 ] || { echo "families.sh: needs root"; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/syslevel-families-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
export HOME="$work/home"
mkdir -p "$HOME"
printf '%s\n' '%_dbpath /usr/lib/sysimage/rpm' >"$HOME/.rpmmacros"
names="glibc systemd bash coreutils filesystem setup basesystem rpm dnf shadow-utils util-linux"
i=0
while [ "$i" -lt "$count" ]; do names="$names pkg$i"; i=$((i + 1)); done

# One spec, one package per name.
spec="$work/many.spec"
{
    printf 'Name: kernel-core\nVersion: 6.6.13\nRelease: 200.fc39\nSummary: kernel\n'
    printf 'License: MIT\nBuildArch: noarch\nAutoReqProv: no\n%%description\nk\n'
    printf '%%files\n'
    for n in $names; do
        printf '%%package -n %s\nSummary: %s package\nProvides: %s-bench\n' "$n" "$n" "$n"
        printf '%%description -n %s\n%s\n%%files -n %s\n' "$n" "$n" "$n"
    done
} >"$spec"
rpmbuild -bb --quiet --define "_topdir $work/rpmbuild" --define "_binary_payload w1.gzdio" \
    "$spec" >/dev/null 2>&1
rpmroot="$work/rpm"
mkdir -p "$rpmroot/usr/lib"
printf 'NAME="Fedora Linux"\nID=fedora\nVERSION_ID=39\n' >"$rpmroot/usr/lib/os-release"
rpm --root "$rpmroot" --initdb
find "$work/rpmbuild/RPMS" -name '*.rpm' | xargs rpm --root "$rpmroot" -i --nodeps --justdb
packages=$(rpm --root "$rpmroot" -qa | wc -l)

# pacman's packages, each a tar of its .PKGINFO, as makepkg would write it
# (makepkg takes minutes over a thousand split packages).
pkgdir="$work/pkg"
mkdir -p "$pkgdir"
mkpkg() { # NAME [FILE CONTENT] [DEPENDS...]
    d="$work/pkgsrc/$1"
    mkdir -p "$d"
    {
        printf 'pkgname = %s\npkgbase = %s\npkgver = 1.0-1\npkgdesc = %s package\n' "$1" "$1" "$1"
        printf 'url = none\nbuilddate = 1700000000\npackager = bench\nsize = 0\narch = any\n'
        shift
        for dep in "$@"; do printf 'depend = %s\n' "$dep"; done
    } >"$d/.PKGINFO"
    (cd "$d" && bsdtar -cf "$pkgdir/$(basename "$d")-1.0-1-any.pkg.tar" .PKGINFO $(ls -A | grep -v '^.PKGINFO$'))
}
for n in $names; do mkpkg "$n"; done
mkpkg base $(echo "$names" | cut -d' ' -f1-11)
mkdir -p "$work/pkgsrc/linux/usr/lib/modules/6.7.4-arch1-1"
echo linux >"$work/pkgsrc/linux/usr/lib/modules/6.7.4-arch1-1/pkgbase"
mkpkg linux
pacroot="$work/pacman"
mkdir -p "$pacroot/var/lib/pacman" "$pacroot/usr/lib"
printf '[options]\nSigLevel = Never\nLocalFileSigLevel = Never\n' >"$work/pacman.conf"
printf 'NAME="Arch Linux"\nID=arch\nBUILD_ID=rolling\n' >"$pacroot/usr/lib/os-release"
pacman --root "$pacroot" --dbpath "$pacroot/var/lib/pacman" --config "$work/pacman.conf" \
    --logfile "$pacroot/var/log/pacman.log" --noconfirm --noscriptlet --nodeps --nodeps \
    -U "$pkgdir"/*.pkg.tar >"$work/pacman.out" 2>&1 || { tail "$work/pacman.out" >&2; exit 1; }
pacpackages=$(ls "$pacroot/var/lib/pacman/local" | grep -c -- -)

mean_us() { # a run's status is not the bench's: --since says 1 for changes
    "$@" >/dev/null 2>&1 || true
    start=$(date +%s%N)
    i=0
    while [ "$i" -lt "$runs" ]; do
        "$@" >/dev/null 2>&1 || true
        i=$((i + 1))
    done
    end=$(date +%s%N)
    echo $(((end - start) / runs / 1000))
}

# rpm writes into the database folder while it queries: it gets a copy.
cp -a "$rpmroot" "$work/rpm-for-rpm"
echo "rpm root: $packages packages; pacman root: $pacpackages packages"
echo "syslevel --root (rpm):    $(mean_us "$syslevel" --root "$rpmroot") us per run"
echo "rpm -qa --root:           $(mean_us rpm --root "$work/rpm-for-rpm" -qa) us per run"
echo "syslevel --root (pacman): $(mean_us "$syslevel" --root "$pacroot") us per run"
echo "pacman -Q --root:         $(mean_us pacman --root "$pacroot" --dbpath "$pacroot/var/lib/pacman" -Q) us per run"

# The snapshot, and the changes since one whose levels are each older
# (every level is ordered by the family's rules), beside the report above.
for family in rpm pacman; do
    [ "$family" = rpm ] && r="$rpmroot" || r="$pacroot"
    "$syslevel" --json --root "$r" | sed -E 's/"version":"[1-9][0-9]*\./"version":"0./' >"$work/$family.json"
done
echo "syslevel --json (rpm):    $(mean_us "$syslevel" --json --root "$rpmroot") us per run"
echo "syslevel --since (rpm):   $(mean_us "$syslevel" --since "$work/rpm.json" --root "$rpmroot") us per run"
echo "syslevel --json (pacman): $(mean_us "$syslevel" --json --root "$pacroot") us per run"
echo "syslevel --since (pacman): $(mean_us "$syslevel" --since "$work/pacman.json" --root "$pacroot") us per run"

# Peak memory on a hostile rpm database of 43 MB: 21,200 blobs of junk
# under names, and one glibc among them (target: under 65536 kB).
if [ -x /usr/bin/time ] && command -v sqlite3 >/dev/null 2>&1; then
    big="$work/big"
    mkdir -p "$big/var/lib/rpm"
    sqlite3 "$big/var/lib/rpm/rpmdb.sqlite" \
        "CREATE TABLE Packages (hnum INTEGER PRIMARY KEY AUTOINCREMENT, blob BLOB NOT NULL);
         CREATE TABLE Name (key TEXT NOT NULL, hnum INTEGER NOT NULL, idx INTEGER NOT NULL);
         CREATE TABLE Providename (key TEXT NOT NULL, hnum INTEGER NOT NULL, idx INTEGER);
         CREATE INDEX Name_key_idx ON Name(key);
         WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 21200)
         INSERT INTO Packages (blob) SELECT randomblob(2000) FROM n;
         INSERT INTO Name SELECT 'glibc', hnum, 0 FROM Packages;"
    echo "hostile database: $(du -k "$big/var/lib/rpm/rpmdb.sqlite" | cut -f1) kB"
    echo "peak memory, syslevel on it: $(/usr/bin/time -f '%M' "$syslevel" --root "$big" 2>&1 >/dev/null | tail -n 1) kB"
fi
