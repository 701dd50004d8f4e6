#!/bin/sh
# The HTML view benchmark beside FLTK's help view on one private Xvfb: a
# generated document of about 1 MB (headings, paragraphs, lists, a link
# every few lines, entities) parsed, laid out and shown; the view resized
# 20 times; scrolled to the end; deleted with its windows.  Prints each
# program's phases (time, peak memory, X windows, X requests, the server's
# CPU time) and one table of medians over RUNS runs with the ratios
# library / FLTK, then the same for the bare-Xlib floor of the view's
# window model (bench/xlib/html_view.c) and for that floor with the
# library's objects beside its windows (bench/xlib/object_model.h, built
# in with -DKETREL_OBJECT_MODEL): what the model itself, objects and all,
# costs at the least; the order of the programs is rotated from run to run.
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
gcc -O2 bench/xlib/html_view.c -o "$tmp/xlib_html_view" -lX11 || exit 1
# The objects' sizes come from the library's headers.
g++ -O2 -std=c++17 -Iinclude bench/xlib/object_sizes.cpp -o "$tmp/object_sizes" || exit 1
printf '#include <ketrel/gadget.h>\n#include <cstdio>\nint main() { printf("-DGADGET_OBJECT_BYTES=%%zu", sizeof(gadget)); }\n' \
    >"$tmp/gadget_size.cpp"
g++ -O2 -std=c++17 -Iinclude "$tmp/gadget_size.cpp" -o "$tmp/gadget_size" || exit 1
sizes="$("$tmp/object_sizes") $("$tmp/gadget_size")" || exit 1
gcc -O2 -DKETREL_OBJECT_MODEL $sizes bench/xlib/html_view.c -o "$tmp/model_html_view" -lX11 || exit 1
bench_xvfb 1024

# The programs read the server's CPU time from its process.
export BENCH_SERVER_PID="$xvfb"
lib() { bench_settle; timeout 900 "$build/bench/bench_html_view" >"$tmp/lib.$run" 2>/dev/null || say "library run failed"; }
fltk() { bench_settle; timeout 900 "$tmp/fltk_html_view" >"$tmp/fltk.$run" 2>/dev/null || say "FLTK run failed"; }
floor() { bench_settle; timeout 900 "$tmp/xlib_html_view" >"$tmp/floor.$run" 2>/dev/null || say "floor run failed"; }
model() { bench_settle; timeout 900 "$tmp/model_html_view" >"$tmp/model.$run" 2>/dev/null || say "model floor run failed"; }
for run in $(seq "$RUNS"); do
    say "run $run of $RUNS ($(uptime | sed 's/.*load/load/'))"
    case $((run % 4)) in
    1) lib; fltk; floor; model ;;
    2) fltk; floor; model; lib ;;
    3) floor; model; lib; fltk ;;
    0) model; lib; fltk; floor ;;
    esac
done

for who in lib fltk; do
    echo "== $who"
    cat "$tmp/$who".*
done
# get WHO PHASE COLUMN: the median over the runs of column 2 ms, 4 peak KB,
# 7 windows, 9 requests, 11 server CPU ms.
get() { figure "$@"; }
echo
echo "medians of $RUNS runs; $(uptime | sed 's/.*load/load/')"
printf "%-7s %10s %10s %8s | %9s %9s %8s | %8s %8s | %10s %10s %8s | %9s %9s\n" phase "lib ms" "FLTK ms" "ratio" \
    "lib KB" "FLTK KB" "ratio" "lib win" "FLTK win" "lib req" "FLTK req" "ratio" "lib srv" "FLTK srv"
for phase in load resize end close; do
    printf "%-7s %10s %10s %8s | %9s %9s %8s | %8s %8s | %10s %10s %8s | %9s %9s\n" "$phase" \
        "$(get lib "$phase" 2)" "$(get fltk "$phase" 2)" "$(ratio "$(get lib "$phase" 2)" "$(get fltk "$phase" 2)")" \
        "$(get lib "$phase" 4)" "$(get fltk "$phase" 4)" "$(ratio "$(get lib "$phase" 4)" "$(get fltk "$phase" 4)")" \
        "$(get lib "$phase" 7)" "$(get fltk "$phase" 7)" \
        "$(get lib "$phase" 9)" "$(get fltk "$phase" 9)" "$(ratio "$(get lib "$phase" 9)" "$(get fltk "$phase" 9)")" \
        "$(get lib "$phase" 11)" "$(get fltk "$phase" 11)"
done
echo "(resize: all 20 steps together; memory: peak of the process after the phase; windows: below the top-level window;"
echo " srv: the server's CPU time in ms during the phase)"
echo
# The window model alone (bench/xlib/html_view.c): one window per link.
echo "window model floor: load $(get floor load 2) ms, end $(get floor end 2) ms, close $(get floor close 2) ms;" \
    "library / floor: load $(ratio "$(get lib load 2)" "$(get floor load 2)"), end $(ratio "$(get lib end 2)" "$(get floor end 2)")," \
    "close $(ratio "$(get lib close 2)" "$(get floor close 2)");" \
    "floor / FLTK: end $(ratio "$(get floor end 2)" "$(get fltk end 2)"), close $(ratio "$(get floor close 2)" "$(get fltk close 2)")"
# The same model with the library's objects made and freed with its windows.
echo "model floor with objects: load $(get model load 2) ms, end $(get model end 2) ms, close $(get model close 2) ms;" \
    "library / model floor: load $(ratio "$(get lib load 2)" "$(get model load 2)"), end $(ratio "$(get lib end 2)" "$(get model end 2)")," \
    "close $(ratio "$(get lib close 2)" "$(get model close 2)");" \
    "model floor / FLTK: close $(ratio "$(get model close 2)" "$(get fltk close 2)")"
