#!/usr/bin/env bash
# Installs what is missing, builds RUDO (Release) and starts it.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
rudo_install_packages
rudo_configure
cmake --build "$BUILD_DIR" --target RUDO
exec "$BUILD_DIR/runner/RUDO" "$@"
