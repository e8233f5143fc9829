#!/bin/sh
# Plays each game's play script on the sample assets with the runner's --frame-times and reports,
# per script, its worst board frame (a frame of a touch or a drag: a move, a tap on the board, a
# prop's start) and its worst popup frame (the frame of a tap on a named button, which is how the
# scripts open pages) beside the goals, 167 us and 1 ms of main-thread CPU, with the ratios; and
# the worst frame of the whole run with its script line, for a look. Run by `make bench`.
#   usage: scripts/frame-report.sh [BUILD_DIR]
set -u
build=${1:-build}
runner="$build/bin/gamebox"
board_goal=167
popup_goal=1000
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
printf '%-8s %9s %6s %9s %6s  %s\n' script board_us /goal popup_us /goal "worst frame: number cpu_us wall_us line command"
for game in bubble block8 candy fall10 fall11 fillup hex onezero tappop; do
    if ! "$runner" --script "assets/$game.play" --frame-times "$out/$game.txt" --shots "$out" >"$out/$game.log" 2>&1; then
        echo "$game: the run failed:"
        tail -n 5 "$out/$game.log"
        status=1
        continue
    fi
    awk -v game="$game" -v bg="$board_goal" -v pg="$popup_goal" '
        /^#/ { next }
        { cpu = $2 + 0; verb = $5 }
        (verb == "touch" || verb == "drag") && cpu > board { board = cpu }
        verb == "tap" && cpu > popup { popup = cpu }
        cpu > worst { worst = cpu; worstLine = $0 }
        END { printf "%-8s %9d %6.2f %9d %6.2f  %s\n", game, board, board / bg, popup, popup / pg, worstLine }
    ' "$out/$game.txt"
done
exit $status
