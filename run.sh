#!/usr/bin/env bash
# Installs what is missing, builds and starts terrava on a file or on the demo site.
# The demo site is copied into the user's data folder on the first run and the
# copy is opened, so saving it never writes into the checkout.
#
#   ./run.sh [file]             terrava
#   ./run.sh --viewer [file]    vistola, the viewer, on the file (or on nothing)
set -euo pipefail
cd "$(dirname "$0")"

program=terrava
if [ "${1:-}" = "--viewer" ]; then
  program=vistola
  shift
fi

./scripts/setup-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target "$program"
if [ "$program" = vistola ]; then
  exec "$BUILD_DIR/vistola" "$@"
fi
if [ $# -gt 0 ]; then
  exec "$BUILD_DIR/terrava" "$@"
fi
# The program's per-user data folder: $XDG_DATA_HOME when it is an absolute path.
data_home=${XDG_DATA_HOME:-}
case "$data_home" in /*) ;; *) data_home="$HOME/.local/share" ;; esac
demo_dir="$data_home/kez/demo"
if [ ! -e "$demo_dir/demo_site.RND" ] && [ -f samples/demo_site.RND ]; then
  mkdir -p "$demo_dir"
  cp samples/demo_site.RND samples/demo_site.BND "$demo_dir/"
  echo "the demo site was copied to $demo_dir"
fi
if [ -e "$demo_dir/demo_site.RND" ]; then
  exec "$BUILD_DIR/terrava" "$demo_dir/demo_site.RND"
fi
exec "$BUILD_DIR/terrava"
