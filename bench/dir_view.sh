#!/bin/sh
# The directory view benchmark beside FLTK's file browser and Tk's file
# dialog on one private Xvfb and one directory of ENTRIES empty files, made
# in a temporary directory.  Prints each program's time until the first
# rows show, time until the whole directory is listed with the peak memory
# growth, and the longest time one tick of the loop spent reading; then the
# ratios library / peer.  The peers are built or run by this script only.
#
#   sh bench/dir_view.sh           ENTRIES=100000; BUILD: a configured build directory
#                                  (default: build/bench-compare, configured here)
set -u
cd "$(dirname "$0")/.."
ENTRIES=${ENTRIES:-100000}
build=${BUILD:-build/bench-compare}
say() { echo "dir_view.sh: $*" >&2; }
. bench/common.sh
bench_need fltk-config:libfltk1.3-dev wish:tk
bench_tmp dir_view
configure=true
[ -n "${BUILD:-}" ] && configure=false
bench_build bench_dir_view
bench_fltk dir_view
bench_xvfb 1024

say "making $ENTRIES files"
dir="$tmp/entries"
mkdir "$dir"
(cd "$dir" && seq -f "file%06g.txt" 1 "$ENTRIES" | xargs touch) || exit 1

timeout 600 "$build/bench/bench_dir_view" "$dir" "$ENTRIES" >"$tmp/lib" 2>/dev/null || say "library run failed"
timeout 600 "$tmp/fltk_dir_view" "$dir" "$ENTRIES" >"$tmp/fltk" 2>/dev/null || say "FLTK run failed"
# wish ends itself with a signal once it has printed its figures.
timeout 600 wish bench/tk/dir_view.tcl "$dir" >"$tmp/tk" 2>/dev/null
[ -s "$tmp/tk" ] || say "Tk run failed"

for who in lib fltk tk; do
    echo "== $who"
    cat "$tmp/$who"
done
echo "== ratios library / peer"
printf "%-8s %14s %14s\n" phase "time/FLTK" "time/Tk"
for phase in first listed tick; do
    get() { awk -v p="$phase" '$1 == p { print $2 }' "$tmp/$1"; }
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }
    printf "%-8s %14s %14s\n" "$phase" "$(ratio "$(get lib)" "$(get fltk)")" "$(ratio "$(get lib)" "$(get tk)")"
done
get() { awk '$1 == "listed" { print $4 }' "$tmp/$1"; }
echo "peak memory growth (kB): library $(get lib), FLTK $(get fltk), Tk $(get tk)"
