# Sourced by the benchmark scripts, from the top of the source tree and
# with `say` defined: the peers' packages, a temporary directory removed
# on exit, the library's benchmark programs built outside the source tree,
# the FLTK peers, and a private Xvfb found through -displayfd.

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
# configuring it first unless $configure is false.
bench_build() {
    say "building"
    { { [ "${configure:-true}" = false ] ||
        cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKETREL_TESTS=OFF; } &&
        cmake --build "$build" -j 3 --target "$@"; } >"$tmp/build.log" 2>&1 ||
        { cat "$tmp/build.log" >&2; exit 1; }
}

# bench_fltk NAME: bench/fltk/NAME.cxx built as $tmp/fltk_NAME.
bench_fltk() {
    g++ -O2 -std=c++17 $(fltk-config --cxxflags) "bench/fltk/$1.cxx" -o "$tmp/fltk_$1" \
        $(fltk-config --ldflags) -lX11 || exit 1
}

# bench_xvfb HEIGHT: a private 1280 x HEIGHT server on a free display,
# without a reset between clients (which would make every start wait for
# it); DISPLAY, and an empty HOME, for what runs next.
bench_xvfb() {
    fontpath=""
    for dir in misc 75dpi 100dpi; do
        [ -d "/usr/share/fonts/X11/$dir" ] && fontpath="$fontpath${fontpath:+,}/usr/share/fonts/X11/$dir"
    done
    Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "1280x${1}x24" ${fontpath:+-fp "$fontpath"} \
        3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb=$!
    i=0
    while [ ! -s "$tmp/display" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done
    [ -s "$tmp/display" ] || { say "Xvfb did not start"; exit 1; }
    export DISPLAY=":$(head -n 1 "$tmp/display")"
    mkdir "$tmp/home"
    export HOME="$tmp/home" USER="${USER:-$(id -un)}"
}
