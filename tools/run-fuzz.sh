#!/bin/sh
# Builds the libFuzzer targets in fuzz/ with clang and runs each for
# FUZZ_SECONDS (60) from its committed seed corpus, all at once.
# Anything found is left in build-fuzz/artifacts/<target>/ and fails the run.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${FUZZ_BUILD:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
TARGETS="wave_reader midi_reader bitmap script hiscore"

CXX=clang++ cmake -S fuzz -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

# Each run works in a scratch folder: new corpus entries and the files the
# targets write stay out of the committed corpus.
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/lopstrike-fuzz-run-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

pids=""
for t in $TARGETS; do
  mkdir -p "$SCRATCH/$t/corpus" "$SCRATCH/$t/tmp" "$BUILD/artifacts/$t"
  (
    cd "$SCRATCH/$t"
    TMPDIR="$SCRATCH/$t/tmp" "$ROOT/$BUILD/${t}_fuzz" \
      -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -print_final_stats=1 -artifact_prefix="$ROOT/$BUILD/artifacts/$t/" \
      "$SCRATCH/$t/corpus" "$ROOT/fuzz/corpus/$t" >"$SCRATCH/$t.log" 2>&1
  ) &
  pids="$pids $!"
done

failed=""
i=0
for pid in $pids; do
  i=$((i + 1))
  t=$(echo $TARGETS | cut -d' ' -f$i)
  if wait "$pid"; then
    echo "== $t: clean ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$SCRATCH/$t.log" | grep -o '[0-9]*$') runs)"
  else
    echo "== $t: FAILED"
    tail -n 60 "$SCRATCH/$t.log"
    failed="$failed $t"
  fi
done
if [ -n "$failed" ]; then
  echo "Fuzzing found problems in:$failed (inputs in $BUILD/artifacts/)"
  exit 1
fi
echo "All fuzz targets ran ${SECONDS_EACH}s without a finding."
