#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: under a virtual X server (GUI and video tests)
# and a private D-Bus session with an unlocked gnome-keyring (the secret-store tests); then the player
# and multi-view tests under the sanitizers (QORVEX_ASAN=0 skips them) and a short run of the playlist
# fuzz targets (QORVEX_FUZZ_SECONDS per target, 10 by default; 0 skips it).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
bash scripts/build.sh
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- bash scripts/test-session.sh "$@" || status=$?
# The player and multi-view tests again under AddressSanitizer and UBSan (scripts/asan.sh, preset
# `asan`); QORVEX_ASAN=0 skips it.
if [ "$status" -eq 0 ] && [ "${QORVEX_ASAN:-1}" != 0 ]; then
  bash scripts/asan.sh || status=$?
fi
fuzz_seconds=${QORVEX_FUZZ_SECONDS:-10}
if [ "$status" -eq 0 ] && [ "$fuzz_seconds" -gt 0 ]; then
  bash scripts/fuzz.sh "$fuzz_seconds" || status=$?
fi
# The closing line: the CTest totals, after the fuzz output.
summary=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' build/default/ctest-output.log 2>/dev/null | tail -n 1 || true)
if [ -n "$summary" ]; then
  failed=${summary%% *}
  total=${summary##* }
  echo "tests: $((total - failed)) passed, $failed failed"
fi
exit $status
