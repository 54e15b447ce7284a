#!/usr/bin/env python3
"""Fails when a core file includes Qt or a layer above its own.

Layers, lowest first: records; db and net (side by side, neither sees the other); ai (the
conversation engine); lib/<feature>; lib/commands. Only src/shell and src/app may include Qt.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent / "src"
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT = re.compile(r"^(Q[A-Za-z]|Qt[A-Za-z]*/)")

# layer name -> (rank, layers it may include)
LAYERS = {
    "records": {"records"},
    "db": {"records", "db"},
    "net": {"records", "net"},
    "ai": {"records", "db", "net", "ai"},
    "features": {"records", "db", "net", "ai", "features"},
    "commands": {"records", "db", "net", "ai", "features", "commands"},
}


def layer_of(path: str):
    parts = path.split("/")
    if parts[0] in ("records", "db", "net", "ai"):
        return parts[0]
    if parts[0] == "lib":
        return "commands" if len(parts) > 1 and parts[1] == "commands" else "features"
    return None


def main() -> int:
    errors = []
    for file in sorted(ROOT.rglob("*")):
        if file.suffix not in (".cpp", ".hpp", ".h"):
            continue
        rel = file.relative_to(ROOT).as_posix()
        own = layer_of(rel)
        if own is None:
            continue  # shell and app sit on top and may include anything
        text = file.read_text(encoding="utf-8", errors="replace")
        for kind, target in INCLUDE.findall(text):
            if kind == "<":
                if QT.match(target):
                    errors.append(f"{rel}: includes Qt ({target})")
                continue
            other = layer_of(target)
            if other is None:
                if target.split("/")[0] in ("shell", "app"):
                    errors.append(f"{rel}: includes the shell ({target})")
                continue
            if other not in LAYERS[own]:
                errors.append(f"{rel}: layer {own} includes {other} ({target})")
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f"check_layers: {len(errors)} include(s) break the layers", file=sys.stderr)
        return 1
    print("check_layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
