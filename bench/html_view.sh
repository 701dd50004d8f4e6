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

sh scripts/install-deps.sh >&2 || exit 1
if ! command -v fltk-config >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ]; then
        say "missing: libfltk1.3-dev (run as root once to install it)"
        exit 1
    fi
    say "installing: libfltk1.3-dev"
    export DEBIAN_FRONTEND=noninteractive
    { apt-get update -q && apt-get install -y -q --no-install-recommends libfltk1.3-dev; } >/dev/null || exit 1
fi

tmp=$(mktemp -d /tmp/ketrel_html_view.XXXXXX)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

say "building"
{ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKETREL_TESTS=OFF &&
    cmake --build "$build" -j 3 --target bench_html_view; } >"$tmp/build.log" 2>&1 ||
    { cat "$tmp/build.log" >&2; exit 1; }
g++ -O2 -std=c++17 $(fltk-config --cxxflags) bench/fltk/html_view.cxx -o "$tmp/fltk_html_view" \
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

say "running the library and FLTK"
timeout 900 "$build/bench/bench_html_view" >"$tmp/lib" 2>/dev/null || say "library run failed"
timeout 900 "$tmp/fltk_html_view" >"$tmp/fltk" 2>/dev/null || say "FLTK run failed"

for who in lib fltk; do
    echo "== $who"
    cat "$tmp/$who"
done
# get WHO PHASE COLUMN: 2 ms, 4 peak KB, 7 windows, 9 requests.
get() { awk -v p="$2" -v c="$3" '$1 == p { print $c }' "$tmp/$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }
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
