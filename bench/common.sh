# Sourced by the benchmark scripts, from the top of the source tree: the
# peers' packages, a temporary directory removed on exit, the library's
# benchmark programs built outside the source tree, the FLTK peers, a
# private Xvfb found through -displayfd, the sides run in rotated turns,
# and their figures as medians and ratios.

# The library's programs are built in BUILD, or in build/bench-compare,
# configured here.
build=${BUILD:-build/bench-compare}

say() { echo "$(basename "$0"): $*" >&2; }

# bench_need TOOL:PACKAGE...: installs the packages of the missing tools
# when run as root (for the benchmarks only, never for the library).
bench_need() {
    sh scripts/install-deps.sh >&2 || exit 1
    need=""
    for tool in "$@"; do
        command -v "${tool%%:*}" >/dev/null 2>&1 || need="$need ${tool##*:}"
    done
    [ -n "$need" ] || return 0
    if [ "$(id -u)" -ne 0 ]; then
        say "missing:$need (run as root once to install them)"
        exit 1
    fi
    say "installing:$need"
    export DEBIAN_FRONTEND=noninteractive
    { apt-get update -q && apt-get install -y -q --no-install-recommends $need; } >/dev/null || exit 1
}

# bench_tmp NAME: makes $tmp; it goes, and the server with it, on exit.
bench_tmp() {
    tmp=$(mktemp -d "/tmp/ketrel_$1.XXXXXX")
    xvfb=""
    trap bench_cleanup EXIT
    trap 'exit 1' INT TERM
}
bench_cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}

# bench_build TARGET...: builds the library's benchmark programs in $build,
# configuring it first unless BUILD named a configured directory.
bench_build() {
    say "building"
    { { [ -n "${BUILD:-}" ] ||
        cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKETREL_TESTS=OFF; } &&
        cmake --build "$build" -j 3 --target "$@"; } >"$tmp/build.log" 2>&1 ||
        { cat "$tmp/build.log" >&2; exit 1; }
}

# bench_fltk NAME: bench/fltk/NAME.cxx built as $tmp/fltk_NAME.
bench_fltk() {
    g++ -O2 -std=c++17 $(fltk-config --cxxflags) "bench/fltk/$1.cxx" -o "$tmp/fltk_$1" \
        $(fltk-config --ldflags) -lX11 || exit 1
}

# bench_xvfb HEIGHT [tcp]: a private 1280 x HEIGHT server on a free display,
# without a reset between clients (which would make every start wait for
# it), listening on TCP as well with "tcp"; DISPLAY, and an empty HOME, for
# what runs next.
bench_xvfb() {
    listen="-nolisten tcp"
    [ "${2:-}" = tcp ] && listen="-listen tcp"
    fontpath=""
    for dir in misc 75dpi 100dpi; do
        [ -d "/usr/share/fonts/X11/$dir" ] && fontpath="$fontpath${fontpath:+,}/usr/share/fonts/X11/$dir"
    done
    Xvfb -displayfd 3 $listen -noreset -screen 0 "1280x${1}x24" ${fontpath:+-fp "$fontpath"} \
        3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb=$!
    i=0
    while [ ! -s "$tmp/display" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done
    [ -s "$tmp/display" ] || { say "Xvfb did not start"; exit 1; }
    export DISPLAY=":$(head -n 1 "$tmp/display")"
    mkdir "$tmp/home"
    export HOME="$tmp/home" USER="${USER:-$(id -un)}"
    gcc -O2 bench/driver/settle.c -o "$tmp/settle" -lX11 || exit 1
}

# bench_settle: waits until the server has freed the windows of every
# program that ran before (bench/driver/settle.c), so that no measured
# program pays for the teardown of the one before it.
bench_settle() {
    "$tmp/settle" 10 || say "the server still holds windows of an earlier program"
}

# bench_runs SIDE...: RUNS times (5 by default), each side's program, run by
# the script's function run_SIDE, its output kept in $tmp/SIDE.RUN.  Each
# run starts with the next side, so that none always runs first on a
# server and a machine the previous one has just warmed, and each side
# starts on a server that has freed the previous side's windows.
bench_runs() {
    echo "load average at the start $(cut -d ' ' -f 1-3 /proc/loadavg)" >"$tmp/load"
    for run in $(seq "${RUNS:-5}"); do
        say "run $run of ${RUNS:-5}: $*"
        for side in "$@"; do
            bench_settle
            "run_$side" >"$tmp/$side.$run" 2>/dev/null || say "$side failed in run $run"
        done
        lead=$1
        shift
        set -- "$@" "$lead"
    done
    echo "load average at the end $(cut -d ' ' -f 1-3 /proc/loadavg)" >>"$tmp/load"
}

# bench_show SIDE...: each side's output of the first run, as it printed
# it, and the load average around the runs.
bench_show() {
    for side in "$@"; do
        echo "== $side (run 1 of ${RUNS:-5})"
        cat "$tmp/$side.1"
    done
    cat "$tmp/load"
}

# figure SIDE PHASE COLUMN: the median over the runs of word COLUMN of the
# line SIDE printed for PHASE (its first word); "-" when no run has it.
figure() {
    for out in "$tmp/$1".[0-9]*; do
        [ -e "$out" ] || continue   # a side that did not run
        awk -v p="$2" -v c="$3" '$1 == p { print $c; exit }' "$out"
    done | awk '$1 != "-" && $1 != ""' | sort -g |
        awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : "-") }'
}

# ratio A B: A / B to two places, "-" when either is missing or B is 0.
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN {
        if (a == "" || a == "-" || b == "" || b == "-" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'
}

# per A N: A / N to three places, "-" when either is missing or N is 0.
per() {
    awk -v a="$1" -v n="$2" 'BEGIN {
        if (a == "" || a == "-" || n == "" || n == "-" || n + 0 == 0) print "-"; else printf "%.3f", a / n }'
}
