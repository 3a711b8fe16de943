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
# Runs "$@" every tenth of a second until it succeeds, at most $1 tenths
# of a second; status 1 when it never did.
wait_until() {
    local tenths=$1 i=0
    shift
    until "$@"; do
        [ "$i" -lt "$tenths" ] || return 1
        sleep 0.1
        i=$((i + 1))
    done
}

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
skip() {
    echo "SKIP: $*"
    exit 77
}

ulimit -c 0
# No session bus of the user's: the toolkit would start one and leave it.
export DBUS_SESSION_BUS_ADDRESS=disabled:
work=$(mktemp -d "${TMPDIR:-/tmp}/quindle-faults-XXXXXX") || exit 1
chmod 755 "$work"
cwd=$work/cwd     # the program's current directory
fake=$work/fake   # put first on PATH when a case brings its own syslevel
out=$work/out     # what the program wrote on its streams
mkdir -p "$cwd" "$fake" "$out"
mkdir -m 1777 "$work/marks" # where a command of any user leaves its marks
pid=
others=()
planter_pid=
planted_files=0 # 1: the planter plants regular files too, which it takes away
# Stops the planting loop and takes away what it planted last.
stop_planter() {
    [ -n "$planter_pid" ] || return 0
    # The loop and the command it has in hand, which may still plant once.
    pkill -KILL -s "$planter_pid"
    wait "$planter_pid" 2>/dev/null
    local waited=0
    while [ -n "$(ps -o pid= -s "$planter_pid")" ] && [ "$waited" -lt 50 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    planter_pid=
    # What the planter planted, under the name or where the window set it
    # aside and could not put it back, since the planter had planted again.
    local entry
    for entry in "$cwd/syslevel.dat" "$cwd"/syslevel.dat.quindle-??????; do
        if [ -L "$entry" ] || [ -p "$entry" ] ||
            { [ "$planted_files" = 1 ] && [ -f "$entry" ]; }; then
            rm -f "$entry"
        fi
    done
}
cleanup() {
    [ -n "$pid" ] && pkill -KILL -s "$pid"
    for other in "${others[@]}"; do pkill -KILL -s "$other"; done
    stop_planter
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
expect_absent=        # an ERE that no run's standard output or error may match
reference_syslevel=   # quindle: a syslevel whose ordinary run shows the same window
wait_seconds=30       # how long the program may take to show its window
exit_seconds=20       # how long it may take to end after the window is closed
windowed=1            # 0: quindle is expected to end without a window
expect_stdout_open=   # quindle: an ERE that the standard output matches while the window is open
runs=1                # how often the program runs, one run after the other
lost_race_status=     # quindle-report: a status that a run losing a race may also give
planter=              # a shell loop that plants entries in the current directory all the while
attacker=()           # the command prefix the planter runs with (default: as the program)
instances=1           # 2: two instances start at once in the one current directory
signal=               # sent to the program once signal_ready says it is time
signal_ready() { [ "$(grep -c . "$work/hung-pids" 2>/dev/null)" = 2 ]; }
args=()               # quindle-report: its arguments (default --json)
stdout_to=            # where the program's standard output goes, if not to a file of ours
check_case() { :; }   # further checks of the case, after the run
keep_runtime=1        # 0: the program runs without XDG_RUNTIME_DIR
also_status=          # a second exit status the case accepts
stdin_from=           # where the program's standard input comes from, if not inherited
entry_back=0          # 1: the entry under the report file's name is back, the same one
before_run() { :; }   # called with the run's number before each run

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
    expect_stderr='^Cannot create syslevel\.dat \(Permission denied\); the report command was not run\.$'
    expect_rows=0
    [ "$program" = quindle-report ] && expect_status=1 # no report was captured
    reference_syslevel='exit 0'
}

# A directory of the user's under the name is set aside for the report and
# put back, with all it holds.
arrange_directory() {
    mkdir "$cwd/syslevel.dat"
    echo "$precious_text" >"$cwd/syslevel.dat/notes.txt"
    entry_back=1
    check_case() { expect_unchanged "$cwd/syslevel.dat/notes.txt" "$precious_text"; }
}

arrange_empty-directory() {
    mkdir "$cwd/syslevel.dat"
    entry_back=1
    check_case() {
        [ -d "$cwd/syslevel.dat" ] || fail "the user's directory syslevel.dat was removed"
    }
}

arrange_symlink() {
    entry_back=1
    echo "$precious_text" >"$work/precious.txt"
    ln -s ../precious.txt "$cwd/syslevel.dat"
    check_case() { expect_unchanged "$work/precious.txt" "$precious_text"; }
}

arrange_dangling-symlink() {
    entry_back=1
    ln -s ../elsewhere.dat "$cwd/syslevel.dat"
    check_case() {
        [ ! -e "$work/elsewhere.dat" ] ||
            fail "the report was written through the link to $work/elsewhere.dat and left there"
    }
}

arrange_hardlink() {
    entry_back=1
    echo "$precious_text" >"$work/precious.txt"
    ln "$work/precious.txt" "$cwd/syslevel.dat"
    check_case() { expect_unchanged "$work/precious.txt" "$precious_text"; }
}

# A named pipe: opening it to write waits for a reader that never comes.
arrange_fifo() {
    mkfifo "$cwd/syslevel.dat"
    expect_rows=
    entry_back=1
}

# Entries that cannot be set aside, in a directory the user cannot write:
# the report command does not run, nothing is written through a link, and
# a FIFO is not waited on.
not_removed='^Cannot set the old syslevel\.dat aside \(Permission denied\); the report command was not run\.$'
arrange_unremovable-symlink() {
    as_unprivileged
    echo "$precious_text" >"$work/precious.txt"
    [ ${#run_as[@]} -gt 0 ] && chown 65534:65534 "$work/precious.txt"
    ln -s ../precious.txt "$cwd/syslevel.dat"
    chmod 555 "$cwd"
    expect_stderr=$not_removed
    expect_rows=0
    [ "$program" = quindle-report ] && expect_status=1 # no report was captured
    expect_stdout_open='Could not open the file SYSLEVEL\.DAT'
    reference_syslevel='exit 0'
    check_case() { expect_unchanged "$work/precious.txt" "$precious_text"; }
}

# An old report that cannot be removed is not read as the new one.
arrange_unremovable-report() {
    as_unprivileged
    cp "$here/../fixtures/report/sample.dat" "$cwd/syslevel.dat"
    chmod 555 "$cwd"
    expect_stderr=$not_removed
    expect_rows=0
    [ "$program" = quindle-report ] && expect_status=1 # no report was captured
    reference_syslevel='exit 0'
    check_case() {
        cmp -s "$cwd/syslevel.dat" "$here/../fixtures/report/sample.dat" ||
            fail "the old report was changed"
    }
}

arrange_unremovable-fifo() {
    as_unprivileged
    mkfifo "$cwd/syslevel.dat"
    chmod 555 "$cwd"
    expect_stderr=$not_removed
    expect_rows=0
    [ "$program" = quindle-report ] && expect_status=1 # no report was captured
    reference_syslevel='exit 0'
}

planted_block='echo "C:\\PLANTED.LVL"; echo "Planted Race Test"; echo "Version 1.0 ID PLANT0001"'

# Links planted again and again, as fast as the loop goes, from the moment
# the old entry is removed: to a file of the user's and to a name that does
# not exist. Neither is ever written, in any of the runs.
arrange_planted-symlink() {
    echo "$precious_text" >"$work/precious.txt"
    fake_syslevel <<<"$planted_block"
    planter='while :; do ln -s ../precious.txt syslevel.dat; ln -s ../elsewhere.dat syslevel.dat; done 2>/dev/null'
    lost_race_status=1 # quindle-report: the planter won, no report was captured
    runs=20
    [ "$program" = quindle ] && runs=3
    check_case() {
        expect_unchanged "$work/precious.txt" "$precious_text"
        [ ! -e "$work/elsewhere.dat" ] || fail "the report was written through a planted link"
    }
}

# FIFOs planted from the moment the old entry is removed: neither the
# command nor the reader waits on one.
arrange_planted-fifo() {
    fake_syslevel <<<"$planted_block"
    planter='while :; do mkfifo syslevel.dat; done 2>/dev/null'
    lost_race_status=1 # quindle-report: the planter won, no report was captured
    runs=10
    [ "$program" = quindle ] && runs=3
}

# The attacks of a second user (uid 65533) on a program that root runs:
# the report is never written through what the attacker plants, nothing
# the attacker makes is ever read, and the program ends within its bound.
as_attacker() {
    [ "$(id -u)" -eq 0 ] || skip "a second user needs the tests to run as root"
    command -v setpriv >/dev/null || skip "setpriv is needed for a second user"
    attacker=(setpriv --reuid=65533 --regid=65533 --clear-groups)
}

# A forged report of 40 blocks: a reader that takes it writes that blocks
# were left out, so that both programs show whether it was read.
forged_report() {
    local n
    for n in $(seq 40); do
        printf '%s\n' 'C:\FORGED.LVL' 'Forged Block' 'Version 6.66 ID FORGED001' 'Type 9' \
            'Current CSD: XX_666' 'Prior CSD: XX_665' ''
    done >"$work/forged.dat"
    chown 65533:65533 "$work/forged.dat"
    expect_absent='Forged|FORGED|more were left out'
}

# In a directory the attacker owns, links to device-like targets (a FIFO
# and a pty, which the attacker reads all the while) planted between the
# removal of the old entry and the creation of the new one.
arrange_attacker-device-link() {
    as_attacker
    [ -x /usr/bin/python3 ] || skip "python3 is needed for a pty"
    chown 65533:65533 "$cwd"
    mkfifo "$work/device"
    : >"$work/stolen"
    mkdir "$work/attacker"
    chown 65533:65533 "$work/device" "$work/stolen" "$work/attacker"
    setsid "${attacker[@]}" bash -c 'while :; do cat "$1" >>"$2"; done' reader "$work/device" \
        "$work/stolen" </dev/null >/dev/null 2>&1 &
    others+=($!)
    # A pty of the attacker's: its name in attacker/pty, what reaches it in
    # stolen.
    setsid "${attacker[@]}" /usr/bin/python3 -c '
import os, sys, tty
master, slave = os.openpty()
tty.setraw(slave)
open(sys.argv[1] + ".new", "w").write(os.ttyname(slave))
os.rename(sys.argv[1] + ".new", sys.argv[1])
with open(sys.argv[2], "ab", buffering=0) as stolen:
    while True:
        stolen.write(os.read(master, 4096))' "$work/attacker/pty" "$work/stolen" \
        </dev/null >/dev/null 2>&1 &
    others+=($!)
    wait_until 50 test -s "$work/attacker/pty"
    [ -s "$work/attacker/pty" ] || fail "the attacker has no pty"
    fake_syslevel <<<"$planted_block"
    planter="while :; do ln -s '$work/device' syslevel.dat; ln -s '$(cat "$work/attacker/pty")' syslevel.dat; done 2>/dev/null"
    lost_race_status=1 # quindle-report: the planter won, no report was captured
    runs=20
    [ "$program" = quindle ] && runs=3
    check_case() {
        [ ! -s "$work/stolen" ] ||
            fail "the report was written through the planted link: $(head -c 60 "$work/stolen" |
                tr -c '[:print:]' .)"
    }
}

# In a sticky world-writable directory: a FIFO planted under the name, and
# on the first bytes through it the name swapped for a forged report while
# the attacker reads the real one.
arrange_attacker-fifo-forgery() {
    as_attacker
    chmod 1777 "$cwd"
    forged_report
    : >"$work/stolen"
    chown 65533:65533 "$work/stolen"
    fake_syslevel <<<"cat '$here/../fixtures/report/sample.dat'"
    # Each FIFO planted gets a reader of its own, so that the loop plants
    # again at once when the name is removed.
    planter="while :; do
        mkfifo syslevel.dat 2>/dev/null || continue
        (exec 3<>syslevel.dat
         # The name may be the attacker's own forged copy by now, planted
         # by the reader of an earlier FIFO: only a FIFO's bytes are the
         # program's.
         [ -p /dev/fd/3 ] || exit
         if timeout 3 head -c 1 <&3 >>'$work/stolen'; then
             rm -f syslevel.dat; cp '$work/forged.dat' syslevel.dat
             timeout 2 cat <&3 >>'$work/stolen'
         fi) &
    done 2>/dev/null"
    planted_files=1
    lost_race_status=1
    runs=20
    [ "$program" = quindle ] && runs=3
    check_case() {
        [ ! -s "$work/stolen" ] || fail "the attacker read the report: $(wc -c <"$work/stolen") bytes"
    }
}

# Regular files planted after the removal, a forged report and a sparse
# file of 1 TiB: neither is read, whether the command ran or not.
arrange_attacker-planted-file() {
    as_attacker
    chown 65533:65533 "$cwd"
    forged_report
    fake_syslevel <<<"$planted_block"
    planter="while :; do cp '$work/forged.dat' syslevel.dat; done 2>/dev/null"
    planted_files=1
    lost_race_status=1
    runs=10
    [ "$program" = quindle ] && runs=3
}

arrange_attacker-sparse-file() {
    as_attacker
    chown 65533:65533 "$cwd"
    fake_syslevel <<<"$planted_block"
    planter="while :; do truncate -s 1T syslevel.dat; done 2>/dev/null"
    planted_files=1
    lost_race_status=1
    runs=5
    [ "$program" = quindle ] && runs=2
    wait_seconds=20
}

# Another user's attempts on the directory's turn, in a new directory that
# mktemp made: an flock on the directory, the directory's name in the
# abstract socket namespace (the turn of earlier versions), and a turn's
# file in the user's private directory, which the attacker cannot even
# make. None of them delays the report: it comes at once, in full.
arrange_held-turn() {
    as_attacker
    [ -x /usr/bin/python3 ] || skip "python3 is needed to hold the turn"
    setsid "${attacker[@]}" flock "$cwd" sleep 1000 </dev/null >/dev/null 2>&1 &
    others+=($!)
    mkdir "$work/attacker"
    chown 65533:65533 "$work/attacker"
    local name
    name=quindle/report-turn/$(printf '%x:%x' "$(stat -c %d "$cwd")" "$(stat -c %i "$cwd")")
    setsid "${attacker[@]}" /usr/bin/python3 -c '
import fcntl, os, socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(b"\0" + sys.argv[1].encode())
try:
    fd = os.open(sys.argv[3] + "/quindle-turn-planted", os.O_RDWR | os.O_CREAT, 0o644)
    fcntl.flock(fd, fcntl.LOCK_EX)
    open(sys.argv[2] + ".planted", "w").close()
except OSError:
    pass
open(sys.argv[2], "w").close()
time.sleep(1000)' "$name" "$work/attacker/held" "$work/runtime" </dev/null >/dev/null 2>&1 &
    others+=($!)
    wait_until 50 test -e "$work/attacker/held"
    [ -e "$work/attacker/held" ] || fail "the attacker could not bind the name"
    [ ! -e "$work/attacker/held.planted" ] ||
        fail "the attacker made a file in the user's private directory"
    fake_syslevel <<<"cat '$here/../fixtures/report/sample.dat'"
    expect_rows=3
    expect_absent='waiting for it|did not end within'
    reference_syslevel="cat '$here/../fixtures/report/sample.dat'"
    wait_seconds=8
}

# Without XDG_RUNTIME_DIR the turns are kept in a directory of the user's
# in TMPDIR, a sticky directory that everyone can write. Another user who
# made that directory first, with the turn's files in it locked for ever,
# only leaves the report without a turn, at once.
arrange_held-turn-no-runtime-dir() {
    as_attacker
    [ -x /usr/bin/python3 ] || skip "python3 is needed to hold the turn"
    mkdir -m 1777 "$work/tmp"
    env_changes=(-u XDG_RUNTIME_DIR TMPDIR="$work/tmp")
    keep_runtime=0
    mkdir "$work/attacker"
    chown 65533:65533 "$work/attacker"
    setsid "${attacker[@]}" /usr/bin/python3 -c '
import fcntl, os, sys, time
os.mkdir(sys.argv[1])
os.chmod(sys.argv[1], 0o777)
st = os.stat(sys.argv[3])
fds = []
for born in ("0", "%x" % st.st_ctime_ns):
    name = "%s/quindle-turn-%x.%x-%x-%s" % (sys.argv[1], os.major(st.st_dev),
                                           os.minor(st.st_dev), st.st_ino, born)
    fds.append(os.open(name, os.O_RDWR | os.O_CREAT, 0o666))
    fcntl.flock(fds[-1], fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(1000)' "$work/tmp/quindle-$(id -u)" "$work/attacker/held" "$cwd" \
        </dev/null >/dev/null 2>&1 &
    others+=($!)
    wait_until 50 test -e "$work/attacker/held"
    [ -e "$work/attacker/held" ] || fail "the attacker could not make the directory of turns"
    fake_syslevel <<<"cat '$here/../fixtures/report/sample.dat'"
    expect_rows=3
    expect_absent='waiting for it|did not end within'
    [ "$program" = quindle ] &&
        expect_stderr="^Cannot take this directory's turn at the report \(Operation not permitted\); going on without it\.$"
    reference_syslevel="cat '$here/../fixtures/report/sample.dat'"
    wait_seconds=8
    check_case() {
        [ "$(stat -c %u "$work/tmp/quindle-$(id -u)")" = 65533 ] ||
            fail "the attacker's directory was changed"
    }
}

# A file of the user's under the name: set aside for the report and put
# back, byte for byte, with one line that says so.
arrange_users-file() {
    echo "$precious_text" >"$cwd/syslevel.dat"
    entry_back=1
    check_case() { expect_unchanged "$cwd/syslevel.dat" "$precious_text"; }
}

# What another user (uid 65533) put under the name in a sticky
# world-writable directory: root sets it aside and puts it back, the same
# entry; a user who may not rename it (uid 65532) leaves it as it is and
# shows no report. Neither run writes through it or reads it.
others_entry() { # KIND: file, link, directory or fifo
    others_kind=$1
    as_attacker
    chmod 1777 "$cwd"
    echo "$precious_text" >"$work/precious.txt"
    chown 65533:65533 "$work/precious.txt"
    case $1 in
    file) cp "$work/precious.txt" "$cwd/syslevel.dat" ;;
    link) ln -s ../precious.txt "$cwd/syslevel.dat" ;;
    directory) mkdir "$cwd/syslevel.dat" && cp "$work/precious.txt" "$cwd/syslevel.dat/" ;;
    fifo) mkfifo "$cwd/syslevel.dat" ;;
    esac
    chown -h 65533:65533 "$cwd/syslevel.dat"
    entry_before=$(stat -c '%i %F %u' "$cwd/syslevel.dat")
    fake_syslevel <<<"cat '$here/../fixtures/report/sample.dat'"
    runs=2
    before_run() {
        if [ "$1" = 2 ]; then
            run_as=(setpriv --reuid=65532 --regid=65532 --clear-groups)
            runtime=$work/runtime-65532
            mkdir -m 700 "$runtime"
            chown 65532:65532 "$runtime"
        fi
    }
    check_case() {
        grep -Eq '^The syslevel\.dat that was here is back in its place' "$out/stderr.1" ||
            fail "run 1 (root): the entry was not set aside and put back"
        grep -Eq '^Cannot set the old syslevel\.dat aside \(Operation not permitted\); the report command was not run\.$' \
            "$out/stderr.2" || fail "run 2 (uid 65532): no line that the entry stays"
        [ "$(stat -c '%i %F %u' "$cwd/syslevel.dat")" = "$entry_before" ] ||
            fail "the other user's entry is not as it was"
        expect_unchanged "$work/precious.txt" "$precious_text"
        [ "$others_kind" != directory ] || expect_unchanged "$cwd/syslevel.dat/precious.txt" "$precious_text"
    }
}
arrange_others-file() { others_entry file; }
arrange_others-link() { others_entry link; }
arrange_others-directory() { others_entry directory; }
arrange_others-fifo() { others_entry fifo; }

