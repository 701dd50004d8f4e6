#!/bin/sh
# The functions on the marked rows (lv_remove, lv_forMarked, lv_moveUp,
# lv_moveDown) and an application's own loop of Remove, on a shown list of
# 10,000 and 100,000 rows with every second row marked, on a private Xvfb
# (bench/marked_rows.cpp): milliseconds per call, which should grow with
# the list and no faster.
#
#   sh bench/marked_rows.sh [SIZE...] [CASE...]   BUILD=build/bench-compare by default
#
# Builds outside the source tree and is no part of the build or of the tests.
set -u
cd "$(dirname "$0")/.."
. bench/common.sh
bench_tmp marked_rows
bench_build bench_marked_rows
bench_xvfb 1024

timeout 900 "$build/bench/bench_marked_rows" "$@" 2>/dev/null || say "run failed"
