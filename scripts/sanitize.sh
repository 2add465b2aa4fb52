#!/usr/bin/env bash
# Builds RUDO and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of their own and runs the whole suite. Not part of CI: it
# builds everything a second time. Any sanitizer report fails its test.
#
#   scripts/sanitize.sh [--dir DIR] [-j N] [--build-only | --test-only] [-- extra ctest args]
#
# --dir DIR     the build folder (default: build-asan in the checkout)
# -j N          build jobs and parallel tests (default: every core)
# --build-only  builds without running the tests
# --test-only   runs the tests of the last build without building
# The ctest log of the run is DIR/sanitize-ctest.log.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$ROOT/build-asan"
jobs="$(nproc)"
build_only=0
test_only=0
ctest_args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --dir) dir="$2"; shift 2 ;;
        -j) jobs="$2"; shift 2 ;;
        -j*) jobs="${1#-j}"; shift ;;
        --build-only) build_only=1; shift ;;
        --test-only) test_only=1; shift ;;
        --) shift; ctest_args=("$@"); break ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

# The build uses ccache by itself when it is installed (see CMakeLists.txt).
if [ "$test_only" -eq 0 ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUDO_SANITIZE=ON \
        -DRUDO_BUILD_BENCH=OFF >/dev/null
    start=$SECONDS
    cmake --build "$dir" -j "$jobs" >"$dir/sanitize-build.log" 2>&1 || {
        tail -n 40 "$dir/sanitize-build.log"; echo "sanitizer build failed" >&2; exit 1; }
    echo "build: $((SECONDS - start)) s, warnings: $(grep -c 'warning:' "$dir/sanitize-build.log" || true)"
fi
[ "$build_only" -eq 1 ] && exit 0

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/sanitize-lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$ROOT/scripts/sanitize-ubsan.supp"
export QT_QPA_PLATFORM=offscreen

cd "$dir"
status=0
ctest --output-on-failure -j "$jobs" "${ctest_args[@]}" >sanitize-ctest.log 2>&1 || status=$?
grep -E '^[0-9]+% tests passed|^Total Test time' sanitize-ctest.log || true
sed -n '/The following tests FAILED/,$p' sanitize-ctest.log
reports=$(grep -cE '^==[0-9]+==ERROR: |runtime error: ' sanitize-ctest.log || true)
echo "sanitizer reports: $reports (details in $dir/sanitize-ctest.log)"
exit "$status"
