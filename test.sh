#!/usr/bin/env bash
# Builds qvdemo with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole test suite,
# then runs the suite again on a Release build with the scalar forms only (QV_SIMD=OFF, no SSE2 or
# AVX2 code, as on a processor without them), then the WebAssembly build's tests under Node.js and
# in headless Chromium, then a short whole-show benchmark, then every fuzz target for a bounded time
# (QV_FUZZ_SECONDS each, 0 to skip), and with QV_PACKAGE_CHECK=1 the Debian package's check on a
# minimal Debian 12 (scripts/package_check.sh). A failed build, benchmark or fuzz run stops the script at once;
# a failed test does not keep the other suites from running, and the script ends with each suite's
# count, each step's time, and exit code 1 when any suite failed.
set -euo pipefail
cd "$(dirname "$0")"

STEP_TIMES=()
step_start() { STEP_NAME=$1; STEP_BEGAN=$SECONDS; }
step_end() { STEP_TIMES+=("$(printf '%4d:%02d  %s' $(((SECONDS - STEP_BEGAN) / 60)) $(((SECONDS - STEP_BEGAN) % 60)) "$STEP_NAME")"); }

step_start "packages (scripts/setup.sh --test)"
bash scripts/setup.sh --test
step_end

step_start "sanitizer build (build/test)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BENCH=OFF >/dev/null
cmake --build build/test
step_end
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build/test/logs
step_start "sanitizer suite"
sanitizer_rc=0
ctest --test-dir build/test --output-on-failure -j"$(nproc)" 2>&1 | tee build/test/logs/ctest.log || sanitizer_rc=$?
step_end

# The portable path: the same suite, the same golden digests, without any vector form.
step_start "scalar-only build (build/scalar)"
cmake -S . -B build/scalar -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_SIMD=OFF -DQV_BENCH=OFF >/dev/null
cmake --build build/scalar -j2
step_end
mkdir -p build/scalar/logs
step_start "scalar-only suite"
scalar_rc=0
ctest --test-dir build/scalar --output-on-failure -j2 2>&1 | tee build/scalar/logs/ctest.log || scalar_rc=$?
step_end

# The browser version: the WebAssembly build, its tests under Node.js (the golden digests among
# them) and the page in headless chromium against the desktop's frames.
step_start "browser tools and WebAssembly build (build/web)"
bash scripts/web_test_deps.sh
scripts/web_build.sh
step_end
mkdir -p build/web/logs
step_start "WebAssembly suite (Node.js, headless Chromium)"
web_rc=0
(. scripts/web_env.sh && ctest --test-dir build/web --output-on-failure -L web) 2>&1 | tee build/web/logs/ctest.log || web_rc=$?
step_end

# On request (QV_PACKAGE_CHECK=1): the Debian package, installed, used and purged on a minimal
# Debian 12 made by debootstrap (it downloads a base system: several minutes).
if [[ ${QV_PACKAGE_CHECK:-0} == 1 ]]; then
  step_start "Debian package and its check on a minimal bookworm"
  bash scripts/setup.sh --release
  deb=$(scripts/deb_build.sh build/package)
  scripts/package_check.sh "$deb"
  step_end
fi

# A short whole-show benchmark: every part, at a fixed step of 1/5 s (600 frames).
step_start "whole-show benchmark"
(cd build/test && ./qvdemo --bench --fps 5)
step_end
if [[ "${QV_FUZZ_SECONDS:-30}" != 0 ]]; then
  step_start "fuzz targets (${QV_FUZZ_SECONDS:-30} s each)"
  bash fuzz/run_fuzzers.sh "${QV_FUZZ_SECONDS:-30}"
  step_end
fi

# Each suite's count once more, last, so that they close the output after the benchmark and fuzzers.
# A suite whose ctest ended without its count line (a crash, a time-out of ctest itself) says so.
suite_summary() {
  local summary failed total skipped
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$2" | tail -n 1 || true)
  if [[ -z $summary ]]; then
    echo "tests ($1): no count, ctest ended with code $3 before its summary"
    return
  fi
  failed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
  total=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<<"$summary")
  # ctest counts a skipped test among those that did not fail.
  skipped=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*Skipped' "$2" || true)
  echo "tests ($1): $((total - failed - skipped)) passed, $skipped skipped, $failed failed"
}
echo "time per step:"
printf '  %s\n' "${STEP_TIMES[@]}"
suite_summary "sanitizers" build/test/logs/ctest.log "$sanitizer_rc"
suite_summary "scalar forms only" build/scalar/logs/ctest.log "$scalar_rc"
suite_summary "WebAssembly" build/web/logs/ctest.log "$web_rc"
if ((sanitizer_rc != 0 || scalar_rc != 0 || web_rc != 0)); then exit 1; fi
