#!/bin/sh
# Runs a test command as an unprivileged user, so that file modes mean what
# they say even when the tests run as root. Exit 77 (skipped) when that user
# cannot be had or cannot reach the test files.
set -eu
[ "$(id -u)" -ne 0 ] && exec "$@"
command -v setpriv >/dev/null 2>&1 || exit 77
as_nobody="setpriv --reuid=65534 --regid=65534 --clear-groups"
$as_nobody test -x "$1" 2>/dev/null || exit 77
exec $as_nobody "$@"
