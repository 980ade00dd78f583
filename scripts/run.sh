#!/usr/bin/env bash
# Installs what is missing, builds and starts Qorvex Player. Arguments go to the player.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
bash scripts/build.sh
# Big playlists make hundreds of megabytes of records: let the allocator use transparent huge pages, so a
# parse spends less time on fresh memory pages (about twice as fast on a first parse here).
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
exec ./build/default/bin/qorvex-player "$@"
