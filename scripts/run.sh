#!/bin/sh
# Runs Quindle from a build tree: the window when it has been built,
# otherwise the text view of the same data.
set -eu
build=${1:-build/default}
if [ -x "$build/bin/quindle" ]; then
    exec "$build/bin/quindle"
fi
exec "$build/bin/quindle-report"
