#!/usr/bin/env bash
# Installs what is missing, builds and starts Qorvex Player. Arguments go to the player.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec ./build/default/bin/qorvex-player "$@"
