#!/bin/sh
# Start-up on a remote display: the library's window of N labelled push
# buttons (bench/startup.cpp) beside FLTK's (bench/fltk/startup.cxx), each
# run against a private Xvfb reached over TCP through a proxy that holds
# every byte DELAY_MS milliseconds each way (bench/remote/delay_proxy.py),
# so that each reply a program waits for costs a round trip of twice that.
# Only this script's own connections pass the proxy; the loopback device is
# not touched.  Wall time from the process's start until the last button
# is drawn, medians of RUNS rotated runs, with the load average around them.
# Then closing that window and deleting its buttons, at CLOSE_SIZES: from
# the close until the server has processed it, measured by the programs.
#
#   sh bench/remote.sh      RUNS=5 SIZES="10 100 1000" CLOSE_SIZES="100 1000"
#                           DELAY_MS=25 by default
#
# Builds outside the source tree and installs what it needs when run as
# root, like the other comparison scripts; no part of the build or tests.
set -u
cd "$(dirname "$0")/.."
RUNS=${RUNS:-5}
SIZES=${SIZES:-"10 100 1000"}
CLOSE_SIZES=${CLOSE_SIZES:-"100 1000"}
DELAY_MS=${DELAY_MS:-25}

. bench/common.sh
bench_need fltk-config:libfltk1.3-dev python3:python3
bench_tmp remote
bench_build bench_startup
lib_startup=$build/bench/bench_startup
fltk_startup=$tmp/fltk_startup
bench_fltk startup
bench_xvfb 16384 tcp

# The proxy in front of the server's TCP port; clients reach it as DISPLAY.
server_port=$((6000 + ${DISPLAY#:}))
python3 bench/remote/delay_proxy.py "$server_port" "$DELAY_MS" >"$tmp/proxy" 2>"$tmp/proxy.err" &
proxy=$!
i=0
while [ ! -s "$tmp/proxy" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done
[ -s "$tmp/proxy" ] || { say "the proxy did not start: $(cat "$tmp/proxy.err")"; kill $proxy; exit 1; }
trap 'kill $proxy 2>/dev/null; bench_cleanup' EXIT
remote="127.0.0.1:$(head -n 1 "$tmp/proxy")"

now_us() { echo $(($(date +%s%N) / 1000)); }

# startup PROGRAM N: "startupN <wall ms>", from exec until the program has
# seen its last button drawn and left; "-" when it failed.
startup() {
    t0=$(now_us)
    if DISPLAY=$remote timeout 600 "$1" "$2" >"$tmp/out" 2>/dev/null && grep -q '^startup' "$tmp/out"; then
        t1=$(now_us)
        echo "startup$2 $(((t1 - t0) / 1000)).$(((t1 - t0) % 1000 / 100))"
    else
        echo "startup$2 -"
    fi
}

# closing PROGRAM N: "closeN <ms>" as the program measured it; "-" when it failed.
closing() {
    if DISPLAY=$remote timeout 600 "$1" "$2" -close >"$tmp/out" 2>/dev/null && grep -q '^close' "$tmp/out"; then
        awk '$1 == "close" { print "close" $2, $3 }' "$tmp/out"
    else
        echo "close$2 -"
    fi
}

run_lib() {
    for n in $SIZES; do startup "$lib_startup" "$n"; done
    for n in $CLOSE_SIZES; do closing "$lib_startup" "$n"; done
}
run_fltk() {
    for n in $SIZES; do startup "$fltk_startup" "$n"; done
    for n in $CLOSE_SIZES; do closing "$fltk_startup" "$n"; done
}

bench_runs lib fltk
bench_show lib fltk

# table TITLE PHASE SIZES: one row per N of the phase's medians and ratio.
table() {
    echo
    echo "$1"
    printf '%-8s %10s %10s %14s\n' N library FLTK library/FLTK
    for n in $3; do
        l=$(figure lib "$2$n" 2)
        f=$(figure fltk "$2$n" 2)
        printf '%-8s %10s %10s %14s\n' "$n" "$l" "$f" "$(ratio "$l" "$f")"
    done
}
table "start-up through a ${DELAY_MS} ms delay each way (round trip $((2 * DELAY_MS)) ms), medians of $RUNS runs, ms" \
    startup "$SIZES"
table "closing the window of N buttons and deleting them, same delay, medians of $RUNS runs, ms" close "$CLOSE_SIZES"