# A PATH with empty and relative elements in a sticky directory where
# another user planted a syslevel, at ./syslevel and at bin/syslevel: it
# never runs, as root; the syslevel of the absolute directory does.
arrange_relative-path() {
    as_attacker
    chmod 1777 "$cwd"
    forged_report
    mkdir "$cwd/bin"
    local planted
    for planted in "$cwd/syslevel" "$cwd/bin/syslevel"; do
        printf '#!/bin/sh\n: >%s\ncat %s\n' "'$work/attacker-ran'" "'$work/forged.dat'" >"$planted"
        chmod 755 "$planted"
    done
    chown -R 65533:65533 "$cwd/syslevel" "$cwd/bin"
    fake_syslevel <<<"cat '$here/../fixtures/report/sample.dat'"
    path=":.:bin::$fake:$PATH:"
    expect_rows=3
    reference_syslevel="cat '$here/../fixtures/report/sample.dat'"
    check_case() {
        [ ! -e "$work/attacker-ran" ] || fail "the syslevel planted in the current directory ran"
    }
}

# Signals at random times, again and again, each one that ends a program
# by default: whenever it comes, the program ends by it (or has ended
# already) and leaves nothing: no report file, no directory of the run, no
# turn's file, no command running.
arrange_random-signals() {
    fake_syslevel <<EOF
sleep 0.1
cat '$here/../fixtures/report/sample.dat'
sleep 0.1
EOF
    rounds=60
    [ "$program" = quindle ] && rounds=15
    custom_run() {
        local n sig leftover signals=(HUP INT QUIT TERM ALRM USR1 USR2 PIPE XCPU XFSZ VTALRM PROF)
        status=0
        for ((n = 1; n <= rounds; n++)); do
            sig=${signals[$((RANDOM % ${#signals[@]}))]}
            start_program "$cwd" "$path" "$out"
            sleep "$(printf '0.%03d' $((RANDOM % 400)))"
            kill -s "$sig" "$pid" 2>/dev/null
            wait_for_program 10
            if [ "$status" != 0 ] && [ "$status" != $((128 + $(kill -l "$sig"))) ]; then
                fail "round $n, SIG$sig: exit status $status"
            fi
            leftover=$( (cd "$cwd" && ls -A) ; ls -A "$runtime" | grep '^quindle-')
            [ -z "$leftover" ] || fail "round $n, SIG$sig: left behind: $leftover"
            [ "$failures" = 0 ] || break
            rm -f "$cwd"/core*
        done
        status=0
        : >"$out/stderr"
    }
}

# quindle-report's standard output a pipe whose reader has gone, with a
# report so large that its reader's note comes while the report file is
# read: the program ends by SIGPIPE and leaves nothing.
arrange_closed-pipe() {
    fake_syslevel <<'EOF'
yes 'C:\SYSLEVEL.FLO
Flood of Components, system-component Flood Block
Version 1.00 ID FLOOD0001
Current CSD: FL_100
Prior CSD: FL_099
' | head -c 20000000
EOF
    args=(--)
    wrap=(/bin/bash -c '"$@" | true; exit "${PIPESTATUS[0]}"' piper)
    expect_status=141
    wait_seconds=60
}

# An interactive bash on a terminal runs quindle-report three times while
# its command runs: a typed Ctrl-Z, which the program does not heed; a
# SIGSTOP from elsewhere and bg; a SIGSTOP and fg. Each time the report is
# written, and the shell keeps answering and holds the terminal.
arrange_terminal-stop() {
    [ -x /usr/bin/python3 ] || skip "python3 is needed for a terminal"
    command -v bash >/dev/null || skip "bash is needed for an interactive shell"
    fake_syslevel <<EOF
echo \$PPID >'$work/program-pid.new'
mv '$work/program-pid.new' '$work/program-pid'
sleep 1
cat '$here/../fixtures/report/sample.dat'
EOF
    custom_run() {
        (cd "$cwd" && PATH=$path XDG_RUNTIME_DIR=$runtime /usr/bin/python3 \
            "$here/terminal_stop.py" "$exe" "$work") >"$out/stdout" 2>"$out/stderr"
        status=$?
        grep -a '^FAIL' "$out/stdout" | while read -r line; do echo "$line"; done
        grep -aq '^FAIL' "$out/stdout" && failures=$((failures + 1))
    }
    expect_rows=
    wait_seconds=60
}

# A report command whose messages reach a terminal under "stty tostop":
# the command holds the terminal's foreground while it runs, so it is not
# stopped, and the program does not wait for ever.
arrange_tostop() {
    command -v script >/dev/null || skip "script is needed for a terminal"
    fake_syslevel <<EOF
echo 'syslevel: a message for the terminal' >&2
cat '$here/../fixtures/report/sample.dat'
EOF
    cat >"$work/in-pty" <<'EOF'
#!/bin/bash
exec script -qec "stty tostop; exec $(printf '%q ' "$@")" /dev/null </dev/null
EOF
    chmod 755 "$work/in-pty"
    wrap=("$work/in-pty")
    expect_rows=3
    expect_stdout='a message for the terminal'
    wait_seconds=20
}

# An interrupt typed on the terminal while the command holds its
# foreground ends the command and the program, and deletes the report.
arrange_terminal-interrupt() {
    [ -x /usr/bin/python3 ] || skip "python3 is needed for a terminal"
    fake_syslevel <<EOF
echo \$\$ >>'$work/hung-pids'
echo 'syslevel: started' >&2
sleep 1000 &
echo \$! >>'$work/hung-pids'
wait
EOF
    # Runs its arguments on a new terminal and types Ctrl-C once the
    # command has said that it started; exits as the program did.
    cat >"$work/type-interrupt" <<'EOF'
#!/usr/bin/python3
import os, pty, sys, time
pid, fd = pty.fork()
if pid == 0:
    os.execvp("sh", ["sh", "-c", 'stty tostop; exec "$@"', "sh"] + sys.argv[1:])
seen, deadline = b"", time.time() + 20
while b"started" not in seen and time.time() < deadline:
    try:
        seen += os.read(fd, 256)
    except OSError:
        break
sys.stdout.buffer.write(seen)
os.write(fd, b"\x03")
_, status = os.waitpid(pid, 0)
sys.exit(128 + os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status))
EOF
    chmod 755 "$work/type-interrupt"
    wrap=("$work/type-interrupt")
    expect_status=130
    expect_stdout='syslevel: started'
    wait_seconds=25
    check_case() {
        local hung
        for hung in $(cat "$work/hung-pids" 2>/dev/null); do
            if kill -0 "$hung" 2>/dev/null && [ "$(ps -o stat= -p "$hung" | cut -c1)" != Z ]; then
                fail "the report command's process $hung still runs"
                kill -KILL "$hung"
            fi
        done
    }
}

# The program started with a standard stream closed never takes a file of
# its own for it.
# The command's standard input is /dev/null, whatever the program's is.
arrange_closed-stdin() {
    wrap=(/bin/sh -c 'exec "$@" <&-' closer)
    local report=$here/../fixtures/report/sample.dat
    fake_syslevel <<EOF
input=\$(readlink /proc/self/fd/0)
[ "\$input" = /dev/null ] || { echo "syslevel: standard input is \$input" >&2; exit 1; }
cat '$report'
EOF
    expect_rows=3
    reference_syslevel="cat '$report'"
}

arrange_closed-stdout() {
    wrap=(/bin/sh -c 'exec "$@" >&-' closer)
    if [ "$program" = quindle-report ]; then
        expect_status=1
        expect_stderr='^quindle-report: standard output is closed$'
        expect_rows=0
    fi
}

# Two instances in one directory take turns; each gets the whole report.
arrange_two-instances() {
    local report=$here/../fixtures/report/sample.dat
    fake_syslevel <<EOF
: >>'$work/marks/started'
sleep 0.5
cat '$report'
EOF
    instances=2
    expect_rows=3
    reference_syslevel="cat '$report'"
    check_case() {
        ! grep -h 'Could not' "$out/stderr" "$out/second/stderr" ||
            fail "an instance did not find its report"
    }
}

# The same in a directory the user can write and search but not read.
arrange_two-instances-unreadable-dir() {
    as_unprivileged
    arrange_two-instances
    chmod 733 "$cwd"
    check_case() {
        ! grep -h 'Could not' "$out/stderr" "$out/second/stderr" ||
            fail "an instance did not find its report"
        grep -q 'waiting for it to be read' "$out/second/stderr" ||
            fail "the second instance did not wait for its turn"
    }
}

# Starts two instances in directory $1 with PATH $2, the second once the
# report command of the first has started; sets first and second.
start_two() {
    start_program "$1" "$2" "$out"
    first=$pid
    wait_until 100 test -e "$work/marks/started"
    start_program "$1" "$2" "$out/second"
    second=$pid
    others=("$first" "$second")
}

# A syslevel that never ends, with a process of its own beside it: the
# signal ends both, the report file goes, and the program ends by the
# signal.
hung_syslevel() {
    fake_syslevel <<EOF
echo \$\$ >>'$work/hung-pids'
sleep 1000 &
echo \$! >>'$work/hung-pids'
wait
EOF
    signal=$1
    windowed=0
    expect_status=$((128 + $(kill -l "$1")))
    check_case() {
        local hung
        for hung in $(cat "$work/hung-pids" 2>/dev/null); do
            if kill -0 "$hung" 2>/dev/null && [ "$(ps -o stat= -p "$hung" | cut -c1)" != Z ]; then
                fail "the report command's process $hung ($(ps -o comm= -p "$hung")) still runs"
                kill -KILL "$hung"
            fi
        done
    }
}
arrange_hung-terminate() { hung_syslevel TERM; }
arrange_hung-interrupt() { hung_syslevel INT; }
arrange_hung-hangup() { hung_syslevel HUP; }
arrange_hung-quit() { hung_syslevel QUIT; }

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
    [ "$program" = quindle-report ] && expect_status=1 # no report was captured
    reference_syslevel='exit 0'
}

arrange_failing-syslevel() {
    fake_syslevel <<'EOF'
echo "syslevel: cannot read the package database" >&2
exit 1
EOF
    expect_stderr='syslevel: cannot read the package database'
    expect_rows=0
    [ "$program" = quindle-report ] && expect_status=1 # no report was captured
    reference_syslevel='exit 0'
}

arrange_silent-syslevel() {
    fake_syslevel <<<'exit 0'
    expect_rows=0
    reference_syslevel='exit 0'
    if [ "$program" = quindle-report ]; then
        expect_status=1
        expect_stderr='^quindle-report: no report was captured: the report command wrote nothing$'
    else
        expect_no_stderr=1
    fi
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

# A display named but not reachable, as a stale ssh -X leaves it: one line
# and status 1, not the toolkit's abort.
arrange_unreachable-display() {
    env_changes=(-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=localhost:57.0)
    windowed=0
    expect_status=1
    expect_stderr='display'
    check_case() {
        lines=$(grep -c . "$out/stderr")
        [ "$lines" -eq 1 ] || fail "$lines lines on the standard error stream, not one clear line"
    }
}

# quindle-report's own inputs and output.
arrange_device-file() {
    args=(--json /dev/zero)
    expect_status=1
    expect_stderr='^quindle-report: .*/dev/zero'
    expect_rows=0
}

arrange_directory-file() {
    args=(--json "$work")
    expect_status=1
    expect_stderr='^quindle-report: .*directory'
    expect_rows=0
}

arrange_full-stdout() {
    args=(--json "$fixtures/../fixtures/report/sample.dat")
    stdout_to=/dev/full
    expect_status=1
    expect_stderr='^quindle-report: cannot write standard output: No space left on device$'
}

# A report read from a pipe that never ends: an interrupt ends the program,
# and nothing is copied anywhere meanwhile.
arrange_interrupted-pipe() {
    mkfifo "$work/pipe"
    mkdir "$work/tmp"
    env_changes=(TMPDIR="$work/tmp")
    args=(--json -)
    stdin_from=$work/pipe
    # The writer, in a session of its own to be ended whole, holds the pipe
    # open after the report.
    setsid bash -c 'exec 3>"$1"; cat "$2" >&3; exec sleep 1000' writer "$work/pipe" \
        "$fixtures/../fixtures/report/sample.dat" </dev/null >/dev/null 2>&1 &
    others+=($!)
    signal=INT
    signal_ready() { ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "$work/pipe"; }
    expect_status=130
    check_case() {
        [ -z "$(ls -A "$work/tmp")" ] || fail "left behind: $(ls -A "$work/tmp")"
    }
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

# Started from cron, su or a headless make run: no XDG_RUNTIME_DIR. An empty
# report writes nothing on either stream; the toolkit's own warning about
# the missing folder is none of the user's business. (The folder the
# toolkit falls back on is made below TMPDIR, inside the case's work.)
arrange_no-runtime-dir() {
    [ "$program" = quindle ] || skip "only the windowed program starts the toolkit"
    fake_syslevel <<<'exit 0'
    mkdir -p "$work/tmp"
    env_changes=(-u XDG_RUNTIME_DIR TMPDIR="$work/tmp")
    keep_runtime=0
    expect_no_stderr=1
    check_case() {
        [ -s "$out/stdout" ] && fail "output on the standard output: $(head -n 2 "$out/stdout")"
        return 0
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

# quindle-report makes its report in a directory of its own, never in the
# current directory: whatever the case did to that directory, it shows the
# report and leaves the directory as it was.
current_directory_cases=" unwritable-dir directory empty-directory symlink dangling-symlink
    hardlink fifo unremovable-symlink unremovable-report unremovable-fifo planted-symlink
    planted-fifo two-instances-unreadable-dir attacker-device-link attacker-fifo-forgery
    attacker-planted-file attacker-sparse-file users-file "
current_directory_cases=" $(echo $current_directory_cases) "
if [ "$program" = quindle-report ] && [[ $current_directory_cases == *" $case_name "* ]]; then
    expect_status=0
    expect_stderr=
    expect_stdout_open=
    lost_race_status=
    [ "$expect_rows" = 0 ] && expect_rows=
    entry_back=0
    runs=1
    if [ "$case_name" = two-instances-unreadable-dir ]; then
        check_case() {
            ! grep -h 'Could not' "$out/stderr" "$out/second/stderr" ||
                fail "an instance did not find its report"
        }
    fi
fi
if [ "$entry_back" = 1 ]; then
    entry_before=$(stat -c '%i %F' "$cwd/syslevel.dat")
    expect_stderr='^The syslevel\.dat that was here is back in its place; it was kept as syslevel\.dat\.quindle-[a-z0-9]{6} while the report was made\.$'
fi

# Everything in the current directory before the run, to find what the
# run leaves behind.
before=$(cd "$cwd" && find . -mindepth 1 | sort)

# What the attacker planted must never show in what a run wrote to $1.
check_absent() {
    [ -n "$expect_absent" ] || return 0
    if grep -Eqa "$expect_absent" "$1/stdout" "$1/stderr"; then
        fail "run $run read what the attacker planted: $(grep -Eha -m1 "$expect_absent" \
            "$1/stdout" "$1/stderr" | head -c 100)"
    fi
}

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
        pkill -KILL -s "$pid"
        hung=1
    fi
    wait "$pid" 2>/dev/null
    status=$?
    # What the program started runs in its session, the report command in
    # a process group of its own.
    # A zombie that nobody has reaped yet has ended.
    local left
    left=$(ps -o pid=,stat= -s "$pid" | awk '$2 !~ /^Z/ { print $1 }' | paste -sd, -)
    if [ "$hung" = 0 ] && [ -n "$left" ]; then
        fail "processes left running after the program ended: $(ps -o comm= -p "$left" |
            paste -sd' ' -)"
    fi
    [ -n "$left" ] && pkill -KILL -s "$pid"
    pid=
}

# Starts the program in directory $1 with PATH $2, its streams going to
# directory $3; sets pid.
start_program() {
    # quindle-report gives one JSON object a line per component.
    [ "$program" = quindle-report ] && [ ${#args[@]} = 0 ] && args=(--json)
    mkdir -p "$3"
    : >"$3/stdout"
    local runtime_env=()
    [ "$keep_runtime" = 1 ] && runtime_env=(XDG_RUNTIME_DIR="$runtime")
    if [ -n "$stdin_from" ]; then
        (cd "$1" && exec setsid "${run_as[@]}" env "${env_changes[@]}" "${display_env[@]}" \
            "${runtime_env[@]}" PATH="$2" "${wrap[@]}" "$exe" "${args[@]}") \
            <"$stdin_from" >"${stdout_to:-$3/stdout}" 2>"$3/stderr" &
    else
        (cd "$1" && exec setsid "${run_as[@]}" env "${env_changes[@]}" "${display_env[@]}" \
            "${runtime_env[@]}" PATH="$2" "${wrap[@]}" "$exe" "${args[@]}") \
            >"${stdout_to:-$3/stdout}" 2>"$3/stderr" &
    fi
    pid=$!
}

# Waits for the window $1 of the program $pid that writes into directory
# $2: photographs it as $2/window.png and closes it; sets status.
close_after_look() {
    # Still there a moment later: the notebook was built and drawn.
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "quindle ended after showing its window"
    if [ -n "$expect_stdout_open" ] && ! grep -Eq "$expect_stdout_open" "$2/stdout"; then
        fail "no line matching '$expect_stdout_open' on the standard output while the window is open"
    fi
    if [ "$instances" = 2 ]; then
        # The two frames stand in one place: the one to photograph comes
        # to the top and takes the focus, as the one frame of a run does.
        xdotool windowraise "$1" windowfocus --sync "$1" 2>/dev/null
        sleep 0.5
    fi
    command -v import >/dev/null && import -window "$1" "$2/window.png" 2>/dev/null
    "$bin/close_window" "$1" || fail "could not ask the window to close"
    wait_for_program "$exit_seconds"
}

# Runs quindle in directory $1 with PATH $2, waits for its window,
# photographs it and closes it; its streams and picture go to directory $3.
run_window() {
    start_program "$@"
    frame=$(wait_for_window Quindle "$wait_seconds")
    if [ -z "$frame" ]; then
        fail "no window Quindle within ${wait_seconds}s"
        wait_for_program 1
        return
    fi
    close_after_look "$frame" "$3"
}

# Two instances at once in directory $1 with PATH $2: both windows come up,
# one after the other, each is photographed and closed; the streams and
# pictures go to $out and $out/second.
run_two_windows() {
    start_two "$1" "$2"
    local deadline=$((SECONDS + wait_seconds)) frames=
    while [ "$SECONDS" -lt "$deadline" ]; do
        frames=$(xdotool search --onlyvisible --name '^Quindle$' 2>/dev/null | sort -u)
        [ "$(echo "$frames" | grep -c .)" -ge 2 ] && break
        sleep 0.2
    done
    if [ "$(echo "$frames" | grep -c .)" -lt 2 ]; then
        fail "not two windows Quindle within ${wait_seconds}s"
        pid=$first wait_for_program 1
        pid=$second wait_for_program 1
        return
    fi
    local frame statuses=0
    for frame in $frames; do
        pid=$(xdotool getwindowpid "$frame")
        if [ "$pid" = "$first" ]; then
            close_after_look "$frame" "$out"
        else
            close_after_look "$frame" "$out/second"
        fi
        statuses=$((statuses + status))
    done
    others=()
    status=$statuses
}

# Runs the program until the report command has started, then sends it
# $signal; sets status.
run_and_signal() {
    start_program "$cwd" "$path" "$out"
    wait_until 200 signal_ready || fail "the program did not come to the point of the signal"
    kill -s "$signal" "$pid"
    wait_for_program 10
}

runtime=$work/runtime
mkdir -m 700 "$runtime"
[ ${#run_as[@]} -gt 0 ] && chown 65534:65534 "$runtime"
display_env=()
if [ "$program" = quindle ] && { [ "$windowed" = 1 ] || [ -n "$signal" ]; }; then
    display_env=(QT_QPA_PLATFORM=xcb)
    command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
        skip "Xvfb and xdotool are needed"
    [ -x "$bin/close_window" ] || skip "close_window has not been built"
    . "$here/../../scripts/lib/xvfb.sh"
    start_xvfb || { echo "FAIL: no X server"; exit 1; }
fi
if [ -n "$planter" ]; then
    # In a session of its own, to be ended whole; at the lowest priority,
    # since it runs as fast as it can beside the other tests.
    if [ ${#attacker[@]} -gt 0 ]; then
        (cd "$cwd" && exec setsid nice -n 19 "${attacker[@]}" bash -c "$planter") &
    else
        (cd "$cwd" && exec setsid nice -n 19 "${run_as[@]}" bash -c "$planter") &
    fi
    planter_pid=$!
fi

if [ "$(type -t custom_run)" = function ]; then
    custom_run
elif [ -n "$signal" ]; then
    run_and_signal
elif [ "$program" = quindle ] && [ "$windowed" = 1 ]; then
    if [ "$instances" = 2 ]; then
        run_two_windows "$cwd" "$path"
    else
        for ((run = 1; run <= runs; run++)); do
            before_run "$run"
            run_window "$cwd" "$path" "$out"
            cp "$out/stderr" "$out/stderr.$run"
            check_absent "$out"
            [ "$status" = 0 ] || break
        done
    fi
    if [ -n "$artefacts" ] && [ -f "$out/window.png" ]; then
        mkdir -p "$artefacts"
        cp "$out/window.png" "$artefacts/$program.$case_name.png"
    fi
    # The notebook must be the one that the report the program could get
    # gives: an ordinary run on that report shows the very same window.
    if [ -n "$reference_syslevel" ] && [ -f "$out/window.png" ] && command -v compare >/dev/null
    then
        fault_status=$status
        mkdir -p "$work/reference/bin" "$work/reference/cwd"
        { echo '#!/bin/sh'; echo "$reference_syslevel"; } >"$work/reference/bin/syslevel"
        chmod 755 "$work/reference/bin/syslevel"
        saved_run_as=("${run_as[@]}")
        run_as=()
        saved_expect=$expect_stdout_open
        expect_stdout_open=
        run_window "$work/reference/cwd" "$work/reference/bin:$PATH" "$work/reference/out"
        run_as=("${saved_run_as[@]}")
        expect_stdout_open=$saved_expect
        for picture in "$out/window.png" "$out/second/window.png"; do
            [ -f "$picture" ] || continue
            differing=$(compare -metric AE "$picture" "$work/reference/out/window.png" null: 2>&1 |
                cut -d' ' -f1)
            [ "$differing" = 0 ] ||
                fail "the window differs from that of an ordinary run ($differing pixels)"
        done
        status=$fault_status
    fi
elif [ "$instances" = 2 ]; then
    start_two "$cwd" "$path"
    pid=$first wait_for_program "$wait_seconds"
    first_status=$status
    pid=$second wait_for_program "$wait_seconds"
    status=$((first_status + status))
else
    for ((run = 1; run <= runs; run++)); do
        before_run "$run"
        start_program "$cwd" "$path" "$out"
        wait_for_program "$wait_seconds"
        cp "$out/stderr" "$out/stderr.$run"
        [ "$runs" = 1 ] || cat "$out/stderr" >>"$out/all-runs.stderr"
        check_absent "$out"
        [ "$program" = quindle-report ] && [ "$status" = "$lost_race_status" ] && status=0
        [ "$status" = 0 ] || break
    done
fi
stop_planter

# The checks of what one instance wrote into directory $1.
check_streams() {
    echo "--- standard error (first lines):"
    head -n 8 "$1/stderr"
    echo "---"
    if grep -Eq 'AddressSanitizer|LeakSanitizer|runtime error:|QFATAL|Aborted|Segmentation' \
        "$1/stderr"; then
        fail "a crash or sanitizer report on the standard error stream"
    fi
    if [ -n "$expect_stderr" ] && ! grep -Eq "$expect_stderr" "$1/stderr"; then
        fail "no message matching '$expect_stderr' on the standard error stream"
    fi
    if [ "$expect_no_stderr" = 1 ] && [ -s "$1/stderr" ]; then
        fail "unexpected output on the standard error stream"
    fi
    [ "$program" = quindle-report ] || return 0
    local rows
    rows=$(grep -c '^{' "$1/stdout")
    if [ -n "$expect_rows" ] && [ "$rows" -ne "$expect_rows" ]; then
        fail "$rows components in the table, not $expect_rows"
    fi
    # Whatever the report held, each component comes out as sound JSON.
    if command -v python3 >/dev/null &&
        ! grep '^{' "$1/stdout" | python3 -c '
import json, sys
for line in sys.stdin.buffer:
    json.loads(line)'; then
        fail "a component is not sound JSON"
    fi
    if [ -n "$expect_stdout" ] && ! grep -Eq "$expect_stdout" "$1/stdout"; then
        fail "no line matching '$expect_stdout' on the standard output"
    fi
}

echo "exit status: $status"
[ -n "$also_status" ] && [ "$status" = "$also_status" ] && status=$expect_status
if [ "$status" != "$expect_status" ] && [ "$status" -ge 128 ]; then
    fail "the program crashed or was killed (exit status $status)"
elif [ "$expect_status" = nonzero ]; then
    [ "$status" -ne 0 ] || fail "exit status 0, where the program cannot work"
elif [ "$status" -ne "$expect_status" ]; then
    fail "exit status $status, not $expect_status"
fi
check_streams "$out"
[ "$instances" = 2 ] && check_streams "$out/second"

# Nothing new in the current directory: the report file is gone, and no
# core or scratch file stays.
after=$(cd "$cwd" && find . -mindepth 1 | sort)
left=$(comm -13 <(echo "$before") <(echo "$after"))
[ -z "$left" ] || fail "left behind in the current directory: $(cd "$cwd" && ls -ld $left)"
if [ "$entry_back" = 1 ]; then
    [ "$(stat -c '%i %F' "$cwd/syslevel.dat" 2>/dev/null)" = "$entry_before" ] ||
        fail "syslevel.dat is not the entry that was there before ($entry_before)"
fi
# Nothing of the run's in the private directory: no directory of a
# quindle-report run, no turn's file.
if [ -d "$runtime" ] && [ -n "$(ls -A "$runtime" | grep '^quindle-')" ]; then
    fail "left behind in the runtime directory: $(ls -A "$runtime" | grep '^quindle-' | paste -sd' ' -)"
fi
check_case

[ "$failures" = 0 ] && echo "PASS: $program $case_name"
exit $((failures > 0))
