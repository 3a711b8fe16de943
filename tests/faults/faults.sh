#!/bin/bash
# Fault tests: the real executables in a hostile current directory or with
# a broken syslevel command. Each case must give a clear message, a program
# that works (quindle-report prints its table; quindle shows its notebook
# and closes cleanly), no crash, and nothing lost or left behind.
#
# Usage: faults.sh BIN-DIR PROGRAM CASE [ARTEFACT-DIR]
#   PROGRAM  quindle-report | quindle
#   CASE     one of the arrange_* functions below, without the prefix
# Exit status: 0 passed, 1 failed, 77 skipped (the case cannot be set up).
set -u
bin=$(cd "$1" && pwd)
program=$2
case_name=$3
artefacts=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here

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
work=$(mktemp -d "${TMPDIR:-/tmp}/quindle-faults-XXXXXX") || exit 1
chmod 755 "$work"
cwd=$work/cwd     # the program's current directory
fake=$work/fake   # put first on PATH when a case brings its own syslevel
out=$work/out     # what the program wrote on its streams
mkdir -p "$cwd" "$fake" "$out"
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL -- "-$pid" 2>/dev/null
    # What a failed case wrote is kept for a look.
    if [ "$failures" -gt 0 ] && [ -n "$artefacts" ]; then
        mkdir -p "$artefacts/$program.$case_name"
        cp -R "$out/." "$artefacts/$program.$case_name/"
    fi
    [ "$(type -t stop_xvfb)" = function ] && stop_xvfb
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# What a case may set up; the defaults are an ordinary run.
exe=$bin/$program
path=$PATH
run_as=()             # a command prefix that drops privileges
wrap=()               # a command prefix that watches the program (valgrind)
env_changes=()        # arguments to env(1)
expect_status=0
expect_stderr=        # an ERE that the standard error stream must match
expect_no_stderr=0    # 1: the standard error stream must stay empty
expect_rows=          # quindle-report: the number of components in the table
expect_stdout=        # quindle-report: an ERE that the standard output must match
reference_syslevel=   # quindle: a syslevel whose ordinary run shows the same window
wait_seconds=30       # how long the program may take to show its window
exit_seconds=20       # how long it may take to end after the window is closed
windowed=1            # 0: quindle is expected to end without a window
check_case() { :; }   # further checks of the case, after the run

precious_text="Notes that belong to the user, not to Quindle."

# Drops root, when the tests run as root, so that file modes hold.
as_unprivileged() {
    if [ "$(id -u)" -eq 0 ]; then
        command -v setpriv >/dev/null || skip "setpriv is needed to drop root"
        run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        "${run_as[@]}" test -x "$exe" || skip "the unprivileged user cannot run $exe"
    fi
}

fake_syslevel() {
    { echo '#!/bin/sh'; cat; } >"$fake/syslevel"
    chmod 755 "$fake/syslevel"
    path=$fake:$PATH
}

expect_unchanged() { # FILE TEXT
    if [ ! -f "$1" ]; then
        fail "$1 is gone"
    elif [ "$(cat "$1")" != "$2" ]; then
        fail "$1 was changed; it now begins: $(head -c 80 "$1" | tr -c '[:print:]' '.')"
    fi
}

arrange_unwritable-dir() {
    as_unprivileged
    chmod 555 "$cwd"
    expect_stderr='syslevel\.dat: Permission denied'
    expect_rows=0
    [ "$program" = quindle-report ] && expect_status=1 # no report was captured
    reference_syslevel='exit 0'
}

arrange_directory() {
    mkdir "$cwd/syslevel.dat"
    echo "$precious_text" >"$cwd/syslevel.dat/notes.txt"
    expect_stderr='syslevel\.dat: Is a directory'
    expect_rows=0
    [ "$program" = quindle-report ] && expect_status=1 # no report was captured
    reference_syslevel='exit 0'
    check_case() { expect_unchanged "$cwd/syslevel.dat/notes.txt" "$precious_text"; }
}

