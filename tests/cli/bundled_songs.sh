#!/usr/bin/env bash
# The songs that come with the game: every one loads, charts at each
# difficulty (eight of them with easy and hard charts that differ), lasts 60
# to 180 s, renders without clipping at -27 to -12 LUFS and ends in silence,
# plays at -16 LUFS under a -1 dBTP true peak when levelled as the game plays
# it, plays its own Lead notes and is credited (the autopilot runs are
# bundled_autoplay.sh).
set -u
tool="$1/velorin-track"
music=assets/music
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

readonly min_seconds=60 max_seconds=180
# 0.8 is the soft clip's knee: a louder peak would be squashed.
readonly max_peak=0.8
# Levelled for play: the target loudness and how far from it a song may be,
# and the true-peak ceiling.
readonly play_lufs=-16 play_lu=1 max_true_peak=-1
# Renders are not levelled (play brings every song to one loudness), so a
# song only has to lie in a sane range; the piano pieces keep their dynamics.
readonly min_lufs=-27 max_lufs=-12 min_piano_lra=4
readonly min_differing_songs=8
# Every song ends as music does: its last 50 ms are below this.
readonly max_tail_db=-50

songs=("$music"/*.track)
[ -e "${songs[0]}" ] || fail "no songs in $music"
[ "${#songs[@]}" -ge 12 ] || fail "only ${#songs[@]} bundled songs"

# One song's checks; a failure is written to {name}.fail. Songs are checked
# four at a time.
check_song() {
  local song="$1" name out difficulty notes length peak lufs lra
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
    printf '%s ' "$notes" >>"$out.counts"
  done
  length=$(sed -n 's/^length //p' "$out.hard")
  awk -v l="$length" -v lo=$min_seconds -v hi=$max_seconds 'BEGIN { exit !(l >= lo && l <= hi) }' ||
    song_fail "$song lasts $length s, not $min_seconds to $max_seconds"
  # The Lead layer's notes as a sequence of pitches, so that a copy at another
  # tempo counts as the same.
  awk 'NR > 3 { print $3 }' "$out.hard" | md5sum | cut -d' ' -f1 >"$out.lead"
  "$tool" render "$song" -o "$out.wav" 2>"$out.err" || song_fail "render $song: $(cat "$out.err")"
  ffmpeg -hide_banner -nostats -i "$out.wav" \
    -af astats=measure_overall=Peak_level:measure_perchannel=none,ebur128 -f null - 2>"$out.stats" ||
    song_fail "ffmpeg on $song: $(tail -1 "$out.stats")"
  rm -f "$out.wav"
  peak=$(sed -n 's/.*Peak level dB: //p' "$out.stats")
  lufs=$(sed -n '/Summary:/,$ s/^ *I: *\(-\?[0-9.]*\) LUFS/\1/p' "$out.stats")
  lra=$(sed -n '/Summary:/,$ s/^ *LRA: *\([0-9.]*\) LU/\1/p' "$out.stats")
  [ -n "$peak" ] && [ -n "$lufs" ] && [ -n "$lra" ] || song_fail "no level of $song: $(tail -3 "$out.stats")"
  awk -v p="$peak" -v m=$max_peak 'BEGIN { exit !(10 ^ (p / 20) < m) }' ||
    song_fail "$song peaks at $peak dBFS, at or above $max_peak"
  awk -v l="$lufs" -v lo=$min_lufs -v hi=$max_lufs 'BEGIN { exit !(l >= lo && l <= hi) }' ||
    song_fail "$song is at $lufs LUFS, not $min_lufs to $max_lufs"
  if grep -q '^concert_piano ' "$song"; then
    awk -v r="$lra" -v m=$min_piano_lra 'BEGIN { exit !(r >= m) }' ||
      song_fail "$song has a loudness range of $lra LU, below $min_piano_lra"
  fi
  # Where the music stops: every song of the file that jumps nowhere.
  local last tail
  for last in $(awk '/^# /{ s = ($0 == "# Songs") } s && /^## /{ n = $2; ends[n] = 1; order[++k] = n }
                     s && /^jump/{ ends[n] = 0 } END { for (i = 1; i <= k; i++) if (ends[order[i]]) print order[i] }' "$song"); do
    "$tool" render "$song" --song "$last" -o "$out.end.wav" 2>"$out.err" ||
      song_fail "render $song --song $last: $(cat "$out.err")"
    ffmpeg -hide_banner -nostats -sseof -0.05 -i "$out.end.wav" \
      -af astats=measure_overall=Peak_level:measure_perchannel=none -f null - 2>"$out.tail" ||
      song_fail "ffmpeg on the end of $song: $(tail -1 "$out.tail")"
    rm -f "$out.end.wav"
    tail=$(sed -n 's/.*Peak level dB: //p' "$out.tail")
    awk -v t="${tail:--inf}" -v m=$max_tail_db 'BEGIN { exit !(t == "-inf" || t < m) }' ||
      song_fail "$song ($last) still sounds at $tail dBFS in its last 50 ms"
  done
  "$tool" render --normalize "$song" -o "$out.wav" 2>"$out.err" ||
    song_fail "render --normalize $song: $(cat "$out.err")"
  grep -Eq '^loudness -?[0-9.]+ LUFS, true peak -?[0-9.]+ dBTP$' "$out.err" ||
    song_fail "render --normalize $song printed no loudness: $(cat "$out.err")"
  ffmpeg -hide_banner -nostats -i "$out.wav" -af ebur128=peak=true -f null - 2>"$out.r128" ||
    song_fail "ffmpeg ebur128 on $song: $(tail -1 "$out.r128")"
  rm -f "$out.wav"
  local levelled true_peak
  levelled=$(sed -n 's/^ *I: *\(-\?[0-9.]*\) LUFS/\1/p' "$out.r128" | tail -1)
  true_peak=$(sed -n 's/^ *Peak: *\(-\?[0-9.]*\) dBFS/\1/p' "$out.r128" | tail -1)
  [ -n "$levelled" ] && [ -n "$true_peak" ] || song_fail "no loudness of levelled $song: $(tail -5 "$out.r128")"
  awk -v l="$levelled" -v t=$play_lufs -v d=$play_lu 'BEGIN { exit !(l >= t - d && l <= t + d) }' ||
    song_fail "$song plays at $levelled LUFS, not within $play_lu LU of $play_lufs"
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

# Difficulties that differ: hard at least 20 % more notes than normal and easy
# at least 25 % fewer, for most of the songs.
differing=$(cat "$work"/*.counts | awk 'BEGIN { RS = "" } { for (i = 1; i + 2 <= NF; i += 3)
  if ($(i + 2) >= 1.2 * $(i + 1) && $i <= 0.75 * $(i + 1)) n++ } END { print n + 0 }')
[ "$differing" -ge $min_differing_songs ] ||
  fail "only $differing songs have an easy 25 % sparser and a hard 20 % denser than normal"

dupes=$(cat "$work"/*.lead | sort | uniq -d)
[ -z "$dupes" ] || fail "two songs share their Lead notes"

echo ok
