#!/bin/sh
# The list benchmark beside FLTK's browser and Tk's listbox on one private
# Xvfb: ROWS rows of three columns filled, shown, paged to the end, the
# last row selected, cleared.  Prints each program's phases (time, peak
# memory growth, X requests) and the ratios library / peer for time and
# memory.  The peers are built or run by this script only.
#
#   sh bench/list_rows.sh          ROWS=100000; BUILD: a configured build directory
#                                  (default: build/bench-compare, configured here)
set -u
cd "$(dirname "$0")/.."
ROWS=${ROWS:-100000}
build=${BUILD:-build/bench-compare}
say() { echo "list_rows.sh: $*" >&2; }
. bench/common.sh
bench_need fltk-config:libfltk1.3-dev wish:tk
bench_tmp list_rows
# A build directory given in BUILD is used as it is configured.
configure=true
[ -n "${BUILD:-}" ] && configure=false
bench_build bench_list_rows
bench_fltk list_rows
bench_xvfb 1024

timeout 600 "$build/bench/bench_list_rows" "$ROWS" >"$tmp/lib" 2>/dev/null || say "library run failed"
timeout 600 "$tmp/fltk_list_rows" "$ROWS" >"$tmp/fltk" 2>/dev/null || say "FLTK run failed"
timeout 600 wish bench/tk/list_rows.tcl "$ROWS" >"$tmp/tk" 2>/dev/null || say "Tk run failed"

for who in lib fltk tk; do
    echo "== $who"
    cat "$tmp/$who"
done
echo "== ratios library / peer (time, memory growth)"
printf "%-8s %14s %14s %14s %14s\n" phase "time/FLTK" "time/Tk" "memory/FLTK" "memory/Tk"
for phase in fill show pages end clear; do
    get() { awk -v p="$phase" -v c="$2" '$1 == p { print $c }' "$tmp/$1"; }
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }
    printf "%-8s %14s %14s %14s %14s\n" "$phase" "$(ratio "$(get lib 2)" "$(get fltk 2)")" \
        "$(ratio "$(get lib 2)" "$(get tk 2)")" "$(ratio "$(get lib 4)" "$(get fltk 4)")" \
        "$(ratio "$(get lib 4)" "$(get tk 4)")"
done
echo "requests a page: library $(awk '$1 == "perpage" { print $2 }' "$tmp/lib"), FLTK $(awk '$1 == "perpage" { print $2 }' "$tmp/fltk")"
