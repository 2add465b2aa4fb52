#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: installs the missing Debian packages of
# deps/debian-packages.txt and configures the build tree. Source it, do not run it.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${RUDO_BUILD_DIR:-$ROOT/build}"

rudo_install_packages() {
    local wanted missing=() pkg
    wanted=$(grep -v -E '^\s*(#|$)' "$ROOT/deps/debian-packages.txt")
    for pkg in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Eksik paketler kuruluyor: ${missing[*]}"
    local SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
}

# The build uses ccache by itself when it is installed (see CMakeLists.txt).
# With CI set (.ci/run sets it) every compiler warning is an error, and the
# build tree is configured on every run so that an existing one gets the flag.
rudo_configure() {
    local ci=()
    if [ -n "${CI:-}" ]; then
        ci=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
    fi
    if [ ! -f "$BUILD_DIR/build.ninja" ] || [ ${#ci[@]} -gt 0 ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "${ci[@]}" "$@"
    fi
}
