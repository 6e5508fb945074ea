#!/usr/bin/env bash
# The autopilot finishes every bundled song without a failed run.
set -u
tool="$1/velorin-track"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Each song in its own mode at the default difficulty, and on its densest chart.
for song in assets/music/*.track; do
  for options in "" "--difficulty hard"; do
    # shellcheck disable=SC2086
    "$tool" autoplay "$song" $options >"$work/run" 2>"$work/err" || fail "autoplay $song $options: $(cat "$work/err")"
    grep -qx 'failed no' "$work/run" || fail "the autopilot failed $song $options: $(tr '\n' ' ' <"$work/run")"
    grep -q '^title ' "$work/run" || fail "no title line for $song $options: $(tr '\n' ' ' <"$work/run")"
  done
done
echo ok
