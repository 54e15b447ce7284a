#!/usr/bin/env bash
# Configures and builds one build folder.
#   build.sh <folder> <target> [cmake options...]
# <target> is a CMake target ("kivoro") or "all".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
target=$2
shift 2
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$dir" --target "$target" -j "$(nproc)"
