#!/usr/bin/env bash
# One song-length limit: check, chart and render refuse the same songs with
# the same line, and pass those within it.
set -u
tool="$1/velorin-track"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

song() {  # song FILE SONG-LINES NOTE-LINE
    printf '# Songs\n\n## s\n%s\nlayer Lead\n\n# Layers\n\n## Lead\n%s\n' "$2" "$3" >"$work/$1.track"
}
too_long="song 's' lasts longer than the limit of 1800 s"

# name, song lines, note line
while IFS='|' read -r name lines note; do
    song "$name" "$(printf '%b' "$lines")" "$note"
    file="$work/$name.track"
    "$tool" check "$file" >/dev/null 2>"$work/err" && fail "$name: check passed"
    [ "$(cat "$work/err")" = "$file: $too_long" ] || fail "$name: check said $(cat "$work/err")"
    "$tool" chart "$file" >"$work/out" 2>"$work/err" && fail "$name: chart passed: $(head -3 "$work/out")"
    [ "$(cat "$work/err")" = "$file: $too_long" ] || fail "$name: chart said $(cat "$work/err")"
    "$tool" render "$file" -o "$work/x.wav" 2>"$work/err" && fail "$name: render passed"
    [ "$(cat "$work/err")" = "$file: $too_long" ] || fail "$name: render said $(cat "$work/err")"
    [ ! -e "$work/x.wav" ] || fail "$name: render wrote a file"
done <<'CASES'
stated|tempo 120\nlength 1e9|sine 0 0 1
notes|tempo 120|sine 0 0 1000000000
slow|tempo 1\nlength 31|sine 0 0 1
just over|tempo 120\nlength 3602|sine 0 0 1
late note|tempo 60|sine 1800 0 1
CASES

# Exactly the limit passes check and chart.
song within "$(printf 'tempo 120\nlength 3600')" "sine 0 0 1"
"$tool" check "$work/within.track" >/dev/null 2>"$work/err" || fail "within: check $(cat "$work/err")"
"$tool" chart "$work/within.track" >"$work/out" 2>"$work/err" || fail "within: chart $(cat "$work/err")"
grep -qx 'length 180[0-9.]*' "$work/out" || fail "within: chart length $(sed -n 2p "$work/out")"
exit 0
