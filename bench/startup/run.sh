#!/bin/bash
# Start-up benchmark: wall time from launch until the window is mapped and
# painted, and peak memory, of quindle (33-component report) and of three
# floors, side by side in one virtual X server: a bare Qt window of the same
# size, the same window with one line of text, and the job floor, a plain Qt
# program that does quindle's job (wait cursor, a small dialog with one line
# painted, the report command through the shell, the file read and removed,
# then a window with one line of text). One probe (shown_probe)
# starts, watches and closes every program alike. Then the first turn to
# each page of quindle's notebook, which makes the page's widgets, and the
# median of each start-up step over the rounds (startup_steps).
#
# Every program runs without a session bus (DBUS_SESSION_BUS_ADDRESS is
# disabled:), as the tests run them: no program waits for or starts one.
# Usage: bench/startup/run.sh BUILD-DIR [ROUNDS]
set -eu
export DBUS_SESSION_BUS_ADDRESS=disabled:
build=${1:-build/default}
rounds=${2:-9}
bin=$(cd "$build/bin" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/../../tests/fixtures/app
. "$here/../../scripts/lib/xvfb.sh"

for tool in quindle bare_window job_floor shown_probe first_turn startup_steps; do
    [ -x "$bin/$tool" ] || { echo "startup bench: $bin/$tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/quindle-bench-XXXXXX)
start_xvfb
trap 'stop_xvfb; rm -rf "$work"' EXIT

# Runs one program until its window named $1 is mapped and painted, as
# shown_probe sees it for every program alike, then closes it; prints
# "milliseconds peak-kilobytes".
measure() {
    local name=$1 shown
    shift
    shown=$(cd "$work" && "$bin/shown_probe" "$name" /usr/bin/time -v -o "$work/time.txt" "$@" \
        2>"$work/stderr.txt") || {
        echo "startup bench: $name: $(tail -n 1 "$work/stderr.txt")" >&2
        exit 1
    }
    echo "$shown $(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")"
}

export PATH="$fixtures:$PATH" QUINDLE_TEST_REPORT="$fixtures/many.txt"
q_times=() b_times=() t_times=() j_times=() q_mem=0 b_mem=0 j_mem=0
for round in $(seq 1 "$rounds"); do
    read -r t m < <(measure Bare "$bin/bare_window")
    b_times+=("$t")
    [ "$m" -gt "$b_mem" ] && b_mem=$m
    read -r t _ < <(measure Bare "$bin/bare_window" text)
    t_times+=("$t")
    read -r t m < <(measure Job "$bin/job_floor")
    j_times+=("$t")
    [ "$m" -gt "$j_mem" ] && j_mem=$m
    read -r t m < <(measure Quindle "$bin/quindle")
    q_times+=("$t")
    [ "$m" -gt "$q_mem" ] && q_mem=$m
    echo "round $round: bare ${b_times[-1]} ms, bare with text ${t_times[-1]} ms," \
        "job floor ${j_times[-1]} ms, quindle ${q_times[-1]} ms"
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
b_med=$(median "${b_times[@]}")
q_med=$(median "${q_times[@]}")
t_med=$(median "${t_times[@]}")
j_med=$(median "${j_times[@]}")
awk -v qt="$q_med" -v bt="$b_med" -v tt="$t_med" -v jt="$j_med" -v qm="$q_mem" -v bm="$b_mem" \
    -v jm="$j_mem" 'BEGIN {
    printf "start-up to shown (median): quindle %d ms\n", qt
    printf "  the job floor, plain Qt doing the same job: %d ms, ratio %.2f (target <= 0.95)\n", jt, qt / jt
    printf "  a bare window:                              %d ms, ratio %.2f\n", bt, qt / bt
    printf "  a bare window with a line of text:          %d ms, ratio %.2f\n", tt, qt / tt
    printf "peak memory (max RSS): quindle %d kB, bare window %d kB, ratio %.2f (target <= 1.15);", qm, bm, qm / bm
    printf " job floor %d kB\n", jm
}'
(cd "$work" && "$bin/first_turn")
for round in $(seq 1 "$rounds"); do
    (cd "$work" && "$bin/startup_steps")
done | awk '{ if (!($1 in n)) order[++k] = $1; v[$1, ++n[$1]] = $2 }
END {
    print "start-up steps (median ms):"
    for (i = 1; i <= k; i++) {
        s = order[i]; m = n[s]; delete a
        for (j = 1; j <= m; j++) a[j] = v[s, j]
        for (x = 1; x <= m; x++) for (y = x + 1; y <= m; y++) if (a[y] < a[x]) { t = a[x]; a[x] = a[y]; a[y] = t }
        printf "  %-34s %6.2f\n", s, a[int((m + 1) / 2)]
    }
}'
