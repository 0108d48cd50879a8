#!/usr/bin/env bash
# Records the sessions in tests/fixtures/sessions anew, for the recorded
# sessions test (tests/session/recorded_sessions_test.cpp) to replay. Run it
# only to change what the game does on purpose: the test compares every later
# build with what this one wrote.
#
#   tools/record-sessions.sh [BUILD [SESSION...]]   (default: build, all)
#
# Each session folder holds:
#   script.txt       what was played (headless sessions only)
#   recording.txt    the session as --record wrote it
#   checks.txt       lines added to the recording for its replay: dumps and shots
#   dump.jsonl       the dump of the headless replay of recording + checks
#   shots.sha256     the SHA-256 of every shot of that replay
#   shot-F.bmp       the few shots kept as pictures, for a person to look at
#   live-dump.jsonl  live sessions: the closing dump the live run wrote
# A screenshot is 900 KB, so most are kept only as digests.
#
# The live sessions need Xvfb, openbox and xdotool, and take about a minute.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
game=$build/lopstrike
out=$root/tests/fixtures/sessions
[ -x "$game" ] && [ -d "$build/data/gfx" ] || { echo "no game or data in $build" >&2; exit 1; }

shift || true
only=" $* "
wanted() { [ "$only" = "  " ] || [[ $only == *" $1 "* ]]; }

work=$(mktemp -d /tmp/record-sessions-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# A fresh copy of the game's data, without hiscore.dat, as the test runs in.
fresh_data() {
    local dir
    dir=$(mktemp -d "$work/data-XXXXXX")
    cp -r "$build/data/gfx" "$build/data/sfx" "$build/data/music" "$dir/"
    echo "$dir"
}

# check_lines "DUMP FRAMES" "SHOT FRAMES": the checks.txt of a session.
check_lines() {
    echo "# Added to the recording for its replay."
    for f in $1; do echo "at $f dump"; done
    for f in $2; do echo "at $f shot shot-$f.bmp"; done
}

# replay NAME "KEPT SHOT FRAMES": the headless replay of recording + checks.
replay() {
    local dir=$out/$1 data
    data=$(fresh_data)
    cat "$dir/recording.txt" "$dir/checks.txt" >"$work/$1-replay.txt"
    (cd "$data" && "$game" --headless --script "$work/$1-replay.txt" --dump "$dir/dump.jsonl")
    rm -f "$dir"/shot-*.bmp
    (cd "$data" && sha256sum shot-*.bmp) >"$dir/shots.sha256"
    for f in $2; do cp "$data/shot-$f.bmp" "$dir/"; done
}

headless() {  # NAME "DUMP FRAMES" "SHOT FRAMES" "KEPT SHOT FRAMES"
    local dir=$out/$1 data
    wanted "$1" || return 0
    data=$(fresh_data)
    (cd "$data" && "$game" --headless --script "$dir/script.txt" --record "$dir/recording.txt" \
        --dump /dev/null)
    check_lines "$2" "$3" >"$dir/checks.txt"
    replay "$1" "$4"
    echo "$1: $(grep -c '' "$dir/dump.jsonl") dumps, $(grep -c '' "$dir/shots.sha256") shots"
}

# The frames named here are where the sessions show what they are for (the
# test checks that they still do); a session recorded anew after a change of
# the game may need others.
headless autoplay "1 3 2500 5000 7500 8780 8781 9812 9813 9814" "1 3000 8781 9200 9813" ""
headless by-hand "2 386 420 443 505 1537 1538 1700" "2 421 800 1700" "421"
headless rgb555 "1 600" "1 600 1200" ""
headless tick-wrap "253 254 489 1460 1461" "1 254 489 1500" ""

# --- Live sessions, in a window under an X server of our own -------------

wanted live-autoplay || wanted live-by-hand || { du -sh "$out"; exit 0; }

# Xvfb writes the number of the free display it took into a pipe of ours.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
read -r -t 20 -u "$fd" number
export DISPLAY=:$number
unset WAYLAND_DISPLAY XAUTHORITY SDL_VIDEODRIVER
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 2
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software

# live NAME SECONDS DRIVE ARGS...: the game in a window, recorded; DRIVE is
# run with the window's id once it is up, and the game is left with Esc.
live() {
    local name=$1 seconds=$2 drive=$3 dir=$out/$1 data game_pid window=""
    shift 3
    data=$(fresh_data)
    rm -f "$dir/live-dump.jsonl" "$dir/recording.txt"
    (cd "$data" && exec "$game" --windowed "$@" --record "$dir/recording.txt" \
        --dump "$dir/live-dump.jsonl") >"$work/$name-output.txt" 2>&1 &
    game_pid=$!
    pids+=("$game_pid")
    # The recording has its seed once start-up is done and the window stays.
    for _ in $(seq 300); do
        grep -q '^seed ' "$dir/recording.txt" 2>/dev/null && break
        sleep 0.1
    done
    for _ in $(seq 200); do
        window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "$name: no window" >&2; cat "$work/$name-output.txt" >&2; exit 1; }
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    sleep 0.5
    "$drive" "$window"
    sleep "$seconds"
    # Esc is read once a frame: held a while, as a hand holds it. Pressed
    # and let go on the keyboard itself, not sent to the window, which is
    # gone by the time it is let go: a key left down would be held in the
    # next game from its first frame.
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool keydown Escape sleep 0.3 keyup Escape
    wait "$game_pid" || { echo "$name: the game failed" >&2; cat "$work/$name-output.txt" >&2; exit 1; }
}

nothing() { :; }

# A click starts the game and takes the pointer; then the machine gun held
# while the crosshair sweeps, shotgun blasts, and free movement.
by_hand() {
    local w=$1
    xdotool mousemove --window "$w" 320 240 click 1
    sleep 0.8
    for round in 1 2 3; do
        xdotool mousedown 1
        for _ in 1 2 3 4 5 6; do xdotool mousemove_relative -- 40 -10 sleep 0.05; done
        for _ in 1 2 3 4 5 6; do xdotool mousemove_relative -- -40 12 sleep 0.05; done
        xdotool mouseup 1
        xdotool mousemove_relative -- $((round * 30 - 60)) -40 click 3 sleep 1.2
        xdotool mousedown 1 mousedown 3 sleep 0.4 mouseup 3 sleep 0.6 mouseup 1
    done
}

# The closing dump of the live run must be the closing dump of its replay.
same_close() {
    local dir=$out/$1
    [ "$(tail -n 1 "$dir/live-dump.jsonl")" = "$(tail -n 1 "$dir/dump.jsonl")" ] ||
        { echo "$1: the headless replay ends unlike the live run" >&2; exit 1; }
}

# Its replay dumps and shoots a third and two thirds of the way through.
live_session() {  # NAME SECONDS DRIVE ARGS...
    local name=$1 seconds=$2 drive=$3 dir=$out/$1 frames
    shift 3
    wanted "$name" || return 0
    live "$name" "$seconds" "$drive" "$@"
    frames=$(sed -n 's/^frames \([0-9]*\)$/\1/p' "$dir/recording.txt")
    check_lines "$((frames / 3)) $((frames * 2 / 3))" "$((frames / 3)) $((frames * 2 / 3))" >"$dir/checks.txt"
    replay "$name" ""
    same_close "$name"
    echo "$name: $frames frames, its replay closes as it did"
}

live_session live-autoplay 15 nothing --autoplay
live_session live-by-hand 1 by_hand
du -sh "$out"
