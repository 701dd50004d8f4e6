#!/bin/sh
# The maintainer's map names every source file of the library: by its own
# name ("object.cpp"), by its unit's name in backquotes ("`dlist`"), or by a
# pattern in backquotes that matches it ("`gfx_*.cpp`"); and every internal
# header, through which a folder serves the layers above, by its path
# ("core/pens_internal.h").  Prints each file it does not name and fails then.
# Usage: check_map.sh SOURCE_ROOT MAP FOLDER...
set -eu
root=$1
map=$2
shift 2

patterns=$(grep -o '`[^`]*\*[^`]*\.cpp`' "$map" | tr -d '`' | sed 's,.*/,,' | sort -u)
missing=0
for folder in "$@"; do
    for source in "$root/$folder"/*.cpp; do
        [ -e "$source" ] || continue
        name=${source##*/}
        if grep -q -F -e "$name" -e "\`${name%.cpp}\`" "$map"; then
            continue
        fi
        named=no
        for pattern in $patterns; do
            # shellcheck disable=SC2254
            case $name in $pattern) named=yes ;; esac
        done
        if [ $named = no ]; then
            echo "not named in ${map##*/}: $folder/$name"
            missing=1
        fi
    done
    for header in "$root/$folder"/*_internal.h; do
        [ -e "$header" ] || continue
        if ! grep -q -F -e "$folder/${header##*/}" "$map"; then
            echo "not named in ${map##*/}: $folder/${header##*/}"
            missing=1
        fi
    done
done
exit $missing
