#!/bin/sh
# The family roots, made once and shared by every build of the tree (the
# default and the sanitizer build alike): make_roots.sh's roots in
# BASE/HASH, where HASH is the hash of the scripts that make them, and
# BASE/current a link to the roots of these scripts. Roots that scripts of
# another hash made are removed; a half-made set never becomes current.
# Usage: shared_roots.sh BASE
set -eu
base=${1:?usage: shared_roots.sh BASE}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$base"
base=$(cd "$base" && pwd)
hash=$(cat "$here/make_roots.sh" "$here/shared_roots.sh" | sha256sum | cut -c1-16)

# One build makes the roots while the others wait for them.
exec 9>"$base/.lock"
flock 9

if [ ! -f "$base/$hash/.complete" ]; then
    rm -rf "$base/$hash" "$base/$hash.making"
    trap 'rm -rf "$base/$hash.making"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM HUP
    "$here/make_roots.sh" "$base/$hash.making"
    : >"$base/$hash.making/.complete"
    mv "$base/$hash.making" "$base/$hash"
    trap - EXIT
fi
ln -sfn "$hash" "$base/current.new"
mv -T "$base/current.new" "$base/current"
for old in "$base"/*; do
    name=$(basename "$old")
    [ "$name" = "$hash" ] || [ "$name" = current ] || rm -rf "$old"
done
