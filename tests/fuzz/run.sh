#!/usr/bin/env bash
# Builds the conversion fuzzer with clang 14 and runs it for the given number
# of seconds: bash tests/fuzz/run.sh [SECONDS]. Exits non-zero when it finds a
# crash, a hang, a leak or a sanitizer report; the input that showed it is left
# in build-fuzz/artifacts/.
#   FUZZ_WORKERS  parallel fuzzing processes (default 1)
#   FUZZ_MAX_LEN  largest input in bytes (default 4096)
set -euo pipefail
cd "$(dirname "$0")/../.."
duration="${1:-60}"
workers="${FUZZ_WORKERS:-1}"
max_len="${FUZZ_MAX_LEN:-4096}"

bash tools/install_missing.sh clang libclang-rt-14-dev libcxxopts-dev
compiler=clang++-14
command -v "$compiler" > /dev/null || compiler=clang++

out=build-fuzz
mkdir -p "$out/obj" "$out/corpus" "$out/seeds" "$out/artifacts"
flags=(-std=c++20 -g -O1 -ffp-contract=off -fno-fast-math -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS
       -fsanitize=address,undefined -fno-sanitize-recover=all -Isrc)

# The library sources, compiled in parallel, then the target linked with libFuzzer.
mapfile -t sources < <(find src -name '*.cpp' ! -path src/cli/main.cpp | sort)
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} sh -c \
  'out="$1"; source="$2"; shift 2; exec "$@" -fsanitize=fuzzer-no-link -c "$source" -o "$out/obj/$(echo "$source" | tr / _).o"' \
  sh "$out" {} "$compiler" "${flags[@]}"
objects=()
for source in "${sources[@]}"; do objects+=("$out/obj/$(echo "$source" | tr / _).o"); done
"$compiler" "${flags[@]}" -fsanitize=fuzzer tests/fuzz/fuzz_conversion.cpp "${objects[@]}" -o "$out/fuzz_conversion"

cp tests/data/*.vtk examples/*.vtk tests/fuzz/seeds/*.vtk "$out/seeds/"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
options=(-max_total_time="$duration" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048
         -dict=tests/fuzz/vtk.dict -artifact_prefix="$out/artifacts/" -print_final_stats=1)
# New inputs go to the first directory; the seeds stay as they are. With
# several workers a finding does not stop the others; any new artifact fails.
marker="$out/artifacts/.start"
touch "$marker"
status=0
if ((workers > 1)); then
  "$out/fuzz_conversion" "${options[@]}" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    "$out/corpus" "$out/seeds" || status=$?
else
  "$out/fuzz_conversion" "${options[@]}" "$out/corpus" "$out/seeds" || status=$?
fi
mapfile -t findings < <(find "$out/artifacts" -type f -newer "$marker" ! -name .start)
if ((status != 0 || ${#findings[@]} > 0)); then
  echo "fuzzing found a fault (exit status $status):" >&2
  printf '  %s\n' "${findings[@]}" >&2
  exit 1
fi
echo "fuzzing found nothing in ${duration} s; corpus: $(find "$out/corpus" -type f | wc -l) inputs"
