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

# The window managers start_window_manager knows.
WINDOW_MANAGERS="openbox twm mutter kwin_x11 xfwm4 weston weston-xwayland"

# Starts the window manager $1 on the virtual display and exports
# WINDOW_MANAGER (empty for "none" or nothing): openbox, twm, mutter (X11),
# kwin_x11, xfwm4, or the Wayland compositor weston nested in the virtual
# display, alone ("weston") or offering an X display of its own through
# Xwayland ("weston-xwayland"). Under weston, WAYLAND_DISPLAY_OFFERED and
# XDG_RUNTIME_DIR_OFFERED name its socket, and X_DISPLAY_OFFERED the X
# display of Xwayland; the program under test is started with them (see
# offered_env), DISPLAY stays the virtual display, which shows the
# compositor's output. A window manager that needs a session bus (mutter, and
# xfwm4's settings) gets a private one from dbus-run-session; the programs
# under test never do. Each runs with a home of its own, in a session of its
# own so that stop_window_manager ends it with every helper it started, and
# leaves no file behind. Waits until the window manager says it runs.
start_window_manager() {
    WINDOW_MANAGER=
    WAYLAND_DISPLAY_OFFERED=
    XDG_RUNTIME_DIR_OFFERED=
    X_DISPLAY_OFFERED=
    export WINDOW_MANAGER
    WM_PID=
    case "${1:-none}" in
    none) return 0 ;;
    esac
    _wm_home=$(mktemp -d /tmp/quindle-wm-XXXXXX)
    mkdir -m 700 "$_wm_home/run"
    _wm_ready=ewmh
    case "$1" in
    openbox) set -- openbox openbox --sm-disable ;;
    twm) set -- twm twm; _wm_ready=twm ;;
    mutter) set -- mutter dbus-run-session -- mutter --x11 --replace ;;
    kwin_x11) set -- kwin_x11 kwin_x11 --replace ;;
    xfwm4) set -- xfwm4 dbus-run-session -- xfwm4 --replace ;;
    weston | weston-xwayland)
        _wm_ready=wayland
        [ "$1" = weston-xwayland ] && _wm_ready=xwayland
        _weston_config "$_wm_home/weston.ini"
        set -- "$1" weston --backend=x11-backend.so --width="$(_screen_size x)" \
            --height="$(_screen_size y)" --socket=quindle-wayland \
            --config="$_wm_home/weston.ini" $([ "$1" = weston-xwayland ] && echo --xwayland)
        ;;
    *)
        echo "unknown window manager $1 (one of: $WINDOW_MANAGERS)" >&2
        return 2
        ;;
    esac
    _wm_name=$1
    shift
    command -v "$1" >/dev/null 2>&1 || { echo "$_wm_name is not installed ($1 is missing)" >&2; return 1; }
    [ "$1" = dbus-run-session ] && ! command -v "$3" >/dev/null 2>&1 &&
        { echo "$_wm_name is not installed ($3 is missing)" >&2; return 1; }
    HOME="$_wm_home" XDG_CONFIG_HOME="$_wm_home/config" XDG_CACHE_HOME="$_wm_home/cache" \
        XDG_DATA_HOME="$_wm_home/data" XDG_RUNTIME_DIR="$_wm_home/run" \
        GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 setsid "$@" >"$_wm_home/log" 2>&1 &
    WM_PID=$!
    WINDOW_MANAGER=$_wm_name
    _i=0
    while [ $_i -lt 300 ]; do
        kill -0 "$WM_PID" 2>/dev/null || { echo "$_wm_name did not start" >&2; sed -n 1,20p "$_wm_home/log" >&2; return 1; }
        _window_manager_ready && return 0
        _i=$((_i + 1))
        sleep 0.05
    done
    echo "$_wm_name did not come up" >&2
    return 1
}

_screen_size() {
    xdpyinfo | awk -v axis="$1" '/dimensions:/ { split($2, d, "x"); print axis == "x" ? d[1] : d[2] }'
}

# A black desktop without panel or animations, so that what weston shows is
# the window alone.
_weston_config() {
    cat >"$1" <<'EOF_INI'
[core]
idle-time=0
[shell]
background-color=0xff000000
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
EOF_INI
}

_window_manager_ready() {
    case $_wm_ready in
    ewmh) xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ;;
    # twm says nothing of itself: it is given half a second.
    twm) [ $_i -ge 10 ] ;;
    wayland | xwayland)
        [ -S "$_wm_home/run/quindle-wayland" ] || return 1
        WAYLAND_DISPLAY_OFFERED=quindle-wayland
        XDG_RUNTIME_DIR_OFFERED=$_wm_home/run
        [ $_wm_ready = wayland ] && return 0
        X_DISPLAY_OFFERED=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$_wm_home/log" | head -n 1)
        [ -n "$X_DISPLAY_OFFERED" ]
        ;;
    esac
}

# The environment, as arguments of env, in which a program under test meets
# the window manager: under weston its Wayland socket, with Xwayland's X
# display or without any.
offered_env() {
    case ${WINDOW_MANAGER:-} in
    weston) echo "-u DISPLAY WAYLAND_DISPLAY=$WAYLAND_DISPLAY_OFFERED XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR_OFFERED" ;;
    weston-xwayland) echo "DISPLAY=$X_DISPLAY_OFFERED WAYLAND_DISPLAY=$WAYLAND_DISPLAY_OFFERED XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR_OFFERED" ;;
    *) echo "DISPLAY=$DISPLAY" ;;
    esac
}

# Whether process $1 runs (and has not only ended unwaited for).
_running() {
    _state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    case $_state in Z*) return 1 ;; esac
}

# Ends the window manager with everything it started (its session bus, the
# helpers it activated, Xwayland), and removes its home.
stop_window_manager() {
    if [ -n "${WM_PID:-}" ]; then
        kill -s TERM -- "-$WM_PID" 2>/dev/null || true
        _i=0
        while [ $_i -lt 40 ] && _running "$WM_PID"; do
            _i=$((_i + 1))
            sleep 0.05
        done
        kill -s KILL -- "-$WM_PID" 2>/dev/null || true
        wait "$WM_PID" 2>/dev/null || true
        WM_PID=
    fi
    [ -n "${_wm_home:-}" ] && rm -rf "$_wm_home"
    _wm_home=
}
