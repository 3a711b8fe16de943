# Shell functions for running Quindle on a virtual X display; sourced by the
# end-to-end, fault and package tests, the start-up benchmark and `make run`
# without a display.

# Starts Xvfb on a display number of its own choosing and exports DISPLAY.
# The server does not reset when its last client goes (-noreset): a
# program that connects while it resets would find no display.
# A virtual display has no session bus: DBUS_SESSION_BUS_ADDRESS is set to
# disabled: so that no program started on it launches one and leaves it.
start_xvfb() {
    DBUS_SESSION_BUS_ADDRESS=disabled:
    export DBUS_SESSION_BUS_ADDRESS
    _xvfb_fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -br -noreset 3>"$_xvfb_fd_file" \
        >/dev/null 2>&1 &
    XVFB_PID=$!
    _i=0
    while [ ! -s "$_xvfb_fd_file" ]; do
        _i=$((_i + 1))
        if [ $_i -gt 200 ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
            echo "Xvfb did not start" >&2
            return 1
        fi
        sleep 0.05
    done
    DISPLAY=:$(head -n 1 "$_xvfb_fd_file")
    export DISPLAY
    rm -f "$_xvfb_fd_file"
    _i=0
    until xdpyinfo >/dev/null 2>&1; do
        _i=$((_i + 1))
        [ $_i -gt 100 ] && return 1
        sleep 0.05
    done
}

stop_xvfb() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=
    fi
}

# Waits up to $2 seconds (default 20) for a visible window named exactly $1
# and prints its id. Each look is a search of its own, so that an X error
# from a window that vanished while xdotool looked at it (the wait dialog
# going as the frame comes) only costs that look.
wait_for_window() {
    _deadline=$(($(date +%s%N) / 1000000 + ${2:-20} * 1000))
    while :; do
        _found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        if [ -n "$_found" ] && xwininfo -id "$_found" >/dev/null 2>&1; then
            echo "$_found"
            return 0
        fi
        [ $(($(date +%s%N) / 1000000)) -lt "$_deadline" ] || return 1
        sleep 0.1
    done
}

# Prints "x y width height" of a window, from the top-left of the screen.
window_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# Saves the window $1 as the PNG file $2.
shoot_window() {
    import -window "$1" "$2"
}

# Waits up to $2 seconds for child process $1 to end and sets EXIT_STATUS;
# a process that does not end is terminated (status 143). Not to be called
# in a subshell, which cannot wait for the caller's children.
wait_for_exit() {
    # The watchdog takes its sleep with it when it is stopped, so nothing of
    # it stays behind.
    (
        sleep "$2" &
        _sleep=$!
        trap 'kill "$_sleep" 2>/dev/null; exit 0' TERM
        wait "$_sleep" && kill "$1"
    ) >/dev/null 2>&1 &
    _watch=$!
    EXIT_STATUS=0
    wait "$1" || EXIT_STATUS=$?
    kill "$_watch" 2>/dev/null || true
    wait "$_watch" 2>/dev/null || true
}

# Starts the window manager $1 (openbox, twm; "none" or nothing for none) on
# the virtual display and exports WINDOW_MANAGER (empty for none). It runs
# with a home of its own, removed again by stop_window_manager, so that it
# leaves no file behind. Waits until an EWMH window manager says it runs.
start_window_manager() {
    WINDOW_MANAGER=
    export WINDOW_MANAGER
    WM_PID=
    case "${1:-none}" in
    none) return 0 ;;
    esac
    _wm_home=$(mktemp -d /tmp/quindle-wm-XXXXXX)
    case "$1" in
    openbox) set -- openbox --sm-disable ;;
    esac
    HOME="$_wm_home" XDG_CONFIG_HOME="$_wm_home/config" XDG_CACHE_HOME="$_wm_home/cache" \
        XDG_DATA_HOME="$_wm_home/data" "$@" >/dev/null 2>&1 &
    WM_PID=$!
    WINDOW_MANAGER=$1
    _i=0
    while [ $_i -lt 100 ]; do
        kill -0 "$WM_PID" 2>/dev/null || { echo "$1 did not start" >&2; return 1; }
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        # twm says nothing of itself: it is given half a second.
        [ "$1" = twm ] && [ $_i -ge 10 ] && return 0
        _i=$((_i + 1))
        sleep 0.05
    done
    echo "$1 did not come up" >&2
    return 1
}

stop_window_manager() {
    if [ -n "${WM_PID:-}" ]; then
        kill "$WM_PID" 2>/dev/null || true
        wait "$WM_PID" 2>/dev/null || true
        WM_PID=
    fi
    [ -n "${_wm_home:-}" ] && rm -rf "$_wm_home"
    _wm_home=
}
