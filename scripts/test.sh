#!/bin/sh
# Builds libketrel in both configurations (optimised, and with Address- and
# UndefinedBehaviorSanitizer) and runs the whole test suite in each.
# Installs the Debian packages it needs first.
set -eu
cd "$(dirname "$0")/.."

sh scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
status=0
for config in release asan; do
    dir=build/$config
    if [ "$config" = asan ]; then
        flags="-DCMAKE_BUILD_TYPE=Debug -DKETREL_SANITIZE=ON"
    else
        flags="-DCMAKE_BUILD_TYPE=Release"
    fi
    echo "== $config: configure and build"
    # shellcheck disable=SC2086
    cmake -S . -B "$dir" $flags >/dev/null
    cmake --build "$dir" -j "$jobs"
    echo "== $config: tests"
    if ! (cd "$dir" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
          UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
          ctest -j "$jobs" --output-on-failure); then
        status=1
    fi
done
exit $status
