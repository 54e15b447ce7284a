#!/bin/sh
# Puts this unpacked release on the desktop: the program on PATH (~/.local/bin/kivoro), its
# menu entry and its icons where the desktop looks. `install.sh --remove` takes them away again.
# Nothing in the release folder itself is changed, and nothing that is not this release's.
set -eu
here=$(cd "$(dirname "$0")" && pwd -P)
id=com.kivoro.desktop
program=$here/kivoro
data=${XDG_DATA_HOME:-$HOME/.local/share}
bin_dir=$HOME/.local/bin
entry=$data/applications/$id.desktop

say() { printf 'install.sh: %s\n' "$*"; }

case "$here" in
  *[[:cntrl:]]*)
    say "the folder's name holds a control character; move the release into a folder without one" >&2
    exit 1 ;;
esac

# One argument of an Exec value of the Desktop Entry Specification: quoted (", `, $ and \
# escaped inside the quotes), % doubled, then \ escaped once more as the value is a string.
exec_argument() {
  printf '"%s"' "$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g' -e 's/\\/\\\\/g')"
}
# A launcher looks the program up before it undoes the doubled %, so such a path is started
# through sh, which runs exactly it.
case "$program" in
  *%*) exec_value="/bin/sh -c $(exec_argument 'exec "$0"') $(exec_argument "$program")" ;;
  *) exec_value=$(exec_argument "$program") ;;
esac
string_value=$(printf '%s' "$program" | sed -e 's/\\/\\\\/g')

icons() {
  (cd "$here/share/icons" && find hicolor -path "*/apps/$id.png" -type f)
}

refresh() {
  if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$data/applications" 2>/dev/null || true
  fi
}

install_all() {
  mkdir -p "$bin_dir" "$data/applications"
  if [ -e "$bin_dir/kivoro" ] && [ ! -L "$bin_dir/kivoro" ]; then
    say "$bin_dir/kivoro is a file of its own; it was left as it is" >&2
  else
    ln -sfn "$program" "$bin_dir/kivoro"
  fi
  sed -e "s|^Exec=.*|Exec=$(printf '%s' "$exec_value" | sed -e 's/[|&\\]/\\&/g')|" \
      -e "s|^TryExec=.*|TryExec=$(printf '%s' "$string_value" | sed -e 's/[|&\\]/\\&/g')|" \
      "$here/$id.desktop" > "$entry.tmp"
  mv "$entry.tmp" "$entry"
  icons | while IFS= read -r icon; do
    mkdir -p "$data/icons/$(dirname "$icon")"
    cp "$here/share/icons/$icon" "$data/icons/$icon"
  done
  refresh
  say "Kivoro is in the menu; run it as kivoro (with ~/.local/bin on your PATH)"
}

remove_all() {
  if [ -L "$bin_dir/kivoro" ] && [ "$(readlink "$bin_dir/kivoro")" = "$program" ]; then
    rm -f "$bin_dir/kivoro"
  fi
  if [ -f "$entry" ] && grep -qxF "Exec=$exec_value" "$entry"; then
    rm -f "$entry"
  fi
  icons | while IFS= read -r icon; do
    if cmp -s "$here/share/icons/$icon" "$data/icons/$icon"; then rm -f "$data/icons/$icon"; fi
  done
  refresh
  say "Kivoro's link, menu entry and icons are removed; the release folder is as it was"
}

case "${1:-}" in
  "") install_all ;;
  --remove) remove_all ;;
  *) say "usage: install.sh [--remove]" >&2; exit 2 ;;
esac
