#!/usr/bin/env bash
# Builds Kivoro and runs every test layer: core (ctest), web UI unit tests (Vitest) and the
# real application end to end (on a virtual display of its own). Ends with one line that sums
# the three layers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-test"
reports="$build/reports"
"$root/scripts/setup.sh"

echo "== checks: layers, format, lint"
python3 "$root/scripts/check_layers.py"
(cd "$root" && find src tests bench tools -name '*.cpp' -o -name '*.hpp' -o -name '*.h') \
  | (cd "$root" && xargs clang-format --dry-run -Werror)
(cd "$root/ui" && npm run lint --silent)

# The test build lets the end-to-end tests point the app at their loopback services; it has a
# folder of its own, so scripts/run.sh's build/ stays as it is.
echo "== build"
"$root/scripts/build.sh" "$build" all -DKIVORO_TEST_OVERRIDES=ON

rm -rf "$reports"
mkdir -p "$reports"
status=0

echo "== core tests"
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)" \
  --output-junit "$reports/core.xml" || status=1

echo "== web UI tests"
(cd "$root/ui" && npm test --silent -- --reporter=default --reporter=junit \
  --outputFile.junit="$reports/ui.xml") || status=1

echo "== application end-to-end tests"
KIVORO_APP="$build/kivoro" KIVORO_UI_DIST="$build/ui-dist" KIVORO_E2E_JUNIT="$reports/e2e.xml" \
  "$root/tests/e2e/run.sh" || status=1

echo "== totals"
python3 "$root/scripts/test_totals.py" core="$reports/core.xml" ui="$reports/ui.xml" \
  e2e="$reports/e2e.xml" || status=1
exit $status
