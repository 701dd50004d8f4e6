#!/bin/sh
# The library beside FLTK on one private Xvfb, in one run: start-up of a
# window of N labelled push buttons in rows of 10 (wall time, client CPU,
# peak memory; X requests and replies through xtrace; client instructions
# through callgrind), the wake-ups of a window that waits with nothing to
# animate, and a click sent through XTest (round trip until the identifier,
# or FLTK's callback, is back; system calls and client instructions per
# click).  Timings are medians of RUNS runs of every side, each run
# starting with the next side, and every program starting on a server that
# has freed the windows of the one before it.
#
# A third column is the floor: the library's window model made with bare
# Xlib and no toolkit (bench/xlib/): a window with backing store, the event
# mask and a GC for every button and row, children mapped before the
# top-level window, and for the click the drawing flushed before the
# answer.  Where the library is above FLTK, the floor shows how much of
# that the window model itself costs.  A fourth side, for the start-up
# only, is the model floor: that floor with the library's objects beside
# it (bench/xlib/object_model.h, as bench/heap.sh measures it), what the
# model costs once its objects are kept too.  Prints one table with the
# ratios library / FLTK and floor / FLTK, then the library's start-up
# against both floors.
#
#   sh bench/compare.sh            RUNS=9 SIZES="100 1000 5000" by default
#   BACKINGSTORE=false sh bench/compare.sh   the library with
#                                  "*backingstore: false", the floor without
#                                  backing store
#
# Builds outside the source tree (build/bench-compare and a temporary
# directory), installs what it needs when run as root (FLTK's development
# files, xtrace, strace, time: for this script only, never for the
# library), and is no part of the build or of the tests.
set -u
cd "$(dirname "$0")/.."
RUNS=${RUNS:-9}
SIZES=${SIZES:-"100 1000 5000"}
CLICKS=${CLICKS:-20}
IDLE_SECONDS=${IDLE_SECONDS:-3}
BACKINGSTORE=${BACKINGSTORE:-true}

say() { echo "compare.sh: $*" >&2; }

# ---- what the script needs, built outside the source tree, and a private
# server tall enough to show every button ----
. bench/common.sh
bench_need fltk-config:libfltk1.3-dev xtrace:xtrace strace:strace /usr/bin/time:time valgrind:valgrind
build=build/bench-compare
bench_tmp compare
bench_build bench_startup bench_click
lib_startup=$build/bench/bench_startup
lib_click=$build/bench/bench_click
fltk_startup=$tmp/fltk_startup
fltk_click=$tmp/fltk_click
xlib_startup=$tmp/xlib_startup
xlib_click=$tmp/xlib_click
model_startup=$tmp/model_startup
driver=$tmp/click_driver
bench_fltk startup
bench_fltk click
gcc -O2 bench/driver/click_driver.c -o "$driver" -lX11 -lXtst || exit 1
gcc -O2 bench/xlib/startup.c -o "$xlib_startup" -lX11 || exit 1
gcc -O2 bench/xlib/click.c -o "$xlib_click" -lX11 || exit 1
g++ -O2 -std=c++17 -Iinclude bench/xlib/object_sizes.cpp -o "$tmp/object_sizes" || exit 1
gcc -O2 -DKETREL_OBJECT_MODEL $("$tmp/object_sizes") bench/xlib/startup.c -o "$model_startup" -lX11 || exit 1
bench_xvfb 16384

# ---- measurements ----
# The start-up programs' arguments after N: what turns backing store off.
lib_args=""
xlib_args=""
if [ "$BACKINGSTORE" = false ]; then
    lib_args="-xrm *backingstore:false"
    xlib_args="-nobackingstore"
fi
# args PROGRAM: the arguments after N for that program (unquoted on use).
args() {
    case $1 in
    "$lib_startup") echo "$lib_args" ;;
    "$xlib_startup" | "$model_startup") echo "$xlib_args" ;;
    esac
}

now_us() { echo $(($(date +%s%N) / 1000)); }

