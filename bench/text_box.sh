#!/bin/sh
# The text box benchmark beside FLTK's text editor and Tk's text widget on
# one private Xvfb: a 10 MB text of 200,000 lines loaded and shown, a
# character typed at the start 1000 times, paging down to the end,
# everything marked and offered as PRIMARY, the text replaced.  Prints
# each program's phases (time, peak memory, X requests per step: per page
# when paging) and the ratios library / peer.
#
#   sh bench/text_box.sh           BUILD=build/bench-compare by default
#
# Builds outside the source tree; installs what it needs when run as root
# (FLTK's development files and Tk: for this script only, never for the
# library), and is no part of the build or of the tests.
set -u
cd "$(dirname "$0")/.."
build=${BUILD:-build/bench-compare}
say() { echo "text_box.sh: $*" >&2; }

. bench/common.sh
bench_need fltk-config:libfltk1.3-dev wish:tk
bench_tmp text_box
bench_build bench_text_box
bench_fltk text_box
bench_xvfb 1024

say "running the library, FLTK and Tk"
timeout 900 "$build/bench/bench_text_box" >"$tmp/lib" 2>/dev/null || say "library run failed"
timeout 900 "$tmp/fltk_text_box" >"$tmp/fltk" 2>/dev/null || say "FLTK run failed"
timeout 900 wish bench/tk/text_box.tcl >"$tmp/tk" 2>/dev/null || say "Tk run failed"

for who in lib fltk tk; do
    echo "== $who"
    cat "$tmp/$who"
done
# Typing and paging are timed per step: the three show different numbers
# of lines a page, so their page counts differ.
steps() {
    case $2 in
    type) echo 1000 ;;
    pages) awk '$1 == "after" && $2 == "paging:" { print $3 }' "$tmp/$1" ;;
    *) echo 1 ;;
    esac
}
get() {
    awk -v p="$2" -v c="$3" -v n="$(steps "$1" "$2")" '$1 == p {
        if (c == 2 && n + 0 > 1) printf "%.3f\n", $c / n; else print $c }' "$tmp/$1"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || a == "-" || b == "" || b == "-" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }
echo
printf "%-8s %10s %10s %10s | %11s %11s | %9s %9s | %14s %14s\n" phase "lib ms" "FLTK ms" "Tk ms" "time/FLTK" \
    "time/Tk" "mem/FLTK" "mem/Tk" "lib requests" "FLTK requests"
for phase in load type pages mark replace; do
    printf "%-8s %10s %10s %10s | %11s %11s | %9s %9s | %14s %14s\n" "$phase" \
        "$(get lib "$phase" 2)" "$(get fltk "$phase" 2)" "$(get tk "$phase" 2)" \
        "$(ratio "$(get lib "$phase" 2)" "$(get fltk "$phase" 2)")" \
        "$(ratio "$(get lib "$phase" 2)" "$(get tk "$phase" 2)")" \
        "$(ratio "$(get lib "$phase" 4)" "$(get fltk "$phase" 4)")" \
        "$(ratio "$(get lib "$phase" 4)" "$(get tk "$phase" 4)")" \
        "$(get lib "$phase" 7)" "$(get fltk "$phase" 7)"
done
echo "(type and pages: ms and requests per step, that is per key or per page; memory: peak of the process after the phase)"
