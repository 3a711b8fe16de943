#!/bin/bash
# Which platform the layer opens, against a real X server (Xvfb) and a real
# Wayland compositor (weston, nested in it), each started once:
# X11 where both are offered, the user's QT_QPA_PLATFORM first, Wayland
# where it is all that is offered or the X display cannot be reached, and one
# line with status 1 for a compositor that does not answer.
# Usage: platform_choice.sh PLATFORM-CHECK XVFB-HELPERS
set -u
check=$1
. "$2"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
cleanup() {
    [ "$BASHPID" = "$$" ] || return 0
    [ -n "${WM_PID:-}" ] && kill -s CONT -- "-$WM_PID" 2>/dev/null
    stop_window_manager
    stop_xvfb
}
trap cleanup EXIT
start_xvfb || { echo "FAIL: no X server"; exit 1; }
start_window_manager weston || { echo "FAIL: weston did not start"; exit 1; }
wayland="WAYLAND_DISPLAY=$WAYLAND_DISPLAY_OFFERED XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR_OFFERED"

# name | environment (env arguments) | platform expected
while IFS='|' read -r name settings expected; do
    # shellcheck disable=SC2086 # one argument per setting
    out=$(env -u QT_QPA_PLATFORM $settings "$check" 2>&1)
    status=$?
    echo "$name: $out (status $status)"
    [ $status = 0 ] && [ "$out" = "$expected" ] || fail "$name: '$out', status $status, not $expected"
done <<EOF_CASES
both offered|DISPLAY=$DISPLAY $wayland|xcb
Wayland alone|-u DISPLAY $wayland|wayland
the user's choice|DISPLAY=$DISPLAY $wayland QT_QPA_PLATFORM=wayland|wayland
an X display without a server|DISPLAY=:4711 $wayland|wayland
X11 alone|-u WAYLAND_DISPLAY DISPLAY=$DISPLAY|xcb
EOF_CASES

# A compositor that takes the connection and never answers (stopped).
kill -s STOP -- "-$WM_PID"
# shellcheck disable=SC2086 # one argument per setting
out=$(env -u QT_QPA_PLATFORM -u DISPLAY $wayland "$check" 2>&1)
status=$?
kill -s CONT -- "-$WM_PID"
echo "stopped compositor: $out (status $status)"
[ $status = 1 ] && [ "$(echo "$out" | wc -l)" = 1 ] &&
    case $out in "quindle: the Wayland display "*" does not answer within 5 seconds; "*) true ;; *) false ;; esac ||
    fail "a stopped compositor gave '$out', status $status"

[ $failures = 0 ] && echo "PASS"
exit $((failures > 0))
