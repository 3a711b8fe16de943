#!/bin/sh
# Runs Quindle from a build tree: the window when it has been built,
# otherwise the text view of the same data.
set -eu
build=${1:-build/default}
if [ -x "$build/app/quindle" ]; then
    exec "$build/app/quindle"
fi
exec "$build/tools/quindle-report/quindle-report"
