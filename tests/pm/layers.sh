#!/bin/bash
# Checks the windowing layer's object files against the order of its
# README: no object may need a symbol that only an object of a higher layer
# defines. Usage: layers.sh README OBJECT-LIST
# README holds the order in the code block under "## What sits above what",
# top layer first: a line that begins with names starts a layer (file names,
# or a folder "name/" for every object of that folder's library); lines that
# begin with blanks go on with the description. OBJECT-LIST has one
# "unit path" line per object: unit "pm" names the object by its source
# file, any other unit (a folder) names the object by that folder.
set -eu
readme=$1
objects=$2

order=$(awk '
    /^## What sits above what/ { section = 1; next }
    section && /^```/ { if (inblock) exit; inblock = 1; next }
    inblock && /^[^ ]/ {
        layer++
        for (i = 1; i <= NF; i++) {
            if ($i !~ /(\.cpp|\/)$/) break
            print $i, layer
        }
    }' "$readme")
[ -n "$order" ] || { echo "layers: no order found in $readme" >&2; exit 2; }

# unit name -> layer (1 is the top)
declare -A rank
while read -r name layer; do rank[$name]=$layer; done <<<"$order"

declare -A nameOf
status=0
while read -r unit path; do
    [ -n "$path" ] || continue
    if [ "$unit" = pm ]; then
        name=$(basename "$path" .o)
    else
        name=$unit
    fi
    if [ -z "${rank[$name]:-}" ]; then
        echo "layers: $name ($path) has no place in the order of $readme" >&2
        status=1
    fi
    nameOf[$path]=$name
done <"$objects"
[ $status = 0 ] || exit 1

defined=$(mktemp)
needed=$(mktemp)
trap 'rm -f "$defined" "$needed"' EXIT
for path in "${!nameOf[@]}"; do
    name=${nameOf[$path]}
    nm --defined-only "$path" | awk -v n="$name" -v r="${rank[$name]}" \
        '$2 ~ /^[TtDdBbRrVvWw]$/ && $2 !~ /^[tdbr]$/ { print $3, n, r }' >>"$defined"
    nm --undefined-only "$path" | awk -v n="$name" -v r="${rank[$name]}" '{ print $2, n, r }' >>"$needed"
done

# A needed symbol is an upward one when every unit that defines it stands
# above the unit that needs it (a smaller layer number).
upward=$(awk '
    NR == FNR {
        if (!($1 in lowest) || $3 > lowest[$1]) { lowest[$1] = $3; by[$1] = $2 }
        next
    }
    ($1 in lowest) && lowest[$1] < $3 { print $2 " needs " $1 " from " by[$1] }
' "$defined" "$needed" | sort -u)
if [ -n "$upward" ]; then
    echo "layers: objects that need a symbol only a higher layer defines:" >&2
    echo "$upward" | c++filt >&2
    exit 1
fi
echo "layers: ${#nameOf[@]} objects in $(awk '{print $2}' <<<"$order" | sort -u | wc -l) layers, none needs one above it"
