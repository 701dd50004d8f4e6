#!/bin/sh
# Heap and resident memory per added button: the start-up window of the
# library (bench/startup.cpp), of the bare-Xlib floor (bench/xlib/startup.c)
# and of that floor with the objects of the library's model beside it
# (bench/xlib/object_model.h: the public objects, the private state in
# the tightest types), the least any implementation of the model can keep,
# at N=1000 and N=5000, run with a malloc counter (bench/heap/heapcount.c)
# on a private Xvfb.  Prints, per button added between the two sizes, the
# heap bytes and blocks still held at the end and the growth of the peak
# resident size; medians of RUNS rotated runs.
#
#   sh bench/heap.sh               RUNS=3 by default
set -u
cd "$(dirname "$0")/.."
RUNS=${RUNS:-3}

say() { echo "heap.sh: $*" >&2; }

. bench/common.sh
bench_need /usr/bin/time:time
build=build/bench-compare
bench_tmp heap
bench_build bench_startup
gcc -O2 -shared -fPIC bench/heap/heapcount.c -o "$tmp/heapcount.so" || exit 1
gcc -O2 bench/xlib/startup.c -o "$tmp/xlib_startup" -lX11 || exit 1
g++ -O2 -std=c++17 -Iinclude bench/xlib/object_sizes.cpp -o "$tmp/object_sizes" || exit 1
sizes=$("$tmp/object_sizes") || exit 1
gcc -O2 -DKETREL_OBJECT_MODEL $sizes bench/xlib/startup.c -o "$tmp/model_startup" -lX11 || exit 1
bench_xvfb 16384

# measure NAME PROGRAM N: appends "bytes blocks rss_KiB" to $tmp/NAME.N.
measure() {
    bench_settle
    LD_PRELOAD="$tmp/heapcount.so" /usr/bin/time -f "rss %M" -o "$tmp/rss" timeout 300 "$2" "$3" \
        >/dev/null 2>"$tmp/err"
    heap=$(awk '$1 == "heap" { print $2, $3 }' "$tmp/err")
    [ -n "$heap" ] && echo "$heap $(awk '$1 == "rss" { print $2 }' "$tmp/rss")" >>"$tmp/$1.$3"
}

median() {
    awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

for run in $(seq "$RUNS"); do
    say "run $run of $RUNS"
    for n in 1000 5000; do
        measure lib "$build/bench/bench_startup" "$n"
        measure xlib "$tmp/xlib_startup" "$n"
        measure model "$tmp/model_startup" "$n"
    done
done

printf '%-34s %10s %10s %12s\n' "per added button (N 1000..5000)" library "Xlib floor" "model floor"
for what in "heap bytes:1:1" "heap blocks:2:1" "resident bytes:3:1024"; do
    label=${what%%:*}
    rest=${what#*:}
    col=${rest%%:*}
    scale=${rest#*:}
    printf '%-34s' "$label"
    for side in lib xlib model; do
        a=$(median "$tmp/$side.1000" "$col")
        b=$(median "$tmp/$side.5000" "$col")
        w=10
        [ "$side" = model ] && w=12
        awk -v a="$a" -v b="$b" -v s="$scale" -v w="$w" 'BEGIN { printf " %*.1f", w, (b - a) * s / 4000 }'
    done
    echo
done
