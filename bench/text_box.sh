#!/bin/sh
# The text box benchmark beside FLTK's text editor and Tk's text widget on
# one private Xvfb: a 10 MB text of 200,000 lines loaded into the empty box
# on the screen, a character typed at the start 1000 times, paging down to
# the last line (both as key presses each toolkit decodes itself),
# everything marked and offered as PRIMARY, the text replaced.  Prints
# each program's phases of its first run (time, peak memory, X requests
# per step: per page when paging), then the medians of RUNS rotated runs
# and the ratios library / peer.
#
#   sh bench/text_box.sh           RUNS=5; BUILD: a configured build directory
#                                  (default: build/bench-compare, configured here)
#
# Builds outside the source tree; installs what it needs when run as root
# (FLTK's development files and Tk: for this script only, never for the
# library), and is no part of the build or of the tests.
set -u
cd "$(dirname "$0")/.."
. bench/common.sh
bench_need fltk-config:libfltk1.3-dev wish:tk
bench_tmp text_box
bench_build bench_text_box
bench_fltk text_box
bench_xvfb 1024

run_lib() { timeout 900 "$build/bench/bench_text_box"; }
run_fltk() { timeout 900 "$tmp/fltk_text_box"; }
run_tk() { timeout 900 wish bench/tk/text_box.tcl; }
bench_runs lib fltk tk
bench_show lib fltk tk

# Typing and paging are timed per step: the three show different numbers
# of lines a page, so their page counts differ.
steps() {
    case $2 in
    type) echo 1000 ;;
    pages) figure "$1" after 3 ;;
    *) echo 1 ;;
    esac
}
# get SIDE PHASE COLUMN: 2 ms (per step), 4 peak KB, 7 requests (per step).
get() {
    if [ "$3" = 2 ]; then per "$(figure "$1" "$2" 2)" "$(steps "$1" "$2")"; else figure "$1" "$2" "$3"; fi
}
echo
echo "medians of ${RUNS:-5} rotated runs"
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
