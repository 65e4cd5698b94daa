#!/usr/bin/env bash
# Runs the report checks in headless Chromium.
#   run-browser-tests.sh QUARVEL_BINARY BUILD_DIR
# Fails when node, npm or Chromium cannot be found; QUARVEL_TEST_SKIP=browser
# skips it (exit 77, ctest's skip status). The Chromium is Debian's
# (scripts/install-deps installs it), or the one named by QUARVEL_CHROMIUM;
# no browser is ever downloaded.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
quarvel=${1:?usage: run-browser-tests.sh QUARVEL_BINARY BUILD_DIR}
build=${2:?usage: run-browser-tests.sh QUARVEL_BINARY BUILD_DIR}
source "$here/../support/require.sh"
skip_if_named browser
[[ -x $quarvel ]] || { echo "no quarvel binary at $quarvel" >&2; exit 1; }
quarvel=$(cd "$(dirname "$quarvel")" && pwd)/$(basename "$quarvel")
mkdir -p "$build" && build=$(cd "$build" && pwd)

require_tool node nodejs
require_tool npm npm

chromium=${QUARVEL_CHROMIUM:-}
if [[ -n $chromium ]]; then
  require_tool "$chromium" "chromium (QUARVEL_CHROMIUM=$chromium)"
else
  for name in chromium chromium-browser; do
    if command -v "$name" >/dev/null 2>&1; then chromium=$name; break; fi
  done
  require_tool "${chromium:-chromium}" chromium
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
