#!/bin/sh
# The library beside FLTK on one private Xvfb, in one run: start-up of a
# window of N labelled push buttons in rows of 10 (wall time, client CPU,
# peak memory; X requests and replies through xtrace), the wake-ups of a
# window that waits with nothing to animate, and a click sent through
# XTest (round trip until the identifier, or FLTK's callback, is back;
# system calls per click).  Timings are medians of RUNS paired runs,
# library then FLTK.  Prints one table with the ratios library / FLTK.
#
#   sh bench/compare.sh            RUNS=9 SIZES="100 1000 5000" by default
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

say() { echo "compare.sh: $*" >&2; }

# ---- what the script needs, built outside the source tree, and a private
# server tall enough to show every button ----
. bench/common.sh
bench_need fltk-config:libfltk1.3-dev xtrace:xtrace strace:strace /usr/bin/time:time
build=build/bench-compare
bench_tmp compare
bench_build bench_startup bench_click
lib_startup=$build/bench/bench_startup
lib_click=$build/bench/bench_click
fltk_startup=$tmp/fltk_startup
fltk_click=$tmp/fltk_click
driver=$tmp/click_driver
bench_fltk startup
bench_fltk click
gcc -O2 bench/driver/click_driver.c -o "$driver" -lX11 -lXtst || exit 1
bench_xvfb 16384

# ---- measurements ----
now_us() { echo $(($(date +%s%N) / 1000)); }

# startup PROGRAM N FILE: appends "wall_ms cpu_ms peak_KiB".
startup() {
    t0=$(now_us)
    /usr/bin/time -f %M -o "$tmp/mem" timeout 300 "$1" "$2" >"$tmp/out" 2>/dev/null
    t1=$(now_us)
    cpu=$(awk '$1 == "startup" { print $4 }' "$tmp/out")
    [ -n "$cpu" ] || return
    echo "$(((t1 - t0) / 1000)).$(((t1 - t0) % 1000 / 100)) $cpu $(tail -n 1 "$tmp/mem")" >>"$3"
}

# click PROGRAM FILE: appends the median round trip in microseconds.
click() {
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
        timeout 600 xtrace -n -s -d "$DISPLAY" -D ":$fake" -o "$tmp/trace" -- "$1" "$2" >/dev/null 2>&1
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

# Unmeasured first runs: caches that a first start fills (FLTK's fonts)
# are not counted against either side.
for p in "$lib_startup" "$fltk_startup"; do
    timeout 300 "$p" 10 >/dev/null 2>&1
done

for run in $(seq "$RUNS"); do
    say "paired run $run of $RUNS"
    for n in $SIZES; do
        startup "$lib_startup" "$n" "$tmp/lib.$n"
        startup "$fltk_startup" "$n" "$tmp/fltk.$n"
    done
    click "$lib_click" "$tmp/lib.click"
    click "$fltk_click" "$tmp/fltk.click"
done
say "X requests (xtrace), idle wake-ups, system calls per click"
for n in $SIZES; do
    requests "$lib_startup" "$n" >"$tmp/lib.req.$n"
    requests "$fltk_startup" "$n" >"$tmp/fltk.req.$n"
done
idle_lib=$(idle "$lib_click")
idle_fltk=$(idle "$fltk_click")
sc_lib=$(syscalls "$lib_click")
sc_fltk=$(syscalls "$fltk_click")

# ---- the table ----
row() { # label library fltk
    awk -v l="$1" -v a="$2" -v b="$3" 'BEGIN {
        r = "-"
        if (a != "-" && b != "-" && b + 0 != 0) r = sprintf("%.2f", a / b)
        printf "%-44s %12s %12s %8s\n", l, a, b, r }'
}
per() { # value n
    awk -v v="$1" -v n="$2" 'BEGIN { if (v == "-") print "-"; else printf "%.1f", v / n }'
}

echo
printf '%-44s %12s %12s %8s\n' "medians of $RUNS paired runs" library FLTK ratio
for n in $SIZES; do
    row "start-up wall time (ms), N=$n" "$(median "$tmp/lib.$n" 1)" "$(median "$tmp/fltk.$n" 1)"
done
for n in $SIZES; do
    row "start-up client CPU (ms), N=$n" "$(median "$tmp/lib.$n" 2)" "$(median "$tmp/fltk.$n" 2)"
done
# The two largest sizes (SIZES ascending) show how the cost grows.
prev=""
last=""
for n in $SIZES; do
    prev=$last
    last=$n
done
if [ -n "$prev" ]; then
    growth() { awk -v a="$(median "$1.$last" 2)" -v b="$(median "$1.$prev" 2)" \
        'BEGIN { if (a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }
    row "client CPU growth, N=$last / N=$prev" "$(growth "$tmp/lib")" "$(growth "$tmp/fltk")"
fi
for n in $SIZES; do
    read -r lr lp <"$tmp/lib.req.$n"
    read -r fr fp <"$tmp/fltk.req.$n"
    row "X requests per gadget, N=$n" "$(per "$lr" "$n")" "$(per "$fr" "$n")"
done
if [ -n "$prev" ]; then
    read -r l1 _ <"$tmp/lib.req.$prev"
    read -r l2 _ <"$tmp/lib.req.$last"
    read -r f1 _ <"$tmp/fltk.req.$prev"
    read -r f2 _ <"$tmp/fltk.req.$last"
    marginal() { awk -v a="$1" -v b="$2" -v n=$((last - prev)) \
        'BEGIN { if (a == "-" || b == "-") print "-"; else printf "%.1f", (b - a) / n }'; }
    row "X requests per added gadget, N=$prev..$last" "$(marginal "$l1" "$l2")" "$(marginal "$f1" "$f2")"
fi
for n in $SIZES; do
    read -r _ lp <"$tmp/lib.req.$n"
    read -r _ fp <"$tmp/fltk.req.$n"
    row "replies waited for, N=$n" "$lp" "$fp"
done
for n in $SIZES; do
    row "peak memory (KiB), N=$n" "$(median "$tmp/lib.$n" 3)" "$(median "$tmp/fltk.$n" 3)"
done
row "idle wake-ups per second" "$idle_lib" "$idle_fltk"
row "click round trip (us)" "$(median "$tmp/lib.click" 1)" "$(median "$tmp/fltk.click" 1)"
row "system calls per click" "$sc_lib" "$sc_fltk"
