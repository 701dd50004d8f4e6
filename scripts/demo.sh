#!/bin/sh
# Builds libketrel and runs the demo program.  Without a DISPLAY it starts
# a private Xvfb for the demo and saves a screenshot of the demo's window.
# Installs the Debian packages it needs first.
set -eu
cd "$(dirname "$0")/.."

sh scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" --target ketrel_demo

demo=build/release/examples/ketrel_demo
shot=$(pwd)/build/demo.png

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; true; }
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    numberfile=$(mktemp /tmp/ketrel_demo.XXXXXX)
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$numberfile" >/dev/null 2>&1 &
    xvfb_pid=$!
    i=0
    while [ ! -s "$numberfile" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
    number=$(head -n 1 "$numberfile")
    rm -f "$numberfile"
    [ -n "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$number"
    echo "started Xvfb on $DISPLAY"
    headless=1
else
    headless=0
fi

"$demo" &
demo_pid=$!

# Wait for the demo's window (class "Ketrel"), or for the demo to finish.
window=""
i=0
while [ $i -lt 100 ] && kill -0 "$demo_pid" 2>/dev/null; do
    window=$(xdotool search --classname "Ketrel" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
    i=$((i + 1))
done

if [ -n "$window" ] && [ "$headless" = 1 ]; then
    # Let the demo draw its window before it is photographed.
    sleep 0.5
    xwd -id "$window" -silent | convert xwd:- "$shot"
    echo "screenshot of the demo: $shot"
    kill "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
    exit 0
fi
wait "$demo_pid"
