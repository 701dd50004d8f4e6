#!/bin/sh
# The linker launcher of a layer's call check: the layer's objects are
# linked together with those of the layers it may use only, and no symbol
# may stay undefined, so every call into another layer fails the link.
# Says what such a failure means.
# Usage: check_layer_calls.sh <layer> "<layers it may use>" <link command...>
layer=$1
allowed=$2
shift 2
"$@" && exit 0
status=$?
used=$(for l in $allowed; do printf '%s/ ' "$l"; done)
echo "error: layer $layer/ calls into a layer it may not use (it may use only ${used% }):" \
     "each undefined reference above is such a call; a lower layer offers a hook that a higher one fills instead" >&2
exit $status
