#!/usr/bin/env bash
# Times a second start of RUDO to its first screen, and its resident memory
# then, against a bare Qt Widgets window (tools/startup_bare_window), in turns
# under Xvfb, and prints the medians and the ratios.
#
#   scripts/startup_cost.sh [--runs N] [--display :N] [--build DIR] [--rudo PATH]
#
# --runs N      turns, each one start of the bare window and one of RUDO (default 7)
# --display :N  the display for the Xvfb this script starts (default :99; must be free)
# --build DIR   the build folder holding runner/RUDO and
#               tools/startup_bare_window/startup_bare_window (default: build/)
# --rudo PATH   a RUDO program to time in place of DIR/runner/RUDO (e.g. an older build)
#
# How a start is timed: both programs read RUDO_STARTUP_PROBE, the launch time
# in nanoseconds since the epoch; once their first screen has been painted they
# print "startup_ms=<since launch> rss_kb=<VmRSS>" and quit (runner/startup_probe.h).
# For RUDO the first screen is the one shown after start-up succeeded.
# RUDO runs in a fresh HOME; its first start there (which creates the data
# folder) is not counted, so every counted start is a second start. The turns
# alternate which program starts first. Goal: RUDO within 2x the bare window's
# time and 2.5x its memory.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=7
display=":99"
build="$ROOT/build"
rudo=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs="$2"; shift 2 ;;
        --display) display="$2"; shift 2 ;;
        --build) build="$2"; shift 2 ;;
        --rudo) rudo="$2"; shift 2 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
rudo="${rudo:-$build/runner/RUDO}"
bare="$build/tools/startup_bare_window/startup_bare_window"
for p in "$rudo" "$bare"; do
    [ -x "$p" ] || { echo "missing program: $p (build the RUDO and startup_bare_window targets)" >&2; exit 2; }
done

work="$(mktemp -d /tmp/rudo-startup.XXXXXX)"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start on $display:" >&2; cat "$work/xvfb.log" >&2; exit 1; }

mkdir -p "$work/home"
# One timed start: prints "<ms> <kB>".
start() {
    local out
    out=$(env -i PATH="$PATH" HOME="$work/home" DISPLAY="$display" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
        RUDO_STARTUP_PROBE="$(date +%s%N)" timeout 120 "$1" 2>"$work/stderr" || true)
    if [[ "$out" =~ startup_ms=([0-9.]+)\ rss_kb=([0-9]+) ]]; then
        echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
    else
        echo "$1 did not report its first screen; its last messages:" >&2
        tail -n 20 "$work/stderr" >&2
        exit 1
    fi
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "RUDO: $rudo"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
start "$rudo" >/dev/null # the first start, not counted
: >"$work/bare" && : >"$work/rudo"
for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then order="bare rudo"; else order="rudo bare"; fi
    line="turn $i:"
    for who in $order; do
        if [ "$who" = bare ]; then r=$(start "$bare"); else r=$(start "$rudo"); fi
        echo "$r" >>"$work/$who"
        line="$line $who ${r% *} ms ${r#* } kB;"
    done
    echo "$line"
done

bare_ms=$(cut -d' ' -f1 "$work/bare" | median)
bare_kb=$(cut -d' ' -f2 "$work/bare" | median)
rudo_ms=$(cut -d' ' -f1 "$work/rudo" | median)
rudo_kb=$(cut -d' ' -f2 "$work/rudo" | median)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v bm="$bare_ms" -v bk="$bare_kb" -v rm="$rudo_ms" -v rk="$rudo_kb" -v n="$runs" 'BEGIN {
    printf "medians of %d: bare window %.0f ms, %.1f MB; RUDO %.0f ms, %.1f MB\n", n, bm, bk / 1024, rm, rk / 1024
    printf "RUDO / bare window: time %.2fx (goal <= 2), memory %.2fx (goal <= 2.5)\n", rm / bm, rk / bk
}'
