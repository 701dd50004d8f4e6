#!/bin/sh
# The directory view benchmark beside FLTK's file browser and Tk's file
# dialog on one private Xvfb and one directory of ENTRIES empty files, made
# in a temporary directory.  Prints each program's time until the first
# rows show, time until the whole directory is listed with the peak memory
# growth, and the longest time input waited for the reading (the library:
# one tick's reading with an event queued, a slice; the peers block for
# the whole load), from its first run; then the medians of RUNS rotated
# runs and the ratios library / peer.  The peers are built or run by this
# script only.
#
#   sh bench/dir_view.sh           ENTRIES=100000 RUNS=5; BUILD: a configured build directory
#                                  (default: build/bench-compare, configured here)
set -u
cd "$(dirname "$0")/.."
ENTRIES=${ENTRIES:-100000}
. bench/common.sh
bench_need fltk-config:libfltk1.3-dev wish:tk
bench_tmp dir_view
bench_build bench_dir_view
bench_fltk dir_view
bench_xvfb 1024

say "making $ENTRIES files"
dir="$tmp/entries"
mkdir "$dir"
(cd "$dir" && seq -f "file%06g.txt" 1 "$ENTRIES" | xargs touch) || exit 1

run_lib() { timeout 600 "$build/bench/bench_dir_view" "$dir" "$ENTRIES"; }
run_fltk() { timeout 600 "$tmp/fltk_dir_view" "$dir" "$ENTRIES"; }
# wish ends itself with a signal once it has printed its figures.
run_tk() { timeout 600 wish bench/tk/dir_view.tcl "$dir"; true; }
bench_runs lib fltk tk
bench_show lib fltk tk

echo
echo "medians of ${RUNS:-5} rotated runs"
printf "%-8s %10s %10s %10s | %10s %10s\n" phase "lib ms" "FLTK ms" "Tk ms" "time/FLTK" "time/Tk"
for phase in first listed tick; do
    printf "%-8s %10s %10s %10s | %10s %10s\n" "$phase" \
        "$(figure lib "$phase" 2)" "$(figure fltk "$phase" 2)" "$(figure tk "$phase" 2)" \
        "$(ratio "$(figure lib "$phase" 2)" "$(figure fltk "$phase" 2)")" \
        "$(ratio "$(figure lib "$phase" 2)" "$(figure tk "$phase" 2)")"
done
echo "peak memory growth (kB): library $(figure lib listed 4), FLTK $(figure fltk listed 4), Tk $(figure tk listed 4)"
