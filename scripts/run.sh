#!/usr/bin/env bash
# Builds Kivoro and starts it: local SQLite store, local replies when no AI key is set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
Kivoro needs a graphical desktop, and no display was found (DISPLAY is not set).
Start it from a desktop session, or run it on a virtual display:
    xvfb-run -a scripts/run.sh
MSG
  exit 1
fi
# Only the app and the UI it embeds, in a folder of its own: the app a user runs never has the
# test hooks of scripts/test.sh, which builds into build-test/.
"$root/scripts/build.sh" "$root/build" kivoro \
  -DKIVORO_TEST_OVERRIDES=OFF -DKIVORO_BUILD_TESTS=OFF -DKIVORO_BUILD_BENCH=OFF
if [ "$(id -u)" -eq 0 ]; then
  # The web view's sandbox does not run as root.
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "$root/build/kivoro"
