#!/usr/bin/env bash
# Builds a release of Kivoro (no test hooks) and packs what the self-update installs:
#   <out>/kivoro_<version>_<arch>.tar.gz      the release folder kivoro/ (tar -xzf … -C ~/.local/opt)
#   <out>/kivoro_<version>_<arch>.tar.gz.sig  its minisign signature (with --key)
#   <out>/latest.json                         the update feed (with --key)
#   <out>/kivoro_<version>_<debian arch>.deb  the Debian package (with --deb)
#
#   release.sh [--key minisign.key] [--url BASE] [--deb] [--out DIR] [--build DIR] [--version V]
#
# --key     the minisign secret key that signs the archive; the release then trusts its public
#           key for its own updates (KIVORO_UPDATER_PUBKEY, when set, is used instead)
# --url     where the archive will be served from (the feed's download address); by default
#           the folder of the bundle's update feed
# --version another version than the bundle's (test releases)
# Version and identity come from bundle/bundle.json.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
key=""
url=""
deb=0
build="$root/build-release"
out=""
version=""
while [ $# -gt 0 ]; do
  case "$1" in
    --key) key=$(realpath "$2"); shift 2 ;;
    --url) url=$2; shift 2 ;;
    --deb) deb=1; shift ;;
    --out) out=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    *) echo "release: unknown option $1" >&2; exit 2 ;;
  esac
done
out=$(realpath -m "${out:-$build/release}")
build=$(realpath -m "$build")
bundle_field() {
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$root/bundle/bundle.json" "$1"
}
version=${version:-$(bundle_field version)}
identifier=$(bundle_field identifier)
if ! [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "release: $version is not a version of the form 1.2.3" >&2
  exit 2
fi

pubkey=${KIVORO_UPDATER_PUBKEY:-}
if [ -n "$key" ] && [ -z "$pubkey" ]; then
  command -v minisign >/dev/null || { echo "release: minisign is not installed" >&2; exit 1; }
  pubfile=$(mktemp)
  trap 'rm -f "$pubfile"' EXIT
  rm -f "$pubfile"
  minisign -R -s "$key" -p "$pubfile" >/dev/null
  pubkey=$(base64 -w0 < "$pubfile")
fi

CMAKE_BUILD_TYPE=Release "$root/scripts/build.sh" "$build" kivoro \
  -DKIVORO_TEST_OVERRIDES=OFF -DKIVORO_BUILD_TESTS=OFF -DKIVORO_BUILD_BENCH=OFF \
  -DKIVORO_RELEASE_VERSION="$version" -DKIVORO_UPDATER_PUBKEY="$pubkey"
cmake --build "$build" --target kivoro_package_files >/dev/null

mkdir -p "$out"
arch=$(uname -m)
name="kivoro_${version}_${arch}.tar.gz"

# The release folder kivoro/: the program and its desktop entry at the top, icons and metadata
# below, install.sh for the menu entry, and release-files, the list of all of it, which the
# updater holds the folder to (it replaces only a folder with nothing else in it).
stage=$(mktemp -d)
trap 'rm -rf "$stage" "${pubfile:-}"' EXIT
cmake --install "$build" --prefix "$stage/prefix" --strip >/dev/null
release="$stage/kivoro"
mkdir -p "$release/share"
mv "$stage/prefix/bin/kivoro" "$release/kivoro"
mv "$stage/prefix/share/applications/$identifier.desktop" "$release/"
mv "$stage/prefix/share/icons" "$stage/prefix/share/metainfo" "$release/share/"
install -m 755 "$root/bundle/release/install.sh" "$release/install.sh"
(cd "$release" && { find . -mindepth 1 -type d -printf '%P/\n'; find . -type f -printf '%P\n'; echo release-files; } \
  | LC_ALL=C sort > "$stage/release-files")
mv "$stage/release-files" "$release/release-files"
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@${SOURCE_DATE_EPOCH:-$(date +%s)}" \
  -C "$stage" -czf "$out/$name" kivoro
echo "release: $out/$name"

if [ -n "$key" ]; then
  # The trusted comment names the archive: the updater installs it only as this version.
  minisign -S -s "$key" -m "$out/$name" -x "$out/$name.sig" \
    -t "$(printf 'timestamp:%s\tfile:%s\thashed' "$(date +%s)" "$name")" </dev/null >/dev/null
  feed_url=${url:-$(python3 -c 'import json,sys; e=json.load(open(sys.argv[1]))["plugins"]["updater"]["endpoints"][0]; print(e.rsplit("/",1)[0])' "$root/bundle/bundle.json")}
  python3 - "$out/latest.json" "$version" "linux-$arch" "${feed_url%/}/$name" "$out/$name.sig" <<'PY'
import base64, datetime, json, sys
path, version, platform, url, sig = sys.argv[1:]
feed = {
    "version": version,
    "notes": "",
    "pub_date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
    "platforms": {platform: {"url": url, "signature": base64.b64encode(open(sig, "rb").read()).decode()}},
}
with open(path, "w") as f:
    json.dump(feed, f, indent=2)
    f.write("\n")
PY
  echo "release: $out/$name.sig, $out/latest.json"
fi

if [ "$deb" = 1 ]; then
  (cd "$build" && cpack -G DEB -B "$out" >/dev/null)
  rm -rf "$out/_CPack_Packages"
  echo "release: $(ls "$out"/kivoro_"$version"_*.deb)"
fi