# startup PROGRAM N FILE: appends "wall_ms cpu_ms peak_KiB".
startup() {
    bench_settle
    t0=$(now_us)
    /usr/bin/time -f %M -o "$tmp/mem" timeout 300 "$1" "$2" $(args "$1") >"$tmp/out" 2>/dev/null
    t1=$(now_us)
    cpu=$(awk '$1 == "startup" { print $4 }' "$tmp/out")
    [ -n "$cpu" ] || return
    echo "$(((t1 - t0) / 1000)).$(((t1 - t0) % 1000 / 100)) $cpu $(tail -n 1 "$tmp/mem")" >>"$3"
}

# click PROGRAM FILE: appends the median round trip in microseconds.
click() {
    bench_settle
    timeout 120 "$driver" "$CLICKS" "$1" 2>/dev/null | awk '$1 == "click" { print $2 }' >>"$2"
}

# median FILE COLUMN
median() {
    [ -s "$1" ] || { echo -; return; }
    awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# A display number nobody uses, for xtrace's proxy.
free_display() {
    n=${1:-100}
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    echo "$n"
}

# requests PROGRAM N: "requests replies" sent and waited for, through xtrace.
requests() {
    for try in 1 2 3; do
        fake=$(free_display $((100 + try * 37)))
        rm -f "$tmp/trace"
        timeout 600 xtrace -n -s -d "$DISPLAY" -D ":$fake" -o "$tmp/trace" -- "$1" "$2" $(args "$1") >/dev/null 2>&1
        if [ -s "$tmp/trace" ]; then
            echo "$(grep -c ':<:.*Request(' "$tmp/trace") $(grep -c 'Reply to' "$tmp/trace")"
            return
        fi
    done
    echo "- -"
}

# idle PROGRAM: wake-ups per second of the program waiting with nothing
# to animate (completed select/poll calls while strace watches it).
idle() {
    "$1" >"$tmp/idle.out" 2>/dev/null &
    pid=$!
    i=0
    while ! grep -q ready "$tmp/idle.out" 2>/dev/null && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done
    timeout -s INT "$IDLE_SECONDS" strace -f -qq -p "$pid" -o "$tmp/idle.trace" \
        -e trace=select,pselect6,poll,ppoll,epoll_wait,epoll_pwait >/dev/null 2>&1
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    awk -v s="$IDLE_SECONDS" '/ = [0-9-]/ { n++ } END { printf "%.1f\n", n / s }' "$tmp/idle.trace"
}

# syscalls PROGRAM: system calls from one click's answer to the next one's,
# the answer itself left out; the median over the clicks.
syscalls() {
    rm -f "$tmp/sc.trace"
    timeout 120 "$driver" "$CLICKS" strace -f -o "$tmp/sc.trace" "$1" >/dev/null 2>&1
    [ -s "$tmp/sc.trace" ] || { echo -; return; }
    awk '/write\(1, "c", 1\)/ { if (on) print c; on = 1; c = 0; next }
         on && !/resumed>|^[0-9]+ +(\+\+\+|---)/ { c++ }' "$tmp/sc.trace" |
        sort -n | awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : "-") }'
}

# instructions PROGRAM ARGS...: instructions the client executed, from
# callgrind (independent of the machine's speed and load).
instructions() {
    rm -f "$tmp/cg.out"
    timeout 600 valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" "$@" >/dev/null 2>&1
    awk '/^(summary|totals):/ { print $2; exit }' "$tmp/cg.out" 2>/dev/null
}

# click_instructions PROGRAM: client instructions per click, from the
# difference between 45 and 5 clicks of the program run under callgrind.
click_instructions() {
    for clicks in 5 45; do
        rm -f "$tmp/cg.out"
        timeout 600 "$driver" "$clicks" valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" "$1" \
            >/dev/null 2>&1
        awk '/^(summary|totals):/ { print $2; exit }' "$tmp/cg.out" 2>/dev/null >"$tmp/cg.$clicks"
    done
    awk -v a="$(cat "$tmp/cg.5")" -v b="$(cat "$tmp/cg.45")" \
        'BEGIN { if (a == "" || b == "") print "-"; else printf "%.0f", (b - a) / 40 }'
}

