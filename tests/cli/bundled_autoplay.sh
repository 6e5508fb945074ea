#!/usr/bin/env bash
# The autopilot finishes every bundled song without a failed run. Until
# velorin-track can run the game headless this test reports itself skipped
# (status 77).
set -u
tool="$1/velorin-track"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! "$tool" autoplay --help >/dev/null 2>&1; then
  echo "velorin-track autoplay is not available: skipped"
  exit 77
fi
for song in assets/music/*.track; do
  "$tool" autoplay "$song" >"$work/run" 2>"$work/err" || fail "autoplay $song: $(cat "$work/err")"
  grep -qx 'failed no' "$work/run" || fail "the autopilot failed $song: $(tr '\n' ' ' <"$work/run")"
  grep -q '^title ' "$work/run" || fail "no title line for $song: $(tr '\n' ' ' <"$work/run")"
done
echo ok
