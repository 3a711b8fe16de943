#!/bin/bash
# End-to-end test of the quindle executable in a virtual X server, driven
# with xdotool and photographed with ImageMagick.
# Usage: quindle_e2e.sh BIN-DIR FIXTURE-DIR ARTEFACT-DIR CASE
# CASE: wait-dialog | pages | openbox (the frame under a window manager)
set -u
bin=$1
fixtures=$2
artefacts=$3/$4
case_name=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/xvfb.sh"

mkdir -p "$artefacts"
rm -f "$artefacts"/*.png
work=$(mktemp -d /tmp/quindle-e2e-XXXXXX)
failures=0
pid=

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    stop_window_manager
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

# Number of pixels in which two images differ.
differing_pixels() {
    compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

# Number of colours in a region WxH+X+Y of an image.
colours_in() {
    convert "$1" -crop "$2" +repage -format %k info:
}

# Number of dark pixels (text) in a region WxH+X+Y of an image.
dark_pixels_in() {
    convert "$1" -crop "$2" +repage -colorspace Gray -threshold 35% -negate \
        -format '%[fx:round(mean*w*h)]' info:
}

start_quindle() {
    (cd "$work" && exec env PATH="$fixtures:$PATH" QUINDLE_TEST_REPORT="$fixtures/$1" \
        QUINDLE_TEST_DELAY="${2:-}" "$bin/quindle") >"$artefacts/stdout.txt" \
        2>"$artefacts/stderr.txt" &
    pid=$!
}

# The frame stands at 68, 40 from the lower-left corner of the screen with
# 428 x 370 pixels. Without a window manager nobody draws its title bar, so
# the X window is the frame below its title bar: its top is the frame's top
# and it is the title bar's height (at most 30) shorter.
expect_frame_geometry() {
    read -r x y w h < <(window_geometry "$1")
    screen_h=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[2] }')
    echo "frame window at $x,$y ${w}x$h on a screen $screen_h high"
    [ "$x" = 68 ] || fail "frame x is $x, not 68"
    [ "$((screen_h - y))" = 410 ] || fail "frame top is $((screen_h - y)) from the bottom, not 410"
    [ "$w" = 428 ] || fail "frame width is $w, not 428"
    title=$((370 - h))
    [ "$title" -ge 0 ] && [ "$title" -le 30 ] || fail "frame height is $h, not 370 with its title bar"
}

# Under a window manager the whole decorated frame stands there: the X
# window plus the decorations the window manager tells in
# _NET_FRAME_EXTENTS (left, right, top, bottom).
expect_whole_frame_geometry() {
    read -r x y w h < <(window_geometry "$1")
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
    screen_h=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[2] }')
    echo "client at $x,$y ${w}x$h, decorations $l $r $t $b"
    [ -n "$b" ] || { fail "no frame extents from the window manager"; return; }
    [ "$((x - l))" = 68 ] || fail "frame x is $((x - l)), not 68"
    [ "$((screen_h - (y - t)))" = 410 ] || fail "frame top is $((screen_h - (y - t))) from the bottom, not 410"
    [ "$((w + l + r))" = 428 ] || fail "frame width is $((w + l + r)), not 428"
    [ "$((h + t + b))" = 370 ] || fail "frame height is $((h + t + b)), not 370"
}

# The X window's map state: IsViewable or IsUnMapped.
map_state() {
    xwininfo -id "$1" | awk '/Map State:/ { print $NF }'
}

# Waits up to two seconds for window $1 to reach map state $2.
wait_for_map_state() {
    for _ in $(seq 1 40); do
        [ "$(map_state "$1")" = "$2" ] && return 0
        sleep 0.05
    done
    return 1
}

close_and_expect_zero() {
    "$bin/close_window" "$1" || fail "could not send the close request"
    wait_for_exit "$pid" 10
    pid=
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Close, not 0"
}

# Alt+F4 typed in the window; with no window manager to take it, the
# frame's system menu answers it with Close.
alt_f4_and_expect_zero() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key alt+F4
    wait_for_exit "$pid" 10
    pid=
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Alt+F4, not 0"
}

expect_report_gone() {
    if [ -e "$work/syslevel.dat" ] || [ -e "$work/SYSLEVEL.DAT" ]; then
        fail "the report file is still there"
    fi
}

start_xvfb || { echo "FAIL: no X server"; exit 1; }
blank="$work/blank.png"
import -window root "$blank"

case $case_name in
wait-dialog)
    start_quindle one.txt 4
    # While the command sleeps, the wait dialog must stand drawn on the screen.
    dialog=$(wait_for_window "Please wait" 3)
    sleep 0.5
    import -window root "$artefacts/during-command.png"
    kill -0 "$pid" 2>/dev/null || fail "quindle ended early"
    [ -z "$(xdotool search --onlyvisible --name '^Quindle$' 2>/dev/null)" ] ||
        fail "the main window is shown before the command has ended"
    changed=$(differing_pixels "$blank" "$artefacts/during-command.png")
    [ "${changed:-0}" -gt 2000 ] || fail "nothing drawn while the command runs ($changed pixels)"
    if [ -n "$dialog" ]; then
        read -r dx dy dw dh < <(window_geometry "$dialog")
        echo "wait dialog at $dx,$dy ${dw}x$dh"
        colours=$(colours_in "$artefacts/during-command.png" "${dw}x${dh}+${dx}+${dy}")
        [ "$colours" -ge 3 ] || fail "the wait dialog is blank ($colours colours)"
        # The two lines of text stand in the upper half, dark on pale grey.
        ink=$(dark_pixels_in "$artefacts/during-command.png" "${dw}x$((dh / 2))+${dx}+${dy}")
        echo "dark pixels in the text half: $ink"
        [ "$ink" -gt 150 ] || fail "no text on the wait dialog ($ink dark pixels)"
    else
        fail "no visible window while the command runs"
    fi

    frame=$(wait_for_window Quindle 20)
    [ -n "$frame" ] || { fail "no window Quindle"; exit 1; }
    sleep 0.5
    import -window root "$artefacts/after-command.png"
    if [ -n "$dialog" ] && xwininfo -id "$dialog" 2>/dev/null | grep -q IsViewable; then
        fail "the wait dialog is still shown"
    fi
    expect_frame_geometry "$frame"
    expect_report_gone
    close_and_expect_zero "$frame"
    ;;
pages)
    start_quindle many.txt
    frame=$(wait_for_window Quindle 20)
    [ -n "$frame" ] || { fail "no window Quindle"; exit 1; }
    sleep 0.5
    expect_frame_geometry "$frame"
    expect_report_gone
    shoot_window "$frame" "$artefacts/page-1.png"

    # Turning with the keyboard.
    xdotool windowfocus --sync "$frame" 2>/dev/null || true
    xdotool key Page_Down
    sleep 0.3
    shoot_window "$frame" "$artefacts/page-2-key.png"
    [ "$(differing_pixels "$artefacts/page-1.png" "$artefacts/page-2-key.png")" -gt 100 ] ||
        fail "Page_Down did not turn the page"

    # Enter and Escape leave the page in place.
    xdotool key Return
    sleep 0.2
    xdotool key Escape
    sleep 0.3
    shoot_window "$frame" "$artefacts/page-2-after-keys.png"
    [ "$(differing_pixels "$artefacts/page-2-key.png" "$artefacts/page-2-after-keys.png")" -lt 50 ] ||
        fail "Enter or Escape changed the page"
    kill -0 "$pid" 2>/dev/null || fail "Enter or Escape ended the program"

    # Turning back with the page button, then on with a tab.
    . "$here/layout.sh"
    xdotool mousemove --window "$frame" $back_button click 1
    sleep 0.3
    shoot_window "$frame" "$artefacts/page-1-button.png"
    [ "$(differing_pixels "$artefacts/page-1.png" "$artefacts/page-1-button.png")" -lt 50 ] ||
        fail "the back page button did not turn back to the first page"
    xdotool mousemove --window "$frame" $second_tab click 1
    sleep 0.3
    shoot_window "$frame" "$artefacts/page-2-tab.png"
    [ "$(differing_pixels "$artefacts/page-2-key.png" "$artefacts/page-2-tab.png")" -lt 50 ] ||
        fail "the second tab did not turn to the second page"
    xdotool mousemove --window "$frame" $third_tab click 1
    sleep 0.3
    shoot_window "$frame" "$artefacts/page-3-tab.png"
    [ "$(differing_pixels "$artefacts/page-2-tab.png" "$artefacts/page-3-tab.png")" -gt 100 ] ||
        fail "the third tab did not turn the page"
    xdotool mousemove --window "$frame" $forward_button click 1
    sleep 0.3
    shoot_window "$frame" "$artefacts/page-4-button.png"
    [ "$(differing_pixels "$artefacts/page-3-tab.png" "$artefacts/page-4-button.png")" -gt 100 ] ||
        fail "the forward page button did not turn the page"
    alt_f4_and_expect_zero "$frame"
    ;;
openbox)
    start_window_manager openbox || { fail "openbox did not start"; exit 1; }
    start_quindle many.txt 2
    # The wait dialog has its own border and no title bar: no decorations.
    dialog=$(wait_for_window "Please wait" 5)
    if [ -n "$dialog" ]; then
        extents=$(xprop -id "$dialog" _NET_FRAME_EXTENTS 2>/dev/null | sed 's/.*= //')
        [ "$extents" = "0, 0, 0, 0" ] || fail "the wait dialog is decorated ($extents)"
    else
        fail "no wait dialog"
    fi
    frame=$(wait_for_window Quindle 20)
    [ -n "$frame" ] || { fail "no window Quindle"; exit 1; }
    sleep 0.5
    expect_whole_frame_geometry "$frame"
    import -window root "$artefacts/under-openbox.png"
    before=$(window_geometry "$frame")
    read -r x y w h <<<"$before"
    read -r l r t b < <(xprop -id "$frame" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')

    # Neither a double click on the title bar (openbox maximises) nor a
    # resizing drag (Alt and the right button) changes the frame.
    xdotool mousemove $((x + w / 3)) $((y - t / 2)) click --repeat 2 --delay 80 1
    sleep 0.5
    [ "$(window_geometry "$frame")" = "$before" ] ||
        fail "a double click on the title bar changed the frame to $(window_geometry "$frame")"
    xprop -id "$frame" _NET_WM_STATE | grep -q MAXIMIZED && fail "the frame is maximised"
    xdotool mousemove $((x + w - 5)) $((y + h - 5)) keydown alt mousedown 3 \
        mousemove $((x + w + 100)) $((y + h + 80)) mouseup 3 keyup alt
    sleep 0.5
    [ "$(window_geometry "$frame")" = "$before" ] ||
        fail "a resizing drag changed the frame to $(window_geometry "$frame")"

    # Minimise and restore.
    xdotool windowminimize "$frame"
    wait_for_map_state "$frame" IsUnMapped || fail "the frame was not minimised"
    xdotool windowactivate "$frame" 2>/dev/null
    wait_for_map_state "$frame" IsViewable || fail "the frame was not restored"
    sleep 0.3
    [ "$(window_geometry "$frame")" = "$before" ] ||
        fail "the restored frame stands at $(window_geometry "$frame")"
    shoot_window "$frame" "$artefacts/restored.png"

    # The window manager's close button, at the right of the title bar.
    xdotool mousemove $((x + w + r - 12)) $((y - t / 2)) click 1
    wait_for_exit "$pid" 10
    pid=
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after the close button, not 0"
    stop_window_manager
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

[ $failures = 0 ] && echo "PASS: $case_name"
exit $((failures > 0))
