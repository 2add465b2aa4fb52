#!/usr/bin/env bash
# Starts the host program offscreen with a fresh home, checks it is still running
# after start-up, asks it to stop and expects a clean exit.
set -u
bin="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" "$bin" &
pid=$!
sleep 4
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"; echo "RUDO exited during start-up (code $?)"; exit 1
fi
kill -TERM "$pid"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "RUDO did not quit after SIGTERM"; kill -KILL "$pid"; exit 1
fi
wait "$pid"; code=$?
[ "$code" -eq 0 ] || { echo "RUDO exited with code $code"; exit 1; }
echo "RUDO started and quit cleanly"
