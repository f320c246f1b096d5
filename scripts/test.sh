#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: a plain
# build, a second one with AddressSanitizer and UndefinedBehaviorSanitizer,
# and the Windows flavour under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

run_suite() {
    local folder=$1
    shift
    cmake -S . -B "$folder" "$@"
    cmake --build "$folder" -j "$JOBS"
    ctest --test-dir "$folder" -j "$JOBS" --timeout 300 --output-on-failure
}

run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRQ_BENCHMARKS=ON
run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DRQ_SANITIZE=ON

if [ -f scripts/test-windows.sh ]; then
    bash scripts/test-windows.sh
fi
