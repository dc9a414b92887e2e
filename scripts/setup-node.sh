#!/usr/bin/env bash
# Installs the node packages the outside point-cloud checks compare with
# (tests/exchange/node), from the lock file, when they are missing or the lock
# file changed. Without npm or the registry the checks fail and say what to
# run; the build and the other tests go on.
set -uo pipefail
cd "$(dirname "$0")/../tests/exchange/node"

if ! command -v npm >/dev/null 2>&1; then
  echo "npm is not installed: the outside LAS checks will fail"
  exit 0
fi
installed=node_modules/.package-lock.json
if [ -f "$installed" ] && [ ! package-lock.json -nt "$installed" ]; then
  exit 0
fi
if ! npm ci --no-audit --no-fund --loglevel=error >/tmp/terrava-npm.log 2>&1; then
  echo "npm ci failed (see /tmp/terrava-npm.log): the outside LAS checks will fail"
  rm -rf node_modules
fi
exit 0
