#!/bin/sh
# usage: tools/measure-frame-loop.sh BUILD_DIR [SECONDS]
# Under an Xvfb of its own (1280x1024x24), the game as a player starts it
# (SDL_RENDER_DRIVER, when set, chooses its renderer): the CPU of the whole
# process and of its main thread, in percent of one core, on the title screen
# and in a windowed autoplay game; and the pacing of the frames.
set -e
build=$(cd "$1" && pwd)
secs=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/lopstrike-measure-XXXXXX)
xvfb=""
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
c++ -O2 -shared -fPIC "$here/frame_timing_shim.cpp" -o "$work/shim.so" -ldl
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for i in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")" SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY
hz=$(getconf CLK_TCK)

ticks() { awk '{print $14 + $15}' "$1"; }

cpu() {  # PID
    p0=$(ticks /proc/$1/stat); m0=$(ticks /proc/$1/task/$1/stat)
    sleep "$secs"
    p1=$(ticks /proc/$1/stat); m1=$(ticks /proc/$1/task/$1/stat)
    awk -v p=$((p1 - p0)) -v m=$((m1 - m0)) -v hz="$hz" -v s="$secs" \
        'BEGIN { printf "process %.1f%%  main thread %.1f%%", 100 * p / (hz * s), 100 * m / (hz * s) }'
}

pacing() {  # frame starts in ns, one a line; the first 30 (start-up) are left out
    tail -n +31 "$1" | awk 'NR > 1 { printf "%.6f\n", ($1 - last) / 1e6 } { last = $1 }' | sort -n >"$work/intervals"
    first=$(tail -n +31 "$1" | head -n 1); last=$(tail -n 1 "$1")
    awk -v first="$first" -v last="$last" '
        { d[NR] = $1; if ($1 < 14.5) short++; if ($1 < 15) under++; if ($1 >= 14 && $1 <= 16) near++ }
        END {
            n = NR
            if (n == 0) { print "no frames"; exit }
            p99 = int(n * 0.99) + 1
            if (p99 > n) p99 = n
            printf "%.2f fps, intervals min %.3f median %.3f p99 %.3f ms, ", 1000 * n / ((last - first) / 1e6), d[1], d[int((n + 1) / 2)], d[p99]
            printf "under 14.5 ms %.2f%%, under 15.0 ms %.2f%%, within 15+-1 ms %.1f%%", 100 * short / n, 100 * under / n, 100 * near / n
        }' "$work/intervals"
}

run() {  # NAME ARGS...
    name=$1
    shift
    cp -r "$build/data" "$work/$name"
    (cd "$work/$name" && LD_PRELOAD="$work/shim.so" LOPSTRIKE_FRAME_LOG="$work/$name.frames" \
        exec "$build/lopstrike" "$@" >"$work/$name.out" 2>&1) &
    pid=$!
    sleep 3
    usage=$(cpu $pid)
    kill $pid
    wait $pid 2>/dev/null || true
    echo "$name: $usage"
    echo "$name: $(pacing "$work/$name.frames")"
}

run title --windowed
run autoplay --windowed --autoplay
