#!/bin/sh
# The directory view benchmark beside FLTK's file browser and Tk's file
# dialog on one private Xvfb, for each size in ENTRIES on a directory of
# that many empty files, made in a temporary directory.  For each size:
# each program's time until the first rows show, time until the whole
# directory is listed with the peak memory growth, and the longest time
# input waited for the reading (the library: one tick's reading with an
# event queued, a slice; the peers block for the whole load), from its
# first run; then the medians of RUNS rotated runs and the ratios library /
# peer.  Then one line per size: the library's client instructions per
# entry while it lists the directory, counted by callgrind (the listing of
# an empty directory taken off, so that what is left grows with the
# entries), the medians of the whole listing of the library and FLTK, their
# ratio, and the load average before and after that size's runs.  The
# peers are built or run by this script only.
#
#   sh bench/dir_view.sh           ENTRIES=100000 RUNS=5 PEERS="fltk tk"; BUILD: a configured
#                                  build directory (default: build/bench-compare, configured here)
#   ENTRIES="1000 10000 100000 1000000" PEERS=fltk sh bench/dir_view.sh
#                                  the growth with the directory, beside FLTK only
#   INSTRUCTIONS=0                 no callgrind counts
set -u
cd "$(dirname "$0")/.."
ENTRIES=${ENTRIES:-100000}
PEERS=${PEERS:-fltk tk}
INSTRUCTIONS=${INSTRUCTIONS:-1}
. bench/common.sh
bench_need fltk-config:libfltk1.3-dev wish:tk valgrind:valgrind
bench_tmp dir_view
bench_build bench_dir_view
bench_fltk dir_view
bench_xvfb 1024

run_lib() { timeout 1800 "$build/bench/bench_dir_view" "$dir" "$n"; }
run_fltk() { timeout 1800 "$tmp/fltk_dir_view" "$dir" "$n"; }
# wish ends itself with a signal once it has printed its figures.
run_tk() { timeout 1800 wish bench/tk/dir_view.tcl "$dir"; true; }

# listing_instructions DIR N: the client instructions of the listing part
# the program dumps under callgrind.
listing_instructions() {
    rm -f "$tmp"/cg.out*
    timeout 3600 valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" \
        "$build/bench/bench_dir_view" "$1" "$2" >/dev/null 2>&1
    awk '/^summary:/ { print $2; exit }' "$tmp/cg.out.1" 2>/dev/null
}

base=""
if [ "$INSTRUCTIONS" = 1 ]; then
    say "client instructions of an empty directory (callgrind)"
    mkdir "$tmp/empty"
    base=$(listing_instructions "$tmp/empty" 0)
fi

: >"$tmp/summary"
for n in $ENTRIES; do
    say "making $n files"
    dir="$tmp/entries"
    rm -rf "$dir"
    mkdir "$dir"
    (cd "$dir" && seq -f "file%07.0f.txt" 1 "$n" | xargs touch) || exit 1

    rm -f "$tmp"/lib.[0-9]* "$tmp"/fltk.[0-9]* "$tmp"/tk.[0-9]*
    bench_runs lib $PEERS
    echo
    echo "### $n files"
    bench_show lib $PEERS
    echo
    echo "medians of ${RUNS:-5} rotated runs"
    printf "%-8s %10s" phase "lib ms"
    for peer in $PEERS; do printf " %10s" "$peer ms"; done
    printf " |"
    for peer in $PEERS; do printf " %10s" "time/$peer"; done
    echo
    for phase in first listed tick; do
        printf "%-8s %10s" "$phase" "$(figure lib "$phase" 2)"
        for peer in $PEERS; do printf " %10s" "$(figure "$peer" "$phase" 2)"; done
        printf " |"
        for peer in $PEERS; do printf " %10s" "$(ratio "$(figure lib "$phase" 2)" "$(figure "$peer" "$phase" 2)")"; done
        echo
    done
    printf "peak memory growth (kB): lib %s" "$(figure lib listed 4)"
    for peer in $PEERS; do printf ", %s %s" "$peer" "$(figure "$peer" listed 4)"; done
    echo

    per_entry="-"
    if [ -n "$base" ]; then
        say "client instructions of $n files (callgrind)"
        count=$(listing_instructions "$dir" "$n")
        [ -n "$count" ] && per_entry=$(awk -v c="$count" -v b="$base" -v n="$n" 'BEGIN { printf "%.0f", (c - b) / n }')
    fi
    load=$(awk '{ print $6 }' "$tmp/load" | paste -sd / -)
    printf "%9s %12s %10s %10s %8s %14s\n" "$n" "$per_entry" "$(figure lib listed 2)" "$(figure fltk listed 2)" \
        "$(ratio "$(figure lib listed 2)" "$(figure fltk listed 2)")" "$load" >>"$tmp/summary"
done

echo
echo "the whole listing, medians of ${RUNS:-5} rotated runs; instructions: the library's, per entry"
printf "%9s %12s %10s %10s %8s %14s\n" files "instr/entry" "lib ms" "FLTK ms" lib/FLTK "load (1 min)"
cat "$tmp/summary"
