#!/bin/sh
# The desktop entry passes desktop-file-validate and starts the installed
# program by its name, with the icon that the package installs, in a
# private directory of the user's: $XDG_RUNTIME_DIR where it is the user's
# own and writable, else a temporary directory made for the run and removed
# after it. Its Exec line is run as a launcher would run it, with a
# quindle on PATH that records where it was started.
# Usage: desktop_entry_test.sh DESKTOP-FILE
set -u
entry=$1

command -v desktop-file-validate >/dev/null 2>&1 ||
    { echo "SKIP: desktop-file-validate (desktop-file-utils) is not installed"; exit 77; }

status=0
fail() {
    echo "FAIL: $*"
    status=1
}
# desktop-file-validate also reports hints, which are advice, not faults.
if ! report=$(desktop-file-validate "$entry" 2>&1) ||
    printf '%s\n' "$report" | grep -q -E ': (error|warning): '; then
    printf 'FAIL: desktop-file-validate:\n%s\n' "$report"
    status=1
fi

value() {
    sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$entry"
}
for key in TryExec Icon; do
    [ "$(value $key)" = quindle ] || fail "$key is '$(value $key)', not quindle"
done
[ "$(value Terminal)" = false ] || fail "Quindle is a windowed program: Terminal=false"

# The Exec value as the arguments a launcher passes to exec, one a line:
# the string escapes of the value undone, then split at blanks outside
# double quotes, where a backslash takes the next character as it is.
exec_arguments() {
    value Exec | awk '{
        n = length($0); v = ""
        for (i = 1; i <= n; i++) {
            c = substr($0, i, 1)
            if (c == "\\" && i < n) {
                c = substr($0, ++i, 1)
                v = v (c == "s" ? " " : c == "n" ? "\n" : c == "t" ? "\t" : c == "r" ? "\r" : c)
            } else v = v c
        }
        n = length(v); arg = ""; quoted = 0; have = 0
        for (i = 1; i <= n; i++) {
            c = substr(v, i, 1)
            if (quoted && c == "\\") { arg = arg substr(v, ++i, 1); continue }
            if (c == "\"") { quoted = !quoted; have = 1; continue }
            if (!quoted && c == " ") { if (have) print arg; arg = ""; have = 0; continue }
            arg = arg c; have = 1
        }
        if (have) print arg
    }'
}

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/home" "$work/runtime" "$work/tmp" "$work/locked"
chmod 700 "$work/runtime" "$work/tmp"
# A directory that is not the user's to write: another user's for root,
# who may write anywhere, read-only for everyone else.
if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$work/locked"
else
    chmod 500 "$work/locked"
fi
# The stand-in records its directory and whether it may write there, and
# ends with status 3, which the launch must pass on.
cat >"$work/bin/quindle" <<'STAND_IN'
#!/bin/sh
{ pwd; [ -w . ] && echo writable; stat -c %a . ; } >"$RECORD"
exit 3
STAND_IN
chmod +x "$work/bin/quindle"
: >"$work/home/syslevel.dat"

# Runs the entry's Exec line from the home directory, with XDG_RUNTIME_DIR
# set to $runtime (unset when empty); prints what the stand-in recorded
# and keeps the launch's exit status in $work/status.
launch() {
    exec_arguments >"$work/args"
    rm -f "$work/record"
    (
        cd "$work/home" || exit 1
        set --
        while IFS= read -r arg; do set -- "$@" "$arg"; done <"$work/args"
        if [ -n "$runtime" ]; then XDG_RUNTIME_DIR=$runtime; export XDG_RUNTIME_DIR; else unset XDG_RUNTIME_DIR; fi
        PATH=$work/bin:$PATH RECORD=$work/record TMPDIR=$work/tmp HOME=$work/home exec "$@"
    )
    echo $? >"$work/status"
    [ -f "$work/record" ] && cat "$work/record"
}
launched() { cat "$work/status"; }

runtime=$work/runtime
got=$(launch)
[ "$(launched)" = 3 ] || fail "the launch ended with status $(launched), not quindle's 3"
[ "$got" = "$work/runtime
writable
700" ] || fail "with XDG_RUNTIME_DIR set, quindle started in: $got"

for runtime in "" "$work/locked" "$work/missing"; do
    got=$(launch)
    dir=$(printf '%s\n' "$got" | head -n 1)
    case $dir in
        "$work/tmp/"?*) ;;
        *) fail "with XDG_RUNTIME_DIR='$runtime', quindle started in '$dir', not in a new directory of TMPDIR" ;;
    esac
    [ "$(printf '%s\n' "$got" | sed -n 2,3p)" = "writable
700" ] || fail "with XDG_RUNTIME_DIR='$runtime', the directory was not private and writable: $got"
    [ ! -e "$dir" ] || fail "the temporary directory $dir stays behind"
    [ "$(launched)" = 3 ] || fail "the launch ended with status $(launched), not quindle's 3"
done
[ -f "$work/home/syslevel.dat" ] || fail "a syslevel.dat in the home directory was touched"
exit $status
