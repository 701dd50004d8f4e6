#!/bin/sh
# The list benchmark beside FLTK's browser and Tk's listbox on one private
# Xvfb: ROWS rows of three columns filled, the list shown in the window
# already on the screen, a tenth more rows appended while shown, the
# selection moved a page at a time to the last row, the last row selected
# from the top, the rows cleared.  Prints each program's phases of its
# first run (time, peak memory growth, X requests, the CPU time of the
# program and of the X server), then the medians of RUNS rotated runs and
# the ratios library / peer for time and memory, and the CPU times beside
# FLTK's; paging is timed per page, since the three show different numbers
# of rows a page.  Beside them runs the floor of "show" (bench/xlib/list_show.c):
# the library's list window built with bare Xlib, the same windows, backing
# store, event masks and drawing, which is what the window model alone
# costs; its line shows library / floor.  The peers and the floor are built
# or run by this script only.
#
#   sh bench/list_rows.sh          ROWS=100000 RUNS=5; BUILD: a configured build directory
#                                  (default: build/bench-compare, configured here)
#   BACKINGSTORE=false sh bench/list_rows.sh   the library with "*backingstore: false":
#                                  "show" then leaves out the backing store the server
#                                  makes for each of the list's windows (the floor's too)
set -u
cd "$(dirname "$0")/.."
ROWS=${ROWS:-100000}
BACKINGSTORE=${BACKINGSTORE:-true}
. bench/common.sh
bench_need fltk-config:libfltk1.3-dev wish:tk
bench_tmp list_rows
bench_build bench_list_rows
bench_fltk list_rows
gcc -O2 bench/xlib/list_show.c -o "$tmp/xlib_list_show" -lX11 || exit 1
bench_xvfb 1024
export BENCH_SERVER_PID="$xvfb"

if [ "$BACKINGSTORE" = false ]; then
    echo "*backingstore: false" >"$tmp/resources"
    run_lib() { XENVIRONMENT="$tmp/resources" timeout 600 "$build/bench/bench_list_rows" "$ROWS"; }
    run_floor() { timeout 600 "$tmp/xlib_list_show" "$ROWS" -nobackingstore; }
else
    run_lib() { timeout 600 "$build/bench/bench_list_rows" "$ROWS"; }
    run_floor() { timeout 600 "$tmp/xlib_list_show" "$ROWS"; }
fi
run_fltk() { timeout 600 "$tmp/fltk_list_rows" "$ROWS"; }
run_tk() { timeout 600 wish bench/tk/list_rows.tcl "$ROWS"; }
bench_runs lib fltk tk floor
bench_show lib fltk tk floor

# get SIDE PHASE COLUMN: 2 ms, 4 kB, 6 requests, 8 CPU ms, 10 server CPU ms
# (times a page's when paging).
get() {
    if [ "$2" = pages ] && [ "$3" != 4 ] && [ "$3" != 6 ]; then
        per "$(figure "$1" pages "$3")" "$(figure "$1" steps 2)"
    else
        figure "$1" "$2" "$3"
    fi
}
echo
echo "medians of ${RUNS:-5} rotated runs"
printf "%-8s %10s %10s %10s | %10s %10s | %11s %11s\n" phase "lib ms" "FLTK ms" "Tk ms" "time/FLTK" "time/Tk" \
    "memory/FLTK" "memory/Tk"
for phase in fill show append pages end clear; do
    printf "%-8s %10s %10s %10s | %10s %10s | %11s %11s\n" "$phase" \
        "$(get lib "$phase" 2)" "$(get fltk "$phase" 2)" "$(get tk "$phase" 2)" \
        "$(ratio "$(get lib "$phase" 2)" "$(get fltk "$phase" 2)")" \
        "$(ratio "$(get lib "$phase" 2)" "$(get tk "$phase" 2)")" \
        "$(ratio "$(get lib "$phase" 4)" "$(get fltk "$phase" 4)")" \
        "$(ratio "$(get lib "$phase" 4)" "$(get tk "$phase" 4)")"
done
echo "(pages: ms a page; memory: growth of the peak during the phase)"
echo
echo "CPU ms (medians): the program's and the X server's"
printf "%-8s %10s %10s %10s %10s | %10s %10s\n" phase "lib" "FLTK" "lib server" "FLTK server" "lib/FLTK" "server"
for phase in fill show append pages end clear; do
    printf "%-8s %10s %10s %10s %10s | %10s %10s\n" "$phase" \
        "$(get lib "$phase" 8)" "$(get fltk "$phase" 8)" "$(get lib "$phase" 10)" "$(get fltk "$phase" 10)" \
        "$(ratio "$(get lib "$phase" 8)" "$(get fltk "$phase" 8)")" \
        "$(ratio "$(get lib "$phase" 10)" "$(get fltk "$phase" 10)")"
done
echo "window model floor: show $(get floor show 2) ms;" \
    "library / floor: show $(ratio "$(get lib show 2)" "$(get floor show 2)");" \
    "floor / FLTK: show $(ratio "$(get floor show 2)" "$(get fltk show 2)");" \
    "requests: library $(get lib show 6), floor $(get floor show 6);" \
    "CPU ms: floor $(get floor show 8), its server $(get floor show 10)"
echo "requests a page: library $(figure lib perpage 2), FLTK $(figure fltk perpage 2)"
