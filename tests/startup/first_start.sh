#!/bin/bash
# The programs as a new user first meets them in a terminal: quindle's
# --version and --help, quindle without a display it can use (one line,
# status 1, no report command run), and syslevel's report on a terminal.
#
# Usage: first_start.sh BIN-DIR FIXTURES CASE
#   CASE  version | help | ignored-argument | no-display | bogus-platform |
#         stopped-display | syslevel-terminal
# Exit status: 0 passed, 1 failed, 77 skipped.
set -u
bin=$(cd "$1" && pwd)
fixtures=$(cd "$2" && pwd)
case_name=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/xvfb.sh"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
skip() {
    echo "SKIP: $*"
    exit 77
}

ulimit -c 0
export DBUS_SESSION_BUS_ADDRESS=disabled:
work=$(mktemp -d)
mkdir "$work/cwd"
cleanup() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill -CONT "$XVFB_PID" 2>/dev/null
        stop_xvfb
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Runs quindle with arguments "$@" in an empty directory, with the display
# variables of $display_env only; at most $limit seconds.
limit=30
display_env=()
run_quindle() {
    (cd "$work/cwd" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${display_env[@]}" \
        timeout -s KILL "$limit" "$bin/quindle" "$@") >"$work/stdout" 2>"$work/stderr"
    status=$?
}

# The checks of a program that gave up at once: status 1, one line on
# standard error that matches $1, nothing on standard output, and no
# report file made (the report command did not run).
gave_up() {
    [ "$status" -eq 1 ] || fail "status $status, not 1"
    [ "$(grep -c . "$work/stderr")" -eq 1 ] ||
        fail "not one line on standard error: $(cat "$work/stderr")"
    grep -q -E "$1" "$work/stderr" || fail "standard error does not say '$1': $(cat "$work/stderr")"
    [ ! -s "$work/stdout" ] || fail "standard output: $(cat "$work/stdout")"
    [ -z "$(ls -A "$work/cwd")" ] || fail "left in the directory: $(ls -A "$work/cwd")"
}

case $case_name in
version | help)
    # Answered before any window or report: even without a display.
    run_quindle "--$case_name"
    [ "$status" -eq 0 ] || fail "status $status, not 0"
    if [ "$case_name" = version ]; then
        [ "$(cat "$work/stdout")" = "quindle (Quindle) 1.1" ] || fail "--version: $(cat "$work/stdout")"
    else
        [ "$(head -n 1 "$work/stdout")" = "Usage: quindle" ] || fail "--help: $(cat "$work/stdout")"
        grep -q -- --version "$work/stdout" || fail "--help does not name --version"
    fi
    [ ! -s "$work/stderr" ] || fail "standard error: $(cat "$work/stderr")"
    [ -z "$(ls -A "$work/cwd")" ] || fail "left in the directory: $(ls -A "$work/cwd")"
    # The first of the two counts; others around them change nothing.
    run_quindle -x --help --version
    [ "$status" -eq 0 ] && [ "$(head -n 1 "$work/stdout")" = "Usage: quindle" ] ||
        fail "quindle -x --help --version: status $status, $(head -n 1 "$work/stdout")"
    ;;
ignored-argument)
    # An unknown argument is ignored: the program starts as without it and
    # meets the missing display, not a usage error.
    run_quindle --no-such-option
    gave_up '^quindle: no display: DISPLAY and WAYLAND_DISPLAY are not set; quindle-report '
    ;;
no-display)
    # The line says what works instead, not the offscreen platform, whose
    # window no one sees and which never ends.
    run_quindle
    gave_up '^quindle: no display: .*quindle-report shows the same data in a terminal$'
    grep -q offscreen "$work/stderr" && fail "suggests the offscreen platform: $(cat "$work/stderr")"
    ;;
bogus-platform)
    # The toolkit would abort (status 134) with lines of its own.
    display_env=(QT_QPA_PLATFORM=bogus DISPLAY=:4711)
    run_quindle
    gave_up '^quindle: QT_QPA_PLATFORM names bogus, which is no installed display platform'
    display_env=("QT_QPA_PLATFORM=bogus;also-bogus:option")
    run_quindle
    gave_up '^quindle: QT_QPA_PLATFORM names bogus,'
    ;;
stopped-display)
    # A server that takes the connection and never answers: given up after
    # a bounded time, not held for good.
    command -v Xvfb >/dev/null 2>&1 && command -v xdpyinfo >/dev/null 2>&1 ||
        skip "Xvfb and xdpyinfo are needed"
    start_xvfb || skip "Xvfb did not start"
    kill -STOP "$XVFB_PID"
    display_env=(DISPLAY="$DISPLAY")
    started=$(date +%s)
    run_quindle
    took=$(($(date +%s) - started))
    [ "$status" -ne 137 ] || fail "still waiting after $limit seconds"
    gave_up "^quindle: the X display $DISPLAY does not answer within [0-9]+ seconds; quindle-report "
    [ "$took" -le 15 ] || fail "gave up only after $took seconds"
    ;;
syslevel-terminal)
    # On a terminal the cut mark is in the terminal's character set; a pipe
    # gets the report's byte 0xAF as it stands.
    command -v script >/dev/null 2>&1 || skip "script (bsdutils) is needed for a terminal"
    root=$fixtures/syslevel/debian
    on_terminal() {
        env LC_ALL="$1" script -q -e -c "$bin/syslevel --root $root" /dev/null </dev/null | tr -d '\r'
    }
    on_terminal C.UTF-8 >"$work/utf8"
    on_terminal C >"$work/ascii"
    "$bin/syslevel" --root "$root" >"$work/pipe"
    grep -q 'Current CSD: »' "$work/utf8" || fail "a UTF-8 terminal gets no »: $(grep -a -m1 Current "$work/utf8")"
    grep -q "$(printf '\257')" "$work/utf8" && fail "a UTF-8 terminal gets byte 0xAF"
    grep -q 'Current CSD: >>' "$work/ascii" || fail "the C locale's terminal gets no >>: $(grep -a -m1 Current "$work/ascii")"
    LC_ALL=C grep -q "[^ -~]" "$work/ascii" && fail "the C locale's terminal gets bytes beyond ASCII"
    LC_ALL=C grep -q "Current CSD: $(printf '\257')" "$work/pipe" || fail "a pipe does not get byte 0xAF"
    [ "$(grep -a -c . "$work/utf8")" -eq "$(grep -a -c . "$work/pipe")" ] ||
        fail "the terminal and the pipe get different lines"
    ;;
*)
    echo "first_start.sh: unknown case '$case_name'" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ] || exit 1
echo "passed: $case_name"
