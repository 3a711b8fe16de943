#!/bin/sh
# Runs every benchmark of a build tree: each bench/ folder brings a run.sh.
set -eu
build=${1:-build/default}
for script in bench/*/run.sh; do
    [ -x "$script" ] || continue
    echo "== $script"
    "$script" "$build"
done
