#!/bin/sh
# The font chooser reading 3,000 and 60,000 font names on a private Xvfb
# (bench/font_names.cpp): the time to create it, the time of the ticks that
# read the names, per 1,000 names (flat when the reading is linear), and the
# longest tick.
#
#   sh bench/font_names.sh [NAMES...]   BUILD=build/bench-compare by default
#
# Builds outside the source tree and is no part of the build or of the tests.
set -u
cd "$(dirname "$0")/.."
. bench/common.sh
bench_tmp font_names
bench_build bench_font_names
bench_xvfb 1024

timeout 900 "$build/bench/bench_font_names" "$@" 2>/dev/null || say "run failed"
