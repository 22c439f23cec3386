#!/bin/sh
# Builds the image generator in a scratch folder and writes every image (or only the named ones)
# into src/Resources/images. Usage: tools/imagegen/generate.sh [name ...]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >/dev/null
QT_QPA_PLATFORM=offscreen "$build/imagegen" "$root/src/Resources/images" "$@"
