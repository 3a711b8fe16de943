#!/bin/sh
# Runs the report benchmark of a build tree: $1 is the build directory.
set -eu
build=${1:-build/default}
shift $(( $# > 0 ? 1 : 0 ))
exec "$build/bin/report_bench" "$@"
