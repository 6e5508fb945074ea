#!/usr/bin/env bash
# velorin-track fmt and midi: a track file written back in the standard
# layout, a MIDI file converted to a track that check loads, and the error
# lines of both.
# Usage: track_fmt_midi.sh <build dir>
set -u
tool="$1/velorin-track"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/messy.track" <<'TRACK'
@import std:drums
# Songs
## main
tempo 120 120
signature 4 4
layer Lead

# Layers
## Lead
volume 0.8
@pan -0.2   @effect lowpass 800
piano 4 7 1 volume 1
piano 0 0 1 glide 2 ease-out

# Tunings
## twelve
equal 12
TRACK

cat >"$work/expected.track" <<'TRACK'
@import std:drums

# Songs

## main
@tempo 120
@layer Lead

# Layers

## Lead
@volume 0.8 @pan -0.2 @effect lowpass 800
piano 0 0 1 glide 2 ease-out
piano 4 7 1

# Tunings

## twelve
equal 12
TRACK

"$tool" fmt "$work/messy.track" >"$work/out" 2>"$work/err" || fail "fmt: status $? ($(cat "$work/err"))"
cmp -s "$work/out" "$work/expected.track" || fail "fmt output:
$(diff "$work/expected.track" "$work/out")"
"$tool" fmt "$work/out" >"$work/again" || fail "fmt of its own output"
cmp -s "$work/out" "$work/again" || fail "fmt is not stable on its own output"

# An import that does not exist is not loaded by fmt.
printf '@import missing.track\n# Layers\n## A\nsine 0 0 1\n' >"$work/imports.track"
"$tool" fmt "$work/imports.track" >"$work/out" 2>"$work/err" || fail "fmt with a missing import: $(cat "$work/err")"
grep -qx '@import missing.track' "$work/out" || fail "fmt dropped the import line"

printf '# Layers\n## A\nsine 0 zero 1\n' >"$work/bad.track"
"$tool" fmt "$work/bad.track" >"$work/out" 2>"$work/err" && fail "fmt of a bad file succeeded"
[ "$(cat "$work/err")" = "$work/bad.track: line 3: line 1: invalid number for pitch: 'zero'" ] ||
    fail "fmt error line: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "fmt of a bad file wrote output"

"$tool" fmt "$work/none.track" >"$work/out" 2>"$work/err" && fail "fmt of a missing file succeeded"
case "$(cat "$work/err")" in
"$work/none.track: No such file or directory") ;;
*) fail "fmt missing file: $(cat "$work/err")" ;;
esac

# One note: key 69 for a quarter note at 480 ticks per quarter, velocity 127.
printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\20\0\300\0\0\220E\177\203\140\200E\100\0\377\057\0' >"$work/one.mid"
"$tool" midi "$work/one.mid" >"$work/out" 2>"$work/err" || fail "midi: status $? ($(cat "$work/err"))"
cat >"$work/expected.track" <<'TRACK'
@import std:instruments

# Songs

## midi_track
@tempo 120
@layer Track 1

# Layers

## Track 1
piano 0 0 1
TRACK
cmp -s "$work/out" "$work/expected.track" || fail "midi output:
$(diff "$work/expected.track" "$work/out")"

"$tool" midi "$work/one.mid" -o "$work/sub/one.track" >"$work/out" 2>"$work/err" || fail "midi -o: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "midi -o also wrote to standard output"
cmp -s "$work/sub/one.track" "$work/expected.track" || fail "midi -o file differs"
"$tool" check "$work/sub/one.track" >"$work/out" 2>"$work/err" || fail "check of the converted file: $(cat "$work/err")"

# Every packaged MIDI file converts into a track that loads.
for mid in /usr/share/games/openttd/baseset/openmsx/*.mid; do
    [ -f "$mid" ] || continue
    "$tool" midi "$mid" -o "$work/real.track" 2>"$work/err" || fail "midi $mid: $(cat "$work/err")"
    "$tool" check "$work/real.track" >/dev/null 2>"$work/err" || fail "check of $mid: $(cat "$work/err")"
done

printf 'MThd\0\0\0\6\0\1\0\0\1\340' >"$work/empty.mid"
"$tool" midi "$work/empty.mid" >"$work/out" 2>"$work/err" && fail "midi of a file without tracks succeeded"
[ "$(cat "$work/err")" = "$work/empty.mid: could not parse MIDI data: the file declares zero tracks" ] ||
    fail "midi error line: $(cat "$work/err")"

touch "$work/blocker"
"$tool" midi "$work/one.mid" -o "$work/blocker/one.track" >"$work/out" 2>"$work/err" && fail "midi -o into a file path succeeded"
case "$(cat "$work/err")" in
"$work/one.mid: "*blocker*) ;;
*) fail "midi -o error line: $(cat "$work/err")" ;;
esac

"$tool" midi "$work/none.mid" >"$work/out" 2>"$work/err" && fail "midi of a missing file succeeded"
[ "$(cat "$work/err")" = "$work/none.mid: No such file or directory" ] || fail "midi missing file: $(cat "$work/err")"

"$tool" midi >"$work/out" 2>"$work/err" && fail "midi without a file succeeded"
exit 0
