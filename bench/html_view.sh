#!/bin/sh
# The HTML view benchmark beside FLTK's help view on one private Xvfb: a
# generated document of about 1 MB (headings, paragraphs, lists, a link
# every few lines, entities) parsed, laid out and shown; the view resized
# 20 times; scrolled to the end.  Prints each program's phases (time, peak
# memory, X windows, X requests) and one table with the ratios
# library / FLTK.
#
#   sh bench/html_view.sh          BUILD=build/bench-compare by default
#
# Builds outside the source tree; installs what it needs when run as root
# (FLTK's development files: for this script only, never for the
# library), and is no part of the build or of the tests.
set -u
cd "$(dirname "$0")/.."
build=${BUILD:-build/bench-compare}
say() { echo "html_view.sh: $*" >&2; }

. bench/common.sh
bench_need fltk-config:libfltk1.3-dev
bench_tmp html_view
bench_build bench_html_view
bench_fltk html_view
bench_xvfb 1024

say "running the library and FLTK"
timeout 900 "$build/bench/bench_html_view" >"$tmp/lib" 2>/dev/null || say "library run failed"
timeout 900 "$tmp/fltk_html_view" >"$tmp/fltk" 2>/dev/null || say "FLTK run failed"

for who in lib fltk; do
    echo "== $who"
    cat "$tmp/$who"
done
# get WHO PHASE COLUMN: 2 ms, 4 peak KB, 7 windows, 9 requests.
get() { awk -v p="$2" -v c="$3" '$1 == p { print $c }' "$tmp/$1"; }
echo
printf "%-7s %10s %10s %8s | %9s %9s %8s | %8s %8s | %10s %10s %8s\n" phase "lib ms" "FLTK ms" "ratio" \
    "lib KB" "FLTK KB" "ratio" "lib win" "FLTK win" "lib req" "FLTK req" "ratio"
for phase in load resize end; do
    printf "%-7s %10s %10s %8s | %9s %9s %8s | %8s %8s | %10s %10s %8s\n" "$phase" \
        "$(get lib "$phase" 2)" "$(get fltk "$phase" 2)" "$(ratio "$(get lib "$phase" 2)" "$(get fltk "$phase" 2)")" \
        "$(get lib "$phase" 4)" "$(get fltk "$phase" 4)" "$(ratio "$(get lib "$phase" 4)" "$(get fltk "$phase" 4)")" \
        "$(get lib "$phase" 7)" "$(get fltk "$phase" 7)" \
        "$(get lib "$phase" 9)" "$(get fltk "$phase" 9)" "$(ratio "$(get lib "$phase" 9)" "$(get fltk "$phase" 9)")"
done
echo "(resize: all 20 steps together; memory: peak of the process after the phase; windows: below the top-level window)"
