#!/bin/bash
# Builds Quindle's libFuzzer targets and runs each of them over its seed
# corpus; fails when any target finds a crash, a leak, a hang or a broken
# invariant.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#
#   SECONDS  how long each target runs (default 10); 0 runs until stopped
#            with Ctrl-C. `make test` runs them for 10 seconds each; for a
#            real search run them for as long as you like, e.g. an hour each:
#                scripts/fuzz.sh 3600
#            or one target overnight:
#                scripts/fuzz.sh 0 fuzz_report_reader
#   TARGET   only these targets (default: all; names as in tests/fuzz/).
#
# The targets run side by side, each on a copy of its seed corpus in
# tests/fuzz/corpus/TARGET/, so the tree is never changed. What a target
# finds is kept under build/fuzz/findings/TARGET/: the input that failed
# (crash-*, leak-*, timeout-*, oom-*) and the target's log. Replay an input
# with `build/fuzz/bin/TARGET FILE`. Extra libFuzzer options can be given
# in FUZZ_OPTIONS (for example FUZZ_OPTIONS="-jobs=4 -workers=4").
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
shift $(($# > 0 ? 1 : 0))
case $seconds in
'' | *[!0-9]*)
    echo "fuzz: SECONDS must be a whole number, not '$seconds'" >&2
    exit 2
    ;;
esac

cd "$root" || exit 1
# The preset names binutils' archiver, so that the tree is built alike
# wherever LLVM's happens to be installed; a tree that CMake set up with
# another one is configured afresh.
fresh=
if compiler=$(ls build/fuzz/CMakeFiles/*/CMakeCXXCompiler.cmake 2>/dev/null | head -n 1) &&
    [ -n "$compiler" ] && ! grep -q '^set(CMAKE_AR "/usr/bin/ar")' "$compiler"; then
    fresh=--fresh
fi
cmake --preset fuzz $fresh >/dev/null || {
    echo "fuzz: configuring the fuzz preset failed" >&2
    exit 1
}
cmake --build --preset fuzz --target fuzz_all || {
    echo "fuzz: building the fuzz targets failed" >&2
    exit 1
}

bin=$root/build/fuzz/bin
findings=$root/build/fuzz/findings
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for dir in "$root"/tests/fuzz/corpus/*/; do
        targets+=("$(basename "$dir")")
    done
fi
for target in "${targets[@]}"; do
    if [ ! -x "$bin/$target" ]; then
        echo "fuzz: no such target: $target" >&2
        exit 2
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quindle-fuzz-corpus-XXXXXX") || exit 1
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill -INT "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Longer inputs where the code under test has something to find there: a
# report of more than 33 blocks needs a few kilobytes.
max_len_for() {
    case $1 in
    fuzz_report_reader) echo 16384 ;;
    fuzz_tab_label) echo 128 ;;
    *) echo 8192 ;;
    esac
}

echo "fuzz: running ${#targets[@]} targets for ${seconds}s each"
for target in "${targets[@]}"; do
    mkdir -p "$work/$target" "$findings/$target"
    rm -f "$findings/$target"/{crash,leak,timeout,oom,slow-unit}-* "$findings/$target/log.txt"
    if [ -d "$root/tests/fuzz/corpus/$target" ]; then
        cp -R "$root/tests/fuzz/corpus/$target/." "$work/$target/"
    fi
    # Each target runs in its own scratch directory: artefacts land in
    # findings, and nothing is left in the caller's directory.
    (cd "$work" && TMPDIR=$work exec "$bin/$target" -max_total_time="$seconds" -timeout=10 \
        -max_len="$(max_len_for "$target")" -print_final_stats=1 \
        -artifact_prefix="$findings/$target/" ${FUZZ_OPTIONS:-} "$work/$target") \
        >"$findings/$target/log.txt" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    wait "${pids[$i]}"
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$findings/$target/log.txt")
    if [ "$status" -eq 0 ]; then
        echo "fuzz: $target: ok (${runs:-?} runs)"
    else
        failed=1
        echo "fuzz: $target: FAILED (exit status $status)"
        grep -E -m 8 "invariant failed|^  [^ ]|ERROR:|SUMMARY:|Test unit written" \
            "$findings/$target/log.txt" | sed 's/^/    /'
        echo "    log and input: $findings/$target/"
    fi
done
pids=()
exit $failed
