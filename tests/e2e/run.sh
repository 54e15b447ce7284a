#!/usr/bin/env bash
# Runs the end-to-end tests of the real application on a display of their own. Each test file
# bounds its own tests; KIVORO_E2E_JUNIT names a JUnit report to write beside the console's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
export KIVORO_APP=${KIVORO_APP:-$root/build-test/kivoro}
export KIVORO_UI_DIST=${KIVORO_UI_DIST:-$root/build-test/ui-dist}

if [ -z "${KIVORO_E2E_DISPLAY:-}" ]; then
  exec xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24 -nolisten tcp" \
    env KIVORO_E2E_DISPLAY=1 "$0" "$@"
fi

cd "$here"
# One file at a time: every test drives the one shared display.
if [ $# -eq 0 ]; then set -- *.test.mjs; fi
reporters=(--test-reporter=spec --test-reporter-destination=stdout)
if [ -n "${KIVORO_E2E_JUNIT:-}" ]; then
  reporters+=(--test-reporter=junit "--test-reporter-destination=$KIVORO_E2E_JUNIT")
fi
# A test without a bound of its own ends after 10 minutes.
exec node --test --test-concurrency=1 --test-timeout=600000 "${reporters[@]}" "$@"