# Unmeasured first runs: caches that a first start fills (FLTK's fonts)
# are not counted against either side.
for p in "$lib_startup" "$fltk_startup" "$xlib_startup" "$model_startup"; do
    timeout 300 "$p" 10 >/dev/null 2>&1
done

# program SIDE KIND: the side's program for KIND (startup or click); empty
# for a side without one (the model floor has no click).
program() { eval "echo \"\${${1}_$2:-}\""; }

load_start=$(cut -d ' ' -f 1-3 /proc/loadavg)
set -- lib fltk xlib model
for run in $(seq "$RUNS"); do
    say "run $run of $RUNS: $*"
    for n in $SIZES; do
        for side in "$@"; do
            startup "$(program "$side" startup)" "$n" "$tmp/$side.$n"
        done
    done
    for side in "$@"; do
        p=$(program "$side" click)
        [ -n "$p" ] && click "$p" "$tmp/$side.click"
    done
    lead=$1
    shift
    set -- "$@" "$lead"
done
load_end=$(cut -d ' ' -f 1-3 /proc/loadavg)
say "X requests (xtrace), idle wake-ups, system calls per click"
for n in $SIZES; do
    requests "$lib_startup" "$n" >"$tmp/lib.req.$n"
    requests "$fltk_startup" "$n" >"$tmp/fltk.req.$n"
    requests "$xlib_startup" "$n" >"$tmp/xlib.req.$n"
done
idle_lib=$(idle "$lib_click")
idle_fltk=$(idle "$fltk_click")
sc_lib=$(syscalls "$lib_click")
sc_fltk=$(syscalls "$fltk_click")
sc_xlib=$(syscalls "$xlib_click")
say "client instructions (callgrind)"
for n in $SIZES; do
    for side in lib fltk xlib model; do
        eval "prog=\$${side}_startup"
        instructions "$prog" "$n" $(args "$prog") >"$tmp/$side.ins.$n"
    done
done
ci_lib=$(click_instructions "$lib_click")
ci_fltk=$(click_instructions "$fltk_click")
ci_xlib=$(click_instructions "$xlib_click")

# ---- the table ----
row() { # label library fltk [floor]
    awk -v l="$1" -v a="$2" -v b="$3" -v c="${4:--}" 'BEGIN {
        r = "-"; q = "-"
        if (a != "-" && b != "-" && b + 0 != 0) r = sprintf("%.2f", a / b)
        if (c != "-" && b != "-" && b + 0 != 0) q = sprintf("%.2f", c / b)
        printf "%-44s %10s %10s %8s %10s %8s\n", l, a, b, r, c, q }'
}
per() { # value n
    awk -v v="$1" -v n="$2" 'BEGIN { if (v == "-" || v == "") print "-"; else printf "%.1f", v / n }'
}
# The two largest sizes (SIZES ascending) show how the cost grows.
prev=""
last=""
for n in $SIZES; do
    prev=$last
    last=$n
done
field() { # FILE N: the Nth word of the file's first line, "-" when absent
    [ -s "$1" ] || { echo -; return; }
    awk -v n="$2" 'NR == 1 { print ($n == "" ? "-" : $n) }' "$1"
}

# per_size LINE LABEL COLUMN SIDE SIDE SIDE: LINE (row or against) for
# every size, with the three sides' medians of the timed runs' COLUMN (1
# wall time, 2 client CPU, 3 peak memory).
per_size() {
    for n in $SIZES; do
        "$1" "$2, N=$n" "$(median "$tmp/$4.$n" "$3")" "$(median "$tmp/$5.$n" "$3")" "$(median "$tmp/$6.$n" "$3")"
    done
}

