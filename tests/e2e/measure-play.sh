#!/usr/bin/env bash
# Measures the play loop: the demo scene full screen at 1920x1080 under an Xvfb of
# its own, for each way of presenting frames; prints frames per second and the
# process's CPU use over the measured seconds. Not a test: nothing is asserted.
# Usage: tests/e2e/measure-play.sh BIN_DIR [SECONDS]   (the demo's media fetched)
set -euo pipefail
BIN=$(cd "$1" && pwd)
SECONDS_MEASURED=${2:-20}
cd "$(dirname "$0")/../.."
WORK=$(mktemp -d /tmp/lumora-measure.XXXXXX)
XVFB=
trap '[ -n "$XVFB" ] && kill "$XVFB"; rm -rf "$WORK"' EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$WORK/display" 2>/dev/null &
XVFB=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$WORK/display")" XDG_RUNTIME_DIR="$WORK/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$BIN/lumora-pack" build scenes/demo/scene.ini -o "$WORK/Lake.scr" --engine "$BIN/lumora" >/dev/null 2>&1
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }  # user + system, in clock ticks
hz=$(getconf CLK_TCK)
for present in auto surface texture; do
  LUMORA_STATS=1 LUMORA_PRESENT=$present "$WORK/Lake.scr" /s 2>"$WORK/stats" &
  pid=$!
  sleep 3  # set-up done, running
  t0=$(ticks $pid); w0=$(date +%s%N)
  sleep "$SECONDS_MEASURED"
  t1=$(ticks $pid); w1=$(date +%s%N)
  kill -TERM $pid
  wait $pid
  wall_ms=$(((w1 - w0) / 1000000))
  cpu_ms=$(((t1 - t0) * 1000 / hz))
  frames=$(cat "$WORK/stats")
  echo "$present: CPU $cpu_ms ms in $wall_ms ms ($((cpu_ms * 1000 / wall_ms / 10)).$((cpu_ms * 1000 / wall_ms % 10))% of a core); $frames"
done
