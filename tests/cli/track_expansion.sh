#!/usr/bin/env bash
# velorin-track chart and render of placements that the chart and the sound
# once read differently: a trim over a layer with a motif, and the swing of a
# placed layer. The chart's notes and length and the rendered length agree.
set -u
tool="$1/velorin-track"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

check() {  # name, expected chart, expected render summary
  local name=$1 chart=$2 summary=$3
  local got
  got=$("$tool" chart "$work/$name.track" 2>&1) || fail "$name chart: $got"
  [ "$got" = "$chart" ] || fail "$name chart: got
$got"
  "$tool" render "$work/$name.track" -o "$work/$name.wav" 2>"$work/err" || fail "$name render: $(cat "$work/err")"
  grep -Eq "^$summary, rendered in [0-9]+ ms\$" "$work/err" || fail "$name render: $(cat "$work/err")"
}

cat >"$work/trim.track" <<'TRACK'
# Songs
## main
tempo 60
layer Lead

# Motifs
## m
0 0 1
4 0 1

# Layers
## Lead
subtrack inner 0
  trim 0 1
## inner
sine 0 0 1
motif m 2 sine
TRACK
check trim "$(printf 'title trim\nlength 1\nnotes 1\n0 1 0')" '1 layers, 1\.0 s of audio'

sed 's/trim 0 1/trim 0 3/' "$work/trim.track" >"$work/wide.track"
check wide "$(printf 'title wide\nlength 7\nnotes 3\n0 1 0\n2 1 0\n6 1 0')" '1 layers, 7\.0 s of audio'

cat >"$work/swing.track" <<'TRACK'
# Songs
## main
tempo 60
layer Lead

# Layers
## Lead
subtrack inner 0.5
## inner
swing 0.5 0.5
sine 0 0 0.25
sine 0.5 0 0.25
TRACK
check swing "$(printf 'title swing\nlength 1.375\nnotes 2\n0.75 1 0\n1 1 0')" '1 layers, 1\.4 s of audio'
echo ok
