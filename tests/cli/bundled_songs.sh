#!/usr/bin/env bash
# The songs that come with the game: every one loads, charts at each
# difficulty, lasts 60 to 180 s, renders without clipping at a loudness near
# the others', plays at -16 LUFS under a -1 dBTP true peak when levelled as
# the game plays it, plays its own Lead notes and is credited (the autopilot
# runs are bundled_autoplay.sh).
set -u
tool="$1/velorin-track"
music=assets/music
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

readonly min_seconds=60 max_seconds=180
# 0.8 is the soft clip's knee: a louder peak would be squashed.
readonly max_peak=0.8
readonly loudness_spread_db=3
# Levelled for play: the target loudness and how far from it a song may be,
# and the true-peak ceiling.
readonly play_lufs=-16 play_lu=1 max_true_peak=-1

songs=("$music"/*.track)
[ -e "${songs[0]}" ] || fail "no songs in $music"
[ "${#songs[@]}" -ge 12 ] || fail "only ${#songs[@]} bundled songs"

# One song's checks; a failure is written to {name}.fail, the loudness to
# {name}.rms. Songs are checked four at a time.
check_song() {
  local song="$1" name out difficulty notes length peak rms
  name=$(basename "$song" .track)
  out="$work/$name"
  song_fail() { echo "$*" >"$out.fail"; exit 1; }
  "$tool" check "$song" >"$out.check" 2>&1 || song_fail "check $song: $(cat "$out.check")"
  for key in '@?title ' '@?author ' '## Description$'; do
    grep -Eq "^$key" "$song" || song_fail "$song has no line matching '$key'"
  done
  grep -q "$name.track" "$music/CREDITS.md" || song_fail "$music/CREDITS.md does not list $name.track"
  for difficulty in easy normal hard; do
    "$tool" chart "$song" --difficulty "$difficulty" >"$out.$difficulty" 2>"$out.err" ||
      song_fail "chart $song --difficulty $difficulty: $(cat "$out.err")"
    notes=$(sed -n 's/^notes //p' "$out.$difficulty")
    [ "${notes:-0}" -gt 0 ] || song_fail "$song has no notes at $difficulty"
  done
  length=$(sed -n 's/^length //p' "$out.hard")
  awk -v l="$length" -v lo=$min_seconds -v hi=$max_seconds 'BEGIN { exit !(l >= lo && l <= hi) }' ||
    song_fail "$song lasts $length s, not $min_seconds to $max_seconds"
  # The Lead layer's notes as a sequence of pitches, so that a copy at another
  # tempo counts as the same.
  awk 'NR > 3 { print $3 }' "$out.hard" | md5sum | cut -d' ' -f1 >"$out.lead"
  "$tool" render "$song" -o "$out.wav" 2>"$out.err" || song_fail "render $song: $(cat "$out.err")"
  ffmpeg -hide_banner -nostats -i "$out.wav" \
    -af astats=measure_overall=Peak_level+RMS_level:measure_perchannel=none -f null - 2>"$out.stats" ||
    song_fail "ffmpeg on $song: $(tail -1 "$out.stats")"
  rm -f "$out.wav"
  peak=$(sed -n 's/.*Peak level dB: //p' "$out.stats")
  rms=$(sed -n 's/.*RMS level dB: //p' "$out.stats")
  [ -n "$peak" ] && [ -n "$rms" ] || song_fail "no level of $song: $(tail -3 "$out.stats")"
  awk -v p="$peak" -v m=$max_peak 'BEGIN { exit !(10 ^ (p / 20) < m) }' ||
    song_fail "$song peaks at $peak dBFS, at or above $max_peak"
  echo "$rms $song" >"$out.rms"
  "$tool" render --normalize "$song" -o "$out.wav" 2>"$out.err" ||
    song_fail "render --normalize $song: $(cat "$out.err")"
  grep -Eq '^loudness -?[0-9.]+ LUFS, true peak -?[0-9.]+ dBTP$' "$out.err" ||
    song_fail "render --normalize $song printed no loudness: $(cat "$out.err")"
  ffmpeg -hide_banner -nostats -i "$out.wav" -af ebur128=peak=true -f null - 2>"$out.r128" ||
    song_fail "ffmpeg ebur128 on $song: $(tail -1 "$out.r128")"
  rm -f "$out.wav"
  local lufs true_peak
  lufs=$(sed -n 's/^ *I: *\(-\?[0-9.]*\) LUFS/\1/p' "$out.r128" | tail -1)
  true_peak=$(sed -n 's/^ *Peak: *\(-\?[0-9.]*\) dBFS/\1/p' "$out.r128" | tail -1)
  [ -n "$lufs" ] && [ -n "$true_peak" ] || song_fail "no loudness of levelled $song: $(tail -5 "$out.r128")"
  awk -v l="$lufs" -v t=$play_lufs -v d=$play_lu 'BEGIN { exit !(l >= t - d && l <= t + d) }' ||
    song_fail "$song plays at $lufs LUFS, not within $play_lu LU of $play_lufs"
  awk -v p="$true_peak" -v m=$max_true_peak 'BEGIN { exit !(p <= m) }' ||
    song_fail "$song plays with a true peak of $true_peak dBTP, above $max_true_peak"
}

for song in "${songs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge 4 ]; do wait -n; done
  (check_song "$song") &
done
wait
if compgen -G "$work/*.fail" >/dev/null; then
  cat "$work"/*.fail >&2
  fail "$(cat "$work"/*.fail | wc -l) of ${#songs[@]} songs failed"
fi
cat "$work"/*.rms >"$work/loudness"

# The piano-mode songs: at least four, each Lead within the 30 keys unfolded.
"$tool" songs --assets assets >"$work/library" 2>"$work/err" || fail "songs: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "the library skipped songs: $(cat "$work/err")"
[ "$(wc -l <"$work/library")" = "${#songs[@]}" ] || fail "the library lists $(wc -l <"$work/library") of ${#songs[@]} songs"
piano=$(awk -F '\t' '$3 == "Piano" { print $1 }' "$work/library")
[ "$(echo "$piano" | grep -c .)" -ge 4 ] || fail "fewer than four piano-mode songs: $piano"
for file in $piano; do
  "$tool" chart "$music/$file" --piano >"$work/piano" 2>"$work/err" || fail "piano chart $file: $(cat "$work/err")"
  grep -qx 'moved 0' "$work/piano" || fail "$file: the Lead does not fit the keyboard ($(grep '^moved' "$work/piano"))"
done

dupes=$(cat "$work"/*.lead | sort | uniq -d)
[ -z "$dupes" ] || fail "two songs share their Lead notes"

median=$(sort -g "$work/loudness" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
while read -r rms song; do
  awk -v r="$rms" -v m="$median" -v s=$loudness_spread_db 'BEGIN { d = r - m; exit !(d <= s && d >= -s) }' ||
    fail "$song is $rms dBFS, more than $loudness_spread_db dB from the median $median"
done <"$work/loudness"

echo ok
