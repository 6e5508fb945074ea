#!/usr/bin/env bash
# velorin-track check: a good file reports its summary on standard output, a
# bad one its error on standard error, and the exit status tells them apart.
set -u
tool="$1/velorin-track"
fixtures=tests/fixtures/song
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tool" check "$fixtures/check_good.track" >"$work/out" 2>"$work/err" || fail "good file: status $?"
[ "$(cat "$work/out")" = "$fixtures/check_good.track: ok, entry verse, 2 songs, 2 layers, 8 sounds" ] ||
    fail "good file output: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "good file wrote to stderr: $(cat "$work/err")"

"$tool" check "$fixtures/check_good.track" "$fixtures/check_bad.track" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 1 ] || fail "bad file: status $status"
[ "$(wc -l <"$work/out")" = 1 ] || fail "mixed run output: $(cat "$work/out")"
expected="$fixtures/check_bad.track: line 4: line 1: @tempo takes <start> [<end>]; a tempo map separates its points with commas"
[ "$(cat "$work/err")" = "$expected" ] || fail "bad file error: $(cat "$work/err")"

# Junk, a directory and a missing file each give one line, never a crash.
printf '## orphan\n\x00\xff' >"$work/junk.track"
"$tool" check "$work/junk.track" "$work" "$work/missing.track" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 1 ] || fail "junk: status $status"
[ "$(wc -l <"$work/err")" = 3 ] || fail "junk errors: $(cat "$work/err")"
grep -qx "$work/missing.track: No such file or directory" "$work/err" || fail "missing: $(cat "$work/err")"

"$tool" check --help >"$work/out" || fail "--help status"
grep -q "Usage: velorin-track check" "$work/out" || fail "--help text: $(cat "$work/out")"
"$tool" check >/dev/null 2>&1 && fail "no file given should fail"
"$tool" check --bogus "$fixtures/check_good.track" >/dev/null 2>&1 && fail "unknown option should fail"
exit 0
