#!/bin/sh
# Checks an installed Quindle below PREFIX, however it got there (cmake
# --install or the Debian package): exactly the expected files, each what
# it should be, and the installed commands working from a scratch directory.
#
# Usage: check_installed.sh PREFIX LISTING SOURCE-DIR BUILD-DIR ICONS PROGRAM...
#   LISTING     file with the installed files, one a line, relative to PREFIX
#   SOURCE-DIR  the project's source tree (for the fixture and the sources)
#   BUILD-DIR   the build tree (for the test helper close_window)
#   ICONS       yes when the icons are built, no otherwise
#   PROGRAM     the executables that were built
set -u
# No session bus of the user's: the toolkit would start one and leave it.
DBUS_SESSION_BUS_ADDRESS=disabled:
export DBUS_SESSION_BUS_ADDRESS
prefix=$1 listing=$2 source=$3 build=$4 icons=$5
shift 5
programs=$*
dist=$source/dist
icon_sizes="16 22 24 32 48 64 128 256"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

scratch=$(mktemp -d)
quindle_pid=
cleanup() {
    [ -z "$quindle_pid" ] || kill "$quindle_pid" 2>/dev/null
    command -v stop_xvfb >/dev/null 2>&1 && stop_xvfb
    rm -rf "$scratch"
}
trap cleanup EXIT

