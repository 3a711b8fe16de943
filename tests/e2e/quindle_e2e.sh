#!/bin/bash
# End-to-end test of the quindle executable in a virtual X server, driven
# with xdotool and photographed with ImageMagick.
# Usage: quindle_e2e.sh BIN-DIR FIXTURE-DIR ARTEFACT-DIR CASE
# CASE: wait-dialog | pages (without a window manager) | desktop-WM (the
# frame under the window manager WM of scripts/lib/xvfb.sh: openbox, twm,
# mutter, kwin_x11, xfwm4, weston-xwayland) | wayland (weston alone)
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

# Only the script itself cleans up, never a subshell of it that runs the
# trap as it ends.
cleanup() {
    [ "$BASHPID" = "$$" ] || return 0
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

# The program meets the display that the window manager offers (under
# weston its Wayland socket, with or without Xwayland).
start_quindle() {
    # shellcheck disable=SC2046 # one argument per setting
    (cd "$work" && exec env $(offered_env) PATH="$fixtures:$PATH" QUINDLE_TEST_REPORT="$fixtures/$1" \
        QUINDLE_TEST_DELAY="${2:-}" "$bin/quindle") >"$artefacts/stdout.txt" \
        2>"$artefacts/stderr.txt" &
    pid=$!
}

screen_height() {
    xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[2] }'
}

# The frame stands at 68, 40 from the lower-left corner of the screen with
# 428 x 370 pixels; its client, the X window, is what the platform's title
# bar of 18 pixels leaves: 428 x 352. Without a window manager nothing is
# drawn around it, so its lower-left corner is the frame's.
expect_frame_geometry() {
    read -r x y w h < <(window_geometry "$1")
    screen_h=$(screen_height)
    echo "client at $x,$y ${w}x$h on a screen $screen_h high"
    [ "$x" = 68 ] || fail "client x is $x, not 68"
    [ "$((screen_h - y - h))" = 40 ] || fail "client bottom is $((screen_h - y - h)) from the bottom, not 40"
    [ "${w}x$h" = 428x352 ] || fail "client is ${w}x$h, not 428x352"
}

# The decorations around window $1 as "left right top bottom": what the
# window manager tells in _NET_FRAME_EXTENTS, else what its frame window
# (the ancestor just below the root) covers.
decorations() {
    _told=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
    if [ -n "$_told" ]; then
        echo "$_told"
        return
    fi
    _top=$1
    while :; do
        _parent=$(xwininfo -tree -id "$_top" | awk '/Parent window id:/ { print $4 }')
        _root=$(xwininfo -tree -id "$_top" | awk '/Root window id:/ { print $4 }')
        [ "$_parent" = "$_root" ] && break
        _top=$_parent
    done
    read -r cx cy cw ch < <(window_geometry "$1")
    read -r fx fy fw fh < <(window_geometry "$_top")
    # xwininfo tells the frame's outer corner and its size inside its border.
    fb=$(xwininfo -id "$_top" | awk '/Border width:/ { print $NF }')
    fw=$((fw + 2 * fb)) fh=$((fh + 2 * fb))
    echo "$((cx - fx)) $((fx + fw - cx - cw)) $((cy - fy)) $((fy + fh - cy - ch))"
}

# Under a window manager the client keeps its 428 x 352 pixels, whatever the
# decorations, and the decorated frame's lower-left corner stands at 68, 40.
expect_whole_frame_geometry() {
    read -r x y w h < <(window_geometry "$1")
    read -r l r t b < <(decorations "$1")
    screen_h=$(screen_height)
    echo "client at $x,$y ${w}x$h, decorations $l $r $t $b"
    [ "${w}x$h" = 428x352 ] || fail "client is ${w}x$h, not 428x352"
    [ "$((x - l))" = 68 ] || fail "frame x is $((x - l)), not 68"
    [ "$((screen_h - (y + h + b)))" = 40 ] ||
        fail "frame bottom is $((screen_h - (y + h + b))) from the bottom, not 40"
}

# Where the window manager lets the client place itself, the whole frame
# geometry; else the client's size.
expect_geometry_under() {
    if [ "$places" = yes ]; then
        expect_whole_frame_geometry "$1"
        return
    fi
    read -r _ _ w h < <(window_geometry "$1")
    echo "client ${w}x$h, placed by $wm"
    [ "${w}x$h" = 428x352 ] || fail "client is ${w}x$h, not 428x352"
}

