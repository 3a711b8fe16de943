#!/bin/sh
# Whether the set-up installs everything the build used: every header,
# library, tool and CMake package file of the build tree belongs to a Debian
# package that scripts/install-deps.sh names or that one of those pulls in
# through its dependencies. What the programs of `make run` use must come
# with the run set alone; the tests may use the test set as well. Each
# missing package is named with a file of it that the build used.
#
# Usage: check_deps.sh [--tests-only] SOURCE-DIR BUILD-DIR [PACKAGE...]
#   --tests-only  the tree is built for tests alone (the fuzzing build):
#                 all of it is checked against the test set
#   PACKAGE       left out of the set-up's lists, to see the check notice it
# Exits with 77 (skipped) where there is no dpkg or nothing was built yet.
set -u
tests_only=no
if [ "${1:-}" = --tests-only ]; then
    tests_only=yes
    shift
fi
source=$1 build=$2
shift 2
without=" $* "
run_targets="quindle syslevel quindle-report close_window"

skip() {
    echo "SKIP: $*"
    exit 77
}
for tool in dpkg dpkg-query ninja; do
    command -v $tool >/dev/null 2>&1 || skip "$tool is not installed"
done
[ -f "$build/build.ninja" ] && [ -f "$build/.ninja_deps" ] || skip "$build has not been built"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# The set-up's list minus the packages left out.
set_list() {
    "$source/scripts/install-deps.sh" --list "$1" | while read -r package; do
        case $without in *" $package "*) ;; *) echo "$package" ;; esac
    done
}

# The installed packages that the named ones (on standard input) need, with
# them: Pre-Depends and Depends, alternatives by whichever is installed,
# virtual packages by their installed providers. Every Debian system has
# the essential and required packages (a minimal debootstrap installs just
# those), so they count as named.
closure() {
    dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Provides}\t${Pre-Depends}, ${Depends}\t${Essential}\t${Priority}\n' >"$work/db"
    awk -F'\t' '
        function names(text, out,   parts, n, i, name) {
            n = split(text, parts, /[,|]/)
            for (i = 1; i <= n; i++) {
                name = parts[i]
                sub(/\(.*/, "", name); gsub(/[ \t]/, "", name); sub(/:.*/, "", name)
                if (name != "") out[++out[0]] = name
            }
        }
        FNR == NR {
            if ($1 !~ /^ii/) next
            installed[$2] = 1; depends[$2] = depends[$2] ", " $4
            if ($5 == "yes" || $6 == "required") wanted[++queued] = $2
            delete provided; provided[0] = 0; names($3, provided)
            for (i = 1; i <= provided[0]; i++) providers[provided[i]] = providers[provided[i]] " " $2
            next
        }
        { if ($1 != "") wanted[++queued] = $1 }
        END {
            for (q = 1; q <= queued; q++) {
                name = wanted[q]
                if (name in seen) continue
                seen[name] = 1
                if (name in installed) {
                    print name
                    delete needed; needed[0] = 0; names(depends[name], needed)
                    for (i = 1; i <= needed[0]; i++) wanted[++queued] = needed[i]
                }
                if (name in providers) {
                    n = split(providers[name], p, " ")
                    for (i = 1; i <= n; i++) wanted[++queued] = p[i]
                }
            }
        }' "$work/db" - | sort -u
}

# The files of packages that targets ($@) were built from: the inputs
# ninja knows, the headers each object was compiled with, the programs
# that the build's commands run, and the libraries that link lines name
# with -l.
used_files() {
    ninja -C "$build" -t inputs "$@" >"$work/inputs" 2>/dev/null || return 1
    ninja -C "$build" -t commands "$@" 2>/dev/null | tr ' ' '\n' >"$work/words"
    grep '\.o$' "$work/inputs" | (cd "$build" && xargs -r ninja -t deps) |
        sed -n 's/^    //p'
    cat "$work/inputs"
    grep '^/' "$work/words" | sort -u | while read -r word; do
        case $word in *.so | *.so.* | *.a) ;; *) [ -f "$word" ] && [ -x "$word" ] && echo "$word" ;; esac
    done
    sed -n 's/^-l//p' "$work/words" | sort -u | while read -r lib; do
        found=$(c++ -print-file-name="lib$lib.so")
        [ "$found" = "lib$lib.so" ] || echo "$found"
    done
}

