#!/usr/bin/env bash
# The parse figure as a user meets it: one parseFile in a fresh process, five times, with the page
# cache warm and the launcher's allocator settings (scripts/run.sh); prints every run and the median.
#
#   bench/parse-fresh.sh [PLAYLIST...]     default: generated playlists of 200,000 and 1,000,000 entries
#
# Needs a build (cmake --build --preset default). RUNS=n changes the number of runs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bench=build/default/bench/qorvex_bench_playlist
runs=${RUNS:-5}
if [ ! -x "$bench" ]; then
  echo "no $bench: build first (cmake --build --preset default)" >&2
  exit 2
fi

playlists=("$@")
if [ ${#playlists[@]} -eq 0 ]; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  for entries in 200000 1000000; do
    "$bench" generate "$entries" "$dir/generated_$entries.m3u" >/dev/null
    playlists+=("$dir/generated_$entries.m3u")
  done
fi

export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
for playlist in "${playlists[@]}"; do
  cat "$playlist" >/dev/null  # into the page cache
  lines=()
  for ((i = 0; i < runs; i++)); do
    lines+=("$("$bench" parse-once "$playlist")")
    echo "  ${lines[-1]}"
  done
  # The run of median time.
  printf '%s\n' "${lines[@]}" | awk -F', ' '{ split($2, t, " "); print t[1] "\t" $0 }' | sort -g | cut -f2- |
    awk -v n="$runs" 'NR == int((n + 1) / 2) { print "median: " $0 }'
done
