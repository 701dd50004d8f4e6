#!/bin/sh
# Start-up benchmark: a window of N push buttons (N = 10, 100, 1000) on a
# private Xvfb.  Reports wall time, peak memory, and through xtrace the X
# requests sent and the replies the program waited for.  Prints figures;
# never fails a build.  Needs root once to install xtrace.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
for tool in xtrace:xtrace /usr/bin/time:time; do
    if ! command -v "${tool%%:*}" >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${tool##*:}" >/dev/null || true
    fi
done
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target bench_startup >/dev/null
bin=build/release/bench/bench_startup
tmp=$(mktemp -d /tmp/ketrel_bench.XXXXXX)
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT

Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1200x24 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
i=0
while [ ! -s "$tmp/display" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
real=":$(head -n 1 "$tmp/display")"

printf '%8s %12s %12s %10s %10s\n' buttons "wall ms" "peak KiB" requests replies
for n in 10 100 1000; do
    wall=$(DISPLAY=$real /usr/bin/time -f '%M' -o "$tmp/mem" "$bin" "$n" | sed 's/.* in \([0-9.]*\) ms/\1/')
    mem=$(cat "$tmp/mem")
    requests=- replies=-
    if command -v xtrace >/dev/null 2>&1; then
        rm -f "$tmp/trace"
        xtrace -n -d "$real" -D :77 -o "$tmp/trace" -s -- "$bin" "$n" >/dev/null 2>&1 || true
        requests=$(grep -c 'Request(' "$tmp/trace" || true)
        replies=$(grep -c 'Reply to' "$tmp/trace" || true)
    fi
    printf '%8s %12s %12s %10s %10s\n' "$n" "$wall" "$mem" "$requests" "$replies"
done
