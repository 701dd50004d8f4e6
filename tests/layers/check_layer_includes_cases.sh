#!/bin/sh
# Runs cmake/check_layer_includes.sh on small trees of two layers, "low" and
# "high" above it, one case a line: which layer is checked, a file of it
# and what that file includes, and whether the check must pass.  A case
# that fails prints its line; the script fails when any case did.
# Usage: check_layer_includes_cases.sh <source root>
set -eu
check=$1/cmake/check_layer_includes.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# layer | file | included header | expected result (pass/fail)
while IFS='|' read -r layer file header expected; do
    [ -n "$layer" ] || continue
    tree=$work/tree
    rm -rf "$tree"
    mkdir -p "$tree/low" "$tree/high" "$tree/include/ketrel"
    # What each layer offers: a private header and an internal one.
    for folder in low high; do
        : > "$tree/$folder/unit_p.h"
        : > "$tree/$folder/unit_internal.h"
        echo '#include "'"$folder"'/unit_p.h"' > "$tree/$folder/unit.cpp"
    done
    echo '#include "'"$header"'"' > "$tree/$file"
    case $layer in
        low) allowed=low ;;
        high) allowed="high low" ;;
    esac
    if sh "$check" "$tree" "$layer" "$allowed" "low high" "" 2>"$work/log"; then
        result=pass
    else
        result=fail
    fi
    if [ "$result" != "$expected" ]; then
        echo "case '$layer|$file|$header': expected $expected, got $result" >&2
        sed 's/^/    /' "$work/log" >&2
        failures=1
    fi
done <<'EOF'
high|high/user.cpp|low/unit_internal.h|pass
high|high/user_p.h|low/unit_internal.h|pass
high|high/user.cpp|high/unit_p.h|pass
low|low/user.cpp|low/unit_internal.h|pass
high|high/user.cpp|low/unit_p.h|fail
high|high/user_internal.h|low/unit_p.h|fail
low|low/user.cpp|high/unit_internal.h|fail
low|low/user.cpp|high/unit_p.h|fail
low|low/user.h|low/unit_p.h|fail
EOF
exit $failures
