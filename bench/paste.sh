#!/bin/sh
# Pastes of 10 KB, 100 KB and 1 MB that xclip offers, into a one-line input
# and into a text box on a private Xvfb (bench/paste.cpp): milliseconds per
# paste and per megabyte, which should stay the same across the sizes, and
# the time per cursor key in the input that holds the megabyte.
#
#   sh bench/paste.sh [RUNS]        BUILD=build/bench-compare by default
#
# Builds outside the source tree and is no part of the build or of the tests.
set -u
cd "$(dirname "$0")/.."
. bench/common.sh
bench_tmp paste
bench_build bench_paste
bench_xvfb 1024

timeout 900 "$build/bench/bench_paste" "$@" 2>&1 || say "run failed"
