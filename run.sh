#!/usr/bin/env bash
# Installs what is missing, builds and starts terrava on a file or on the demo site.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target terrava
if [ $# -gt 0 ]; then
  exec "$BUILD_DIR/terrava" "$@"
fi
if [ -d samples ] && ls samples/*.RND >/dev/null 2>&1; then
  exec "$BUILD_DIR/terrava" "$(ls samples/*.RND | head -1)"
fi
exec "$BUILD_DIR/terrava"
