#!/bin/sh
# The HTML view benchmark beside FLTK's help view on one private Xvfb: a
# generated document of about 1 MB (headings, paragraphs, lists, a link
# every few lines, entities) parsed, laid out and shown; the view resized
# 20 times; scrolled to the end.  Prints each program's phases (time, peak
# memory, X windows, X requests, the server's CPU time) and one table of
# medians over RUNS runs, the order of the two programs rotated from run to
# run, with the ratios library / FLTK.
#
#   sh bench/html_view.sh          BUILD=build/bench-compare RUNS=5 by default
#
# Builds outside the source tree; installs what it needs when run as root
# (FLTK's development files: for this script only, never for the
# library), and is no part of the build or of the tests.
set -u
cd "$(dirname "$0")/.."
build=${BUILD:-build/bench-compare}
RUNS=${RUNS:-5}
say() { echo "html_view.sh: $*" >&2; }

. bench/common.sh
bench_need fltk-config:libfltk1.3-dev
bench_tmp html_view
bench_build bench_html_view
bench_fltk html_view
bench_xvfb 1024

# The programs read the server's CPU time from its process.
export BENCH_SERVER_PID="$xvfb"
lib() { timeout 900 "$build/bench/bench_html_view" >"$tmp/lib.$run" 2>/dev/null || say "library run failed"; }
fltk() { timeout 900 "$tmp/fltk_html_view" >"$tmp/fltk.$run" 2>/dev/null || say "FLTK run failed"; }
for run in $(seq "$RUNS"); do
    say "run $run of $RUNS ($(uptime | sed 's/.*load/load/'))"
    if [ $((run % 2)) -eq 1 ]; then lib; fltk; else fltk; lib; fi
done

for who in lib fltk; do
    echo "== $who"
    cat "$tmp/$who".*
done
# get WHO PHASE COLUMN: the median over the runs of column 2 ms, 4 peak KB,
# 7 windows, 9 requests, 11 server CPU ms.
get() {
    cat "$tmp/$1".* | awk -v p="$2" -v c="$3" '$1 == p { print $c }' | sort -g |
        awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }
echo
echo "medians of $RUNS runs; $(uptime | sed 's/.*load/load/')"
printf "%-7s %10s %10s %8s | %9s %9s %8s | %8s %8s | %10s %10s %8s | %9s %9s\n" phase "lib ms" "FLTK ms" "ratio" \
    "lib KB" "FLTK KB" "ratio" "lib win" "FLTK win" "lib req" "FLTK req" "ratio" "lib srv" "FLTK srv"
for phase in load resize end; do
    printf "%-7s %10s %10s %8s | %9s %9s %8s | %8s %8s | %10s %10s %8s | %9s %9s\n" "$phase" \
        "$(get lib "$phase" 2)" "$(get fltk "$phase" 2)" "$(ratio "$(get lib "$phase" 2)" "$(get fltk "$phase" 2)")" \
        "$(get lib "$phase" 4)" "$(get fltk "$phase" 4)" "$(ratio "$(get lib "$phase" 4)" "$(get fltk "$phase" 4)")" \
        "$(get lib "$phase" 7)" "$(get fltk "$phase" 7)" \
        "$(get lib "$phase" 9)" "$(get fltk "$phase" 9)" "$(ratio "$(get lib "$phase" 9)" "$(get fltk "$phase" 9)")" \
        "$(get lib "$phase" 11)" "$(get fltk "$phase" 11)"
done
echo "(resize: all 20 steps together; memory: peak of the process after the phase; windows: below the top-level window;"
echo " srv: the server's CPU time in ms during the phase)"
