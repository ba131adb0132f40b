#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (preset "fuzz": clang, ASan and UBSan) and runs them.
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS]
#
# TARGET is a name of fuzz/CMakeLists.txt (paradox, dbase, export_wincar, ...); "all" or nothing
# runs every target, FUZZ_JOBS at a time (default: the number of cores). SECONDS is each
# target's fuzzing time (default 60). A target first runs every input of its seed corpus
# (fuzz/corpus/TARGET) and of its regressions (fuzz/regressions/TARGET, the inputs that once
# broke it), then mutates them. New inputs it finds go to build/fuzz/corpus/TARGET, never into
# the tree; a crash, a sanitizer report, a leak of memory over the limit or an input slower than
# FUZZ_INPUT_TIMEOUT seconds (default 30) leaves the input in build/fuzz/crashes/TARGET and makes
# the script exit 1. Logs: build/fuzz/logs/TARGET.log.
set -euo pipefail
cd "$(dirname "$0")/.."

target="${1:-all}"
seconds="${2:-60}"
jobs="${FUZZ_JOBS:-$(nproc)}"

cmake --preset fuzz >/dev/null
if [ "$target" = all ]; then
  cmake --build --preset fuzz -j"$(nproc)"
  mapfile -t targets < <(sed -n 's/^creavelt_fuzzer(\([a-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt)
else
  cmake --build build/fuzz --target "fuzz_$target" -j"$(nproc)"
  targets=("$target")
fi

mkdir -p build/fuzz/logs

run_one() {
  local t="$1" seconds="$2"
  local work="build/fuzz/corpus/$t" crashes="build/fuzz/crashes/$t" log="build/fuzz/logs/$t.log"
  mkdir -p "$work" "$crashes"
  local dirs=("$work")
  [ -d "fuzz/corpus/$t" ] && dirs+=("fuzz/corpus/$t")
  [ -d "fuzz/regressions/$t" ] && dirs+=("fuzz/regressions/$t")
  if QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
      "build/fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout="${FUZZ_INPUT_TIMEOUT:-30}" \
      -rss_limit_mb="${FUZZ_RSS_LIMIT_MB:-2048}" -print_final_stats=1 -artifact_prefix="$crashes/" \
      "${dirs[@]}" >"$log" 2>&1; then
    local runs cov
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz $t: ok, ${runs:-?} executions, ${cov:-cov: ?} in ${seconds} s"
  else
    echo "fuzz $t: FAILED (input in $crashes/, log $log)"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|unexpected failure)' "$log" | head -5 || true
    return 1
  fi
}
export -f run_one

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds"
