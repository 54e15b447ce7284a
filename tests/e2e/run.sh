#!/usr/bin/env bash
# Runs the end-to-end tests of the real application on a display of their own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
export KIVORO_APP=${KIVORO_APP:-$root/build/kivoro}

if [ -z "${KIVORO_E2E_DISPLAY:-}" ]; then
  exec xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24 -nolisten tcp" \
    env KIVORO_E2E_DISPLAY=1 "$0" "$@"
fi

cd "$here"
# One file at a time: every test drives the one shared display.
if [ $# -eq 0 ]; then set -- *.test.mjs; fi
exec timeout 900 node --test --test-concurrency=1 "$@"
