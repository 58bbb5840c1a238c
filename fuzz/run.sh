#!/usr/bin/env bash
# Runs the fuzz targets of a build for a while each, starting from the seed corpora.
#   bash fuzz/run.sh [BUILD_DIR [SECONDS_PER_TARGET [TARGET...]]]
# New inputs go to BUILD_DIR/fuzz-corpus/<target> (fresh each run), crashing inputs to
# BUILD_DIR/fuzz-artifacts, each target's output to BUILD_DIR/fuzz-logs/<target>.log.
# Exits non-zero when any target crashes, leaks, times out or runs out of memory.
# RAROV_FUZZ_FONTS=1 lets fuzz_layout measure text with a real font (see fuzz_layout.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-fuzz}
seconds=${2:-8}
shift $(($# < 2 ? $# : 2))
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"
start=$SECONDS
failed=()
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  if [ ! -x "$bin" ]; then
    echo "fuzz: $bin is missing; build the 'fuzz' target first" >&2
    exit 1
  fi
  corpus="$build/fuzz-corpus/$t"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/corpus/$t" ] && seeds=("fuzz/corpus/$t")
  dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=("-dict=fuzz/dict/$t.dict")
  log="$build/fuzz-logs/$t.log"
  # The first corpus folder receives new inputs, so the seeds in the tree stay as they are.
  if "$bin" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-artifacts/$t-" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
    echo "fuzz: $t ok (${runs:-?} runs, ${cov:-cov: ?})"
  else
    echo "fuzz: $t FAILED; last lines of $log:" >&2
    tail -n 60 "$log" >&2
    failed+=("$t")
  fi
done

echo "fuzz: ${#targets[@]} targets, ${seconds} s each, $((SECONDS - start)) s in all"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs in $build/fuzz-artifacts)" >&2
fi
echo "fuzz: $((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
