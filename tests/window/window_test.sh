#!/usr/bin/env bash
# The programs in a real window: runs the game and the editor under a private
# X server (Xvfb), drives them with xdotool to every kind of end and checks
# each exit code, what they wrote on stdout and stderr, and the files left.
# Every step waits on what the window shows (read back by zelvanor-xwindow),
# never on a fixed sleep, so a loaded machine only makes it slower.
#
# usage: window_test.sh PROGRAMS_DIR XWINDOW [SCENARIO...]
#   PROGRAMS_DIR  a build of the programs (game/, editor/, tools/, data/)
#   XWINDOW       the zelvanor-xwindow helper
#   SCENARIO      run only these (the names below); all by default
# With WINDOW_TEST_RUN (a program that runs another, as Wine does) and
# WINDOW_TEST_EXE (the programs' suffix, .exe), the programs of another
# system's build are run through it.
set -uo pipefail

programs=$(cd "$1" && pwd)
xwindow=$2
shift 2
game=$programs/game/zelvanor${WINDOW_TEST_EXE:-}
editor=$programs/editor/zelvanor-editor${WINDOW_TEST_EXE:-}
levels=$programs/tools/zelvanor-levels${WINDOW_TEST_EXE:-}
data=$programs/data
if [ -n "${WINDOW_TEST_RUN:-}" ]; then
    # Each program through a script of its own name that runs it.
    runners=$(mktemp -d "${TMPDIR:-/tmp}/zelvanor-runners.XXXXXX")
    for program in game editor levels; do
        file=${!program}
        if [ $program = levels ]; then
            # The level tool's text is read here line by line: without the CRs
            # of Windows' line ends.
            printf '#!/bin/bash\nset -o pipefail\n"%s" "%s" "$@" | tr -d "\\r"\n' "$WINDOW_TEST_RUN" "$file"
        else
            printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$WINDOW_TEST_RUN" "$file"
        fi >"$runners/$(basename "$file")"
        chmod +x "$runners/$(basename "$file")"
        [ -e "$file" ] && printf -v "$program" '%s' "$runners/$(basename "$file")"
    done
fi

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "window test: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
for file in "$game" "$editor" "$levels" "$data/briks.pcx"; do
    [ -e "$file" ] || { echo "window test: $file is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvanor-window.XXXXXX")
xvfb=""
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    [ -n "${runners:-}" ] && rm -rf "$runners"
    # A failed run keeps its directories and pictures for a look.
    if [ "${failed:-0}" -eq 0 ]; then rm -rf "$work"; else echo "window test: kept $work" >&2; fi
}
trap cleanup EXIT

# The helper is a test program: its leaks are not what this test looks for.
export ASAN_OPTIONS=detect_leaks=0

# ---------------------------------------------------------------- the X server
# Autorepeat held off: a key held while the machine is slow must not repeat.
# No reset when the last client goes: a program started during a reset finds
# no display.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -ardelay 60000 \
    3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 400); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "window test: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
# A home of their own: the player's settings and game directory stay untouched.
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
# The programs on this server only, whatever session the test runs in.
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11
# Sound through ALSA into a null device: the speaker's thread runs as on a
# player's machine, and nothing is heard.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$work/asound.conf"
export ALSA_CONFIG_PATH=$work/asound.conf SDL_AUDIODRIVER=alsa

# ---------------------------------------------------------------- steps
# The longest a step may take, in ms: far beyond what it needs, so that only
# a program that never gets there fails, however loaded the machine.
STEP=60000
# The longest a piece of work the window tells of may take (the checker's
# games, a recorded game played back at its pace): it is waited on as long as
# the window shows it going on, up to this.
WORK=900000
scenario=""
dir=""
wid=""
failed=0
failures=()

# WINDOW_TEST_TRACE=1 tells each step with its time, on stderr.
trace() { [ -n "${WINDOW_TEST_TRACE:-}" ] && echo "$(date +%T.%N | cut -c1-12) [$scenario] $*" >&2; return 0; }

# Ends the scenario as failed: the reason, the program's output and a picture.
fail() {
    echo "FAIL [$scenario] $*" >&2
    if [ -n "$wid" ]; then
        "$xwindow" shot "$wid" "$work/$scenario.ppm" 2>/dev/null &&
            echo "  the window's last picture: $work/$scenario.ppm" >&2
    fi
    for stream in stdout stderr; do
        [ -s "$dir/.$stream" ] && { echo "  $stream:" >&2; sed 's/^/    /' "$dir/.$stream" >&2; }
    done
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    pid=""
    failed=1
    failures+=("$scenario")
    return 1
}