# Window $1 stands as it stood ($before) after $2; where the window manager
# places windows itself, it keeps its size.
expect_unchanged() {
    _now=$(window_geometry "$1")
    if [ "$places" = yes ]; then
        [ "$_now" = "$before" ] || fail "$2 changed the client to $_now"
    else
        [ "${_now#* * }" = "${before#* * }" ] || fail "$2 changed the client to $_now"
    fi
}

# The notebook is whole in the client's picture $1: its full size, and the
# first tab's text ("About Quindle") in its place at the top right.
expect_whole_notebook() {
    size=$(identify -format %wx%h "$1")
    [ "$size" = 428x352 ] || fail "the notebook's picture is $size, not 428x352"
    ink=$(dark_pixels_in "$1" "100x16+312+16")
    echo "dark pixels in the first tab: $ink"
    [ "$ink" -gt 40 ] || fail "the first tab's text is not visible ($ink dark pixels)"
}

# "width height x y" of what stands on weston's black desktop in picture $1,
# leaving out the pointer in the top-left corner.
window_box() {
    convert "$1" -fill black -draw 'rectangle 0,0 40,40' -trim -format '%w %h %X %Y' info: |
        tr -d +
}

# The frame's own title bar in picture $1, the frame's top-left corner at
# $2,$3: the icon on the left, the minimise and close buttons at the right
# end, the title between, and no maximise button: the cell before the
# minimise button and the ones before it up to the title are the bar's
# colour alone.
expect_own_title_bar() {
    for cell in "icon 16x16+$(($2 + 1))+$(($3 + 1))" "minimise 16x16+$(($2 + 428 - 35))+$(($3 + 1))" \
        "close 16x16+$(($2 + 428 - 17))+$(($3 + 1))"; do
        set -- "$1" "$2" "$3" $cell
        [ "$(colours_in "$1" "$5")" -gt 1 ] || fail "no $4 in the title bar"
        set -- "$1" "$2" "$3"
    done
    plain=$(colours_in "$1" "100x16+$(($2 + 428 - 136))+$(($3 + 1))")
    [ "$plain" = 1 ] || fail "the title bar before the minimise button has $plain colours: a maximise button?"
    ink=$(colours_in "$1" "60x16+$(($2 + 184))+$(($3 + 1))")
    [ "$ink" -gt 1 ] || fail "no title in the middle of the title bar"
}

# Points weston's pointer at $1,$2 of the screen. weston's x11 backend
# moves its pointer by how far the X pointer moves, so it is brought to the
# corner first; each move is given time to reach weston before a button
# goes down, which a busy machine would otherwise deliver where the pointer
# was.
weston_point() {
    xdotool mousemove 0 0
    sleep 0.3
    xdotool mousemove "$1" "$2"
    sleep 0.3
}

