#!/bin/sh
# Fails when the shared library exports anything that its public headers do
# not declare with KT_API: a private part (pgadget, groupmember, ...), an
# internal helper or a standard-library instantiation.
# Usage: check_exports.sh <libketrel.so> <include directory>
set -eu
lib=$1
inc=$2
public=$(mktemp)
exported=$(mktemp)
trap 'rm -f "$public" "$exported"' EXIT

# The public names: classes and structs marked KT_API, the functions and
# variables declared with it at file level.
sed -n -E 's/^(class|struct) KT_API ([A-Za-z_][A-Za-z_0-9]*).*/\2/p' "$inc"/*.h >"$public"
grep -h -E '^(extern )?KT_API ' "$inc"/*.h | sed -E \
    -e 's/\/\/.*//' \
    -e 's/^extern KT_API .*\(\*([A-Za-z_][A-Za-z_0-9]*)\).*/\1/' \
    -e 's/^extern KT_API .*[^A-Za-z_0-9]([A-Za-z_][A-Za-z_0-9]*)(\[\])?;.*/\1/' \
    -e 's/^KT_API [^(]*[^A-Za-z_0-9]([A-Za-z_][A-Za-z_0-9]*)\(.*/\1/' >>"$public"

# What the library exports, demangled, reduced to the name it belongs to
# (AddressSanitizer adds an __odr_asan twin for each exported variable).
nm -D --defined-only -C "$lib" | cut -d' ' -f3- | sed -E \
    -e 's/^(vtable for |typeinfo for |typeinfo name for |VTT for |non-virtual thunk to |virtual thunk to |guard variable for )//' \
    -e 's/^__odr_asan[._]//' \
    -e 's/^([A-Za-z_][A-Za-z_0-9]*).*/\1/' | sort -u >"$exported"

status=0
while read -r name; do
    case $name in
        _end|_edata|__bss_start|_init|_fini) continue ;;
    esac
    if ! grep -qx "$name" "$public"; then
        echo "exported but not public: $name"
        nm -D --defined-only -C "$lib" | cut -d' ' -f3- | grep -E "^(.* for |.* to )?$name([^A-Za-z_0-9]|$)" | head -3 | sed 's/^/    /'
        status=1
    fi
done <"$exported"
count=$(wc -l <"$exported")
[ $status -eq 0 ] && echo "$count exported names, all public"
exit $status
