#!/usr/bin/env bash
# Runs the report checks in headless Chromium.
#   run-browser-tests.sh QUARVEL_BINARY BUILD_DIR
# Exits 77 (ctest's skip code) when node, npm or Chromium cannot be found.
# The Chromium is Debian's (scripts/install-deps installs it), or the one named
# by QUARVEL_CHROMIUM; no browser is ever downloaded.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
quarvel=${1:?usage: run-browser-tests.sh QUARVEL_BINARY BUILD_DIR}
build=${2:?usage: run-browser-tests.sh QUARVEL_BINARY BUILD_DIR}
skip=77
[[ -x $quarvel ]] || { echo "no quarvel binary at $quarvel" >&2; exit 1; }
quarvel=$(cd "$(dirname "$quarvel")" && pwd)/$(basename "$quarvel")
mkdir -p "$build" && build=$(cd "$build" && pwd)

for tool in node npm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool not found; the report browser tests need Node.js 20 and npm." >&2
    exit $skip
  fi
done

chromium=${QUARVEL_CHROMIUM:-}
if [[ -n $chromium ]]; then
  if ! command -v "$chromium" >/dev/null 2>&1; then
    echo "SKIPPED: QUARVEL_CHROMIUM=$chromium is not an executable." >&2
    exit $skip
  fi
else
  for name in chromium chromium-browser; do
    if command -v "$name" >/dev/null 2>&1; then chromium=$name; break; fi
  done
  if [[ -z $chromium ]]; then
    echo "SKIPPED: no chromium on PATH; run scripts/install-deps (Debian package chromium) or set QUARVEL_CHROMIUM." >&2
    exit $skip
  fi
fi
chromium=$(command -v "$chromium")

# The driver library goes into the build directory, installed from the lock.
work="$build/browser-tests"
mkdir -p "$work"
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [[ ! -d $work/node_modules/playwright-core ]]; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  (cd "$work" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

export QUARVEL_CHROMIUM="$chromium"
export QUARVEL_BINARY="$quarvel"
export QUARVEL_BROWSER_WORK="$work"
export QUARVEL_SOURCE_DIR="$(cd "$here/../.." && pwd)"
export QUARVEL_NODE_MODULES="$work/node_modules"
echo "browser: $chromium ($("$chromium" --version 2>/dev/null | tail -n1))"
exec node --test --test-reporter=spec "$here/report.test.mjs"
