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

sh scripts/install-deps.sh >&2 || exit 1
need=""
for tool in fltk-config:libfltk1.3-dev wish:tk; do
    command -v "${tool%%:*}" >/dev/null 2>&1 || need="$need ${tool##*:}"
done
if [ -n "$need" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        say "missing:$need (run as root once to install them)"
        exit 1
    fi
    say "installing:$need"
    export DEBIAN_FRONTEND=noninteractive
    { apt-get update -q && apt-get install -y -q --no-install-recommends $need; } >/dev/null || exit 1
fi

tmp=$(mktemp -d /tmp/ketrel_text_box.XXXXXX)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

say "building"
{ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKETREL_TESTS=OFF &&
    cmake --build "$build" -j 3 --target bench_text_box; } >"$tmp/build.log" 2>&1 ||
    { cat "$tmp/build.log" >&2; exit 1; }
g++ -O2 -std=c++17 $(fltk-config --cxxflags) bench/fltk/text_box.cxx -o "$tmp/fltk_text_box" \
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
