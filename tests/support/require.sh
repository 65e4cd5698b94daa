# Sourced by the test scripts. A test that needs a tool fails when the tool
# is missing; the one way to skip such a test is to name its group in
# QUARVEL_TEST_SKIP (separated by commas: "browser,network,package"), which
# makes it exit with 77, ctest's skip status.

# Exits with 77 when QUARVEL_TEST_SKIP names the group; remembers the group
# for the failure messages of require_tool.
skip_if_named() {
  quarvel_group=$1
  local listed=",${QUARVEL_TEST_SKIP:-},"
  listed=${listed// /}
  if [[ $listed == *",$quarvel_group,"* ]]; then
    echo "SKIPPED: QUARVEL_TEST_SKIP names $quarvel_group"
    exit 77
  fi
}

# require_tool TOOL PACKAGE: fails the test when TOOL is not on PATH.
require_tool() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "FAIL: $1 not found: scripts/install-deps installs it (Debian package $2);" \
    "QUARVEL_TEST_SKIP=${quarvel_group:?skip_if_named first} skips these tests" >&2
  exit 1
}
