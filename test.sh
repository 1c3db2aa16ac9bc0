#!/usr/bin/env bash
# Builds qvdemo with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole test suite
# and a short whole-show benchmark, then every fuzz target for a bounded time (QV_FUZZ_SECONDS
# each, 0 to skip).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh --test
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BENCH=OFF >/dev/null
cmake --build build/test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/test/logs
ctest --test-dir build/test --output-on-failure -j"$(nproc)" 2>&1 | tee build/test/logs/ctest.log
# A short whole-show benchmark: every part, at a fixed step of 1/5 s (600 frames).
(cd build/test && ./qvdemo --bench --fps 5)
if [[ "${QV_FUZZ_SECONDS:-30}" != 0 ]]; then
  bash fuzz/run_fuzzers.sh "${QV_FUZZ_SECONDS:-30}"
fi

# The suite's count once more, last, so that it closes the output after the benchmark and fuzzers.
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' build/test/logs/ctest.log | tail -n 1)
failed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
total=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<<"$summary")
echo "tests: $((total - failed)) passed, $failed failed"
