#!/usr/bin/env bash
# Start-up of the velorin program: help, the option declaration, malformed
# command lines and the reset options, run against the real binary.
# Usage: velorin_entry.sh <build dir>
set -u

bin="$1/velorin"
[ -x "$bin" ] || { echo "no velorin binary in $1"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run ARGS...: runs velorin, leaving the status in $status and the outputs in
# $work/out and $work/err.
run() {
    "$bin" "$@" >"$work/out" 2>"$work/err"
    status=$?
}

expect_status() {
    [ "$status" -eq "$1" ] || fail "$2: exit status $status, expected $1"
}

expect_empty() {
    [ ! -s "$work/$1" ] || fail "$2: unexpected $1: $(head -c 300 "$work/$1")"
}

# --- help ---------------------------------------------------------------------
for flag in --help -h; do
    run "$flag"
    expect_status 0 "$flag"
    expect_empty err "$flag"
    [ "$(head -n 1 "$work/out")" = "Velorin: a four-lane piano rhythm game starring Nilo" ] ||
        fail "$flag: first line is '$(head -n 1 "$work/out")'"
    grep -qx 'Usage: velorin \[OPTIONS\]' "$work/out" || fail "$flag: no usage line"
    grep -qx '      --fps <N>            Frames per second of --record (must divide 60) (from 1 to 60; default 30; command line only)' \
        "$work/out" || fail "$flag: no fps row"
    [ "$(tail -n 1 "$work/out")" = "  -h, --help               Show this help" ] || fail "$flag: last line is '$(tail -n 1 "$work/out")'"
    [ "$(tail -c 1 "$work/out" | od -An -c | tr -d ' ')" = '\n' ] || fail "$flag: help does not end in a line break"
done
cp "$work/out" "$work/help"
run --fps 12 --help
cmp -s "$work/out" "$work/help" || fail "--help after other options prints a different text"

# --- declaration --------------------------------------------------------------
run --print-runspec
expect_status 0 "--print-runspec"
expect_empty err "--print-runspec"
printf 'runspec-declaration 1\nprogram velorin\nabout Velorin: a four-lane piano rhythm game starring Nilo\n\noption assets\nkind path\nhelp Directory with music, characters and game.cfg\nvalue-name DIR\ndefault assets\nscope native-only\n' >"$work/head"
head -c "$(wc -c <"$work/head")" "$work/out" | cmp -s - "$work/head" || fail "--print-runspec: unexpected first lines"
[ "$(grep -c '^option ' "$work/out")" -eq 20 ] || fail "--print-runspec: expected 20 options"
[ "$(grep -c '^destructive$' "$work/out")" -eq 3 ] || fail "--print-runspec: expected 3 destructive options"
run --help --print-runspec
cmp -s "$work/out" "$work/help" || fail "help must win over --print-runspec"

# --- malformed command lines: one line on standard error, status 1 -------------
check_bad() {
    local expected="$1"
    shift
    run "$@"
    expect_status 1 "bad line [$*]"
    expect_empty out "bad line [$*]"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "bad line [$*]: $(wc -l <"$work/err") lines on standard error"
    [ "$(cat "$work/err")" = "$expected" ] || fail "bad line [$*]: got '$(cat "$work/err")', expected '$expected'"
}
check_bad 'command line: --fps needs a value' --fps
check_bad 'command line: --fps needs a value' --fps --seconds 2
check_bad 'command line: bad value "0" for --fps, expected an integer from 1 to 60' --fps 0
check_bad 'command line: bad value "61" for --fps, expected an integer from 1 to 60' --fps=61
check_bad 'command line: bad value "0.05" for --seconds, expected a number from 0.1 to 600' --seconds 0.05
check_bad 'command line: bad value "3601" for --from, expected a number from 0 to 3600' --from 3601
check_bad 'command line: bad value "PIANO" for --mode, expected one of lanes | piano' --mode PIANO
check_bad 'command line: bad value "1280*720" for --size, expected a size like 1280x720' --size '1280*720'
check_bad 'command line: unknown option --help' --help=1
check_bad 'command line: unknown option --frobnicate' --frobnicate=3
check_bad 'command line: unknown option -x' -x
check_bad 'command line: unexpected argument ""' ''
check_bad 'command line: unexpected argument "song.track"' song.track
check_bad 'command line: --screen given more than once' --screen play --screen pause

# A stream that refuses writes ends the run with status 1, never a crash.
if [ -w /dev/full ]; then
    "$bin" --bogus 2>/dev/full
    status=$?
    expect_status 1 "bad line with a full standard error"
    "$bin" --help >/dev/full 2>"$work/err"
    status=$?
    expect_status 1 "help into a full standard output"
    [ "$(cat "$work/err")" = "cannot write to standard output: No space left on device" ] ||
        fail "help into a full standard output: '$(cat "$work/err")'"
fi

# --- resets ---------------------------------------------------------------------
# fill DIR: a save directory with every kind of saved file.
fill() {
    mkdir -p "$1/onset-cache" "$1/songs"
    printf 'volume 0.500\n' >"$1/settings.cfg"
    printf '700 song.track\n' >"$1/scores.cfg"
    printf 'x' >"$1/onset-cache/a.onsets"
    printf '# Mine\n' >"$1/songs/mine.track"
}

# check_reset LABEL SETTINGS SCORES CACHE ARGS...: each of the three is "kept" or "gone".
check_reset() {
    local label="$1" settings="$2" scores="$3" cache="$4"
    shift 4
    local save="$work/save-$RANDOM$RANDOM"
    fill "$save"
    run --save-dir "$save" "$@"
    local state
    for pair in "settings.cfg:$settings" "scores.cfg:$scores" "onset-cache:$cache"; do
        local name="${pair%%:*}" want="${pair#*:}"
        if [ -e "$save/$name" ]; then state=kept; else state=gone; fi
        [ "$state" = "$want" ] || fail "$label: $name is $state, expected $want"
    done
    [ -f "$save/songs/mine.track" ] || fail "$label: an imported song was removed"
    rm -rf "$save"
}

check_reset "reset-settings" gone kept kept --reset-settings
expect_status 0 "reset-settings"; expect_empty out "reset-settings"; expect_empty err "reset-settings"
check_reset "reset-progress" kept gone kept --reset-progress
expect_status 0 "reset-progress"
check_reset "reset-settings and reset-progress" gone gone kept --reset-settings --reset-progress
expect_status 0 "both resets"
check_reset "reset-all" gone gone gone --reset-all
expect_status 0 "reset-all"; expect_empty out "reset-all"; expect_empty err "reset-all"
check_reset "reset-all=no" kept kept kept --reset-all=no --assets "$work/no-such-assets"
check_reset "help with reset-all" kept kept kept --help --reset-all
expect_status 0 "help with reset-all"
check_reset "reset-all then help" kept kept kept --reset-all -h
check_reset "print-runspec with reset-all" kept kept kept --reset-all --print-runspec
expect_status 0 "print-runspec with reset-all"
check_reset "reset-all with a bad option" kept kept kept --reset-all --bogus
expect_status 1 "reset-all with a bad option"
check_reset "reset-all with a bad value" kept kept kept --reset-all --fps 0
expect_status 1 "reset-all with a bad value"

# A reset loads nothing: a broken game.cfg does not stop it.
# The game's own game.cfg with one value broken (tests run from the source root).
mkdir -p "$work/broken-assets"
sed 's/^lead_in .*/lead_in soon/' assets/game.cfg >"$work/broken-assets/game.cfg"
check_reset "reset with broken assets" gone gone gone --reset-all --assets "$work/broken-assets"
expect_status 0 "reset with broken assets"; expect_empty err "reset with broken assets"

# Resetting files that are not there is no failure and creates nothing.
run --reset-all --save-dir "$work/never-made"
expect_status 0 "reset of a missing save directory"
expect_empty err "reset of a missing save directory"
[ ! -e "$work/never-made" ] || fail "a reset created the save directory"

# A file that is there but cannot be removed (a folder named settings.cfg; the
# tests run as root, so permissions cannot make one) fails the reset with one
# line naming it; the other files are still removed.
for flag in --reset-all --reset-settings; do
    save="$work/stuck$flag"
    fill "$save"
    rm "$save/settings.cfg"
    mkdir -p "$save/settings.cfg/inner"
    run --save-dir "$save" "$flag"
    expect_status 1 "$flag with a folder named settings.cfg"
    expect_empty out "$flag with a folder named settings.cfg"
    [ "$(cat "$work/err")" = "cannot remove $save/settings.cfg: Is a directory" ] ||
        fail "$flag with a folder named settings.cfg: '$(cat "$work/err")'"
    [ -d "$save/settings.cfg/inner" ] || fail "$flag: the folder named settings.cfg was touched"
    if [ "$flag" = --reset-all ]; then
        [ ! -e "$save/scores.cfg" ] || fail "$flag: scores.cfg was left"
        [ ! -e "$save/onset-cache" ] || fail "$flag: the onset cache was left"
    fi
done

# Without --save-dir the default save directory is used.
fill "$work/xdg/velorin"
XDG_DATA_HOME="$work/xdg" "$bin" --reset-settings >/dev/null 2>&1 || fail "reset in the default save directory failed"
[ ! -e "$work/xdg/velorin/settings.cfg" ] || fail "XDG_DATA_HOME: settings.cfg was not removed"
[ -e "$work/xdg/velorin/scores.cfg" ] || fail "XDG_DATA_HOME: scores.cfg was removed"
fill "$work/home/.local/share/velorin"
env -u XDG_DATA_HOME HOME="$work/home" "$bin" --reset-progress >/dev/null 2>&1 || fail "reset under HOME failed"
[ ! -e "$work/home/.local/share/velorin/scores.cfg" ] || fail "HOME: scores.cfg was not removed"

# --- game configuration ------------------------------------------------------------
run --assets "$work/broken-assets" --save-dir "$work/unused"
expect_status 1 "broken game.cfg"
expect_empty out "broken game.cfg"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "broken game.cfg: expected one line, got '$(cat "$work/err")'"
[ "$(cat "$work/err")" = "$work/broken-assets/game.cfg: line 5: key Timing:lead_in is not a number: invalid float literal" ] || fail "broken game.cfg: message does not name the file, line and key: $(cat "$work/err")"
# A value outside its range stops the start the same way, naming file, line and range.
sed 's/^fall_time .*/fall_time inf/' assets/game.cfg >"$work/broken-assets/game.cfg"
run --assets "$work/broken-assets" --save-dir "$work/unused"
expect_status 1 "game.cfg with an infinite fall time"
[ "$(cat "$work/err")" = "$work/broken-assets/game.cfg: line 6: key Timing:fall_time is inf, outside 0.2..10" ] || fail "infinite fall time: $(cat "$work/err")"
[ ! -e "$work/unused" ] || fail "a failed start created the save directory"

# --- no songs at all ----------------------------------------------------------------
mkdir -p "$work/no-songs/music"
run --assets "$work/no-songs" --screenshot "$work/shot.png" --screen play
expect_status 1 "play screen without songs"
[ "$(cat "$work/err")" = "No songs to play: the play screen needs a song" ] ||
    fail "play screen without songs: $(cat "$work/err")"
[ ! -e "$work/shot.png" ] || fail "play screen without songs: a picture was written"
run --assets "$work/no-songs" --screenshot "$work/shot.png" --screen title
expect_status 0 "title without songs"
[ -s "$work/shot.png" ] || fail "title without songs: no picture"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all start-up checks passed"
