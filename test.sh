#!/usr/bin/env bash
# Installs what is missing, builds RUDO with its tests and runs them all.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
rudo_install_packages
# CI also fails on a C++ source that is not formatted (scripts/format.sh fixes it).
if [ -n "${CI:-}" ]; then
    "$ROOT/scripts/check_format.sh"
fi
rudo_configure
cmake --build "$BUILD_DIR"
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
