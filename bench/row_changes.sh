#!/bin/sh
# Row changes on a shown list and tree at 1,000, 10,000 and 100,000 rows on
# a private Xvfb (bench/row_changes.cpp): microseconds per change for each
# kind of change, which should stay the same across the sizes.
#
#   sh bench/row_changes.sh [SIZE...] [CASE...]   BUILD=build/bench-compare by default
#
# Builds outside the source tree and is no part of the build or of the tests.
set -u
cd "$(dirname "$0")/.."
. bench/common.sh
bench_tmp row_changes
bench_build bench_row_changes
bench_xvfb 1024

timeout 900 "$build/bench/bench_row_changes" "$@" 2>/dev/null || say "run failed"
