#!/usr/bin/env bash
# Builds Kivoro and runs every test layer: core (ctest), web UI unit tests (Vitest) and the
# real application end to end (on a virtual display of its own).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
echo "== layers"
python3 "$root/scripts/check_layers.py"
# The test build lets the end-to-end tests point the app at their loopback services.
"$root/scripts/build.sh" -DKIVORO_TEST_OVERRIDES=ON

echo "== core tests"
ctest --test-dir "$root/build" --output-on-failure --timeout 300 -j "$(nproc)"

echo "== web UI tests"
(cd "$root/ui" && npm run lint --silent)
(cd "$root/ui" && npm test --silent)

echo "== application end-to-end tests"
KIVORO_APP="$root/build/kivoro" "$root/tests/e2e/run.sh"
echo "== all tests passed"
