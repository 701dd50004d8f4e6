#!/bin/sh
# Builds libketrel in both configurations (optimised, and with Address- and
# UndefinedBehaviorSanitizer) and runs the whole test suite in each; then,
# with ThreadSanitizer, the tests of what other threads may call.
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
# Only the few tests of threads are built here, without debugging
# information: this configuration compiles the library a third time.
echo "== thread: configure and build"
cmake -S . -B build/thread -DCMAKE_BUILD_TYPE=Release -DKETREL_SANITIZE=thread >/dev/null
cmake --build build/thread -j "$jobs" --target thread_checked_tests
echo "== thread: tests"
if ! (cd build/thread && ctest -j "$jobs" --output-on-failure); then
    status=1
fi
exit $status
