#!/bin/sh
# The manual pages: each formats without a single groff warning, has a NAME
# line that whatis and apropos can read, carries the sections a reader looks
# for, and names itself and the other pages of the package correctly.
# Usage: manual_pages_test.sh MANDIR PAGE...
set -u
mandir=$1
shift
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

command -v groff >/dev/null 2>&1 || { echo "SKIP: groff is not installed"; exit 77; }

for page in "$@"; do
    file=$mandir/$page.1
    if [ ! -f "$file" ]; then
        fail "$file is missing"
        continue
    fi

    warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$file" 2>&1)
    [ -z "$warnings" ] || fail "$page.1: groff warns:
$warnings"

    if command -v lexgrog >/dev/null 2>&1; then
        lexgrog "$file" >/dev/null 2>&1 || fail "$page.1: whatis cannot parse its NAME section"
    fi
    # In roff a hyphen in a name is written \-.
    roff_name=$(printf '%s' "$page" | sed 's/-/\\-/g')
    name_line=$(sed -n '/^\.SH NAME$/{n;p;q;}' "$file")
    case $name_line in
        "$roff_name \\- "*) ;;
        *) fail "$page.1: the NAME line does not read '$page \\- ...': $name_line" ;;
    esac

    title=$(printf '%s' "$roff_name" | tr '[:lower:]' '[:upper:]')
    case $(head -n 1 "$file") in
        ".TH $title 1 "*) ;;
        *) fail "$page.1: .TH does not name $title in section 1" ;;
    esac

    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
        grep -q "^\.SH $section\$" "$file" || fail "$page.1: no $section section"
    done

    # Every page of the package that this one refers to exists.
    for other in $(sed -n 's/^\.BR \(quindle\|syslevel\|quindle\\-report\) (1).*/\1/p' "$file" |
        sed 's/\\-/-/g' | sort -u); do
        [ "$other" != "$page" ] || fail "$page.1 refers to itself"
        [ -f "$mandir/$other.1" ] || fail "$page.1 refers to $other(1), which has no page"
    done
done

[ "$failures" -eq 0 ] || exit 1
echo "manual pages: $*: fine"
