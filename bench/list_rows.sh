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
for tool in fltk-config wish; do
    command -v "$tool" >/dev/null 2>&1 || { say "missing $tool (packages libfltk1.3-dev and tk)"; exit 1; }
done

tmp=$(mktemp -d /tmp/ketrel_list_rows.XXXXXX)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

say "building"
# A build directory given in BUILD is used as it is configured.
configure=true
[ -n "${BUILD:-}" ] && configure=false
{ { ! $configure || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKETREL_TESTS=OFF; } &&
    cmake --build "$build" -j 3 --target bench_list_rows; } >"$tmp/build.log" 2>&1 ||
    { cat "$tmp/build.log" >&2; exit 1; }
g++ -O2 -std=c++17 $(fltk-config --cxxflags) bench/fltk/list_rows.cxx -o "$tmp/fltk_list_rows" \
    $(fltk-config --ldflags) -lX11 || exit 1

fontpath=""
for dir in misc 75dpi 100dpi; do
    [ -d "/usr/share/fonts/X11/$dir" ] && fontpath="$fontpath${fontpath:+,}/usr/share/fonts/X11/$dir"
done
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 ${fontpath:+-fp "$fontpath"} 3>"$tmp/display" \
    >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
i=0
while [ ! -s "$tmp/display" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done
[ -s "$tmp/display" ] || { say "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$tmp/display")"
mkdir "$tmp/home"
export HOME="$tmp/home" USER="${USER:-$(id -un)}"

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
