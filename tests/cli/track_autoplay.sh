#!/usr/bin/env bash
# velorin-track autoplay: a headless game plays one song with the autopilot
# and prints its results; a file that is no song is an error.
set -u
tool="$1/velorin-track"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$tool" autoplay tests/fixtures/game/autopilot.track 2>"$work/err") ||
  fail "status $?: $(cat "$work/err")"
for key in title perfect great good miss 'max combo' score rank failed; do
  printf '%s\n' "$out" | grep -q "^$key " || fail "no '$key' line in:
$out"
done
[ "$(printf '%s\n' "$out" | head -1)" = "title Autopilot Etude" ] || fail "title: $out"
printf '%s\n' "$out" | grep -qx 'failed no' || fail "failed: $out"
# The autopilot leaves every 23rd note unplayed, so a lanes run has misses.
miss=$(printf '%s\n' "$out" | sed -n 's/^miss //p')
[ "$miss" -gt 0 ] || fail "misses: $out"
# Every note is judged once: the counts add up to the chart's notes.
notes=$("$tool" chart tests/fixtures/game/autopilot.track | sed -n 's/^notes //p')
sum=$(printf '%s\n' "$out" | awk '/^(perfect|great|good|miss) /{s+=$2} END{print s}')
[ "$sum" = "$notes" ] || fail "judged $sum of $notes notes"

# The same song on the piano, harder.
piano=$("$tool" autoplay tests/fixtures/game/autopilot.track --mode piano --difficulty hard 2>"$work/err") ||
  fail "piano status $?: $(cat "$work/err")"
printf '%s\n' "$piano" | grep -qx 'failed no' || fail "piano: $piano"

echo 'not a song' >"$work/notes.txt"
if "$tool" autoplay "$work/notes.txt" >"$work/out" 2>"$work/err"; then fail "a text file played"; fi
grep -qx "$work/notes.txt: not a song file (.track, .mid/.midi, .ogg/.mp3/.wav/.flac)" "$work/err" ||
  fail "error line: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "output for a bad file: $(cat "$work/out")"
echo ok