# Files that configuring used and the build's commands do not name: CMake
# itself, pkg-config and dpkg-buildflags for every target ("run"); the
# programs that the tests were configured with and the package files of
# the CMake packages found ("all"). CMake's own probes for tools that it
# finds where they happen to be installed are left out.
cache_files() {
    cache=$build/CMakeCache.txt
    if [ "$1" = run ]; then
        sed -n -e 's/^CMAKE_COMMAND:INTERNAL=//p' -e 's/^PKG_CONFIG_EXECUTABLE:FILEPATH=//p' \
            -e 's/^DPKG_BUILDFLAGS:FILEPATH=//p' "$cache"
    else
        sed -n -e '/^CMAKE_/d' -e 's/^[A-Za-z0-9_]*:FILEPATH=//p' "$cache" | while read -r file; do
            case $file in *.so | *.so.* | *.a) ;; *) [ -x "$file" ] && echo "$file" ;; esac
        done
        sed -n 's/^[A-Za-z0-9_]*_DIR:PATH=//p' "$cache" | while read -r dir; do
            ls "$dir"/*[Cc]onfig.cmake 2>/dev/null | head -n 1
        done
    fi
}

# Absolute paths outside the source and build trees, once each, without .
# and .. parts.
package_paths() {
    grep '^/' | sort -u | xargs -r realpath -q -s -e -- 2>/dev/null |
        grep -v -e "^$(realpath "$source")/" -e "^$(realpath "$build")/" | sort -u
}

# dpkg -S for the paths on standard input: "path<TAB>packages" for each
# path that a package owns.
dpkg_owners() {
    xargs -r dpkg -S -- 2>/dev/null |
        sed -n 's/^\([^ ]*\(, [^ ]*\)*\): \(\/.*\)$/\3\t\1/p'
}

# For each path on standard input, "path<TAB>packages" with the packages
# that own it, none where there are none. A path that no package lists
# is looked up as the file it links to and under its other name on a
# merged /usr.
owners() {
    cat >"$work/paths"
    dpkg_owners <"$work/paths" >"$work/owned"
    cut -f1 "$work/owned" | grep -vxF -f - "$work/paths" >"$work/unowned"
    {
        xargs -r realpath -e -- <"$work/unowned" | paste "$work/unowned" -
        sed -e 's|^/usr/\(.*\)|&\t/\1|' -e 't' -e 's|^.*$|&\t/usr&|' "$work/unowned"
    } >"$work/other-names"
    cut -f2 "$work/other-names" | sort -u | dpkg_owners >"$work/other-owned"
    awk -F'\t' '
        FILENAME == ARGV[1] { print; known[$1] = 1; next }
        FILENAME == ARGV[2] { owner[$1] = $2; next }
        ($2 in owner) && !($1 in known) { known[$1] = 1; print $1 "\t" owner[$2] }
        END { while ((getline path < ARGV[4]) > 0) if (!(path in known)) print path "\t" }
    ' "$work/owned" "$work/other-owned" "$work/other-names" "$work/unowned"
}

# Checks the paths on standard input against the packages of set $1 (the
# closure in file $2); prints one failure per package missing from it.
check() {
    owners | awk -F'\t' -v label="$1" '
        FILENAME == ARGV[1] { allowed[$1] = 1; next }
        {
            if ($2 == "") {
                print "FAIL: " $1 " belongs to no Debian package; the set-up cannot install it"
                next
            }
            n = split($2, packages, /, /)
            for (i = 1; i <= n; i++) {
                name = packages[i]; sub(/:.*/, "", name)
                if (name in allowed) next
            }
            if ($2 in reported) next
            reported[$2] = 1
            print "FAIL: " $1 " is from " $2 ", which the set-up'"'"'s " label " set neither names nor pulls in"
        }' "$2" -
}

set_list run | closure >"$work/run-closure"
{ set_list run; set_list test; } | closure >"$work/all-closure"

if [ $tests_only = yes ]; then
    : >"$work/run-paths"
else
    used_files $run_targets >"$work/run-files" || skip "ninja cannot list the inputs of $run_targets"
    grep -q '^/usr/include/' "$work/run-files" || skip "no headers are recorded for $run_targets; build them first"
    { cat "$work/run-files"; cache_files run; } | package_paths >"$work/run-paths"
fi
used_files all >"$work/all-files" || skip "ninja cannot list the inputs of the build"
grep -q '^/usr/include/' "$work/all-files" || skip "no headers are recorded in $build; build it first"
{ cat "$work/all-files"; cache_files run; cache_files all; } | package_paths |
    grep -vxF -f "$work/run-paths" >"$work/test-paths"

{
    check run "$work/run-closure" <"$work/run-paths"
    check test "$work/all-closure" <"$work/test-paths"
} >"$work/failures"
cat "$work/failures"
echo "checked $(wc -l <"$work/run-paths") files for make run and $(wc -l <"$work/test-paths") more for the tests"
[ -s "$work/failures" ] && exit 1
echo "every file the build used comes from the set-up's packages"