# 1. Exactly the expected files.
{
    for program in $programs; do echo "bin/$program"; done
    for page in "$dist"/man/*.1; do echo "share/man/man1/$(basename "$page").gz"; done
    echo share/applications/quindle.desktop
    echo share/doc/quindle/copyright
    echo share/doc/quindle/changelog.Debian.gz
    echo share/lintian/overrides/quindle
    if [ "$icons" = yes ]; then
        for size in $icon_sizes; do echo "share/icons/hicolor/${size}x$size/apps/quindle.png"; done
    fi
} | sort >"$scratch/expected"
sort "$listing" >"$scratch/installed"
if ! cmp -s "$scratch/expected" "$scratch/installed"; then
    fail "the installed files differ from the expected ones (- expected, + installed):"
    diff "$scratch/expected" "$scratch/installed" | sed -n 's/^</  -/p; s/^>/  +/p'
fi

# 2. Each file is what it should be.
for page in "$dist"/man/*.1; do
    installed=$prefix/share/man/man1/$(basename "$page").gz
    [ -f "$installed" ] || continue
    gzip -dc "$installed" 2>/dev/null | cmp -s - "$page" ||
        fail "$installed is not the compressed $(basename "$page")"
done
cmp -s "$prefix/share/applications/quindle.desktop" "$dist/quindle.desktop" ||
    fail "the installed desktop entry is not dist/quindle.desktop"
cmp -s "$prefix/share/doc/quindle/copyright" "$dist/debian/copyright" ||
    fail "the installed copyright file is not dist/debian/copyright"

# A PNG file's width and height, from its header chunk.
png_size() {
    # shellcheck disable=SC2046
    set -- $(od -An -tu1 -j12 -N12 "$1" 2>/dev/null)
    [ $# -eq 12 ] && [ "$1 $2 $3 $4" = "73 72 68 82" ] || return 1 # IHDR
    echo "$((($5 << 24) + ($6 << 16) + ($7 << 8) + $8))x$(((${9} << 24) + (${10} << 16) + (${11} << 8) + ${12}))"
}
if [ "$icons" = yes ]; then
    for size in $icon_sizes; do
        icon=$prefix/share/icons/hicolor/${size}x$size/apps/quindle.png
        [ -f "$icon" ] || continue
        got=$(png_size "$icon") || got="not a PNG file"
        [ "$got" = "${size}x$size" ] || fail "$icon: $got, not ${size}x$size"
    done
fi

for program in $programs; do
    binary=$prefix/bin/$program
    [ -x "$binary" ] || { fail "$binary is not executable"; continue; }
    # Built libraries of the project do not go along when installed.
    missing=$(ldd "$binary" 2>&1 | grep 'not found')
    [ -z "$missing" ] || fail "$binary lacks libraries:
$missing"
done

# 3. The installed commands, from a directory of their own.
run=$scratch/run
mkdir "$run"
case " $programs " in *" syslevel "*)
    (cd "$run" && "$prefix/bin/syslevel") >"$scratch/syslevel.out" 2>"$scratch/syslevel.err"
    status=$?
    [ $status -eq 0 ] || fail "syslevel exits with $status: $(cat "$scratch/syslevel.err")"
    # The first block is the operating system release.
    first=$(sed -n 1p "$scratch/syslevel.out")
    type=$(sed -n 4p "$scratch/syslevel.out")
    case $first in
        /etc/os-release | /usr/lib/os-release) ;;
        *) fail "syslevel's first block is not the release: it comes from '$first'" ;;
    esac
    [ "$type" = "Type OS" ] || fail "syslevel's first block has '$type', not 'Type OS'"
    lines=$(wc -l <"$scratch/syslevel.out")
    [ "$lines" -ge 7 ] && [ $((lines % 7)) -eq 0 ] ||
        fail "syslevel wrote $lines lines, not whole blocks of seven"
    ;;
esac

case " $programs " in *" quindle-report "*)
    # A copy of the fixture is read; the fixture itself stays as it is.
    cp "$source/tests/package/sample-report.dat" "$scratch/sample.dat"
    (cd "$run" && "$prefix/bin/quindle-report" --json "$scratch/sample.dat") \
        >"$scratch/report.json" 2>"$scratch/report.err"
    status=$?
    [ $status -eq 0 ] || fail "quindle-report --json FILE exits with $status: $(cat "$scratch/report.err")"
    cmp -s "$scratch/sample.dat" "$source/tests/package/sample-report.dat" ||
        fail "quindle-report changed the file it was given"
    [ -z "$(ls -A "$run")" ] || fail "quindle-report FILE left files behind: $(ls -A "$run")"
    # Two entries, sorted by tab label; the second block has no type line.
    first=$(sed -n 1p "$scratch/report.json")
    second=$(sed -n 2p "$scratch/report.json")
    case $first in *'"slot":1,'*'"tab":"Base System"'*'"type":"N/A"'*) ;;
        *) fail "quindle-report --json: the first entry is not Base System of type N/A: $first" ;;
    esac
    case $second in *'"slot":2,'*'"tab":"Support Files"'*'"id":" QX7KB55R"'*) ;;
        *) fail "quindle-report --json: the second entry is not Support Files: $second" ;;
    esac
    [ "$(wc -l <"$scratch/report.json")" -eq 2 ] ||
        fail "quindle-report --json: not one line for each of the two entries"

    # Without a file it runs syslevel as the program does: with nothing on
    # PATH, the one installed beside it.
    (cd "$run" && PATH=/nonexistent "$prefix/bin/quindle-report") \
        >"$scratch/own.out" 2>"$scratch/own.err"
    status=$?
    [ $status -eq 0 ] || fail "quindle-report exits with $status: $(cat "$scratch/own.err")"
    grep -q 'os-release' "$scratch/own.out" ||
        fail "quindle-report did not find the syslevel installed beside it:
$(cat "$scratch/own.out" "$scratch/own.err")"
    [ -z "$(ls -A "$run")" ] || fail "quindle-report left files behind: $(ls -A "$run")"
    ;;
esac

case " $programs " in *" quindle "*)
    # Without a display: one line that says so, a failure status, no crash,
    # and the report command not run.
    (cd "$run" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quindle") \
        >"$scratch/nodisplay.out" 2>"$scratch/nodisplay.err"
    status=$?
    [ $status -ne 0 ] && [ $status -lt 128 ] ||
        fail "quindle without a display exits with $status, not a failure of its own"
    [ "$(wc -l <"$scratch/nodisplay.err")" -eq 1 ] ||
        fail "quindle without a display does not say so in one line: $(cat "$scratch/nodisplay.err")"
    [ -z "$(ls -A "$run")" ] || fail "quindle without a display left files behind: $(ls -A "$run")"

    # On a virtual display, with nothing on PATH: the window comes up once
    # the report of the syslevel beside the program has been read and deleted;
    # closing it ends the program with status 0.
    xvfb_helpers=$source/scripts/lib/xvfb.sh
    if command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 &&
        command -v xdpyinfo >/dev/null 2>&1 && [ -x "$build/bin/close_window" ] &&
        [ -f "$xvfb_helpers" ]; then
        # shellcheck source=../../scripts/lib/xvfb.sh
        . "$xvfb_helpers"
        if start_xvfb; then
            (cd "$run" && exec env PATH=/nonexistent QT_QPA_PLATFORM=xcb "$prefix/bin/quindle") \
                >"$scratch/quindle.out" 2>"$scratch/quindle.err" &
            quindle_pid=$!
            window=$(wait_for_window Quindle 60)
            if [ -z "$window" ]; then
                fail "the installed quindle shows no window: $(cat "$scratch/quindle.err")"
            else
                [ -z "$(ls -A "$run")" ] || fail "quindle left files behind: $(ls -A "$run")"
                "$build/bin/close_window" "$window" || fail "could not ask the window to close"
                # A program that does not end is stopped after a while.
                wait_for_exit "$quindle_pid" 30
                [ "$EXIT_STATUS" = 0 ] ||
                    fail "quindle exits with $EXIT_STATUS after its window is closed"
            fi
            quindle_pid=
            if grep -q -E 'syslevel|Could not' "$scratch/quindle.out" "$scratch/quindle.err"; then
                fail "quindle did not read the report of the syslevel beside it:
$(cat "$scratch/quindle.out" "$scratch/quindle.err")"
            fi
            stop_xvfb
        else
            fail "Xvfb does not start"
        fi
    else
        echo "NOTE: no Xvfb, xdotool or close_window: the installed quindle is not run on a display"
    fi
    ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "installed below $prefix: fine"
