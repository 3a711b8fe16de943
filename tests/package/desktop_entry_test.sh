#!/bin/sh
# The desktop entry passes desktop-file-validate and starts the installed
# program by its name, with the icon that the package installs.
# Usage: desktop_entry_test.sh DESKTOP-FILE
set -u
entry=$1

command -v desktop-file-validate >/dev/null 2>&1 ||
    { echo "SKIP: desktop-file-validate (desktop-file-utils) is not installed"; exit 77; }

status=0
# desktop-file-validate also reports hints, which are advice, not faults.
if ! report=$(desktop-file-validate "$entry" 2>&1) ||
    printf '%s\n' "$report" | grep -q -E ': (error|warning): '; then
    printf 'FAIL: desktop-file-validate:\n%s\n' "$report"
    status=1
fi

value() {
    sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$entry"
}
for key in Exec TryExec Icon; do
    [ "$(value $key)" = quindle ] || { echo "FAIL: $key is '$(value $key)', not quindle"; status=1; }
done
[ "$(value Terminal)" = false ] || { echo "FAIL: Quindle is a windowed program: Terminal=false"; status=1; }
exit $status
