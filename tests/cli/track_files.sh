#!/usr/bin/env bash
# velorin-track and the files around it: every reader refuses FIFOs and
# devices at once, outputs go only to regular files or new names, deep import
# chains and long pitch curves end in a line of text rather than a crash, and
# a damaged MP3 gives one line of ours and nothing of the decoder's.
# Usage: track_files.sh <build dir>
set -u
tool="$1/velorin-track"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# run ARGS...: the tool with a time limit (a reader blocked on a FIFO would
# wait for ever); the status in $status, the outputs in $work/out and $work/err.
run() {
    timeout 10 "$tool" "$@" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" != 124 ] || fail "hung: $*"
}
# expect_error LINE ARGS...: status 1 and exactly LINE on standard error.
expect_error() {
    local want="$1"; shift
    run "$@"
    [ "$status" = 1 ] || fail "status $status for $*"
    [ "$(cat "$work/err")" = "$want" ] || fail "error for $*: '$(cat "$work/err")', expected '$want'"
}

cat >"$work/song.track" <<'TRACK'
# Songs

## s
tempo 120
length 2
layer l

# Layers

## l
sine 0 0 1
TRACK

# --- readers --------------------------------------------------------------------
mkfifo "$work/pipe.mid" "$work/pipe.track" "$work/pipe.wav"
expect_error "$work/pipe.mid: not a regular file" midi "$work/pipe.mid"
expect_error "$work/pipe.mid: not a regular file" chart "$work/pipe.mid"
expect_error "$work/pipe.mid: not a regular file" render "$work/pipe.mid" -o "$work/x.wav"
read_error="not a regular file"
expect_error "$work/pipe.track: $read_error" chart "$work/pipe.track"
expect_error "$work/pipe.track: $read_error" render "$work/pipe.track" -o "$work/x.wav"
expect_error "$work/pipe.track: $read_error" fmt "$work/pipe.track"
[ ! -e "$work/x.wav" ] || fail "a failed render wrote a file"

# A sample file that is a FIFO.
sed 's/^sine 0 0 1$/smp 0 0 1/' "$work/song.track" >"$work/sampled.track"
printf '\n# Sounds\n\n## smp\n@sample "pipe.wav"\n' >>"$work/sampled.track"
run render "$work/sampled.track" -o "$work/x.wav"
[ "$status" = 1 ] || fail "render with a FIFO sample: status $status"
[ "$(wc -l <"$work/err")" = 1 ] && grep -q "not a regular file" "$work/err" ||
    fail "render with a FIFO sample: $(cat "$work/err")"

# --- outputs --------------------------------------------------------------------
mkdir "$work/folder.wav"
ln -s "$work/pipe.wav" "$work/link.wav"
targets=("pipe.wav:a FIFO, not a regular file" "folder.wav:Is a directory")
# A device node of our own, where root may make one: what /dev/null would be.
if mknod "$work/null.wav" c 1 3 2>/dev/null; then targets+=("null.wav:a device, not a regular file"); fi
for pair in "${targets[@]}"; do
    name="${pair%%:*}" reason="${pair#*:}"
    before=$(stat -c %F "$work/$name")
    expect_error "velorin-track render: cannot write $work/$name: $reason" render "$work/song.track" -o "$work/$name"
    [ "$(stat -c %F "$work/$name")" = "$before" ] || fail "render -o $name replaced the $before"
done
[ -z "$(ls "$work" | grep '\.tmp$')" ] || fail "temporary files left: $(ls "$work")"
# A link is replaced by the output, whatever it points to: the FIFO behind it
# is never opened and stays.
run render "$work/song.track" -o "$work/link.wav"
[ "$status" = 0 ] || fail "render -o a link: $(cat "$work/err")"
[ -f "$work/link.wav" ] && [ ! -L "$work/link.wav" ] && [ -p "$work/pipe.wav" ] ||
    fail "render -o a link did not replace the link alone"

# midi -o refuses the same.
printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\15\0\220\74\144\203\140\200\74\100\0\377\57\0' >"$work/one.mid"
run midi "$work/one.mid"
[ "$status" = 0 ] || fail "midi of one note: $(cat "$work/err")"
expect_error "$work/one.mid: cannot write $work/pipe.wav: a FIFO, not a regular file" midi "$work/one.mid" -o "$work/pipe.wav"

