#!/usr/bin/env bash
# Installs what Kivoro needs to build, run and test: Debian packages (when run as root) and the
# web UI's npm packages. Safe to run again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake ninja-build g++ pkg-config git python3
  libsqlite3-dev nlohmann-json3-dev libicu-dev libspdlog-dev libsodium-dev libbrotli-dev
  libasio-dev libcurl4-openssl-dev libcpp-httplib-dev libarchive-dev
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-webchannel-dev libx11-dev libxcb-shape0-dev qtkeychain-qt6-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool fonts-dejavu-core fonts-noto-color-emoji clang-format chromium
  openbox xcompmgr x11-utils imagemagick weston xwayland qt6-wayland
  dbus gnome-keyring libsecret-1-0
  dpkg-dev desktop-file-utils appstream lintian minisign
  # The desktop tests read the words of the app's dialogs back from the screen.
  tesseract-ocr tesseract-ocr-eng
  # gio launches the launch-at-login entry in the core tests, as the desktop does.
  libglib2.0-bin
  # What the Debian package recommends, so that apt installs it as a person does from what is here.
  xdg-utils playerctl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "setup: missing packages: ${missing[*]}" >&2
    echo "setup: install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

# The web UI's packages, from the lock file; skipped when the lock has not changed since.
stamp="$root/ui/node_modules/.kivoro-lock"
lock_sum=$(sha256sum "$root/ui/package-lock.json" | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$lock_sum" ]; then
  echo "setup: npm ci in ui/"
  (cd "$root/ui" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$lock_sum" > "$stamp"
fi
