#!/usr/bin/env bash
# The man page renders without a single warning, under groff and under
# mandoc's lint. Usage: check_man_page.sh MAN_PAGE
set -euo pipefail
page=$1
source "$(dirname "$0")/../support/require.sh"
skip_if_named package
require_tool groff groff-base
require_tool mandoc mandoc
require_tool man man-db

status=0
warnings=$(groff -wall -man -Tutf8 -z "$page" 2>&1) || status=1
if [[ -n $warnings ]]; then
  echo "groff -wall:"; echo "$warnings"; status=1
fi
warnings=$(mandoc -Tlint -W all "$page" 2>&1) || status=1
if [[ -n $warnings ]]; then
  echo "mandoc -Tlint:"; echo "$warnings"; status=1
fi
# It renders to text at all, with its title and every section the reader
# looks for.
text=$(MANWIDTH=80 man -l "$page" 2>&1)
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS INPUTS REPORT "EXIT STATUS" SIGNALS FILES; do
  grep -q "^$heading\$" <<<"$text" || { echo "no section $heading"; status=1; }
done
exit $status
