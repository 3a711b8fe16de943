#!/bin/bash
# Runs the tests of a CMake preset and tells the outcome briefly: each test
# that failed with all it wrote, and for what passed one line per suite
# (a test's name without its last dotted part: Root for Root.Reads,
# faults.quindle for faults.quindle.fifo). The whole ctest output stays in
# build/PRESET/ctest.log.
# Usage: scripts/ctest-summary.sh PRESET [CTEST-ARGUMENTS...]
set -u
preset=$1
shift
log=build/$preset/ctest.log
ctest --preset "$preset" --output-on-failure "$@" >"$log" 2>&1
status=$?
awk -v preset="$preset" '
# A result line: "  12/300 Test  #45: Suite.Name ......   Passed    0.01 sec"
function suite(name) { sub(/\.[^.]*$/, "", name); return name }
/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
    name = $4
    showing = 0
    if ($0 ~ / Passed +[0-9.]+ sec/) {
        if (!(suite(name) in passed)) order[++suites] = suite(name)
        passed[suite(name)]++
        total++
    } else if ($0 ~ /Not Run|Skipped/) {
        skipped++
    } else {
        print; showing = 1; failed++
    }
    next
}
/^ *Start +[0-9]+: / { showing = 0; next }
/^[0-9]+% tests passed/ { showing = 0; summary = $0; next }
/^The following tests (FAILED|did not run)/ { showing = 1 }
showing { print }
END {
    for (i = 1; i <= suites; i++) printf "%s: %s: %d passed\n", preset, order[i], passed[order[i]]
    printf "%s: %d passed, %d skipped, %d failed (%s)\n", preset, total, skipped, failed, summary
}' "$log"
if [ "$status" -ne 0 ] && ! grep -q '^The following tests FAILED' "$log"; then
    # ctest itself failed, before or beside the tests.
    tail -n 20 "$log"
fi
exit "$status"
