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

# Names and titles from files are written with their control characters as
# escapes: every row keeps exactly seven fields, no row is split, and nothing
# reaches the terminal as an escape sequence.
odd="$work/odd"
mkdir -p "$odd/music"
esc=$(printf '\033')
printf '%s' "$song" | sed "s/title Morning/title ${esc}[31mRed\\\\Title/" >"$odd/music/tab$(printf '\t')name.track"
printf '%s' "$song" >"$odd/music/line$(printf '\nbreak').track"
printf '%s' "$song" >"$odd/music/cr$(printf '\r')return.track"
printf '%s' "$song" >"$odd/music/esc${esc}[31m.track"
printf '%s' "$song" | sed 's/tempo 120/tempo fast/' >"$odd/music/bad"$'\n'"name.track"
out=$("$tool" songs --assets "$odd" 2>"$work/err") || fail "odd names: status $?: $(cat "$work/err")"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 4 ] || fail "odd names: not four rows:
$out"
printf '%s\n' "$out" | awk -F'\t' 'NF != 7 { bad = 1 } END { exit bad }' || fail "a row without exactly 7 fields:
$out"
case "$out" in *"$esc"*|*$'\r'*) fail "a control character reached the output";; esac
printf '%s\n' "$out" | grep -qxF "$(printf 'tab\\tname.track\t\\x1b[31mRed\\\\Title\tPiano\tassets\ttrack\t3\t2.000')" ||
  fail "tab and escape row: $out"
printf '%s\n' "$out" | grep -q '^line\\nbreak\.track	' || fail "line break row: $out"
printf '%s\n' "$out" | grep -q '^cr\\rreturn\.track	' || fail "carriage return row: $out"
printf '%s\n' "$out" | grep -q '^esc\\x1b\[31m\.track	' || fail "escape row: $out"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "the skip line of a name with a line break was split: $(cat "$work/err")"
grep -qF "Skipping $odd/music/bad\\nname.track: " "$work/err" || fail "skip line: $(cat "$work/err")"
echo ok
