#!/bin/sh
# The other direction of check_exports.sh: fails when a public header
# declares, at file level, a function, a variable or a class that the shared
# library does not export, so that a program using it would not link.
# A function or variable that the library does not define at all fails too;
# a class without any code or data of its own (plain data) has nothing to
# export.  Names are compared, not signatures: one exported overload counts.
# Usage: check_public_exported.sh <libketrel.so> <include directory>
set -eu
lib=$1
inc=$2
declared=$(mktemp)
defined=$(mktemp)
exported=$(mktemp)
trap 'rm -f "$declared" "$defined" "$exported"' EXIT

# "kind name where" for every file-level declaration.  Comments are dropped
# and braces counted, so that members, enumerators and bodies are skipped;
# continuation lines of a declaration are indented and skipped as well.
awk '
    function ident_before_paren(s) {
        sub(/\(.*/, "", s)
        sub(/[ \t]+$/, "", s)
        if (!match(s, /[A-Za-z_][A-Za-z_0-9]*$/)) return ""
        return substr(s, RSTART, RLENGTH)
    }
    FNR == 1 {
        where = FILENAME
        sub(/.*\//, "", where)
        depth = incomment = 0
    }
    {
        line = $0
        if (incomment) {
            if (!match(line, /\*\//)) next
            line = substr(line, RSTART + 2)
            incomment = 0
        }
        while (match(line, /\/\*/)) {
            head = substr(line, 1, RSTART - 1)
            rest = substr(line, RSTART + 2)
            if (match(rest, /\*\//)) {
                line = head " " substr(rest, RSTART + 2)
            } else {
                line = head
                incomment = 1
            }
        }
        sub(/\/\/.*/, "", line)
        if (depth == 0 && line ~ /^[A-Za-z_[]/ &&
            line !~ /^(typedef|using|template|inline|static|constexpr|enum|namespace|public|private|protected)[^A-Za-z_0-9]/) {
            if (line ~ /^(class|struct|union)[ \t]/) {
                s = line
                sub(/^(class|struct|union)[ \t]+/, "", s)
                sub(/^KT_API[ \t]+/, "", s)
                if (match(s, /^[A-Za-z_][A-Za-z_0-9]*/)) {
                    name = substr(s, 1, RLENGTH)
                    after = substr(s, RLENGTH + 1)
                    if (after !~ /^[ \t]*;/)
                        print "class", name, where ":" FNR
                }
            } else if (line ~ /\(/) {
                # A pointer to a function is a variable: "(*name)" is
                # the first parenthesis.  A body makes a function inline.
                paren = substr(line, index(line, "(") + 1)
                if (match(paren, /^\*[ \t]*[A-Za-z_][A-Za-z_0-9]*[ \t]*\)/)) {
                    s = substr(paren, 2, RLENGTH - 2)
                    gsub(/[ \t]/, "", s)
                    print "variable", s, where ":" FNR
                } else if (line !~ /\{/) {
                    name = ident_before_paren(line)
                    if (name != "") print "function", name, where ":" FNR
                }
            } else if (line ~ /^extern[ \t]/) {
                s = line
                sub(/(\[[^]]*\])?[ \t]*;.*/, "", s)
                if (match(s, /[A-Za-z_][A-Za-z_0-9]*$/))
                    print "variable", substr(s, RSTART, RLENGTH), where ":" FNR
            }
        }
        opened = gsub(/\{/, "{", line)
        closed = gsub(/\}/, "}", line)
        depth += opened - closed
    }' "$inc"/*.h >"$declared"

# Every symbol of the library, hidden ones included (the symbol table), and
# the exported ones (the dynamic symbol table), each reduced to the name it
# belongs to: a free function or variable, or the class of a member, its
# vtable, type information or thunks.  The mangled names are read, because
# a demangled template instance starts with its return type.
owners() {
    awk '{
        s = $NF
        sub(/@.*/, "", s)                       # symbol version
        sub(/^__odr_asan[._]/, "", s)           # AddressSanitizer twin of a variable
        if (s !~ /^_Z/) {
            if (match(s, /^[A-Za-z_][A-Za-z_0-9]*/)) print substr(s, 1, RLENGTH)
            next
        }
        s = substr(s, 3)
        sub(/^Z/, "", s)                        # an entity local to a function
        if (!sub(/^T[VISTC]/, "", s) && !sub(/^GV/, "", s)) {
            sub(/^Thn?[0-9]+_/, "", s)
            sub(/^Tvn?[0-9]+_n?[0-9]+_/, "", s)
        }
        sub(/^L/, "", s)                        # internal linkage
        sub(/^N[rVKRO]*/, "", s)                # a nested name
        if (s ~ /^S/) { print "std"; next }     # std:: and its abbreviations
        if (match(s, /^[0-9]+/)) print substr(s, RLENGTH + 1, substr(s, 1, RLENGTH) + 0)
    }' | sort -u
}
nm --defined-only "$lib" 2>/dev/null | owners >"$defined"
nm -D --defined-only "$lib" | owners >"$exported"
if [ ! -s "$defined" ]; then
    echo "no symbol table in $lib: it cannot be checked"
    exit 1
fi

awk -v exportedfile="$exported" -v definedfile="$defined" '
    BEGIN {
        while ((getline name <exportedfile) > 0) exported[name] = 1
        while ((getline name <definedfile) > 0) defined[name] = 1
    }
    { count++ }
    $2 in exported { next }
    $2 in defined {
        print "declared in a public header but not exported: " $1 " " $2 " (" $3 ")"
        failed = 1
        next
    }
    $1 != "class" {
        print "declared in a public header but not defined: " $1 " " $2 " (" $3 ")"
        failed = 1
    }
    END {
        if (!failed) print count " public declarations, all exported"
        exit failed
    }' "$declared"
