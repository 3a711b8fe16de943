#!/bin/bash
# Keys alone on a real window: quindle in a virtual X server without a
# window manager, driven with xdotool as a keyboard user drives it. From
# the notebook, which has the focus at start, End turns to the last page,
# Tab goes into the page's first field, and Home, Shift+End and Ctrl+C copy
# its value, which another client reads from the clipboard. Shift+Tab goes
# back to the notebook, where Page Up turns to the page before, whose value
# is copied alike. Closing the window ends the program with status 0.
# Usage: keys_on_x11.sh BIN-DIR READ-CLIPBOARD FIXTURE-DIR
set -u
bin=$1
reader=$2
fixtures=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/xvfb.sh"

for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
work=$(mktemp -d /tmp/quindle-keys-XXXXXX)
pid=
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

# The file name on the page of the fixture's line $1 from the end (1: last).
file_name_from_end() {
    tail -n "$1" "$fixtures/many.expected" | head -n 1 | cut -f 3
}

# Copies the field that has the focus and prints what the clipboard holds.
copy_field() {
    xdotool key --delay 30 Home shift+End ctrl+c
    "$reader" 5
}

start_xvfb || { echo "FAIL: Xvfb did not start"; exit 1; }
(cd "$work" && exec env PATH="$fixtures:$PATH" QUINDLE_TEST_REPORT="$fixtures/many.txt" \
    "$bin/quindle") >/dev/null 2>&1 &
pid=$!
window=$(wait_for_window Quindle 20) || { echo "FAIL: no Quindle window"; exit 1; }
for _ in $(seq 1 50); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && break
    sleep 0.1
done

xdotool key --delay 30 End Tab
copied=$(copy_field)
[ "$copied" = "$(file_name_from_end 1)" ] ||
    fail "Tab from the notebook, then Home, Shift+End, Ctrl+C copied '$copied'"
xdotool key --delay 30 shift+Tab Prior Tab
copied=$(copy_field)
[ "$copied" = "$(file_name_from_end 2)" ] ||
    fail "Shift+Tab back to the notebook, Page Up and Tab, then the copy gave '$copied'"

"$bin/close_window" "$window" || fail "could not send the close request"
wait_for_exit "$pid" 10
pid=
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after closing"
[ "$failures" -eq 0 ] && echo "keys alone: every step passed"
exit "$failures"
