#!/usr/bin/env bash
# The maker of the corpus of long games (zelvanor-autoplay): a short game of
# the computer player from the title, started on level 2 by its code, the
# pause console visited (the cannon, a jump to level 4), Esc after its
# passes. The game must end at its score table; the same game made again is
# the same file to the byte (the corpus is remade after a rule change and
# must come out the same for the same rules); the desktop game's timedemo
# replays it to the score it ended on, and --survey tells the levels it met.
# Usage: tests/autoplay_test.sh AUTOPLAY GAME DATA_DIR
set -uo pipefail
autoplay=$1
game=$2
data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/share" XDG_CONFIG_HOME="$work/config"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for run in 1 2; do
    cp -r "$data" "$work/data$run"
    out=$(cd "$work/data$run" && "$autoplay" "$work/game$run.zrec" --seed 9 --level 2 --passes 1500 \
        --console 300 ZUMO --console 900 BAXE4 2>"$work/stderr")
    status=$?
    echo "run $run: $out"
    [ "$status" = 0 ] || fail "run $run: exit code $status: $(cat "$work/stderr")"
done
cmp -s "$work/game1.zrec" "$work/game2.zrec" || fail "the same game made twice gives two recordings"
score=$(sed -n 's/.*, score \([0-9-]*\), levels.*/\1/p' <<<"$out")
levels=$(sed -n 's/.*, levels \([0-9 ]*\);.*/\1/p' <<<"$out")
last=${levels##* }
[[ "$levels" == "2 "* && "$last" = 4 ]] || fail "the game did not go from level 2 to level 4: $out"
[[ "$out" == *"cannon yes"* ]] || fail "no cannon after ZUMO: $out"

line=$(cd "$work" && "$game" --data "$data" --timedemo game1.zrec 2>"$work/stderr")
status=$?
echo "timedemo: $line"
if [ "$status" != 0 ]; then
    fail "the timedemo: exit code $status: $(cat "$work/stderr")"
elif [[ "$line" != *", score $score, level $last, "* ]]; then
    fail "the timedemo ends elsewhere than the game: $line (the game: score $score, level $last)"
fi
survey=$(cd "$work/data1" && "$autoplay" --survey "$work/game1.zrec" 2>"$work/stderr")
echo "survey: $survey"
[[ "$survey" == *", score $score, levels $levels;"* ]] ||
    fail "the survey of the recording: $survey $(cat "$work/stderr")"
exit $failed