echo
echo "load average at the start of the timed runs $load_start, at their end $load_end"
printf '%-44s %10s %10s %8s %10s %8s\n' "medians of $RUNS runs" library FLTK ratio "Xlib floor" ratio
per_size row "start-up wall time (ms)" 1 lib fltk xlib
per_size row "start-up client CPU (ms)" 2 lib fltk xlib
if [ -n "$prev" ]; then
    growth() { awk -v a="$(median "$1.$last" 2)" -v b="$(median "$1.$prev" 2)" \
        'BEGIN { if (a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }
    row "client CPU growth, N=$last / N=$prev" "$(growth "$tmp/lib")" "$(growth "$tmp/fltk")" "$(growth "$tmp/xlib")"
fi
for n in $SIZES; do
    row "client instructions per gadget, N=$n" "$(per "$(field "$tmp/lib.ins.$n" 1)" "$n")" \
        "$(per "$(field "$tmp/fltk.ins.$n" 1)" "$n")" "$(per "$(field "$tmp/xlib.ins.$n" 1)" "$n")"
done
# added SIDE FILE_SUFFIX DECIMALS: the growth of a count per added gadget,
# from the two largest sizes; per_added gives it for each side.
added() {
    awk -v a="$(field "$tmp/$1.$2.$prev" 1)" -v b="$(field "$tmp/$1.$2.$last" 1)" \
        -v n=$((last - prev)) -v f="%.$3f" \
        'BEGIN { if (a == "-" || b == "-") print "-"; else printf f "\n", (b - a) / n }'
}
per_added() {
    for side in lib fltk xlib; do
        added "$side" "$1" "$2"
    done
}
if [ -n "$prev" ]; then
    row "client instructions per added gadget" $(per_added ins 0)
fi
for n in $SIZES; do
    row "X requests per gadget, N=$n" "$(per "$(field "$tmp/lib.req.$n" 1)" "$n")" \
        "$(per "$(field "$tmp/fltk.req.$n" 1)" "$n")" "$(per "$(field "$tmp/xlib.req.$n" 1)" "$n")"
done
if [ -n "$prev" ]; then
    row "X requests per added gadget, N=$prev..$last" $(per_added req 1)
fi
for n in $SIZES; do
    row "replies waited for, N=$n" "$(field "$tmp/lib.req.$n" 2)" "$(field "$tmp/fltk.req.$n" 2)" \
        "$(field "$tmp/xlib.req.$n" 2)"
done
per_size row "peak memory (KiB)" 3 lib fltk xlib
row "idle wake-ups per second" "$idle_lib" "$idle_fltk"
row "click round trip (us)" "$(median "$tmp/lib.click" 1)" "$(median "$tmp/fltk.click" 1)" \
    "$(median "$tmp/xlib.click" 1)"
row "system calls per click" "$sc_lib" "$sc_fltk" "$sc_xlib"
row "client instructions per click" "$ci_lib" "$ci_fltk" "$ci_xlib"

# The library's start-up against the floor of its window model, bare and
# with the model's objects kept beside it.
against() { # label library xlib model
    awk -v l="$1" -v a="$2" -v b="$3" -v c="$4" 'BEGIN {
        r = "-"; q = "-"
        if (a != "-" && b != "-" && b + 0 != 0) r = sprintf("%.2f", a / b)
        if (a != "-" && c != "-" && c + 0 != 0) q = sprintf("%.2f", a / c)
        printf "%-44s %10s %10s %8s %10s %8s\n", l, a, b, r, c, q }'
}
echo
printf '%-44s %10s %10s %8s %10s %8s\n' "start-up, library against its floors" library "Xlib floor" ratio "model" ratio
per_size against "wall time (ms)" 1 lib xlib model
per_size against "client CPU (ms)" 2 lib xlib model
if [ -n "$prev" ]; then
    against "client instructions per added gadget" "$(added lib ins 0)" "$(added xlib ins 0)" "$(added model ins 0)"
fi
per_size against "peak memory (KiB)" 3 lib xlib model
