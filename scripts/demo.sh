#!/bin/sh
# Builds libketrel and runs the demo program.  Without a DISPLAY it starts
# a private Xvfb, lets the demo show each page of its gallery in turn and
# saves a screenshot of every page (build/demo/NN-page.png), taken once the
# demo says the page is drawn.  Installs the Debian packages it needs first.
set -eu
cd "$(dirname "$0")/.."

sh scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" --target ketrel_demo

demo=build/release/examples/ketrel_demo

if [ -n "${DISPLAY:-}" ]; then
    exec "$demo" "$@"
fi

shots=$(pwd)/build/demo
mkdir -p "$shots"
rm -f "$shots"/*.png
work=$(mktemp -d /tmp/ketrel_demo.XXXXXX)

xvfb_pid=""
demo_pid=""
cleanup() {
    [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
    true
}
trap cleanup EXIT

Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
i=0
while [ ! -s "$work/display" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
number=$(head -n 1 "$work/display")
[ -n "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
echo "started Xvfb on $DISPLAY"

# The demo tours its pages: for each it prints "shot NAME WINDOW" once the
# page is drawn and waits for a line before it shows the next one.  A demo
# that hangs is ended, so that the script always finishes.
mkfifo "$work/to_demo" "$work/from_demo"
timeout 300 "$demo" -tour "$@" <"$work/to_demo" >"$work/from_demo" &
demo_pid=$!
exec 4>"$work/to_demo" 5<"$work/from_demo"

taken=0
while IFS= read -r line <&5; do
    case $line in
    "shot "*)
        name=$(echo "$line" | cut -d' ' -f2)
        target=$(echo "$line" | cut -d' ' -f3)
        if [ "$target" = root ]; then
            # The screen without the empty root window around the windows.
            xwd -root -silent | convert xwd:- -trim +repage "$shots/$name.png"
        else
            xwd -id "$target" -silent | convert xwd:- "$shots/$name.png"
        fi
        echo "screenshot: $shots/$name.png"
        taken=$((taken + 1))
        echo next >&4
        ;;
    *)
        echo "demo: $line"
        ;;
    esac
done
exec 4>&- 5<&-

status=0
wait "$demo_pid" || status=$?
demo_pid=""
echo "$taken screenshots of the demo's pages in $shots"
exit "$status"
