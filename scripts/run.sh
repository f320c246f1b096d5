#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

ensure_packages "${BUILD_PACKAGES[@]}"
cmake --preset release
cmake --build --preset release
exec build/release/app/qt/rq4700-teste "$@"
