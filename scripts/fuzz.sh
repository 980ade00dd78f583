#!/usr/bin/env bash
# Builds the libFuzzer targets (CMake preset `fuzz`, clang++) and runs each one for a while.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target, 20 by default; targets: fuzz_m3u_parser fuzz_playlist_cleaner (both by default).
# Seeds are the playlists in tests/fixtures/playlist, each with a few leading bytes (the first byte of
# an input picks the reader's chunk size). The corpus grows in build/fuzz/corpus/<target>; a failing
# input is written to build/fuzz/artifacts/ and makes the script fail.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-20}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_m3u_parser fuzz_playlist_cleaner)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"

artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
for target in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  for seed in tests/fixtures/playlist/*.m3u; do
    name=$(basename "$seed" .m3u)
    for prefix in '\x00' '\x06' '\x60'; do
      { printf "$prefix"; cat "$seed"; } > "$corpus/seed-$name-${prefix:2}"
    done
  done
  echo "== $target: $seconds s"
  ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
    "build/fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=4096 \
      -dict=fuzz/m3u.dict -artifact_prefix="$artifacts/$target-" -print_final_stats=1 "$corpus"
done
