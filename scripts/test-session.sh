#!/usr/bin/env bash
# Runs inside scripts/test.sh: unlocks a throw-away keyring in this D-Bus session, then runs CTest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runtime=$(mktemp -d /tmp/qorvex-test-runtime.XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export HOME="$runtime/home"
mkdir -p "$HOME"
# A non-empty password creates and unlocks the login collection.
eval "$(printf 'qorvex-test' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
set +e
ctest --preset default -j "$(nproc)" "$@" 2>&1 | tee build/default/ctest-output.log
status=${PIPESTATUS[0]}
set -e
# (kill 0 would end this whole process group: only a known daemon is stopped.)
if [ -n "${GNOME_KEYRING_PID:-}" ]; then
  kill "$GNOME_KEYRING_PID" 2>/dev/null || true
fi
rm -rf "$runtime"
exit $status
