#!/usr/bin/env bash
# scripts/check-include-cycles on small made-up source trees: folders that
# include each other, directly or around a ring, fail with one line per
# cycle naming them; a layered tree and includes of missing or system
# headers pass. scripts/check-ui-sees-no-audio on the same kind of trees: a UI
# file that reaches an audio header through others fails with its chain.
# Usage: include_cycles.sh <build dir>   (the build dir is not used)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/scripts/check-include-cycles"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# file <tree> <path under src> <included paths...>
file() {
    local tree=$1 path=$2
    shift 2
    mkdir -p "$(dirname "$work/$tree/src/$path")"
    : >"$work/$tree/src/$path"
    for included in "$@"; do echo "#include \"$included\"" >>"$work/$tree/src/$path"; done
}

# run <tree>: sets out and status
run() {
    out=$(python3 "$check" "$work/$1/src" 2>&1)
    status=$?
}

# A layered tree: model below format below load, a folder including its own
# files, a system header and a header that does not exist.
file layered song/note/layer.hpp "song/note/note.hpp"
file layered song/note/note.hpp
file layered song/format/reader.cpp "song/note/layer.hpp" "vector" "generated/version.hpp"
file layered song/load/load.cpp "song/format/reader.hpp" "song/note/note.hpp"
file layered song/format/reader.hpp "song/note/layer.hpp"
run layered
[ "$status" -eq 0 ] || fail "layered tree: status $status, output: $out"
[ -z "$out" ] || fail "layered tree printed: $out"

# Two separate cycles: a pair through headers, and a ring of three folders
# closed only by a .cpp file; the layered folders around them stay out.
file cycles ui/view/view.hpp "ui/screens/menu.hpp"
file cycles ui/screens/menu.hpp "ui/view/frame.hpp"
file cycles ui/view/frame.hpp
file cycles a/a.hpp "b/b.hpp"
file cycles b/b.hpp "c/c.hpp"
file cycles c/c.cpp "a/a.hpp"
file cycles c/c.hpp
file cycles top/main.cpp "a/a.hpp" "ui/view/view.hpp"
run cycles
[ "$status" -eq 1 ] || fail "cycles: status $status, output: $out"
expected="include cycle between a, b, c: a -> b -> c -> a
include cycle between ui/screens, ui/view: ui/screens -> ui/view -> ui/screens"
[ "$out" == "$expected" ] || fail "cycles printed:
$out
expected:
$expected"

# A missing source folder is a usage error, not a pass.
out=$(python3 "$check" "$work/none/src" 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "missing folder: status $status, output: $out"
# The UI sees no audio header: views from the game that include no audio
# pass; one that does makes every UI file reaching it fail, with its chain.
ui_check="$root/scripts/check-ui-sees-no-audio"
file clean ui/screens/title.cpp "game/view/views.hpp" "ui/screens/title.hpp"
file clean ui/screens/title.hpp
file clean game/view/views.hpp "game/run/results.hpp"
file clean game/run/results.hpp
file clean game/run/run.hpp "audio/player/player.hpp"
file clean audio/player/player.hpp
out=$(python3 "$ui_check" "$work/clean/src" 2>&1)
status=$?
[ "$status" -eq 0 ] && [ -z "$out" ] || fail "clean ui: status $status, output: $out"
file leaky ui/screens/title.cpp "ui/screens/title.hpp"
file leaky ui/screens/title.hpp "game/view/views.hpp"
file leaky game/view/views.hpp "game/run/run.hpp"
file leaky game/run/run.hpp "audio/player/player.hpp"
file leaky audio/player/player.hpp
out=$(python3 "$ui_check" "$work/leaky/src" 2>&1)
status=$?
expected="ui/screens/title.cpp reaches audio: ui/screens/title.cpp -> ui/screens/title.hpp -> game/view/views.hpp -> game/run/run.hpp -> audio/player/player.hpp
ui/screens/title.hpp reaches audio: ui/screens/title.hpp -> game/view/views.hpp -> game/run/run.hpp -> audio/player/player.hpp"
[ "$status" -eq 1 ] && [ "$out" == "$expected" ] || fail "leaky ui: status $status, printed:
$out"
echo "include cycles: ok"
