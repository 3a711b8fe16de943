#!/bin/sh
# Times syslevel against dpkg-query asked for the same facts about every
# package (name, version, essential flag). Target: syslevel takes at most
# half the time of dpkg-query. Usage: run.sh BUILD_DIR [RUNS]
set -eu
build=${1:?usage: run.sh BUILD_DIR [RUNS]}
runs=${2:-200}
syslevel="$build/bin/syslevel"
format='${Package} ${Version} ${Essential}\n'

[ -x "$syslevel" ] || { echo "run.sh: $syslevel not built" >&2; exit 1; }
command -v dpkg-query >/dev/null 2>&1 || { echo "run.sh: no dpkg-query here, nothing to compare"; exit 0; }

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
    hyperfine -N --warmup 10 --runs "$runs" "$syslevel" "dpkg-query -W -f='$format'"
fi

ours=$(mean_us "$syslevel")
theirs=$(mean_us dpkg-query -W -f="$format")
echo "syslevel:   ${ours} us per run"
echo "dpkg-query: ${theirs} us per run"
awk -v a="$ours" -v b="$theirs" 'BEGIN {
    ratio = a > 0 ? b / a : 0
    printf "dpkg-query / syslevel = %.2f (target: at least 2.00): %s\n", ratio,
           (ratio >= 2 ? "met" : "NOT MET")
}'
