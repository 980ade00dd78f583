#!/usr/bin/env bash
# Configures and builds with the default preset (Ninja, RelWithDebInfo).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
