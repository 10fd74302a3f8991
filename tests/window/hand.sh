#!/usr/bin/env bash
# The eye and the hand on a program's window under X, shared by the real-window
# test and the recording of the demo games: start a program, wait on what its
# window shows (read back by zelvanor-xwindow), click, type, and the game's
# screens from the title to the aim. Sourced; the caller sets $xwindow, $game
# and $dir (the program's directory) and defines fail (a step that went wrong)
# and trace (a step told, or nothing).

# The program's shown window: $wid, focused. SDL may open a window again
# while it sets up its renderer, so a window that goes is looked for again.
find_window() {
    wid=""
    for _ in $(seq 1 1200); do
        wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1)
        [ -n "$wid" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    [ -n "$wid" ] || { fail "no window"; return 1; }
    xdotool windowfocus --sync "$wid" 2>/dev/null
    return 0
}

# Starts a program in $dir in a 320x200 window and finds its window.
start() {
    local program=$1
    shift
    trace "start $program $*"
    (cd "$dir" && exec "$program" --scale 1 --no-aspect "$@" >"$dir/.stdout" 2>"$dir/.stderr") &
    pid=$!
    find_window
}

# Waits until the window shows what the checks say (see zelvanor-xwindow);
# "or" between groups of checks: prints which group (from 1) passed.
look() {
    local timeout=$1 status
    shift
    trace "look for $*"
    for _ in 1 2 3; do
        "$xwindow" wait "$wid" "$timeout" "$@"
        status=$?
        [ $status -eq 2 ] || break
        find_window >/dev/null || return 1
    done
    [ $status -eq 0 ] || { fail "the window never showed: $*"; return 1; }
    trace "seen"
}
see() { look "$@" >/dev/null; }
which_of() { look "$@"; }

# A press held as a hand holds it; the programs keep even a shorter one in view.
click() {
    trace "click ${1:-1}"
    xdotool mousedown "${1:-1}" sleep 0.1 mouseup "${1:-1}"
}

keys() { xdotool key --delay 40 "$@"; }
type_line() {
    trace "type $1"
    # Key by key, in one go: the answers hold capitals, digits and spaces.
    local names=() i c
    for ((i = 0; i < ${#1}; i++)); do
        c=${1:i:1}
        if [ "$c" = " " ]; then names+=(space); else names+=("$c"); fi
    done
    keys "${names[@]}" Return
}
move() { xdotool mousemove_relative -- "$1" "$2"; }

# ---------------------------------------------------------------- the game's screens
# Texts at their places: the first prompt, a level's title, the serve's
# message, the score table.
NAME_PROMPT="text:100:72:NOM ? "
READY="text:139:97:READY ?"
TABLE="text:103:30:TABLEAU DES SCORES."
level_title() { echo "text:130:90:NIVEAU $(printf '%03d' "$1")"; }

# From the start to the name prompt: the title, then the intro, each ended by
# a click; clicks go on until the prompt shows (they skip the intro's frames).
to_prompts() {
    start "$game" "$@" || return 1
    see $STEP lit:20000 || return 1  # the title picture
    local tries
    for tries in $(seq 1 40); do
        click
        "$xwindow" wait "$wid" 1000 "$NAME_PROMPT" >/dev/null 2>&1 && return 0
    done
    fail "no name prompt"
}

# The six answers: name, code, speed, effect, sensitivity, sound.
answer() {
    local line
    for line in "$@"; do type_line "$line"; done
}

# From a level's title to the aim: a click, then READY ? and a click.
to_aim() {
    see $STEP "$(level_title "$1")" || return 1
    click
    see $STEP "$READY" || return 1
    click
    see $STEP "notext:139:97:READY ?" || return 1
}

# Launches the ball, holds Esc until the score table shows.
launch_and_quit() {
    click
    xdotool keydown Escape
    see $STEP "$TABLE"
    local seen=$?
    xdotool keyup Escape
    return $seen
}

# The table is left with a click.
leave_table() {
    see $STEP "$TABLE" || return 1
    click
}
