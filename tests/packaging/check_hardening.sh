#!/usr/bin/env bash
# The hardening of a release binary, read from the ELF file: a position-
# independent executable, full RELRO with immediate binding (BIND_NOW),
# fortified libc calls (__*_chk) and the stack protector.
# Usage: check_hardening.sh BINARY
set -euo pipefail
binary=$1
source "$(dirname "$0")/../support/require.sh"
skip_if_named package
require_tool readelf binutils

status=0
fail() { echo "FAIL: $*"; status=1; }
header=$(readelf -hW "$binary")
dynamic=$(readelf -dW "$binary")
segments=$(readelf -lW "$binary")
symbols=$(readelf --dyn-syms -W "$binary")

grep -Eq "Type: +DYN" <<<"$header" || fail "not a position-independent executable"
grep -Eq "\(FLAGS_1\).*PIE" <<<"$dynamic" || fail "no PIE flag"
grep -Eq "\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW" <<<"$dynamic" || fail "no BIND_NOW"
grep -q "GNU_RELRO" <<<"$segments" || fail "no RELRO segment"
fortified=$(grep -Eo "__[a-z_]+_chk" <<<"$symbols" | grep -v "^__stack_chk" | sort -u | tr "\n" " " || true)
[[ -n $fortified ]] || fail "no fortified functions (__*_chk)"
grep -q "__stack_chk_fail" <<<"$symbols" || fail "no stack protector"
[[ $status -ne 0 ]] || echo "hardened: PIE, BIND_NOW, RELRO, stack protector, fortified: $fortified"
exit $status
