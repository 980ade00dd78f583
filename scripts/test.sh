#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: under a virtual X server (GUI and video tests)
# and a private D-Bus session with an unlocked gnome-keyring (the secret-store tests).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- bash scripts/test-session.sh "$@"
