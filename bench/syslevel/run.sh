#!/bin/sh
# Times syslevel against dpkg-query asked for the same facts about every
# package (name, version, essential flag), both on one copy of this
# machine's dpkg database. syslevel also reads the dpkg logs: this
# machine's rotated ones, or where it has none its dpkg.log cut into a
# year of rotations (dpkg.log, dpkg.log.1, dpkg.log.2.gz to
# dpkg.log.12.gz) with the installation in the oldest, so that the
# compressed logs are read back to it. Target: syslevel takes at most half
# the time of dpkg-query; syslevel --json as long as the report, and
# syslevel --since (against a snapshot of the same root) at most twice
# that. Then the peak memory of syslevel and
# quindle-report on hostile inputs (target: under 64 MB each).
# Usage: run.sh BUILD_DIR [RUNS]
set -eu
build=${1:?usage: run.sh BUILD_DIR [RUNS]}
runs=${2:-200}
syslevel="$build/bin/syslevel"
report="$build/bin/quindle-report"
format='${Package} ${Version} ${Essential}\n'

[ -x "$syslevel" ] || { echo "run.sh: $syslevel not built" >&2; exit 1; }
command -v dpkg-query >/dev/null 2>&1 || { echo "run.sh: no dpkg-query here, nothing to compare"; exit 0; }

root=$(mktemp -d "${TMPDIR:-/tmp}/syslevel-bench-XXXXXX")
trap 'rm -rf "$root"' EXIT INT TERM
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/log" "$root/etc"
cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
[ -f /var/lib/dpkg/arch ] && cp /var/lib/dpkg/arch "$root/var/lib/dpkg/arch"
[ -f /etc/os-release ] && cp /etc/os-release "$root/etc/os-release"
[ -f /etc/debian_version ] && cp /etc/debian_version "$root/etc/debian_version"
if ls /var/log/dpkg.log.*.gz >/dev/null 2>&1; then
    cp /var/log/dpkg.log /var/log/dpkg.log.* "$root/var/log/"
elif [ -f /var/log/dpkg.log ]; then
    # This machine's log history cut into thirteen months, as logrotate
    # would have left it: the oldest part (the installation) in
    # dpkg.log.12.gz, the newest in dpkg.log.
    lines=$(wc -l </var/log/dpkg.log)
    part=$(((lines + 12) / 13))
    split -l "$part" -d -a 2 /var/log/dpkg.log "$root/part."
    n=12
    for piece in "$root"/part.*; do
        case $n in
        0) mv "$piece" "$root/var/log/dpkg.log" ;;
        1) mv "$piece" "$root/var/log/dpkg.log.1" ;;
        *) gzip -c "$piece" >"$root/var/log/dpkg.log.$n.gz" && rm "$piece" ;;
        esac
        n=$((n - 1))
    done
fi
logs=$(ls "$root/var/log" | wc -l)
bytes=$(cat "$root"/var/log/* | wc -c)
echo "run.sh: $(grep -c '^Package:' "$root/var/lib/dpkg/status") packages, $logs dpkg logs ($bytes bytes on disk)"

# Mean wall time of one run in microseconds.
mean_us() {
    "$@" >/dev/null 2>&1 # warm the page cache
    start=$(date +%s%N)
    i=0
    while [ "$i" -lt "$runs" ]; do
        "$@" >/dev/null 2>&1
        i=$((i + 1))
    done
    end=$(date +%s%N)
    echo $(((end - start) / runs / 1000))
}

if command -v hyperfine >/dev/null 2>&1; then
    "$syslevel" --json --root "$root" >"$root/snapshot.json" 2>/dev/null || true
    hyperfine -N --warmup 10 --runs "$runs" "$syslevel --root $root" \
        "$syslevel --json --root $root" "$syslevel --since $root/snapshot.json --root $root" \
        "dpkg-query --admindir=$root/var/lib/dpkg -W -f='$format'"
fi

snapshot="$root/snapshot.json"
"$syslevel" --json --root "$root" >"$snapshot" 2>/dev/null || true
ours=$(mean_us "$syslevel" --root "$root")
json=$(mean_us "$syslevel" --json --root "$root")
since=$(mean_us "$syslevel" --since "$snapshot" --root "$root")
theirs=$(mean_us dpkg-query --admindir="$root/var/lib/dpkg" -W -f="$format")
echo "syslevel:          ${ours} us per run"
echo "syslevel --json:   ${json} us per run"
echo "syslevel --since:  ${since} us per run"
echo "dpkg-query:        ${theirs} us per run"
awk -v a="$ours" -v j="$json" -v s="$since" -v b="$theirs" 'BEGIN {
    ratio = a > 0 ? b / a : 0
    printf "dpkg-query / syslevel = %.2f (target: at least 2.00): %s\n", ratio,
           (ratio >= 2 ? "met" : "NOT MET")
    printf "syslevel / dpkg-query = %.2f, --json / dpkg-query = %.2f, --since / dpkg-query = %.2f\n",
           a / b, j / b, s / b
    printf "--json / report = %.2f (target: about 1.00, at most 1.10): %s\n", j / a,
           (j <= a * 1.1 ? "met" : "NOT MET")
    printf "--since / report = %.2f (target: at most 2.00): %s\n", s / a,
           (s <= a * 2 ? "met" : "NOT MET")
}'

# Peak memory (maximum resident set) of one run, in kilobytes.
peak_kb() {
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1
}
if [ -x /usr/bin/time ] && [ -x "$report" ]; then
    # Hostile inputs: a 200 MB status file of junk and a sparse 2 GB one, a
    # 200 MB log of one line, and a 300 MB report file.
    hostile="$root/hostile"
    mkdir -p "$hostile/var/lib/dpkg" "$hostile/var/log"
    yes 'junk line without a colon' | head -c 200000000 >"$hostile/var/lib/dpkg/status"
    head -c 200000000 /dev/zero | tr '\0' 'x' >"$hostile/var/log/dpkg.log"
    big="$root/big.dat"
    yes 'line of a report' | head -c 300000000 >"$big"
    echo "peak memory, syslevel on this machine:        $(peak_kb "$syslevel" --root "$root") kB"
    echo "peak memory, syslevel on 200 MB junk:         $(peak_kb "$syslevel" --root "$hostile") kB"
    rm -f "$hostile/var/lib/dpkg/status"
    truncate -s 2G "$hostile/var/lib/dpkg/status"
    echo "peak memory, syslevel on a sparse 2 GB status: $(peak_kb "$syslevel" --root "$hostile") kB"
    echo "peak memory, quindle-report on 300 MB:        $(TMPDIR=$root peak_kb "$report" --json "$big") kB"
    echo "peak memory, quindle-report on a 300 MB pipe: $(cat "$big" | TMPDIR=$root peak_kb "$report" --json -) kB"
    echo "(target: under 65536 kB each)"
fi

# rpm and pacman roots of 1,000 packages against rpm -qa and pacman -Q.
"$(dirname "$0")/families.sh" "$build"

# --since over 10,000 changed packages of each order, and 1,000 kernels.
"$(dirname "$0")/since.sh" "$build"
