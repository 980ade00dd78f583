#!/usr/bin/env bash
# Installs what is missing, builds and starts Qorvex Player. Arguments go to the player.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
bash scripts/build.sh
# Big playlists make hundreds of megabytes of texts and records. Their large blocks ask for transparent
# huge pages themselves; let the allocator use them for everything else that grows large as well.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
exec ./build/default/bin/qorvex-player "$@"
