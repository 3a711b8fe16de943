#!/bin/bash
# Runs Quindle from a build tree (the build directory is $1, default
# build/default). On a display it opens the window there; on a machine
# without one it runs the program on a virtual display, saves a picture of
# every page and closes the window.
set -eu
build=${1:-build/default}
bin=$(cd "$build/bin" && pwd)

if [ ! -x "$bin/quindle" ]; then
    echo "run: $bin/quindle has not been built; showing the text view" >&2
    exec "$bin/quindle-report"
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$bin/quindle"
fi

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/xvfb.sh"
out=$PWD/quindle-pages
echo "run: no display here; running Quindle on a virtual display (Xvfb)"
echo "run: the pages are saved in $out/"
mkdir -p "$out"
rm -f "$out"/page-*.png

start_xvfb
trap stop_xvfb EXIT
"$bin/quindle" &
pid=$!
frame=$(wait_for_window Quindle 60)
if [ -z "$frame" ]; then
    echo "run: the Quindle window did not appear" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
fi
sleep 0.5
xdotool windowfocus --sync "$frame" 2>/dev/null || true

# Turn page after page until a turn changes nothing: that was the last page.
page=1
import -window "$frame" "$out/page-01.png"
while [ $page -lt 40 ]; do
    xdotool key Page_Down
    sleep 0.3
    next=$(printf '%s/page-%02d.png' "$out" $((page + 1)))
    import -window "$frame" "$next"
    previous=$(printf '%s/page-%02d.png' "$out" $page)
    if [ "$(compare -metric AE "$previous" "$next" null: 2>&1 | cut -d' ' -f1)" = 0 ]; then
        rm -f "$next"
        break
    fi
    page=$((page + 1))
done
echo "run: saved $page pages"

if [ -x "$bin/close_window" ]; then
    "$bin/close_window" "$frame"
else
    xdotool key --window "$frame" alt+F4
fi
wait_for_exit "$pid" 10
echo "run: Quindle ended with status $EXIT_STATUS"
[ "$EXIT_STATUS" = 0 ]