# Waits up to two seconds for window $1 to reach the ICCCM state $2 (Normal
# or Iconic), which every window manager sets, whether it unmaps a
# minimised window or not.
wait_for_wm_state() {
    for _ in $(seq 1 40); do
        xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: $2" && return 0
        sleep 0.05
    done
    return 1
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
    timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || true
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
xvfb_display=$DISPLAY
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
    timeout 5 xdotool windowfocus --sync "$frame" 2>/dev/null || true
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
desktop-*)
    wm=${case_name#desktop-}
    start_window_manager "$wm" || { fail "$wm did not start"; exit 1; }
    [ -n "$X_DISPLAY_OFFERED" ] && DISPLAY=$X_DISPLAY_OFFERED
    start_quindle many.txt 1
    # The wait dialog has its own border and no title bar: no decorations.
    dialog=$(wait_for_window "Please wait" 10)
    if [ -n "$dialog" ]; then
        extents=$(xprop -id "$dialog" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
        [ -z "$extents" ] || [ "$extents" = "0, 0, 0, 0" ] || fail "the wait dialog is decorated ($extents)"
    else
        fail "no wait dialog"
    fi
    # Found as an X window: where X11 and Wayland are both offered the
    # program runs on X11.
    frame=$(wait_for_window Quindle 20)
    [ -n "$frame" ] || { fail "no X window Quindle under $wm"; exit 1; }
    sleep 1
    # weston's window manager for Xwayland puts the decorations' corner
    # where a new window asks its client to stand, keeps a mapped window
    # where it put it, and has no minimise: there only the client's size and
    # what stays of it are checked.
    places=yes
    [ "$wm" = weston-xwayland ] && places=no
    expect_geometry_under "$frame"
    shoot_window "$frame" "$artefacts/notebook.png"
    expect_whole_notebook "$artefacts/notebook.png"
    DISPLAY=$xvfb_display import -window root "$artefacts/under-$wm.png"
    before=$(window_geometry "$frame")
    read -r x y w h <<<"$before"
    read -r l r t b < <(decorations "$frame")

    # Neither a resize or maximise request, nor full screen, nor a double
    # click on the title bar, nor a resizing drag (Alt and the right button)
    # changes the client; a window manager may move it on the drag.
    xdotool windowsize "$frame" 600 500
    sleep 0.5
    expect_unchanged "$frame" "a resize request"
    for state in maximize fullscreen; do
        "$bin/ask_state" "$frame" $state
        sleep 0.8
        expect_unchanged "$frame" "a $state request"
        xprop -id "$frame" _NET_WM_STATE | grep -q -E 'MAXIMIZED|FULLSCREEN' &&
            fail "the frame is in a $state state: $(xprop -id "$frame" _NET_WM_STATE)"
    done
    # twm moves a window on these gestures with the server grabbed, which
    # holds the pointer the test drives: there it has none.
    if [ "$t" -gt 0 ] && [ "$wm" != twm ]; then
        timeout 10 xdotool mousemove $((x + w / 3)) $((y - t / 2)) click --repeat 2 --delay 80 1 ||
            fail "the double click on the title bar did not end"
        sleep 0.5
        expect_unchanged "$frame" "a double click on the title bar"
    fi
    if [ "$wm" != twm ]; then
        timeout 10 xdotool mousemove $((x + w - 5)) $((y + h - 5)) keydown alt mousedown 3 \
            mousemove $((x + w + 100)) $((y + h + 80)) mouseup 3 keyup alt ||
            fail "the resizing drag did not end"
        sleep 0.5
        read -r _ _ dw dh < <(window_geometry "$frame")
        [ "${dw}x$dh" = 428x352 ] || fail "a resizing drag changed the client to ${dw}x$dh"
    fi
    kill -0 "$pid" 2>/dev/null || fail "quindle ended under the requests"

    # Minimise and restore (twm, which knows no activation, maps it again).
    if [ $places = yes ]; then
        xdotool windowminimize "$frame"
        wait_for_wm_state "$frame" Iconic || fail "the frame was not minimised"
        xdotool windowactivate "$frame" 2>/dev/null
        [ "$wm" = twm ] && xdotool windowmap "$frame"
        wait_for_wm_state "$frame" Normal || fail "the frame was not restored"
        wait_for_map_state "$frame" IsViewable || fail "the restored frame is not shown"
    fi
    sleep 0.3
    read -r _ _ dw dh < <(window_geometry "$frame")
    [ "${dw}x$dh" = 428x352 ] || fail "the restored client is ${dw}x$dh"
    shoot_window "$frame" "$artefacts/restored.png"
    expect_whole_notebook "$artefacts/restored.png"

    # Alt+F4, which the window manager (or without a binding of its own the
    # frame's system menu) answers with Close.
    alt_f4_and_expect_zero "$frame"
    # The close request of a close button, in a second run.
    start_quindle one.txt
    frame=$(wait_for_window Quindle 20)
    [ -n "$frame" ] || { fail "no window Quindle the second time"; exit 1; }
    sleep 0.3
    expect_geometry_under "$frame"
    close_and_expect_zero "$frame"
    stop_window_manager
    ;;
wayland)
    start_window_manager weston || { fail "weston did not start"; exit 1; }
    start_quindle many.txt
    sleep 4
    # Only Wayland is offered: no X window of the program's anywhere.
    [ -z "$(xdotool search --name '^Quindle$' 2>/dev/null)" ] ||
        fail "an X window Quindle where only Wayland is offered"
    kill -0 "$pid" 2>/dev/null || { fail "quindle did not start on Wayland: $(cat "$artefacts/stderr.txt")"; exit 1; }
    # weston's x11 backend moves its pointer by how far the X pointer moves:
    # it is brought to the corner first, before every gesture.
    xdotool mousemove 0 0
    sleep 0.3
    import -window root "$artefacts/under-weston.png"
    # What stands on weston's black desktop is the frame alone: its own
    # title bar of 18 pixels above the 428 x 352 client, nothing around.
    box=$(window_box "$artefacts/under-weston.png")
    read -r bw bh bx by <<<"$box"
    echo "frame at $bx,$by ${bw}x$bh"
    [ "${bw}x$bh" = 428x370 ] || fail "the frame is ${bw}x$bh, not 428x370"
    convert "$artefacts/under-weston.png" -crop "428x352+$bx+$((by + 18))" +repage \
        "$artefacts/notebook.png"
    expect_whole_notebook "$artefacts/notebook.png"
    expect_own_title_bar "$artefacts/under-weston.png" "$bx" "$by"
    # weston's own keys for maximised and full screen, and a double click on
    # the title bar: the program stays, at its size.
    for gesture in super+shift+m super+shift+f double-click; do
        weston_point $((bx + 100)) $((by + 9))
        xdotool click 1
        sleep 0.3
        if [ $gesture = double-click ]; then
            xdotool click --repeat 2 --delay 80 1
        else
            xdotool key $gesture
        fi
        sleep 1
        xdotool mousemove 0 0
        sleep 0.3
        kill -0 "$pid" 2>/dev/null || { fail "$gesture ended quindle: $(tail -n 3 "$artefacts/stderr.txt")"; exit 1; }
        import -window root "$artefacts/after-$gesture.png"
        read -r aw ah ax ay <<<"$(window_box "$artefacts/after-$gesture.png")"
        [ "${aw}x$ah" = 428x370 ] || fail "after $gesture the frame is ${aw}x$ah"
    done
    # A drag of the title bar moves the window with the pointer, up and to
    # the right, where the whole frame stays on the screen.
    weston_point $((ax + 100)) $((ay + 9))
    xdotool mousedown 1
    sleep 0.2
    for step in 1 2 3 4 5 6; do
        xdotool mousemove $((ax + 100 + 10 * step)) $((ay + 9 - 8 * step))
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.5
    xdotool mousemove 0 0
    sleep 0.3
    import -window root "$artefacts/after-drag.png"
    read -r dw dh dx dy <<<"$(window_box "$artefacts/after-drag.png")"
    echo "after the drag the frame is at $dx,$dy ${dw}x$dh"
    [ "$dx,$dy ${dw}x$dh" = "$((ax + 60)),$((ay - 48)) 428x370" ] ||
        fail "the drag from $ax,$ay by 60,-48 left the frame at $dx,$dy ${dw}x$dh"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    # The close button at the title bar's right end, in a run of its own.
    start_quindle one.txt
    sleep 3
    weston_point 0 0
    import -window root "$artefacts/before-close.png"
    read -r cw ch cx cy <<<"$(window_box "$artefacts/before-close.png")"
    weston_point $((cx + 428 - 9)) $((cy + 9))
    xdotool click 1
    wait_for_exit "$pid" 10
    pid=
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after the close button, not 0"
    # The minimise button: weston takes the window off its desktop, and
    # offers no way back to it; the program goes on until it is ended.
    start_quindle one.txt
    sleep 3
    xdotool mousemove 0 0
    sleep 0.2
    import -window root "$artefacts/before-minimise.png"
    read -r mw mh mx my <<<"$(window_box "$artefacts/before-minimise.png")"
    weston_point $((mx + 428 - 27)) $((my + 9))
    xdotool click 1
    sleep 1
    xdotool mousemove 0 0
    sleep 0.3
    import -window root "$artefacts/after-minimise.png"
    colours=$(colours_in "$artefacts/after-minimise.png" "${mw}x$mh+$mx+$my")
    [ "$colours" = 1 ] || fail "after the minimise button the frame is still shown ($colours colours)"
    kill -0 "$pid" 2>/dev/null || fail "the minimise button ended quindle"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
    # Alt+F4 in a third run.
    start_quindle one.txt
    sleep 3
    weston_point 300 300
    xdotool click 1
    sleep 0.3
    xdotool key alt+F4
    wait_for_exit "$pid" 10
    pid=
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Alt+F4, not 0"
    stop_window_manager
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

[ $failures = 0 ] && echo "PASS: $case_name"
exit $((failures > 0))
