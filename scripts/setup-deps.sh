#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing,
# and the locales the tests use. Quiet and idempotent; needs root only when
# something is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache mold
  qt6-base-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libtiff-dev libjpeg-dev libpng-dev zlib1g-dev libxml2-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic hershey-fonts-data
  qt6-translations-l10n
  proj-bin
  # writes the GPX files the track reader is checked with
  gpsbabel
  locales
  # the smoke test on a virtual X server: the server, mouse and keys, screenshots,
  # the stacking of the windows
  xvfb xauth xdotool imagemagick x11-utils
  # outside tools the contour tests compare with
  python3-matplotlib gdal-bin
  # outside checkers of the LandXML fixtures and contour drawings
  libxml2-utils python3-ezdxf
  # reads back the TIFF pictures the DXF picture command writes; Pillow the BMP and JPEG ones
  libtiff-tools python3-pil
  # node runs the outside LAS readers (scripts/setup-node.sh installs them)
  nodejs
  # outside readers the surface-export tests load their files with
  assimp-utils admesh
  # the merge and image-drawing tests compare with these geometry and image libraries;
  # the merge benchmark with GEOS
  python3-shapely python3-opencv libgeos-dev
  # the benchmarks' other references: CGAL's triangulations, kd-tree and point
  # location; GDAL's contours and viewshed
  libcgal-dev libgdal-dev
  # the race build (./test.sh --tsan) runs OpenMP on LLVM's runtime and its archer tool
  libomp-dev
)
LOCALES=(de_DE.UTF-8 ja_JP.UTF-8)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/tmp/terrava-apt.log 2>&1; then
    as_root apt-get update -qq >>/tmp/terrava-apt.log 2>&1
    as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >>/tmp/terrava-apt.log 2>&1 || {
      tail -20 /tmp/terrava-apt.log; exit 1; }
  fi
fi

# Locales: generated once, so that locale tests never pass by being skipped.
have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
need_gen=0
for l in "${LOCALES[@]}"; do
  key=$(echo "$l" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  if ! grep -qx "$key" <<<"$have"; then
    need_gen=1
    if ! grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$l UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    fi
  fi
done
if [ $need_gen -eq 1 ]; then
  as_root locale-gen >/dev/null
fi
