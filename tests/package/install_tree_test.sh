#!/bin/sh
# `cmake --install` into a fresh prefix, then the checks of an installed
# Quindle on what it installed.
# Usage: install_tree_test.sh CMAKE BUILD-DIR SOURCE-DIR ICONS PROGRAM...
set -u
cmake=$1 build=$2 source=$3
shift 3

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
prefix=$tree/opt/quindle

if ! "$cmake" --install "$build" --prefix "$prefix" --component quindle >"$tree/install.log" 2>&1; then
    cat "$tree/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi
(cd "$prefix" && find . ! -type d | sed 's|^\./||') >"$tree/listing"
"$source/tests/package/check_installed.sh" "$prefix" "$tree/listing" "$source" "$build" "$@"
