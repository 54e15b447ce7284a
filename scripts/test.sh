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

# What a person installs: the release archive and the Debian package, built without test hooks
# in a folder of their own and signed with a key made for this run. The release is one patch
# version above the bundle's, so that the test build (the bundle's version) takes it as an update.
echo "== package and release"
release="$build/release"
key_dir=$(mktemp -d)
minisign -G -W -p "$key_dir/test.pub" -s "$key_dir/test.key" >/dev/null
bundle_version=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["version"])' "$root/bundle/bundle.json")
next_version=$(python3 -c 'import sys; v=sys.argv[1].split("."); v[-1]=str(int(v[-1])+1); print(".".join(v))' "$bundle_version")
started=$SECONDS
"$root/scripts/release.sh" --build "$root/build-release" --out "$release" --key "$key_dir/test.key" \
  --url http://127.0.0.1/releases --version "$next_version" --deb || status=1
echo "package and release: $((SECONDS - started)) s"
release_pubkey=$(base64 -w0 < "$key_dir/test.pub")
rm -rf "$key_dir"
package=$(ls "$release"/kivoro_*.deb 2>/dev/null || true)

# Only a test build reads test hooks: the programs a person installs hold none of their names.
no_test_hooks() {  # <what> <program>
  if [ ! -f "$2" ]; then echo "test hooks: $1 was not found"; return 1; fi
  if grep -q -a 'KIVORO_TEST_' "$2"; then echo "test hooks: $1 names KIVORO_TEST_ variables"; return 1; fi
}
unpacked=$(mktemp -d)
mkdir "$unpacked/archive" "$unpacked/package"
archive="$release/kivoro_${next_version}_$(uname -m).tar.gz"
[ ! -f "$archive" ] || tar -xzf "$archive" -C "$unpacked/archive" || true
[ -z "$package" ] || dpkg-deb -x "$package" "$unpacked/package" || true
no_test_hooks "the release archive's kivoro" \
  "$(find "$unpacked/archive" -type f -name kivoro -executable | head -n 1)" || status=1
no_test_hooks "the package's usr/bin/kivoro" "$unpacked/package/usr/bin/kivoro" || status=1
rm -rf "$unpacked"

echo "== core tests"
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)" \
  --output-junit "$reports/core.xml" || status=1

echo "== web UI tests"
(cd "$root/ui" && npm test --silent -- --reporter=default --reporter=junit \
  --outputFile.junit="$reports/ui.xml") || status=1

echo "== application end-to-end tests"
# As root (CI's throwaway machine) the package test installs the package with apt and removes it.
system_install=""
if [ "$(id -u)" -eq 0 ]; then system_install=1; fi
KIVORO_APP="$build/kivoro" KIVORO_UI_DIST="$build/ui-dist" KIVORO_E2E_JUNIT="$reports/e2e.xml" \
  KIVORO_PACKAGE="$package" KIVORO_RELEASE_DIR="$release" \
  KIVORO_RELEASE_PUBKEY="$release_pubkey" KIVORO_E2E_SYSTEM_INSTALL="$system_install" \
  "$root/tests/e2e/run.sh" || status=1

echo "== totals"
python3 "$root/scripts/test_totals.py" core="$reports/core.xml" ui="$reports/ui.xml" \
  e2e="$reports/e2e.xml" || status=1
exit $status
