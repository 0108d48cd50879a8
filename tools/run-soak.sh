#!/bin/bash
# A long soak: 1,000,000 frames (about 4.6 hours of play) of the built-in
# player, headless, under AddressSanitizer and UBSan. It must end normally, and
# resident memory after the last frame must be within 1 MB (1024 kB) of what it
# was at frame 10,000.
#
# Memory is read from outside, from /proc/PID/status. Each sampled frame
# writes a screenshot into a named pipe: the game stops in that write, right
# after the frame, until we have read its VmRSS and drained the pipe.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${SOAK_BUILD:-build-asan}
# SOAK_SANITIZE=OFF (with a SOAK_BUILD folder of its own) gives the figures of
# a plain build, to tell the sanitizer's own bookkeeping from the game's.
SANITIZE=${SOAK_SANITIZE:-ON}
FRAMES=${SOAK_FRAMES:-1000000}
BASE_FRAME=10000
LIMIT_KB=1024

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOPSTRIKE_SANITIZE="$SANITIZE" >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target lopstrike game_data

WORK=$(mktemp -d "${TMPDIR:-/tmp}/lopstrike-soak-XXXXXX")
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir "$WORK/data"
cp -r "$BUILD/data/gfx" "$BUILD/data/sfx" "$BUILD/data/music" "$WORK/data/"

samples="$BASE_FRAME"
for f in 100000 250000 500000 750000; do [ "$f" -lt "$FRAMES" ] && samples="$samples $f"; done
samples="$samples $FRAMES"
{
  echo "autoplay"
  echo "frames $FRAMES"
  for f in $samples; do
    mkfifo "$WORK/frame-$f.bmp"
    echo "at $f shot $WORK/frame-$f.bmp"
  done
} >"$WORK/soak.txt"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
start=$(date +%s)
(cd "$WORK/data" && exec "$OLDPWD/$BUILD/lopstrike" --headless --script "$WORK/soak.txt" \
   --dump "$WORK/dump.jsonl" >"$WORK/output.txt" 2>&1) &
pid=$!

declare -A rss
for f in $samples; do
  exec 3<"$WORK/frame-$f.bmp"       # waits for the game to reach the shot
  head -c 1 <&3 >/dev/null           # the game is now inside the write
  rss[$f]=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  cat <&3 >/dev/null
  exec 3<&-
  printf 'frame %8d  VmRSS %8d kB  (%ds)\n' "$f" "${rss[$f]}" $(($(date +%s) - start))
done

set +e
wait "$pid"
code=$?
set -e
pid=""
elapsed=$(($(date +%s) - start))
cat "$WORK/output.txt"
echo "exit code $code after ${elapsed}s"
last=$(tail -n 1 "$WORK/dump.jsonl")
for key in frame state bodyCount topBodyCount; do
  printf '%s ' "$(echo "$last" | grep -o "\"$key\":-\?[0-9]*" | head -n 1)"
done
echo

growth=$((rss[$FRAMES] - rss[$BASE_FRAME]))
echo "resident memory: ${rss[$BASE_FRAME]} kB at frame $BASE_FRAME, ${rss[$FRAMES]} kB after frame $FRAMES (${growth} kB)"
if [ "$code" -ne 0 ]; then
  echo "SOAK FAILED: the game did not end normally"
  exit 1
fi
if [ "${growth#-}" -gt "$LIMIT_KB" ]; then
  echo "SOAK FAILED: resident memory moved by more than $LIMIT_KB kB"
  exit 1
fi
echo "Soak passed."
