#!/bin/sh
# Where start-up's kernel time goes: the start-up window of N buttons of the
# library (bench/startup.cpp) beside the bare-Xlib floor
# (bench/xlib/startup.c), on a private Xvfb, in counts that do not depend
# on the machine's load.  For each side:
#
#   - the minor page faults (median of RUNS runs), and with perf, one run's
#     faults split by the memory touched: the heap, other anonymous memory,
#     the library, the C++ runtime (libstdc++, libgcc_s, libm), the
#     libraries Xlib loads for a themed font cursor (libXcursor,
#     libXrender, libXfixes), and the rest (C library, loader, Xlib, xcb,
#     the program, its stack);
#   - the system calls of one run, by name (strace -c).
#
# Page faults are most of start-up's system time, and each one costs the
# same on both sides: the split shows which of the library's extra faults
# come from memory it keeps per button and which from loading it.
#
#   sh bench/faults.sh             N=5000 RUNS=5 by default
set -u
cd "$(dirname "$0")/.."
N=${N:-5000}
RUNS=${RUNS:-5}

. bench/common.sh
bench_need strace:strace /usr/bin/time:time
bench_tmp faults
bench_build bench_startup
lib_startup=$build/bench/bench_startup
xlib_startup=$tmp/xlib_startup
gcc -O2 bench/xlib/startup.c -o "$xlib_startup" -lX11 || exit 1
bench_xvfb 16384

perf_ok=false
if command -v perf >/dev/null 2>&1 &&
    perf record -q -e page-faults -c 1 -d -o "$tmp/probe.data" true >/dev/null 2>&1; then
    perf_ok=true
else
    say "no usable perf: page faults as totals only"
fi

# The faults of RUNS runs, one a line.
run_lib() { /usr/bin/time -f "faults %R" "$lib_startup" "$N" 2>&1 >/dev/null | awk '$1 == "faults"'; }
run_xlib() { /usr/bin/time -f "faults %R" "$xlib_startup" "$N" 2>&1 >/dev/null | awk '$1 == "faults"'; }
bench_runs lib xlib

# split SIDE PROGRAM: "heap anon library c++ cursor rest" faults of one run.
split() {
    bench_settle
    perf record -q -e page-faults -c 1 -d -o "$tmp/$1.data" "$2" "$N" >/dev/null 2>&1 || { echo "- - - - - -"; return; }
    perf report -i "$tmp/$1.data" --stdio --mem-mode --sort dso_daddr -n 2>/dev/null |
        awk '$1 ~ /%$/ && $2 ~ /^[0-9]+$/ {
            d = $3
            if (d == "[heap]") g = "heap"
            else if (d == "anon" || d == "[anon]") g = "anon"
            else if (d ~ /^libketrel/) g = "library"
            else if (d ~ /^(libstdc\+\+|libgcc_s|libm)\./) g = "cxx"
            else if (d ~ /^(libXcursor|libXrender|libXfixes)\./) g = "cursor"
            else g = "rest"
            n[g] += $2
        }
        END { printf "%d %d %d %d %d %d\n", n["heap"], n["anon"], n["library"], n["cxx"], n["cursor"], n["rest"] }'
}

# calls SIDE PROGRAM: strace's summary of one run in $tmp/SIDE.calls.
calls() {
    bench_settle
    strace -f -c -o "$tmp/$1.calls" "$2" "$N" >/dev/null 2>&1
}
calls lib "$lib_startup"
calls xlib "$xlib_startup"
# count SIDE NAME: the calls of system call NAME ("total" for all), the
# fourth column of strace's summary.
count() {
    awk -v s="$2" '$NF == s { c = $4 } END { print (c == "" ? 0 : c) }' "$tmp/$1.calls"
}

printf 'start-up of %d buttons          %10s %10s\n' "$N" library "Xlib floor"
printf '%-32s %10s %10s\n' "minor page faults (median)" "$(figure lib faults 2)" "$(figure xlib faults 2)"
if $perf_ok; then
    lib_split=$(split lib "$lib_startup")
    xlib_split=$(split xlib "$xlib_startup")
    i=1
    for what in heap "other anonymous" "libketrel" "C++ runtime" "cursor theme libraries" "the rest"; do
        printf '%-32s %10s %10s\n' "  $what" "$(echo "$lib_split" | cut -d ' ' -f $i)" \
            "$(echo "$xlib_split" | cut -d ' ' -f $i)"
        i=$((i + 1))
    done
fi
for name in brk mmap munmap mprotect openat read writev recvmsg poll total; do
    printf '%-32s %10s %10s\n' "system calls: $name" "$(count lib "$name")" "$(count xlib "$name")"
done
cat "$tmp/load"