arrange_empty-directory() {
    mkdir "$cwd/syslevel.dat"
    expect_stderr='syslevel\.dat: Is a directory'
    expect_rows=0
    [ "$program" = quindle-report ] && expect_status=1 # no report was captured
    reference_syslevel='exit 0'
    check_case() {
        [ -d "$cwd/syslevel.dat" ] || fail "the user's directory syslevel.dat was removed"
    }
}

arrange_symlink() {
    echo "$precious_text" >"$work/precious.txt"
    ln -s ../precious.txt "$cwd/syslevel.dat"
    check_case() { expect_unchanged "$work/precious.txt" "$precious_text"; }
}

arrange_dangling-symlink() {
    ln -s ../elsewhere.dat "$cwd/syslevel.dat"
    check_case() {
        [ ! -e "$work/elsewhere.dat" ] ||
            fail "the report was written through the link to $work/elsewhere.dat and left there"
    }
}

arrange_hardlink() {
    echo "$precious_text" >"$work/precious.txt"
    ln "$work/precious.txt" "$cwd/syslevel.dat"
    check_case() { expect_unchanged "$work/precious.txt" "$precious_text"; }
}

# A named pipe: opening it to write waits for a reader that never comes.
arrange_fifo() {
    mkfifo "$cwd/syslevel.dat"
    wait_seconds=15
    expect_rows=
}

arrange_no-syslevel() {
    # A PATH that holds nothing: whatever is installed on the machine, the
    # shell finds no syslevel.
    mkdir "$work/empty-bin"
    path=$work/empty-bin
    # The program alone, with no syslevel beside it.
    mkdir "$work/alone"
    cp "$exe" "$work/alone/"
    exe=$work/alone/$program
    expect_stderr='syslevel: not found'
    expect_rows=0
    reference_syslevel='exit 0'
}

arrange_failing-syslevel() {
    fake_syslevel <<'EOF'
echo "syslevel: cannot read the package database" >&2
exit 1
EOF
    expect_stderr='syslevel: cannot read the package database'
    expect_rows=0
    reference_syslevel='exit 0'
}

arrange_silent-syslevel() {
    fake_syslevel <<<'exit 0'
    expect_no_stderr=1
    expect_rows=0
    reference_syslevel='exit 0'
}

arrange_binary-syslevel() {
    fake_syslevel <<EOF
cat '$fixtures/binary-report.bin'
EOF
}

# A hundred megabytes of well-formed blocks, far more than the 33 that the
# table holds.
arrange_huge-syslevel() {
    fake_syslevel <<'EOF'
yes 'C:\SYSLEVEL.FLO
Flood of Components, system-component Flood Block
Version 1.00 ID FLOOD0001
Type 1
Current CSD: FL_100
Prior CSD: FL_099
' | head -c 100000000
EOF
    expect_rows=33
    reference_syslevel=$(sed -n '2,$p' "$fake/syslevel" | sed 's/head -c 100000000/head -n 231/')
    [ "$program" = quindle-report ] && expect_stderr='Only the first 33 components are kept'
    wait_seconds=120
}

arrange_no-display() {
    [ "$program" = quindle ] || skip "only the windowed program needs a display"
    env_changes=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
    windowed=0
    expect_status=nonzero
    expect_stderr='display'
    check_case() {
        lines=$(grep -c . "$out/stderr")
        [ "$lines" -eq 1 ] || fail "$lines lines on the standard error stream, not one clear line"
    }
}

arrange_no-fonts() {
    [ "$program" = quindle ] || skip "only the windowed program draws text"
    printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$work/fonts.conf"
    env_changes=(FONTCONFIG_FILE="$work/fonts.conf" XDG_CACHE_HOME="$work/cache")
}