# A link planted at the temporary name is replaced, never written through;
# the output is complete and nothing is left beside it.
printf 'keep' >"$work/outside"
ln -s "$work/outside" "$work/out.wav.tmp"
run render "$work/song.track" -o "$work/out.wav"
[ "$status" = 0 ] || fail "render past a planted link: $(cat "$work/err")"
[ "$(cat "$work/outside")" = keep ] || fail "render wrote through the link at OUT.tmp"
[ ! -e "$work/out.wav.tmp" ] && [ ! -L "$work/out.wav.tmp" ] || fail "OUT.tmp left behind"
[ "$(head -c 4 "$work/out.wav")" = RIFF ] || fail "render output is not a WAV file"
[ "$(stat -c %s "$work/out.wav")" -gt 352800 ] || fail "render output is short: $(stat -c %s "$work/out.wav")"

# --- deep structure -------------------------------------------------------------
# 5000 files, each importing the next: a clear error, not a crash.
mkdir "$work/chain"
for ((i = 0; i < 5000; i++)); do
    printf '@import f%d.track\n# Sounds\n\n## f%d\nsine 1\n' $((i + 1)) "$i" >"$work/chain/f$i.track"
done
printf '@import f0.track\n' >"$work/chain/song.track"
cat "$work/song.track" >>"$work/chain/song.track"
deep="$work/chain/song.track: imports nest more than 256 deep at '$work/chain/f256.track'"
expect_error "$deep" check "$work/chain/song.track"
expect_error "$deep" chart "$work/chain/song.track"

# One note with 25,000 pitch-curve points: fmt writes it, and writing what it
# wrote gives the same text.
{
    printf '# Layers\n\n## a\nsine 0 0 4\n  pitch 0 0'
    for ((i = 1; i < 25000; i++)); do printf ', %d.%05d %d' $((i / 25000)) $((i * 4 % 100000)) $((i % 7 - 3)); done
    printf ', 1 0\n'
} >"$work/curve.track"
run fmt "$work/curve.track"
[ "$status" = 0 ] || fail "fmt of a long pitch curve: status $status $(head -c 300 "$work/err")"
cp "$work/out" "$work/curve2.track"
run fmt "$work/curve2.track"
[ "$status" = 0 ] && cmp -s "$work/out" "$work/curve2.track" || fail "fmt of its own output changed it"

# Names in error lines are escaped: an escape sequence never reaches the terminal.
expect_error "$work/red\\x1b[31m.track: No such file or directory" chart "$work/red"$'\e'"[31m.track"

# --- a recording is charted as the game charts it ---------------------------------
printf '# Songs\n\n## s\ntempo 120\nlength 3\nlayer l\n\n# Layers\n\n## l\nsaw 0 0 0.25\nsaw 2 7 0.25\nsaw 4 12 0.25\n' >"$work/plucks.track"
run render "$work/plucks.track" -o "$work/plucks.wav"
[ "$status" = 0 ] || fail "render of the plucks: $(cat "$work/err")"
run chart "$work/plucks.wav"
[ "$status" = 0 ] || fail "chart of a recording: status $status $(cat "$work/err")"
head -1 "$work/out" | grep -qx "title plucks" || fail "chart of a recording: $(head -3 "$work/out")"
notes=$(sed -n 's/^notes //p' "$work/out")
[ "${notes:-0}" -ge 2 ] || fail "chart of a recording found ${notes:-no} notes"
expect_error "$work/plucks.wav: a recording plays in lanes only" chart --piano "$work/plucks.wav"

# --- a damaged MP3 --------------------------------------------------------------
# The start of a good stream, then noise with frame headers in it.
head -c 540 fuzz/audio/corpus/decode/tone.mp3 >"$work/pipe-free.mp3"
yes $'\xec\x11\x36\x5b\xff\xfb\x90' | head -c 1100 >>"$work/pipe-free.mp3"
sed 's/"pipe.wav"/"pipe-free.mp3"/' "$work/sampled.track" >"$work/mp3.track"
run render "$work/mp3.track" -o "$work/mp3.wav"
# The summary and the loudness line, nothing the decoder says.
[ "$(grep -vc '^loudness ' "$work/err")" = 1 ] || fail "damaged MP3: more than one line: $(cat "$work/err")"
grep -Eq '^1 layers, 1\.0 s of audio|could not decode' "$work/err" || fail "damaged MP3: $(cat "$work/err")"
head -c 1100 /dev/zero | tr '\0' '\377' >"$work/pipe-free.mp3"
run render "$work/mp3.track" -o "$work/mp3.wav"
[ "$status" = 1 ] && [ "$(wc -l <"$work/err")" = 1 ] || fail "MP3 of headers only: $status $(cat "$work/err")"
exit 0
