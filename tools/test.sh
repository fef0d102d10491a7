#!/usr/bin/env bash
# Sets up, builds and runs every test; compiles src/ for ARM64; then builds
# and runs the tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# In CI, or when FUZZ_SECONDS is set, the conversion fuzzer runs last
# (FUZZ_SECONDS, 60 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"

echo
echo "Compiling src/ for ARM64:"
bash tools/compile_for_arm64.sh

echo
echo "Tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/):"
sanitize_flags="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g" -DCMAKE_CXX_FLAGS="$sanitize_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" > /dev/null
cmake --build build-sanitize -j"$(nproc)" > build-sanitize/build.log 2>&1 || {
  cat build-sanitize/build.log
  exit 1
}
# Reports go to files as well as failing the process with an exit status no
# test expects, so a finding in a converter run whose exit status or output a
# test does not look at still fails here.
reports=build-sanitize/sanitizer-reports
rm -rf "$reports" && mkdir -p "$reports"
export ASAN_OPTIONS="exitcode=86:detect_leaks=1:log_path=$PWD/$reports/asan"
export UBSAN_OPTIONS="exitcode=86:print_stacktrace=1:halt_on_error=1:log_path=$PWD/$reports/ubsan"
ctest_status=0
ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" || ctest_status=$?
if [ -n "$(ls -A "$reports")" ]; then
  echo "The sanitizers reported:" >&2
  cat "$reports"/* >&2
  exit 1
fi
((ctest_status == 0)) || exit "$ctest_status"
unset ASAN_OPTIONS UBSAN_OPTIONS

if [ "${CI:-}" = true ] || [ -n "${FUZZ_SECONDS:-}" ]; then
  echo
  echo "Fuzzing the conversion for ${FUZZ_SECONDS:-60} s (build-fuzz/):"
  mkdir -p build-fuzz
  # The fuzzer reports every new input; show its closing lines, or all of it on a finding.
  if ! bash tests/fuzz/run.sh "${FUZZ_SECONDS:-60}" > build-fuzz/run.log 2>&1; then
    tail -n 300 build-fuzz/run.log
    exit 1
  fi
  grep -E '^(stat::|fuzzing found)' build-fuzz/run.log
fi
