#!/bin/sh
# Fails when a file of one layer of the library includes a header that it
# may not use.  A private header belongs to the folder it lives in; a public
# header (include/ketrel/X.h) to the folder whose X.cpp implements it, or to the
# owner that KETREL_HEADER_OWNERS in CMakeLists.txt names for it.  The files
# checked are the layer's own sources and private headers and the public
# headers it owns.
# A folder's headers are private to it (X_p.h), but for its internal
# headers <folder>/<topic>_internal.h, each of which holds what the layers
# above use of one unit or close group of units: a file of another folder
# that includes a _p.h fails, and so does a header of the folder named
# neither way.
# Usage: check_layer_includes.sh <source dir> <layer> "<layers it may use>"
#            "<every layer>" "<header=owner ...>"
set -eu
cd "$1"
layer=$2
allowed=$3
layers=$4
table=$5

files=$(
    for f in "$layer"/*.cpp "$layer"/*.h; do
        [ -f "$f" ] && echo "$f"
    done
    for h in include/ketrel/*.h; do
        name=${h##*/}
        case " $table " in *" $name="*) owner=$(echo " $table " | sed "s/.* $name=\([^ ]*\) .*/\1/") ;;
                            *) owner= ;;
        esac
        if [ "$owner" = "$layer" ] || { [ -z "$owner" ] && [ -f "$layer/${name%.h}.cpp" ]; }; then
            echo "$h"
        fi
    done
)
[ -n "$files" ] || exit 0

named=0
for f in "$layer"/*.h; do
    [ -f "$f" ] || continue
    case "$f" in
        *_p.h | *_internal.h) ;;
        *) echo "$f:1: error: a header of $layer/ is either private to it (named *_p.h) or one of its internal headers for the layers above ($layer/<topic>_internal.h)" >&2
           named=1 ;;
    esac
done

# shellcheck disable=SC2086
awk -v layer="$layer" -v allowed="$allowed" -v layers="$layers" -v table="$table" '
BEGIN {
    n = split(allowed, list, " ")
    for (i = 1; i <= n; i++) {
        mayUse[list[i]] = 1
        allowedText = allowedText (i > 1 ? " " : "") list[i] "/"
    }
    nlayers = split(layers, layerList, " ")
    for (i = 1; i <= nlayers; i++) isLayer[layerList[i]] = 1
    n = split(table, list, " ")
    for (i = 1; i <= n; i++) {
        eq = index(list[i], "=")
        fixedOwner[substr(list[i], 1, eq - 1)] = substr(list[i], eq + 1)
    }
    failed = 0
    private = 0
}

function exists(path,    line, r) {
    r = (getline line < path)
    if (r >= 0) close(path)
    return r >= 0
}

# The path relative to the source directory without "." and ".." parts;
# a path that leaves the source directory keeps a leading "../".
function normal(path,    n, part, i, out, depth, stack, up) {
    n = split(path, part, "/")
    depth = 0
    up = ""
    for (i = 1; i <= n; i++) {
        if (part[i] == "" || part[i] == ".") continue
        if (part[i] == "..") {
            if (depth > 0) depth--
            else up = up "../"
            continue
        }
        stack[++depth] = part[i]
    }
    out = up
    for (i = 1; i <= depth; i++) out = out (i > 1 ? "/" : "") stack[i]
    return out
}

# Where the compiler finds the header: next to the including file (quoted
# form only), then in include/ (public headers as <ketrel/X.h>) and in the
# source directory.  Empty when it
# is none of the library'"'"'s files (a system header).
function resolve(name, quoted, dir,    path) {
    if (quoted && exists(dir "/" name)) path = normal(dir "/" name)
    else if (exists("include/" name)) path = normal("include/" name)
    else if (exists(name)) path = normal(name)
    return path ~ /^\.\.\// ? "" : path
}

# The owner of a file of the source tree: a layer, another owner from the
# header table, "?" for a public header that nothing places, "-" outside
# every layer.
function ownerOf(path,    name, folder, i) {
    if (path ~ /^include\/ketrel\/[^\/]*$/) {
        name = substr(path, 16)
        if (name in fixedOwner) return fixedOwner[name]
        sub(/\.h$/, ".cpp", name)
        for (i = 1; i <= nlayers; i++)
            if (exists(layerList[i] "/" name)) return layerList[i]
        return "?"
    }
    folder = path
    sub(/\/.*/, "", folder)
    return (folder in isLayer) && folder != path ? folder : "-"
}

FNR == 1 {
    dir = FILENAME
    sub(/\/[^\/]*$/, "", dir)
}

/^[ \t]*#[ \t]*include[ \t]*["<]/ {
    line = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
    quoted = substr(line, 1, 1) == "\""
    name = substr(line, 2)
    if (quoted) sub(/".*/, "", name)
    else sub(/>.*/, "", name)
    path = resolve(name, quoted, dir)
    if (path == "") next
    folder = path
    sub(/\/.*/, "", folder)
    if (path ~ /_p\.h$/ && folder != layer) {
        private = 1
        printf "%s:%d: error: %s/ may not include \"%s\", which is private to %s/; what other layers need of %s/ goes into an internal header %s/<topic>_internal.h\n", FILENAME, FNR, layer, name, folder, folder, folder
        next
    }
    owner = ownerOf(path)
    if (owner in mayUse) next
    failed = 1
    where = FILENAME ":" FNR ": error: "
    if (owner == "?") {
        unit = name
        sub(/\.h$/, ".cpp", unit)
        printf "%sno unit implements \"%s\" (there is no <folder>/%s); give it its owner in KETREL_HEADER_OWNERS (CMakeLists.txt)\n", where, name, unit
    } else if (owner == "-")
        printf "%s%s/ may not include \"%s\", which belongs to no layer\n", where, layer, name
    else
        printf "%s%s/ may not include \"%s\", which belongs to %s%s (%s/ may use only %s)\n", where, layer, name, owner, (owner in isLayer) ? "/" : "", layer, allowedText
}

END {
    if (failed)
        printf "error: layer %s/ includes headers of layers it may not use; a lower layer offers a hook that a higher one fills instead\n", layer
    if (private)
        printf "error: layer %s/ includes headers private to other folders\n", layer
    exit failed || private
}
' $files >&2 || exit 1
exit $named
