#!/usr/bin/env bash
# Compiles every source file of src/ for ARM64 (aarch64) with Debian's cross
# compiler, without linking: x86-only code, such as inline assembly with no
# fallback, fails here. The assembler runs too, as it alone rejects an
# instruction the target lacks. Flags as in the Release build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_missing.sh g++-aarch64-linux-gnu
# cxxopts is header-only; the cross compiler finds it in /usr/include, which
# it searches after its own headers.
compile() {
  aarch64-linux-gnu-g++ -std=c++20 -O2 -Wall -Wextra -ffp-contract=off -fno-fast-math -Isrc -c "$1" -o /dev/null ||
    { echo "$1: does not compile for ARM64" >&2; return 1; }
}
export -f compile
find src -name '*.cpp' -print0 | xargs -0 -P "$(nproc)" -n 1 bash -c 'compile "$1"' _
