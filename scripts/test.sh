#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: a plain
# build, a second one with AddressSanitizer and UndefinedBehaviorSanitizer,
# and the Windows flavour under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cmake --workflow --preset test
cmake --workflow --preset sanitize

if [ -f scripts/test-windows.sh ]; then
    bash scripts/test-windows.sh
fi
