#!/usr/bin/env bash
# Measures what a cold build costs: a fresh Release build folder, ccache off,
# first the RUDO target alone, then everything else (tests, tools, benchmarks).
# Prints the CPU time (user + sys of every compiler and linker) and the wall
# time of each step and of the whole.
#
#   scripts/build_cost.sh [--cores N] [--jobs N] [--dir DIR] [--keep] [--rudo-only] [-- extra cmake args]
#
# --cores N   pins the build to the first N cores (taskset) and runs N jobs;
#             without it the build uses every core.
# --jobs N    runs N jobs without pinning (on a machine shared with other work).
# --dir DIR   the build folder (default: a new folder under /tmp); it must not exist.
# --keep      keeps the build folder afterwards.
# --rudo-only stops after the RUDO target.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cores=""
jobs_arg=""
dir=""
keep=0
rudo_only=0
extra=()
while [ $# -gt 0 ]; do
    case "$1" in
        --cores) cores="$2"; shift 2 ;;
        --jobs) jobs_arg="$2"; shift 2 ;;
        --dir) dir="$2"; shift 2 ;;
        --keep) keep=1; shift ;;
        --rudo-only) rudo_only=1; shift ;;
        --) shift; extra=("$@"); break ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

if [ -z "$dir" ]; then
    dir="$(mktemp -d /tmp/rudo-build-cost.XXXXXX)"
    rmdir "$dir"
fi
if [ -e "$dir" ]; then
    echo "$dir already exists: the measurement needs a fresh folder" >&2
    exit 2
fi
if [ "$keep" -eq 0 ]; then
    trap 'rm -rf "$dir"' EXIT
fi

pin=()
jobs="$(nproc)"
if [ -n "$cores" ]; then
    pin=(taskset -c "0-$((cores - 1))")
    jobs="$cores"
fi
[ -n "$jobs_arg" ] && jobs="$jobs_arg"
export CCACHE_DISABLE=1

# measure LABEL LOG COMMAND...: runs the command with its output in LOG and
# prints its wall time and the CPU time of it and its children.
measure() {
    local label="$1" log="$2"; shift 2
    local out
    out="$(mktemp)"
    local TIMEFORMAT='%R %U %S'
    { time "$@" >"$log" 2>>"$dir/build-errors.log"; } 2>"$out" || {
        tail -n 40 "$log" >&2; echo "$label: the build failed" >&2; exit 1; }
    awk -v label="$label" '{ printf "%-12s wall %7.1f min   cpu %7.1f min (user %.1f + sys %.1f)\n",
        label, $1 / 60, ($2 + $3) / 60, $2 / 60, $3 / 60 }' "$out" | tee -a "$dir/cost.txt"
    cat "$out" >>"$dir/cost.raw"
    rm -f "$out"
}

echo "build folder: $dir, $jobs jobs${cores:+, pinned to $cores cores}, ccache off"
mkdir -p "$dir"
"${pin[@]}" cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${extra[@]}" >/dev/null
# The compiler warnings in the given build logs (the build keeps them at zero).
warnings() {
    echo "warnings: $(cat "$@" | grep -c 'warning:' || true)" | tee -a "$dir/cost.txt"
}

measure "RUDO" "$dir/build-rudo.log" "${pin[@]}" cmake --build "$dir" --target RUDO -j "$jobs"
if [ "$rudo_only" -eq 1 ]; then
    warnings "$dir/build-rudo.log"
    exit 0
fi
measure "the rest" "$dir/build-rest.log" "${pin[@]}" cmake --build "$dir" -j "$jobs"
awk '{ w += $1; u += $2; s += $3 }
     END { printf "%-12s wall %7.1f min   cpu %7.1f min (user %.1f + sys %.1f)\n",
           "everything", w / 60, (u + s) / 60, u / 60, s / 60 }' "$dir/cost.raw" | tee -a "$dir/cost.txt"
warnings "$dir/build-rudo.log" "$dir/build-rest.log"
