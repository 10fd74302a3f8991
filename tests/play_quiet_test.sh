#!/usr/bin/env bash
# ./play's own output, on a small stand-in source tree with the real play
# script and its helpers: one line while something is built, nothing when
# everything is up to date, the errors in full when the build fails (and then
# no program starts).
# Usage: play_quiet_test.sh SOURCE_DIR
set -euo pipefail
src="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree/scripts"
cp "$src/play" "$tree/"
cp "$src/scripts/setup.sh" "$src/scripts/build-quietly.sh" "$tree/scripts/"
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(StandIn CXX)
file(WRITE ${CMAKE_BINARY_DIR}/data/briks.pcx "sheet")
add_executable(zelvanor game.cpp)
set_target_properties(zelvanor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/game)
add_executable(zelvanor-editor game.cpp)
target_compile_definitions(zelvanor-editor PRIVATE EDITOR)
set_target_properties(zelvanor-editor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/editor)
CMAKE
cat >"$tree/game.cpp" <<'CPP'
#include <cstdio>
#include <string>
int main(int argc, char** argv) {
#ifdef EDITOR
    std::printf("editor");
#else
    std::printf("game");
#endif
    for (int i = 1; i < argc; ++i) {
        std::printf(" %s", argv[i]);
        // A recording is named as the player sees it from where ./play was started.
        std::string name = argv[i];
        if (name.size() > 5 && name.substr(name.size() - 5) == ".zrec")
            std::printf(std::fopen(argv[i], "rb") ? " (there)" : " (missing)");
    }
    std::printf("\n");
}
CPP
export XDG_DATA_HOME="$work/xdg"
failed=0

# run NAME EXPECTED_STATUS ARGS...: ./play's stdout in $work/out, stderr in $work/err.
run() {
    local name="$1" expected="$2" status=0
    shift 2
    (cd "$tree" && ./play "$@") >"$work/out" 2>"$work/err" </dev/null || status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "$name: exit code $status, not $expected"
        cat "$work/err"
        failed=1
    fi
}
expect() {  # expect NAME FILE TEXT: the file holds exactly the text
    if [ "$(cat "$2")" != "$3" ]; then
        echo "$1: expected '$3' in $(basename "$2"), got:"
        cat "$2"
        failed=1
    fi
}
expect_part() {  # expect_part NAME FILE TEXT: the file holds the text somewhere
    if ! grep -qF -- "$3" "$2"; then
        echo "$1: '$3' is not in $(basename "$2"):"
        cat "$2"
        failed=1
    fi
}

run "first start" 0 --scale 2
expect "first start" "$work/out" "game --data $tree/build/data --scale 2"
expect "first start" "$work/err" "Building in build ..."

run "up to date" 0
expect "up to date" "$work/out" "game --data $tree/build/data"
expect "up to date" "$work/err" ""

run "editor, up to date" 0 editor
expect "editor, up to date" "$work/out" "editor --data $tree/build/data"
expect "editor, up to date" "$work/err" ""

# From another directory, a recording named relative to it is found.
mkdir -p "$work/elsewhere/demos"
touch "$work/elsewhere/demos/esc.zrec"
(cd "$work/elsewhere" && "$tree/play" --timedemo demos/esc.zrec) >"$work/out" 2>"$work/err" </dev/null
expect "from another directory" "$work/out" \
    "game --data $tree/build/data --timedemo demos/esc.zrec (there)"
expect "from another directory" "$work/err" ""

echo 'int broken = ;' >>"$tree/game.cpp"
run "a compile error" 1
expect "a compile error" "$work/out" ""
expect_part "a compile error" "$work/err" "game.cpp:$(wc -l <"$tree/game.cpp")"
expect_part "a compile error" "$work/err" "error"

sed -i '$d' "$tree/game.cpp"
echo 'add_executable(' >>"$tree/CMakeLists.txt"
run "a configuration error" 1
expect "a configuration error" "$work/out" ""
expect_part "a configuration error" "$work/err" "CMake Error"

exit "$failed"
