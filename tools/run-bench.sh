#!/bin/sh
# Runs the benchmarks of a build folder and prints the short table at the end:
# frame costs beside one screen copy, start-up, and a 20,000-frame autoplay
# run's peak memory and frames per second.
set -e
BUILD=${1:-build}
BENCH="$BUILD/bench/lopstrike_bench"
if [ ! -x "$BENCH" ]; then
    echo "run-bench: $BENCH is missing (is libbenchmark-dev installed?)" >&2
    exit 1
fi
exec "$BENCH" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