# A whole run, from start-up to the closed window, under valgrind's memcheck:
# no invalid access, and no block lost that the program itself allocated
# (the toolkit's, fontconfig's and the X libraries' own allocations that
# live until exit are suppressed in valgrind.supp).
arrange_memcheck() {
    command -v valgrind >/dev/null || skip "valgrind is not installed"
    wrap=("$(command -v valgrind)" --tool=memcheck --error-exitcode=99 --leak-check=full
          --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect
          --suppressions="$here/valgrind.supp" --gen-suppressions=all --num-callers=30
          --child-silent-after-fork=yes
          --log-file="$out/valgrind.%p.txt")
    wait_seconds=180
    exit_seconds=120
    check_case() {
        if [ "$status" -ne 0 ]; then
            echo "--- valgrind:"
            grep -E -A40 'Invalid|uninitialised|definitely lost|indirectly lost' \
                "$out"/valgrind.*.txt | head -n 120
        fi
        grep -E 'ERROR SUMMARY|definitely lost|indirectly lost' "$out"/valgrind.*.txt
    }
}

# The same run in the sanitizer build with LeakSanitizer on; what the
# third-party libraries keep until exit is suppressed in lsan.supp.
arrange_leak-sanitizer() {
    env_changes=(ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=23
                 LSAN_OPTIONS=suppressions=$here/lsan.supp:print_suppressions=0)
    wait_seconds=90
    exit_seconds=60
}

if [ "$(type -t "arrange_$case_name")" != function ]; then
    echo "unknown case $case_name"
    exit 2
fi
[ -x "$exe" ] || skip "$exe has not been built"
"arrange_$case_name"

# Everything in the current directory before the run, to find what the
# run leaves behind.
before=$(cd "$cwd" && find . -mindepth 1 | sort)

# Waits up to $1 seconds for the program to end and sets status; one that
# does not end is killed and counts as hung.
# The program runs in a process group of its own (setsid), so that what it
# starts can be found and ended too.
wait_for_program() {
    local waited=0
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt $(($1 * 10)) ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    local hung=0
    if kill -0 "$pid" 2>/dev/null; then
        fail "the program did not end within $1 s"
        kill -KILL -- "-$pid" 2>/dev/null
        hung=1
    fi
    wait "$pid" 2>/dev/null
    status=$?
    local left
    left=$(pgrep -g "$pid" | tr '\n' ' ')
    if [ "$hung" = 0 ] && [ -n "$left" ]; then
        fail "processes left running after the program ended: $(ps -o comm= -p "${left// /,}" |
            tr '\n' ' ')"
        kill -KILL -- "-$pid" 2>/dev/null
    fi
    pid=
}

# Runs quindle in directory $1 with PATH $2 and the prefixes given, waits
# for its window, photographs it as $3 and closes it; sets status.
run_window() {
    (cd "$1" && exec setsid "${run_as[@]}" env "${env_changes[@]}" QT_QPA_PLATFORM=xcb \
        XDG_RUNTIME_DIR="$runtime" PATH="$2" "${wrap[@]}" "$exe") >"$out/stdout" \
        2>"$out/stderr" &
    pid=$!
    frame=$(wait_for_window Quindle "$wait_seconds")
    if [ -z "$frame" ]; then
        fail "no window Quindle within ${wait_seconds}s"
        wait_for_program 1
        return
    fi
    # Still there a moment later: the notebook was built and drawn.
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "quindle ended after showing its window"
    command -v import >/dev/null && import -window "$frame" "$3" 2>/dev/null
    "$bin/close_window" "$frame" || fail "could not ask the window to close"
    wait_for_program "$exit_seconds"
}

