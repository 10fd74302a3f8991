#!/usr/bin/env bash
# Records the regression suite's games again, each in a real window under a
# private X server, played by xdotool and waiting on what the window shows,
# then writes demos/expected.txt from their timedemos and demos/info.txt from
# what --info says of them. Run it when a rule of
# the game changes on purpose:
#     scripts/record-demos.sh                 # every game (about 12 minutes), then the corpus
#     scripts/record-demos.sh esc console     # some of them
#     scripts/record-demos.sh corpus          # only the corpus of long games
# The corpus of long games, demos/corpus/, is made by scripts/record-corpus.sh
# (the computer player's games and the browser's, a few minutes).
# The games: level1 (level 1 cleared), capsules (capsules caught, the cannon
# fired), console (the pause console's codes and a level jump), timeup (three
# times up on a level, then GAME OVER: 7.5 minutes of its clock), esc, and
# three that reach brick kinds the others never meet, on levels 5 to 12 only:
# explode (explosive bricks, levels 5 and 12), speed (faster and slower
# bricks, level 8) and walls (walls, level 11, and the flying paddle).
# Needs Xvfb, xdotool, libx11-dev and libxtst-dev: scripts/setup.sh test installs them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
all=(level1 capsules console timeup esc explode speed walls)
names=()
corpus=""
[ $# -eq 0 ] && names=("${all[@]}") && corpus=yes
for name in "$@"; do
    if [ "$name" = corpus ]; then
        corpus=yes
        continue
    fi
    [[ " ${all[*]} " == *" $name "* ]] || { echo "record-demos: no game called $name (${all[*]} corpus)" >&2; exit 2; }
    names+=("$name")
done
if [ ${#names[@]} -eq 0 ]; then
    exec "$root/scripts/record-corpus.sh"
fi

"$root/scripts/setup.sh" test >/dev/null
# A release build of the game, and the test helper that reads the window back.
build="$root/build/record"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELVANOR_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target zelvanor zelvanor_data zelvanor-xwindow >/dev/null
game="$build/game/zelvanor"
xwindow="$build/tests/window/zelvanor-xwindow"

work="$(mktemp -d "${TMPDIR:-/tmp}/zelvanor-record.XXXXXX")"
xvfb=""
pid=""
wid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Autorepeat held off; no reset when the last client goes.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -ardelay 60000 \
    3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 400); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "record-demos: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

STEP=60000
scenario=""
trace() { [ -n "${RECORD_TRACE:-}" ] && echo "$(date +%T) [$scenario] $*" >&2; return 0; }
fail() {
    echo "record-demos [$scenario]: $*" >&2
    [ -n "$wid" ] && "$xwindow" shot "$wid" "$root/build/record/last.ppm" 2>/dev/null &&
        echo "  the window's last picture: build/record/last.ppm" >&2
    [ -s "$dir/.stderr" ] && sed 's/^/  /' "$dir/.stderr" >&2
    exit 1
}
# shellcheck source=tests/window/hand.sh
source "$root/tests/window/hand.sh"

# ---- more of the hand
# A player's hand for a while: the paddle kept under the lowest ball.
play() { "$xwindow" play "$wid" "$1" || true; }
# The serve's messages.
LOST="text:115:97:PLUS DE BALLE !"
TIMEUP="text:133:97:TIME UP !"
OVER="text:124:97:GAME OVER..."
ANY_TITLE="text:130:90:NIVEAU"
LEVEL2="text:150:2:L : 2."
# Prints which group of checks the window passes within MS ms; fails silently.
within() {
    local ms=$1
    shift
    "$xwindow" wait "$wid" "$ms" "$@" 2>/dev/null
}
# Back in play whatever happened meanwhile: a serve's message (a lost ball,
# time up) is clicked away and the ball launched from the aim.
in_play() {
    local shown
    shown=$("$xwindow" wait "$wid" 300 "$LOST" or "$TIMEUP" 2>/dev/null) || return 0
    trace "a serve: $shown"
    click
    see $STEP "notext:115:97:PLUS DE BALLE !" "notext:133:97:TIME UP !"
    click
}
# The pause console: opened by the right button, each code typed blind and
# confirmed, the line rubbed out after it (only WEMI and HODY clear it), then
# closed by the right button. The panel shows at the centre while it is open.
PANEL="rgb:115:92:a6cfff rgb:116:93:2049ba rgb:120:100:10101c rgb:203:92:a6cfff rgb:204:106:102069"
open_console() {
    local tries
    for tries in $(seq 1 10); do
        # A level's title (the last brick went meanwhile) is the caller's to see.
        "$xwindow" wait "$wid" 300 "$ANY_TITLE" >/dev/null 2>&1 && return 1
        in_play
        click 3
        if "$xwindow" wait "$wid" 3000 "$PANEL" >/dev/null 2>&1; then
            # The console throws away the keys that come before it sees the
            # button let go, which the machine shows a few frames after.
            sleep 0.4
            return 0
        fi
        # Not in play: the aim waits for the left button.
        click
    done
    fail "the pause console did not open"
}
console() {
    open_console || return 1
    local code i rubs
    for code in "$@"; do
        type_line "$code"
        rubs=()
        for ((i = 0; i < ${#code}; i++)); do rubs+=(BackSpace); done
        keys "${rubs[@]}"
    done
    click 3
}
# The score table stays two seconds, so that a replay lets it be read; its
# click ends the game, which must end with exit code 0.
leave_and_end() {
    see $STEP "$TABLE"
    sleep 2
    click
    for _ in $(seq 1 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    local status=0
    wait "$pid" || status=$?
    pid=""
    wid=""
    [ "$status" = 0 ] || fail "the game ended with exit code $status"
}
# Esc held until the score table; a serve's message or aim on the way is
# clicked through (they wait for a click, not a key). Then the end.
quit() {
    xdotool keydown Escape
    local shown=""
    for _ in $(seq 1 30); do
        shown=$(within 3000 "$TABLE" or "$LOST" or "$TIMEUP" or "$OVER") || true
        [ "$shown" = 1 ] && break
        click
    done
    xdotool keyup Escape
    [ "$shown" = 1 ] || fail "no score table after Esc"
    leave_and_end
}

# From level N's title or its READY ? (a held button let go may have taken
# the title away) to the ball launched.
launch_level() {
    local shown
    shown=$(which_of $STEP "$(level_title "$1")" or "$READY") || return 1
    if [ "$shown" = 1 ]; then
        click
        # A button still held from the cannon's fire, let go on the title,
        # may have taken READY ? away with it: the aim then waits for the launch.
        if ! within 3000 "$READY" >/dev/null; then
            trace "past READY ? already"
            click
            return 0
        fi
    fi
    click
    see $STEP "notext:139:97:READY ?" || return 1
    click
}

# ---- the games
game_esc() {
    to_prompts --record "$1" fonds && answer DEMO "" "" "" "" "" && to_aim 1 || return 1
    click
    play 3000
    quit
}
# Level 1 played until level 2 shows, at most ROUNDS rounds of 4 seconds:
# the first PLAIN ones with the paddle under the lowest ball, the others with
# the cannon too (given by the codes CANNON), fired while the left button is
# held. After a lost ball the serve is launched and the codes REFILL typed.
# Sets $shown: 1 level 2's title, 2 its field (a click meant for play went to
# the title), anything else: not cleared.
through_level1() {
    local rounds=$1 plain=$2 cannon=$3 refill=$4 round
    shown=""
    for round in $(seq 1 "$rounds"); do
        if [ "$round" -le "$plain" ]; then
            play 4000
        # shellcheck disable=SC2086
        elif console $cannon; then
            xdotool mousedown 1
            play 4000
            xdotool mouseup 1
        fi
        # The last shots may still be rising.
        shown=$(within 1000 "$(level_title 2)" or "$LEVEL2" or "$LOST") || true
        case "$shown" in
            1 | 2) break ;;
            # shellcheck disable=SC2086
            3) in_play && console $refill ;;
        esac
    done
}
# Ten balls, 99 lives and the clock held, the paddle under the lowest ball;
# after a while the cannon fires too, for the last bricks, which the balls may
# take long to find.
game_level1() {
    to_prompts --record "$1" fonds && answer DEMO "" "" "" "" "" && to_aim 1 || return 1
    click
    console WEMI TOSU HODY HODY HODY HODY HODY HODY HODY HODY HODY
    # A serve after a lost ball gives the normal paddle back.
    through_level1 60 8 "WEMI TOSU ZUMO" "HODY HODY HODY HODY"
    case "$shown" in
        1) launch_level 2 && play 3000 ;;
        2) play 3000 ;;
        *) fail "level 1 was not cleared" ;;
    esac
    quit
}
# Capsules fall from the bricks that five balls break; the paddle, under the
# lowest ball, catches those it meets. After a while the cannon.
game_capsules() {
    to_prompts --record "$1" fonds && answer DEMO "" "" "" "" "" && to_aim 1 || return 1
    click
    console WEMI TOSU HODY HODY HODY HODY
    through_level1 14 3 ZUMO "WEMI HODY HODY"
    [ "$shown" = 1 ] && launch_level 2 && play 2000
    quit
}
# Every code, small letters, a line that is no code, then a jump to level 3.
game_console() {
    to_prompts --record "$1" fonds && answer DEMO "" "" "" "" "" && to_aim 1 || return 1
    click
    play 3000
    console zumo "ZUMO " NIRA TOSU
    play 3000
    console PELK WEMI HODY
    for _ in $(seq 10); do move 0 -6; sleep 0.03; done
    play 3000
    open_console
    type_line BAXE3
    to_aim 3 && click && play 3000 && quit
}
# From play to level N's aim through the console's jump, then the launch.
jump_to() {
    open_console || return 1
    type_line "BAXE$1"
    to_aim "$1" && click
}
# A level reached by its code at the prompt, five balls, 99 lives and the
# clock held.
five_balls_on() {
    to_prompts --record "$1" fonds && answer DEMO "$("$xwindow" code "$2")" "" "" "" "" &&
        to_aim "$2" || return 1
    click
    console WEMI TOSU HODY HODY HODY HODY
}
# Level 5's explosive bricks, then level 12's rows of them, each exploding
# into its neighbours.
game_explode() {
    five_balls_on "$1" 5 || return 1
    play 15000
    jump_to 12 && console WEMI HODY HODY HODY HODY && play 15000
    quit
}
# Level 8: faster bricks in the corners, slower ones in the middle.
game_speed() {
    five_balls_on "$1" 8 || return 1
    play 20000
    quit
}
# Level 11's castle walls; then the flying paddle, steered under the balls.
game_walls() {
    five_balls_on "$1" 11 || return 1
    play 12000
    console PELK && play 10000
    quit
}
# Ball speed 0: the launched ball stays where it is and the clock runs out,
# three times, on a level of 150 seconds; then GAME OVER.
game_timeup() {
    local code
    code=$("$xwindow" code 31)
    to_prompts --record "$1" fonds && answer DEMO "$code" 0 "" "" "" && to_aim 31 || return 1
    click
    local shown
    for _ in 1 2 3 4; do
        shown=$(which_of 300000 "$OVER" or "$TIMEUP" or "$LOST") || return 1
        [ "$shown" = 1 ] && break
        click
        see $STEP "notext:133:97:TIME UP !" "notext:115:97:PLUS DE BALLE !" || return 1
        click
    done
    [ "$shown" = 1 ] || fail "no GAME OVER after three serves"
    click
    leave_and_end
}

mkdir -p demos
for name in "${names[@]}"; do
    scenario=$name
    echo "recording $name..."
    dir="$work/$name"
    rm -rf "$dir" && mkdir -p "$dir" && cp -r "$build/data/." "$dir/"
    "game_$name" "$work/$name.zrec" || fail "stopped"
    cp "$work/$name.zrec" "demos/$name.zrec"
done

# What each game says of itself, as --info tells it.
{
    echo "# What zelvanor --info says of each recorded game: written by scripts/record-demos.sh."
    for demo in demos/*.zrec; do
        echo "== $(basename "$demo" .zrec)"
        "$game" --info "$demo"
    done
} >demos/info.txt.new
mv demos/info.txt.new demos/info.txt

# The end each game must reach again.
{
    echo "# Each recorded game and the end its timedemo reaches: written by scripts/record-demos.sh."
    for demo in demos/*.zrec; do
        line="$(cd "$build/data" && "$game" --timedemo "$root/$demo")"
        echo "$(basename "$demo" .zrec) ${line#*score }"
    done
} >demos/expected.txt.new
mv demos/expected.txt.new demos/expected.txt
cat demos/expected.txt
if [ -n "$corpus" ]; then
    cleanup
    trap - EXIT
    "$root/scripts/record-corpus.sh"
fi
