#!/usr/bin/env bash
# Shared by format.sh and check_format.sh: the formatter and the files it covers. Source it.
RUDO_CLANG_FORMAT="${RUDO_CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}"
if [ -z "$RUDO_CLANG_FORMAT" ]; then
    echo "clang-format is not installed (Debian package clang-format)." >&2
    exit 1
fi

# Every tracked C++ source the format covers, NUL-separated. Sources a tool
# generates stay as the tool writes them (a test compares them with its output).
rudo_format_files() {
    git -C "$ROOT" ls-files -z -- 'app/*.cpp' 'app/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
        'tools/*.cpp' 'tools/*.h' 'runner/*.cpp' 'runner/*.h' \
        ':!app/calculators/who_weight_for_age_table.cpp'
}
