#!/usr/bin/env bash
# velorin-track songs: the library as the game builds it, one tab-separated
# line per song; skipped files reported on standard error.
set -u
tool="$1/velorin-track"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/assets/music" "$work/save/songs" "$work/extra"
song='# Meta
title Morning
## Tags
piano-mode

# Songs
## main
tempo 120
layer Lead

# Layers
## Lead
sine 0 0 1
sine 1 4 1
sine 2 7 2
'
printf '%s' "$song" >"$work/assets/music/morning.track"
printf '%s' "$song" >"$work/save/songs/morning.track"
printf '%s' "$song" | sed 's/title Morning/title Evening/; /piano-mode/d; /## Tags/d' >"$work/extra/evening.track"
echo 'not a song' >"$work/extra/readme.txt"

out=$("$tool" songs --assets "$work/assets" --save-dir "$work/save" --songs "$work/extra" 2>"$work/err") ||
  fail "status $?: $(cat "$work/err")"
expected=$(printf 'morning.track\tMorning\tPiano\tassets\ttrack\t3\t2.000\nevening.track\tEvening\tLanes\textra\ttrack\t3\t2.000')
[ "$out" = "$expected" ] || fail "listing: got
$out"
grep -qx "Skipping $work/save/songs/morning.track: a song named morning.track is already listed" "$work/err" ||
  fail "skip line: $(cat "$work/err")"
echo ok
