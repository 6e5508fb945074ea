#!/usr/bin/env bash
# velorin-track onsets: the analysis of a recording in the cache file's text,
# served from the cache on the second run; bad input gives one line on
# standard error and status 1.
# Usage: track_onsets.sh <build dir>
set -u
tool="$1/velorin-track"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Four notes half a second apart, rendered into a recording. A note already
# sounding in the first frame has no earlier frame to rise from, so the first
# one starts at 0.5 s.
cat >"$work/notes.track" <<'TRACK'
# Songs
## main
tempo 120
length 6
layer Lead

# Layers
## Lead
sine 1 -9 0.6
sine 2 0 0.6
sine 3 3 0.6
sine 4 7 0.6
TRACK
"$tool" render "$work/notes.track" -o "$work/notes.wav" 2>/dev/null || fail "render the recording"

"$tool" onsets "$work/notes.wav" >"$work/plain" 2>"$work/err" || fail "onsets: status $? $(cat "$work/err")"
grep -Eq '^onsets: analysed in [0-9]+ ms$' "$work/err" || fail "plain run stderr: $(cat "$work/err")"
[ "$(sed -n 1p "$work/plain")" = "onsets 1" ] || fail "first line: $(head -1 "$work/plain")"
[ "$(sed -n 2p "$work/plain")" = "length 3" ] || fail "length line: $(sed -n 2p "$work/plain")"
# Each note gives one strong onset within 25 ms before its start, at its pitch.
for note in "0.5 -9" "1 0" "1.5 3" "2 7"; do
    set -- $note
    awk -v at="$1" -v pitch="$2" 'NR > 2 && $1 <= at && $1 > at - 0.025 && $2 > pitch - 1 && $2 < pitch + 1 \
        { found = 1 } END { exit !found }' "$work/plain" || fail "no onset for the note at $1 s: $(cat "$work/plain")"
done
awk 'NR > 2 && NF != 3 { exit 1 }' "$work/plain" || fail "onset lines: $(cat "$work/plain")"

# With a cache folder: the first run analyses and writes the cache file, the
# second is served from it, and both print what the cache file holds.
"$tool" onsets "$work/notes.wav" --cache "$work/cache" >"$work/first" 2>"$work/err" || fail "first cached run"
grep -Eq '^onsets: analysed in [0-9]+ ms$' "$work/err" || fail "first cached run stderr: $(cat "$work/err")"
"$tool" onsets --cache "$work/cache" "$work/notes.wav" >"$work/second" 2>"$work/err" || fail "second cached run"
[ "$(cat "$work/err")" = "onsets: from cache" ] || fail "second cached run stderr: $(cat "$work/err")"
cmp -s "$work/plain" "$work/first" && cmp -s "$work/first" "$work/second" || fail "runs disagree"
[ "$(ls "$work/cache" | wc -l)" = 1 ] || fail "cache folder: $(ls "$work/cache")"
cached=$(ls "$work/cache"/notes.wav-*-*.onsets) || fail "cache file name: $(ls "$work/cache")"
cmp -s "$cached" "$work/first" || fail "the cache file differs from the printed text"

# A cache file of another version is analysed afresh and rewritten.
printf 'onsets 2\nlength 3\n' >"$cached"
"$tool" onsets "$work/notes.wav" --cache "$work/cache" >"$work/third" 2>"$work/err" || fail "third run"
grep -Eq '^onsets: analysed in [0-9]+ ms$' "$work/err" || fail "outdated cache stderr: $(cat "$work/err")"
cmp -s "$cached" "$work/first" || fail "outdated cache file not rewritten: $(head -2 "$cached")"

# A wide gap merges the notes half a second apart.
"$tool" onsets "$work/notes.wav" --min-gap 0.6 >"$work/wide" 2>/dev/null || fail "--min-gap run"
[ "$(($(wc -l <"$work/wide") - 2))" -lt "$(($(wc -l <"$work/plain") - 2))" ] || fail "--min-gap merged nothing"

expect_error() {  # expect_error NAME EXPECTED-LINE-PATTERN ARGS...
    local name="$1" pattern="$2"
    shift 2
    "$tool" onsets "$@" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" = 1 ] || fail "$name: status $status"
    [ "$(wc -l <"$work/err")" = 1 ] && grep -Eq "$pattern" "$work/err" || fail "$name: stderr $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$name wrote to stdout: $(cat "$work/out")"
}
printf 'not a recording\n' >"$work/text.ogg"
: >"$work/empty.wav"
expect_error "text renamed" "^$work/text.ogg: ." "$work/text.ogg"
expect_error "empty file" "^$work/empty.wav: ." "$work/empty.wav"
expect_error "missing file" "^$work/missing.mp3: ." "$work/missing.mp3"
expect_error "gap with cache" "^velorin-track onsets: .*--cache" "$work/notes.wav" --min-gap 0.3 --cache "$work/cache"
expect_error "negative gap" "." "$work/notes.wav" --min-gap -1
expect_error "no file" "^velorin-track onsets: " --cache "$work/cache"
[ ! -e "$work/cache/text.ogg"* ] || fail "a failed analysis was cached"

"$tool" onsets --help >"$work/out" || fail "--help status"
grep -q "Usage: velorin-track onsets" "$work/out" || fail "--help text: $(cat "$work/out")"
exit 0
