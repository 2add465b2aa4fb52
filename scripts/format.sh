#!/usr/bin/env bash
# Formats the C++ sources with the project's .clang-format (Debian 12's clang-format 14).
# With no argument: every tracked .cpp and .h under app/, tests/, bench/, tools/ and runner/;
# otherwise only the files named.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/format_files.sh"
cd "$ROOT"
if [ $# -gt 0 ]; then
    "$RUDO_CLANG_FORMAT" -i "$@"
else
    rudo_format_files | xargs -0 -r -P "$(nproc)" -n 50 "$RUDO_CLANG_FORMAT" -i
fi
