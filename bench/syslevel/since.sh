#!/bin/sh
# Times syslevel --since between two snapshots of 10,000 packages, every
# one of them upgraded (then every one downgraded), on Debian's order and
# on rpm's, with diff(1) of the same lists for scale. Target: Debian's
# within 3 times rpm's. Then the kernels of a root with 1,000 releases in
# /boot and /lib/modules.
# Usage: since.sh BUILD_DIR [PACKAGES]
set -eu
build=${1:?usage: since.sh BUILD_DIR [PACKAGES]}
count=${2:-10000}
syslevel="$build/bin/syslevel"
[ -x "$syslevel" ] || { echo "since.sh: $syslevel not built" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/syslevel-since-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# snapshot FAMILY UPDATE: one line per package, levels shaped as the family's.
snapshot() {
    awk -v family="$1" -v update="$2" -v count="$count" 'BEGIN {
        for (i = 0; i < count; i++) {
            if (family == "deb")
                version = sprintf("1:%d.%d.%d+dfsg-%d~deb12u%d", i % 7, i % 13, i, i % 5, update)
            else
                version = sprintf("%d.%d.%d-%d.fc39.%d", i % 7, i % 13, i, i % 5, update)
            printf "{\"schema\":1,\"family\":\"%s\",\"kind\":\"package\",\"package\":\"package%05d\",", family, i
            printf "\"architecture\":\"amd64\",\"state\":\"installed\",\"version\":\"%s\"}\n", version
        }
    }'
}

# Mean wall time of one run in milliseconds.
mean_ms() {
    runs=5
    "$@" >/dev/null 2>&1 || true
    start=$(date +%s%N)
    i=0
    while [ "$i" -lt "$runs" ]; do
        "$@" >/dev/null 2>&1 || true
        i=$((i + 1))
    done
    end=$(date +%s%N)
    echo $(((end - start) / runs / 1000000))
}

for family in deb rpm; do
    snapshot "$family" 2 >"$work/$family-old.json"
    snapshot "$family" 3 >"$work/$family-new.json"
done
deb_up=$(mean_ms "$syslevel" --since "$work/deb-old.json" "$work/deb-new.json")
deb_down=$(mean_ms "$syslevel" --since "$work/deb-new.json" "$work/deb-old.json")
rpm_up=$(mean_ms "$syslevel" --since "$work/rpm-old.json" "$work/rpm-new.json")
rpm_down=$(mean_ms "$syslevel" --since "$work/rpm-new.json" "$work/rpm-old.json")
plain=$(mean_ms diff "$work/deb-old.json" "$work/deb-new.json")
upgrades=$("$syslevel" --since "$work/deb-old.json" "$work/deb-new.json" --json | grep -c '"upgraded"' || true)
echo "since.sh: $count packages, $upgrades listed as upgraded on Debian's order"
echo "--since, Debian, $count upgrades:   ${deb_up} ms"
echo "--since, Debian, $count downgrades: ${deb_down} ms"
echo "--since, rpm,    $count upgrades:   ${rpm_up} ms"
echo "--since, rpm,    $count downgrades: ${rpm_down} ms"
echo "diff of the same lists:             ${plain} ms"
awk -v d="$deb_up" -v r="$rpm_up" 'BEGIN {
    ratio = r > 0 ? d / r : d
    printf "Debian / rpm = %.2f (target: at most 3.00): %s\n", ratio, (ratio <= 3 ? "met" : "NOT MET")
}'

root="$work/root"
mkdir -p "$root/boot" "$root/lib/modules" "$root/etc"
i=0
while [ "$i" -lt 1000 ]; do
    : >"$root/boot/vmlinuz-6.1.0-$i-amd64"
    mkdir "$root/lib/modules/6.1.0-$i-amd64"
    i=$((i + 1))
done
echo "report of a root with 1,000 kernels:  $(mean_ms "$syslevel" --root "$root") ms"
