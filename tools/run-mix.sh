#!/bin/sh
# Measures the mix as a player hears it. Records three sessions headless (a
# 60 s autoplay game, the title screen alone, sustained machine-gun fire over
# an empty sky), replays each with real audio into a file through SDL's disk
# driver (in real time: about a minute, the three at once), and prints the mix
# report. The captures and recordings stay in BUILD/mix for mixreport.
set -e
BUILD=$(cd "${1:-build}" && pwd)
GAME="$BUILD/lopstrike"
REPORT="$BUILD/tools/mixreport/mixreport"
OUT="$BUILD/mix"
rm -rf "$OUT"
mkdir -p "$OUT/data"
# A copy of the data folder, so that the runs leave no high score in the real one.
cp -r "$BUILD/data/gfx" "$BUILD/data/sfx" "$BUILD/data/music" "$OUT/data/"

printf 'seed 1\nautoplay\nframes 3750\n' >"$OUT/game.txt"
printf 'frames 500\n' >"$OUT/title.txt"
# Start a game, bring the crosshair down to the empty sky over the fields and
# hold the trigger for 29 shots, stopping before the magazine runs out.
printf 'at 1 buttons L\nat 2 buttons -\nat 3 move 0 200\nat 40 buttons L\nframes 205\n' >"$OUT/fire.txt"

cd "$OUT/data"
for run in game title fire; do
    "$GAME" --headless --script "$OUT/$run.txt" --record "$OUT/$run.rec" --dump /dev/null
done
replay() {
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$OUT/$1.raw" \
        "$GAME" --replay "$OUT/$1.rec" $2 >"$OUT/$1.log" 2>&1
}
echo "mix: replaying a 60 s game, the title screen and sustained fire in real time..."
replay game &
GAME_PID=$!
replay title &
TITLE_PID=$!
# Fire is measured alone: the music fails to start.
replay fire "--fail-step music"
wait $GAME_PID
wait $TITLE_PID
cd "$BUILD"
exec "$REPORT" --data "$OUT/data" --game "$OUT/game.raw" --title "$OUT/title.raw" --fire "$OUT/fire.raw"
