#!/bin/sh
# Takes the README's pictures of the port field's list and of an error box
# with its detail: the real window and the real lookup of the ports present,
# under umockdev-run with the tests' mocked devices (a USB serial adapter, a
# USB printer, a Bluetooth port, ...), on Qt's offscreen platform. Needs a
# build with the tests (bash scripts/test.sh makes build/test):
#
#   sh tests/app/qt/port-pictures.sh [BUILD_FOLDER]
#
# (default build/test; the pictures go to docs/port-list.png and
# docs/port-error.png)
set -eu
cd "$(dirname "$0")/../../.."
build=${1:-build/test}
mkdir -p docs
QT_QPA_PLATFORM=offscreen umockdev-run --device tests/support/fixtures/ports.umockdev -- \
    "$build/tests/app/qt/app_port_pictures" docs/port-list.png docs/port-error.png
echo docs/port-list.png docs/port-error.png