# A fresh game directory with the shipped data.
fresh() {
    stdout_says=""
    dir="$work/$scenario"
    mkdir -p "$dir"
    cp -r "$data/." "$dir/"
}

# A level's text: name, time, then the grid's rows (the rest empty).
level_text() {
    printf 'NAME: %s\nTIME: %s\nFREQUENCY: 0\nGRID:\n' "$1" "$2"
    shift 2
    local row
    for row in $(seq 1 19); do
        if [ $# -gt 0 ]; then echo "$1"; shift; else echo "................"; fi
    done
}

# A game directory whose levels are the given texts.
pack() {
    fresh
    rm -f "$dir"/niveaux/*
    local number=1 source
    for source in "$@"; do
        printf '%s\n' "$source" >"$dir/level.txt"
        "$levels" build "$dir/level.txt" "$(printf '%s/niveaux/niveau.%03d' "$dir" $number)" ||
            { fail "cannot build level $number"; return 1; }
        number=$((number + 1))
    done
    rm -f "$dir/level.txt"
}

# The eye, the hand and the game's screens.
# shellcheck source=tests/window/hand.sh
source "$(dirname "${BASH_SOURCE[0]}")/hand.sh"

# Waits for the program's end and checks its exit code (a number, or "io":
# the number of the error reported on stderr) and its output: stdout
# empty (or the one line $stdout_says, an extended regular expression), stderr
# exactly the expected lines (extended regular expressions too).
stdout_says=""
ends_with() {
    local code=$1
    shift
    local status
    trace "wait for the end"
    for _ in $(seq 1 1200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "still running"
        return 1
    fi
    wait "$pid"
    status=$?
    pid=""
    wid=""
    # Windows programs end their lines with CR LF.
    [ -n "${WINDOW_TEST_RUN:-}" ] && sed -i 's/\r$//' "$dir/.stdout" "$dir/.stderr"
    # "io": the number of the run-time error that the one line on stderr reports.
    [ "$code" = io ] && code=$(sed -En '1s/.*: error ([0-9]+) .*/\1/p' "$dir/.stderr")
    [ "$status" -eq "${code:-0}" ] || { fail "exit code $status, expected ${code:-the number reported}"; return 1; }
    if [ -n "$stdout_says" ]; then
        [ "$(wc -l <"$dir/.stdout")" -eq 1 ] && grep -Eq -- "$stdout_says" "$dir/.stdout" ||
            { fail "stdout is not one line matching: $stdout_says"; return 1; }
    elif [ -s "$dir/.stdout" ]; then
        fail "wrote on stdout"
        return 1
    fi
    local lines
    lines=$(wc -l <"$dir/.stderr")
    [ "$lines" -eq $# ] || { fail "$lines lines on stderr, expected $#"; return 1; }
    local n=1 pattern
    for pattern in "$@"; do
        sed -n "${n}p" "$dir/.stderr" | grep -Eq -- "$pattern" ||
            { fail "stderr line $n does not match: $pattern"; return 1; }
        n=$((n + 1))
    done
    return 0
}

# The table was written: ten places of 26 bytes (a score of 0 enters no place).
score_file_written() {
    [ "$(stat -c %s "$dir/zelvanor.top" 2>/dev/null)" = 260 ] || { fail "no 260-byte score file"; return 1; }
}

# The checker's verdict after F6: the strip tells while the checker plays, as
# long as it plays; then the verdict and the cells it names ($@).
CHECKING="text:0:193:LE VERIFICATEUR JOUE"
verdict_shows() {
    see $STEP "$CHECKING" or "text:0:193:VERDICT : " || return 1
    see $WORK "no$CHECKING" && see $STEP "$@"
}

# What the checks say, waited on as long as the window keeps changing (a game
# played back by itself): only a window that stands still for a step, or
# works past $WORK, fails.
see_while_moving() {
    local waited=0
    while [ $waited -lt $WORK ]; do
        "$xwindow" shot "$wid" "$dir/.moving.ppm" || { fail "no picture"; return 1; }
        "$xwindow" wait "$wid" $STEP "$@" >/dev/null 2>&1 && return 0
        "$xwindow" wait "$wid" 1 "differs:0:0:320:200:$dir/.moving.ppm" >/dev/null 2>&1 ||
            { fail "the window stood still without showing: $*"; return 1; }
        waited=$((waited + STEP))
    done
    fail "the window never showed: $*"
}

# ---------------------------------------------------------------- game scenarios
game_esc() {
    fresh
    to_prompts fonds && answer ZED "" "" "" "" O &&
        to_aim 1 && launch_and_quit && leave_table && ends_with 0 && score_file_written &&
        kept_game_replays
}

# Sensitivity 0, the answer that is no number: the paddle still follows the hand.
game_sensitivity_zero() {
    fresh
    to_prompts fonds && answer SLOW "" "" "" 0 "" && to_aim 1 || return 1
    "$xwindow" shot "$wid" "$dir/.aim.ppm" || { fail "no picture"; return 1; }
    local step
    for step in $(seq 1 20); do move -200 0; done
    see $STEP "differs:0:190:20:5:$dir/.aim.ppm" || return 1
    launch_and_quit && leave_table && ends_with 0
}

# A level code typed at the prompt starts at that level.
game_level_code() {
    fresh
    local code
    code=$("$xwindow" code 3)
    to_prompts fonds && answer CODE "$code" 7 40 30 N &&
        to_aim 3 && launch_and_quit && leave_table && ends_with 0 && score_file_written
}

# One second a serve: three times up, then GAME OVER.
game_over() {
    pack "$(level_text "TOO LATE" 1 ................ ................ 1111111111111111)" || return 1
    to_prompts && answer LATE "" "" "" "" "" && to_aim 1 || return 1
    click
    local shown
    # A ball lost before the time is up is a serve lost too.
    for _ in 1 2 3 4; do
        shown=$(which_of $STEP "text:124:97:GAME OVER..." or "text:133:97:TIME UP !" \
            or "text:115:97:PLUS DE BALLE !") || return 1
        [ "$shown" = 1 ] && break
        click
        see $STEP "notext:133:97:TIME UP !" "notext:115:97:PLUS DE BALLE !" || return 1
        click
    done
    [ "$shown" = 1 ] || { fail "no GAME OVER after three serves"; return 1; }
    click
    leave_table && ends_with 0 && score_file_written
}

# A level with nothing to destroy, and no next level: BRAVO !
game_won() {
    pack "$(level_text EMPTY 100)" || return 1
    to_prompts && answer WINNER "" "" "" "" "" && to_aim 1 || return 1
    click
    see $STEP "text:139:97:BRAVO !" && click && leave_table && ends_with 0 && score_file_written
}

# The game keeps its last games in parties/: exactly one after this run, and
# it plays back without a window to a level reached, writing nothing.
kept_game_replays() {
    local kept line status before
    kept=$(ls "$dir/parties" 2>/dev/null)
    [ "$kept" = partie-000001.zrec ] || { fail "parties/ holds '$kept', not the one game kept"; return 1; }
    before=$(files_here)
    line=$(cd "$dir" && "$game" --timedemo parties/partie-000001.zrec 2>"$work/$scenario.timedemo")
    status=$?
    [ $status -eq 0 ] || { fail "the kept game's timedemo ends with $status: $(cat "$work/$scenario.timedemo")"; return 1; }
    grep -Eq '^timedemo: passes [0-9]+, .*, level [1-9][0-9]*, ' <<<"$line" ||
        { fail "the kept game's timedemo: $line"; return 1; }
    [ "$(files_here)" = "$before" ] || { fail "the timedemo changed the game's files"; return 1; }
}

# The window closed at every stage: a normal end, with nothing half-written.
game_close_title() {
    fresh
    start "$game" fonds && see $STEP lit:20000 && "$xwindow" close "$wid" && ends_with 0 || return 1
    [ -e "$dir/zelvanor.top" ] && { fail "a score file after closing at the title"; return 1; }
    [ -z "$(ls "$dir/parties" 2>/dev/null)" ] || { fail "a game kept that never reached a level"; return 1; }
    return 0
}

# F12 at the title: a PNG of the picture in the game directory, told on
# stderr. The Windows programs' windows also wear the game's icon (from the
# program's resources; the Linux ones take the desktop entry's).
game_screenshot() {
    fresh
    start "$game" fonds && see $STEP lit:20000 || return 1
    keys F12
    local tries
    for tries in $(seq 1 1200); do
        [ -s "$dir/zelvanor-000.png" ] && break
        sleep 0.05
    done
    [ "$(head -c 8 "$dir/zelvanor-000.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
        { fail "F12 wrote no PNG"; return 1; }
    if [ -n "${WINDOW_TEST_RUN:-}" ]; then
        xprop -id "$wid" _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL) = ' ||
            { fail "the window has no icon"; return 1; }
    fi
    "$xwindow" close "$wid" && ends_with 0 '^zelvanor: screenshot zelvanor-000\.png$'
}

game_close_prompt() {
    fresh
    to_prompts fonds && xdotool type --delay 40 HALF && see $STEP "text:136:72:HALF" &&
        "$xwindow" close "$wid" && ends_with 0
}

game_close_play() {
    fresh
    to_prompts fonds && answer PLAYER "" "" "" "" O && to_aim 1 || return 1
    click
    see $STEP "notext:139:97:READY ?" && "$xwindow" close "$wid" && ends_with 0 || return 1
    [ -e "$dir/zelvanor.top" ] && { fail "a score file after closing in play"; return 1; }
    kept_game_replays
}

# With keep_games = no in the settings, the game keeps none.
game_keep_off() {
    fresh
    local conf=$XDG_CONFIG_HOME/zelvanor/zelvanor.conf
    mkdir -p "$(dirname "$conf")"
    printf 'keep_games = no\n' >"$conf"
    to_prompts fonds && answer NOKEEP "" "" "" "" "" && to_aim 1 && launch_and_quit &&
        leave_table && ends_with 0
    local ended=$?
    grep -q '^keep_games = no$' "$conf" || { fail "the setting was not kept: $(cat "$conf")"; ended=1; }
    rm -f "$conf"
    [ $ended -eq 0 ] || return 1
    [ ! -e "$dir/parties" ] || { fail "parties/ made with keep_games = no"; return 1; }
}

game_close_table() {
    fresh
    to_prompts fonds && answer CLOSER "" "" "" "" "" && to_aim 1 && launch_and_quit &&
        "$xwindow" close "$wid" && ends_with 0 && score_file_written
}

# A level file cut short: the read fails, the game ends with its number.
game_io_level() {
    fresh
    head -c 100 "$data/niveaux/niveau.001" >"$dir/niveaux/niveau.001"
    to_prompts fonds && answer CUT "" "" "" "" "" &&
        ends_with 100 '^zelvanor: error 100 .*niveau\.001'
}

# The score file's name is a directory's: the table can be neither read nor
# written, and the game ends with the error's number.
game_io_scores() {
    fresh
    mkdir "$dir/zelvanor.top"
    to_prompts fonds && answer LOST "" "" "" "" "" && to_aim 1 || return 1
    click
    xdotool keydown Escape
    ends_with io '^zelvanor: error [0-9]+ .*zelvanor\.top'
    local ended=$?
    xdotool keyup Escape
    return $ended
}

# A game recorded in the window, through what the machine must keep exact:
# clicks far shorter than a frame (the hold keeps them in view), answers typed
# ahead into the key buffer, the paddle moved in the serve's aim, the pause
# console with a code typed and seconds of pause on the level clock, Esc; and
# a damaged score file kept aside. Played back without a window and then in
# one, it reaches the recorded end (the replay checks score, level, lives and
# screen) and leaves every file as it found it.
files_here() { (cd "$dir" && find . -type f ! -name '.*' -exec md5sum {} + | sort); }
# Clicks of no length at all until the window shows what the check says.
short_clicks_until() {
    local tries
    for tries in $(seq 1 20); do
        trace "short click"
        xdotool click 1
        "$xwindow" wait "$wid" 1000 "$@" >/dev/null 2>&1 && return 0
    done
    fail "short clicks never led to: $*"
}
game_recorded() {
    fresh
    local recording=$work/$scenario.zrec damaged='"zelvanor\.top" is damaged \(100 bytes'
    head -c 100 "$data/briks.pcx" >"$dir/zelvanor.top"
    to_prompts --record "$recording" fonds && answer REC "" "" "" "" O || return 1
    see $STEP "$(level_title 1)" && short_clicks_until "$READY" &&
        short_clicks_until "notext:139:97:READY ?" || return 1
    move -150 0
    move 90 0
    move 30 0
    click
    # The pause: a right click, then a frame that stands still for a second.
    local tries paused=""
    for tries in $(seq 1 10); do
        click 3
        "$xwindow" shot "$wid" "$dir/.pause.ppm" || { fail "no picture"; return 1; }
        if ! "$xwindow" wait "$wid" 1000 "differs:0:0:320:200:$dir/.pause.ppm" >/dev/null 2>&1; then
            paused=1
            break
        fi
    done
    [ -n "$paused" ] || { fail "the pause console never opened"; return 1; }
    type_line ZUMO
    # The pause itself: the level clock must not count it, in the replay too.
    sleep 2
    click 3
    # Esc is seen at the end of a pass: clicks go on until one ends with it held.
    xdotool keydown Escape
    for tries in $(seq 1 20); do
        "$xwindow" wait "$wid" 2000 "$TABLE" >/dev/null 2>&1 && break
        click
    done
    xdotool keyup Escape
    leave_table && ends_with 0 "$damaged" || return 1
    [ -s "$recording" ] || { fail "no recording"; return 1; }
    [ ! -e "$dir/parties" ] || { fail "--record kept the game in parties/ too"; return 1; }
    local before
    before=$(files_here)

    local line status
    line=$(cd "$dir" && "$game" --timedemo "$recording" 2>"$work/$scenario.timedemo")
    status=$?
    line=${line%$'\r'}
    [ $status -eq 0 ] || { fail "the timedemo ends with $status: $(cat "$work/$scenario.timedemo")"; return 1; }
    grep -Eq '^timedemo: passes [0-9]+, .*, score -?[0-9]+, level 1, lives [0-9]+, page 0 [0-9a-f]{16}$' \
        <<<"$line" || { fail "the timedemo's line: $line"; return 1; }
    [ "$(files_here)" = "$before" ] || { fail "the timedemo changed the game's files"; return 1; }

    # In the window, at the recorded pace, to the same end.
    start "$game" --replay "$recording" && ends_with 0 "$damaged" || return 1
    [ "$(files_here)" = "$before" ] || { fail "the replay changed the game's files"; return 1; }
}

# ---------------------------------------------------------------- editor scenarios
LEVEL_PROMPT="text:0:0:NOM DU NIVEAU ? "

# The three answers, then the editing screen (the bar's kind number).
to_editing() {
    start "$editor" || return 1
    see $STEP "$LEVEL_PROMPT" || return 1
    type_line "$1" && type_line "$2" && type_line "$3"
    see $STEP "notext:0:0:NOM DU NIVEAU ? " "text:21:2:000" || return 1
}

# The pointer to column x, row y: first into the top left corner, where the
# driver's space stops it, then across. The shown arrow moves as the hand does.
point_at() {
    local step
    for step in 1 2 3 4; do move -400 -400; done
    move "$1" "$2"
    see $STEP "rgb:$(($1 + 1)):$(($2 + 2)):ffffff" "rgb:$(($1 + 3)):$(($2 + 4)):ffffff" || return 1
}

# Picks kind 1 on the bar and paints cells 2 to 6 of one row in one stroke.
# A cell is looked at in its left part: the arrow covers the right part.
painted() { echo "differs:$((20 * $1 + 1)):81:4:4:$dir/.before.ppm"; }
paint() {
    point_at 65 4 && click && see $STEP "text:21:2:001" && point_at 45 85 || return 1
    "$xwindow" shot "$wid" "$dir/.before.ppm" || { fail "no picture"; return 1; }
    xdotool mousedown 1
    local cell
    for cell in 2 3 4 5 6; do
        [ $cell -gt 2 ] && move 20 0
        see $STEP "$(painted $cell)" || break
    done
    xdotool mouseup 1
    see $STEP "$(painted 2)" "$(painted 6)" "notext:21:2:000" || return 1
}

level_file_holds() {
    local file=$dir/niveaux/niveau.$1 shown
    [ "$(stat -c %s "$file" 2>/dev/null)" = 358 ] || { fail "no 358-byte $file"; return 1; }
    shown=$("$levels" show "$file") || { fail "$file does not read back"; return 1; }
    grep -q "^NAME: $2\$" <<<"$shown" || { fail "$file is not named $2"; return 1; }
    grep -q "^TIME: $3\$" <<<"$shown" || { fail "$file has not time $3"; return 1; }
    grep -Eq '^\.\.11111\.{9}$' <<<"$shown" || { fail "$file lacks the painted row"; return 1; }
}

# After a save the window tells the level's number and code until a click.
saved_lines() {
    local number
    number=$(printf '%03d' "$1")
    see $STEP "text:0:181:NIVEAU $number ENREGISTRE" "text:0:187:PASSWORD : $("$xwindow" code "$1")" ||
        return 1
    "$xwindow" wait "$wid" 500 "notext:0:181:NIVEAU $number" >/dev/null 2>&1 &&
        { fail "the saved lines went by themselves"; return 1; }
    return 0
}

# Three saves in a row take the numbers after the pack's last level.
editor_saves() {
    fresh
    local last
    last=$(ls "$dir/niveaux" | sort | tail -n 1)
    last=${last#niveau.}
    local n name
    for n in 1 2 3; do
        name="CHATEAU $n"
        stdout_says="^saved level $((10#$last + n)) as niveaux/niveau\.[0-9]+, level code [A-Z]+\$"
        to_editing "$name" $((100 * n)) 5 && paint && click 3 && saved_lines $((10#$last + n)) &&
            click && ends_with 0 &&
            level_file_holds "$(printf '%03d' $((10#$last + n)))" "$name" $((100 * n)) || return 1
    done
}

editor_esc() {
    fresh
    local before
    before=$(ls "$dir/niveaux" | wc -l)
    to_editing QUIT 10 1 && paint || return 1
    xdotool keydown Escape
    ends_with 0
    local ended=$?
    xdotool keyup Escape
    [ $ended -eq 0 ] || return 1
    [ "$(ls "$dir/niveaux" | wc -l)" = "$before" ] || { fail "Esc saved a level"; return 1; }
}

editor_close() {
    fresh
    local before
    before=$(ls "$dir/niveaux" | wc -l)
    to_editing CLOSED 10 1 && paint && "$xwindow" close "$wid" && ends_with 0 || return 1
    [ "$(ls "$dir/niveaux" | wc -l)" = "$before" ] || { fail "closing saved a level"; return 1; }
}

# A sprite sheet with nothing in it: no colours are taken from it, and the
# prompts still read, in colour 38 of the colours the graphics mode starts with.
editor_no_pictures() {
    fresh
    : >"$dir/briks.pcx"
    to_editing BARE 10 1 || return 1
    xdotool keydown Escape
    ends_with 0 'briks\.pcx'
    local ended=$?
    xdotool keyup Escape
    return $ended
}

# No level directory: the save fails and the editor ends with the number.
editor_io() {
    fresh
    rm -r "$dir/niveaux"
    to_editing NOWHERE 10 1 && click 3 && ends_with io '^zelvanor(-editor)?: error [0-9]+ .*niveau\.001'
}

# The designer's editor on level 1: a file that holds no level refused before
# any window; then the level opened, a stroke painted, undone and redone, the
# level tried in the game and left with Esc, the checker's verdict, and the
# save in place with its backup.
editor_designer() {
    pack "$(level_text SOURCE 90 ................ ................ ................ ..11111111111...)" ||
        return 1
    local status
    (cd "$dir" && exec "$editor" briks.pcx >"$dir/.stdout" 2>"$dir/.stderr")
    status=$?
    [ $status -eq 1 ] || { fail "briks.pcx opened with exit code $status"; return 1; }
    [ "$(wc -l <"$dir/.stderr")" -eq 1 ] && grep -q 'not a level file' "$dir/.stderr" ||
        { fail "no one-line refusal"; return 1; }
    cp "$dir/niveaux/niveau.001" "$dir/.original"

    start "$editor" 1 || return 1
    see $STEP "text:0:0:NIVEAU 001 : ENTREE GARDE CHAQUE VALEUR" "text:0:10:SOURCE" || return 1
    # Titled as the menus name it.
    [ "$(xdotool getwindowname "$wid")" = "Zelvanor Level Editor" ] ||
        { fail "the editor's window is titled '$(xdotool getwindowname "$wid")'"; return 1; }
    keys Return Return Return
    see $STEP "text:21:2:000" "text:168:181:F1 AIDE F2 NOUVEAU NIVEAU" || return 1
    paint || return 1
    keys ctrl+z
    see $STEP "text:0:187:ANNULE. ENCORE 0 PAS EN ARRIERE." || return 1
    keys ctrl+y
    see $STEP "text:0:187:REFAIT. ENCORE 0 PAS EN AVANT." "$(painted 2)" "$(painted 6)" || return 1
    keys ctrl+z
    see $STEP "text:0:187:ANNULE. ENCORE 0 PAS EN ARRIERE." || return 1
    keys ctrl+shift+z
    see $STEP "text:0:187:REFAIT. ENCORE 0 PAS EN AVANT." "$(painted 2)" "$(painted 6)" || return 1

    keys F5
    see $STEP "$READY" && click && see $STEP "notext:139:97:READY ?" && click || return 1
    xdotool keydown Escape
    see $STEP "text:0:187:ESSAI ARRETE PAR ESC." "$(painted 2)" "text:21:2:001"
    local back=$?
    xdotool keyup Escape
    [ $back -eq 0 ] || return 1
    # The editor drops the keys typed until it sees Esc up; the strip follows
    # the pointer again only once it has, so F6 comes after that.
    move 20 0
    see $STEP "text:0:181:C 07 R 08" || return 1

    keys F6
    verdict_shows "text:0:193:VERDICT : " "text:0:187:RESOLU " || return 1
    stdout_says='^saved level 1 in place as niveaux/niveau\.001, level code [A-Z]+; the previous version is kept as niveaux/niveau\.001\.bak$'
    click 3 && saved_lines 1 && keys space && ends_with 0 && level_file_holds 001 SOURCE 90 || return 1
    cmp -s "$dir/.original" "$dir/niveaux/niveau.001.bak" || { fail "the backup is not the level as it was"; return 1; }
}

# A sealed brick: the checker's verdict says so in French and frames its cell
# (column 3, row 4) on the field.
editor_sealed() {
    pack "$(level_text SEALED 60 ................ ................ ..444........... \
        ..414........... ..444...........)" || return 1
    start "$editor" 1 || return 1
    see $STEP "text:0:10:SEALED" || return 1
    keys Return Return Return
    see $STEP "text:21:2:000" || return 1
    "$xwindow" shot "$wid" "$dir/.field.ppm" || { fail "no picture"; return 1; }
    keys F6
    verdict_shows "text:0:193:VERDICT : IMPOSSIBLE : 1 BRIQUES JAMAIS TOUCHEES" \
        "differs:60:40:20:1:$dir/.field.ppm" "differs:60:49:20:1:$dir/.field.ppm" || return 1
    xdotool keydown Escape
    ends_with 0
    local ended=$?
    xdotool keyup Escape
    return $ended
}

# A recorded game played back in the window: the hand is ignored, the game
# reaches the recorded score table by itself (the name, score and level that
# demos/expected.txt lists for it, on one of the ten rows), ends, and saves
# nothing.
game_replay() {
    fresh
    rm -f "$dir/zelvanor.top"
    local demos score level
    demos=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../demos" && pwd)
    read -r score level < <(sed -En 's/^console ([0-9]+), level ([0-9]+),.*/\1 \2/p' "$demos/expected.txt")
    [ -n "$level" ] || { fail "no console game in demos/expected.txt"; return 1; }
    start "$game" --replay "$demos/console.zrec" || return 1
    move 200 50
    local rows=() y
    for y in $(seq 70 10 160); do
        rows+=(or "text:24:$y:DEMO" "text:72:$y: : $score" "text:138:$y:NIVEAU $(printf '%03d' "$level")")
    done
    see_while_moving "${rows[@]:1}" || return 1
    ends_with 0 || return 1
    [ ! -e "$dir/zelvanor.top" ] || { fail "the replay wrote the score file"; return 1; }
    [ ! -e "$dir/parties" ] || fail "the replay kept a game"
}

# ---------------------------------------------------------------- run
all=(game_esc game_sensitivity_zero game_level_code game_over game_won game_close_title
    game_screenshot game_close_prompt game_close_play game_close_table game_io_level game_io_scores game_replay
    game_recorded game_keep_off
    editor_saves editor_esc editor_close editor_no_pictures editor_io editor_designer editor_sealed)
chosen=("$@")
[ ${#chosen[@]} -eq 0 ] && chosen=("${all[@]}")
for scenario in "${chosen[@]}"; do
    started=$(date +%s%N)
    if "$scenario"; then
        printf 'ok   %-24s %6d ms\n' "$scenario" $((($(date +%s%N) - started) / 1000000))
    fi
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        pid=""
    fi
done
if [ $failed -ne 0 ]; then
    echo "window test: failed: ${failures[*]}" >&2
    exit 1
fi
echo "window test: ${#chosen[@]} scenarios passed"
