#!/usr/bin/env bash
# Builds qvdemo with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole test suite,
# then runs the suite again on a Release build with the scalar forms only (QV_SIMD=OFF, no SSE2 or
# AVX2 code, as on a processor without them), then the WebAssembly build's tests under Node.js and
# in headless chromium, then a short whole-show benchmark, then every fuzz
# target for a bounded time (QV_FUZZ_SECONDS each, 0 to skip). A failure anywhere fails the script.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh --test
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BENCH=OFF >/dev/null
cmake --build build/test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/test/logs
ctest --test-dir build/test --output-on-failure -j"$(nproc)" 2>&1 | tee build/test/logs/ctest.log

# The portable path: the same suite, the same golden digests, without any vector form.
cmake -S . -B build/scalar -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_SIMD=OFF -DQV_BENCH=OFF >/dev/null
cmake --build build/scalar -j2
mkdir -p build/scalar/logs
ctest --test-dir build/scalar --output-on-failure -j2 2>&1 | tee build/scalar/logs/ctest.log

# The browser version: the WebAssembly build, its tests under Node.js (the golden digests among
# them) and the page in headless chromium against the desktop's frames.
bash scripts/web_test_deps.sh
scripts/web_build.sh
mkdir -p build/web/logs
(. scripts/web_env.sh && ctest --test-dir build/web --output-on-failure -L web) 2>&1 | tee build/web/logs/ctest.log

# A short whole-show benchmark: every part, at a fixed step of 1/5 s (600 frames).
(cd build/test && ./qvdemo --bench --fps 5)
if [[ "${QV_FUZZ_SECONDS:-30}" != 0 ]]; then
  bash fuzz/run_fuzzers.sh "${QV_FUZZ_SECONDS:-30}"
fi

# Each suite's count once more, last, so that they close the output after the benchmark and fuzzers.
suite_summary() {
  local summary failed total
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$2" | tail -n 1)
  failed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
  total=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<<"$summary")
  echo "tests ($1): $((total - failed)) passed, $failed failed"
}
suite_summary "sanitizers" build/test/logs/ctest.log
suite_summary "scalar forms only" build/scalar/logs/ctest.log
suite_summary "WebAssembly" build/web/logs/ctest.log
