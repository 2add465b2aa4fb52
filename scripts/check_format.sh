#!/usr/bin/env bash
# Fails when a C++ source is not formatted as .clang-format says, naming the files and
# the command that fixes them. CI runs it (test.sh with CI set).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/format_files.sh"
cd "$ROOT"
bad=$(rudo_format_files | xargs -0 -r -P "$(nproc)" -n 50 sh -c \
    'for f in "$@"; do "$0" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' "$RUDO_CLANG_FORMAT")
if [ -n "$bad" ]; then
    echo "These files are not formatted as .clang-format says:" >&2
    echo "$bad" | sed 's/^/  /' >&2
    echo "Fix them with: scripts/format.sh (all files) or scripts/format.sh FILE..." >&2
    exit 1
fi
echo "Formatting: every C++ source follows .clang-format."