if [ "$program" = quindle ] && [ "$windowed" = 1 ]; then
    command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
        skip "Xvfb and xdotool are needed"
    [ -x "$bin/close_window" ] || skip "close_window has not been built"
    . "$here/../e2e/xvfb.sh"
    start_xvfb || { echo "FAIL: no X server"; exit 1; }
    # A desktop session has a runtime directory of the user's own.
    runtime=$work/runtime
    mkdir -m 700 "$runtime"
    [ ${#run_as[@]} -gt 0 ] && chown 65534:65534 "$runtime"
    run_window "$cwd" "$path" "$out/window.png"
    if [ -n "$artefacts" ] && [ -f "$out/window.png" ]; then
        mkdir -p "$artefacts"
        cp "$out/window.png" "$artefacts/$program.$case_name.png"
    fi
    # The notebook must be the one that the report the program could get
    # gives: an ordinary run on that report shows the very same window.
    if [ -n "$reference_syslevel" ] && [ -f "$out/window.png" ] && command -v compare >/dev/null
    then
        fault_status=$status
        mv "$out/stdout" "$out/fault-stdout"
        mv "$out/stderr" "$out/fault-stderr"
        mkdir -p "$work/reference/bin" "$work/reference/cwd"
        { echo '#!/bin/sh'; echo "$reference_syslevel"; } >"$work/reference/bin/syslevel"
        chmod 755 "$work/reference/bin/syslevel"
        saved_run_as=("${run_as[@]}")
        run_as=()
        run_window "$work/reference/cwd" "$work/reference/bin:$PATH" "$out/reference.png"
        run_as=("${saved_run_as[@]}")
        differing=$(compare -metric AE "$out/window.png" "$out/reference.png" null: 2>&1 |
            cut -d' ' -f1)
        [ "$differing" = 0 ] ||
            fail "the window differs from that of an ordinary run ($differing pixels)"
        status=$fault_status
        mv "$out/fault-stdout" "$out/stdout"
        mv "$out/fault-stderr" "$out/stderr"
    fi
else
    # quindle-report gives one JSON object a line per component.
    args=()
    [ "$program" = quindle-report ] && args=(--json)
    (cd "$cwd" && exec setsid "${run_as[@]}" env "${env_changes[@]}" PATH="$path" \
        "${wrap[@]}" "$exe" "${args[@]}") >"$out/stdout" 2>"$out/stderr" &
    pid=$!
    wait_for_program "$wait_seconds"
fi

echo "exit status: $status"
echo "--- standard error (first lines):"
head -n 8 "$out/stderr"
echo "---"

if [ "$status" -ge 128 ]; then
    fail "the program crashed or was killed (exit status $status)"
elif [ "$expect_status" = nonzero ]; then
    [ "$status" -ne 0 ] || fail "exit status 0, where the program cannot work"
elif [ "$status" -ne "$expect_status" ]; then
    fail "exit status $status, not $expect_status"
fi
if grep -Eq 'AddressSanitizer|LeakSanitizer|runtime error:|QFATAL|Aborted|Segmentation' \
    "$out/stderr"; then
    fail "a crash or sanitizer report on the standard error stream"
fi
if [ -n "$expect_stderr" ] && ! grep -Eq "$expect_stderr" "$out/stderr"; then
    fail "no message matching '$expect_stderr' on the standard error stream"
fi
if [ "$expect_no_stderr" = 1 ] && [ -s "$out/stderr" ]; then
    fail "unexpected output on the standard error stream"
fi
if [ "$program" = quindle-report ]; then
    rows=$(grep -c '^{' "$out/stdout")
    if [ -n "$expect_rows" ] && [ "$rows" -ne "$expect_rows" ]; then
        fail "$rows components in the table, not $expect_rows"
    fi
    # Whatever the report held, each component comes out as sound JSON.
    if command -v python3 >/dev/null &&
        ! grep '^{' "$out/stdout" | python3 -c '
import json, sys
for line in sys.stdin.buffer:
    json.loads(line)'; then
        fail "a component is not sound JSON"
    fi
    if [ -n "$expect_stdout" ] && ! grep -Eq "$expect_stdout" "$out/stdout"; then
        fail "no line matching '$expect_stdout' on the standard output"
    fi
fi

# Nothing new in the current directory: the report file is gone, and no
# core or scratch file stays.
after=$(cd "$cwd" && find . -mindepth 1 | sort)
left=$(comm -13 <(echo "$before") <(echo "$after"))
[ -z "$left" ] || fail "left behind in the current directory: $(echo $left)"
check_case

[ "$failures" = 0 ] && echo "PASS: $program $case_name"
exit $((failures > 0))
