#!/bin/sh
# usage: tools/run-bench.sh [BUILD]   (make bench)
# Runs the benchmark of a build folder: one table on standard output, the same
# figures as one JSON object in $BENCH_JSON (default BUILD/bench.json). With
# COMPARE=OLD.json, then prints the old figures beside the new with the ratio
# of each. Missed targets fail the run only with BENCH_STRICT=1.
set -e
BUILD=${1:-build}
BENCH="$BUILD/bench/lopstrike_bench"
if [ ! -x "$BENCH" ]; then
    echo "run-bench: $BENCH is missing (is nlohmann-json3-dev installed? make test-deps installs it)" >&2
    exit 1
fi
json=${BENCH_JSON:-$BUILD/bench.json}
if [ -n "$COMPARE" ] && [ ! -r "$COMPARE" ]; then
    echo "run-bench: cannot read $COMPARE" >&2
    exit 1
fi
# The old figures are read before the run, which may write over that file.
old=""
if [ -n "$COMPARE" ]; then
    old=$(mktemp /tmp/lopstrike-bench-old-XXXXXX.json)
    trap 'rm -f "$old"' EXIT
    cp "$COMPARE" "$old"
fi
status=0
"$BENCH" --json "$json" || status=$?
if [ -n "$old" ] && [ -s "$json" ]; then
    echo
    echo "compared with $COMPARE:"
    "$BENCH" --compare "$old" "$json"
fi
exit $status
