#!/usr/bin/env bash
# Builds Stock and runs the whole test suite headless: the tests, the tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded run of every fuzz target.
# ./test.sh --quick runs the plain tests only.
set -euo pipefail
STOCK_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$STOCK_SOURCE/tools/packages.sh"

quick=false
[ "${1:-}" = "--quick" ] && quick=true

ensure_packages "${STOCK_BUILD_PACKAGES[@]}" "${STOCK_TEST_PACKAGES[@]}"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== tests"
configure_and_build "$STOCK_SOURCE/build" all -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$STOCK_SOURCE/build" --output-on-failure --parallel "$jobs"
$quick && exit 0

echo "== benchmark (a small run, to keep it building and running; its ratios are not checked)"
bench=$(mktemp -d)
trap 'rm -rf "$bench"' EXIT
(cd "$bench" && "$STOCK_SOURCE/build/bin/stock-bench" --records 20000)
(cd "$bench" && "$STOCK_SOURCE/build/bin/stock-bench" --records 20000 --data random)

echo "== the Debian package"
"$STOCK_SOURCE/tools/check-package.sh"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$STOCK_SOURCE/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
configure_and_build "$STOCK_SOURCE/build-sanitize" all -DCMAKE_BUILD_TYPE=Debug -DSTOCK_SANITIZE=ON
ctest --test-dir "$STOCK_SOURCE/build-sanitize" --output-on-failure --parallel "$jobs"

echo "== fuzzing"
CC=clang CXX=clang++ cmake -S "$STOCK_SOURCE" -B "$STOCK_SOURCE/build-fuzz" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTOCK_FUZZ=ON
cmake --build "$STOCK_SOURCE/build-fuzz" --target fuzz_targets --parallel
"$STOCK_SOURCE/tools/run-fuzzers.sh" "$STOCK_SOURCE/build-fuzz/bin" "$STOCK_SOURCE/tests/fuzz/corpus" \
    "${STOCK_FUZZ_SECONDS:-30}"
