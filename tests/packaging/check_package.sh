#!/usr/bin/env bash
# Builds the Debian package of a build tree with CPack, checks it with
# lintian, unpacks it into a scratch root with dpkg -x, and runs the binary
# from there: its version and one analysis. Usage: check_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tests/support/require.sh"
skip_if_named package
require_tool cpack cmake
require_tool dpkg-deb dpkg
require_tool dpkg dpkg
require_tool lintian lintian
require_tool readelf binutils
require_tool bzip2 bzip2
require_tool xz xz-utils
require_tool zstd zstd

scratch=$(mktemp -d /tmp/quarvel-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"; fail "cpack"
fi
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one package, got: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quarvel ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), project version $version"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
field Description | tr -s "\n " "  " | grep -q "design XML formats" || fail "Description: $(field Description)"
depends=$(field Depends)
for library in libexpat1 libcurl4 zlib1g libbz2-1.0 liblzma5 libzstd1; do
  grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/quarvel ./usr/share/man/man1/quarvel.1.gz ./usr/share/doc/quarvel/copyright \
  ./usr/share/doc/quarvel/changelog.gz ./usr/share/doc/quarvel/json.md \
  ./usr/share/doc/quarvel/quarvel-stats.schema.json ./usr/share/bash-completion/completions/quarvel; do
  grep -q " $path\$" <<<"$contents" || fail "package lacks $path"
done

# No error and no warning; the other tags are shown, not failed.
lint_status=0
lintian --pedantic -I --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 || lint_status=$?
grep -v "running with root privileges" "$scratch/lintian.log" || true
[[ $lint_status -eq 0 ]] || fail "lintian: status $lint_status"

dpkg -x "$deb" "$scratch/root"
quarvel=$scratch/root/usr/bin/quarvel
# libcurl is a dependency of the package, opened at the first URL input, but
# not one of the binary's: a run over local files never loads it.
needed=$(readelf -dW "$quarvel" | grep -F "(NEEDED)" || true)
! grep -q "libcurl" <<<"$needed" || fail "the binary links libcurl: $needed"
[[ $("$quarvel" --version | head -n1) == "quarvel $version" ]] || fail "--version: $("$quarvel" --version)"
# The copyright line of --version, LICENSE and the package's copyright file agree.
holder=$(grep -m1 "^Copyright (c) " "$top/LICENSE")
[[ $("$quarvel" --version | sed -n 2p) == "$holder" ]] || fail "--version copyright: $("$quarvel" --version)"
doc=$scratch/root/usr/share/doc/quarvel
grep -qx "Copyright: ${holder#Copyright (c) }" "$doc/copyright" || fail "copyright file: $(cat "$doc/copyright")"
grep -qx "License: Expat" "$doc/copyright" || fail "copyright file names no Expat licence"
zcat "$doc/changelog.gz" | head -n1 | grep -q "^quarvel ($version) " || fail "changelog: $(zcat "$doc/changelog.gz" | head -n1)"
zcat "$scratch/root/usr/share/man/man1/quarvel.1.gz" | grep -q "^\.TH QUARVEL 1 .*quarvel $version" ||
  fail "man page of another version"
# The man page names the documents and the completion where this install
# put them: /usr in the package, the prefix of an install elsewhere.
names_place() {
  local page=$1 prefix=$2
  for path in "$prefix/share/doc/quarvel/json.md" "$prefix/share/doc/quarvel/quarvel\\-stats.schema.json" \
    "$prefix/share/bash-completion/completions/quarvel"; do
    zcat "$page" | grep -qF "$path" || fail "$page does not name $path"
  done
}
names_place "$scratch/root/usr/share/man/man1/quarvel.1.gz" /usr
cmp -s "$top/docs/json.md" "$doc/json.md" || fail "json.md in the package differs from docs/json.md"

# Stripped, in the package and by a stripped install, down to the compiler's
# identification.
cmake --install "$build" --strip --prefix "$scratch/install" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; fail "cmake --install --strip"; }
names_place "$scratch/install/share/man/man1/quarvel.1.gz" "$scratch/install"
[[ -f $scratch/install/share/bash-completion/completions/quarvel ]] || fail "no completion below the install prefix"
for binary in "$quarvel" "$scratch/install/bin/quarvel"; do
  sections=$(readelf -SW "$binary")
  for section in .symtab .debug_info .comment; do
    ! grep -qF " $section " <<<"$sections" || fail "$binary keeps $section"
  done
done

mkdir "$scratch/work"
cat >"$scratch/work/shelf.xml" <<'XML'
<shelf><book id="1"><title>One</title></book><book id="2"><title>Two</title></book></shelf>
XML
(cd "$scratch/work" && "$quarvel" shelf.xml 2>"$scratch/err") || fail "analysis exit status $?: $(cat "$scratch/err")"
[[ ! -s $scratch/err ]] || fail "analysis wrote to standard error: $(cat "$scratch/err")"
grep -q "Stream Size" "$scratch/work/shelf.stats.html" || fail "no report shelf.stats.html"
# The packaged binary opens each decoder's library (named in Depends).
for compress in gzip bzip2 xz zstd; do
  "$compress" -c "$scratch/work/shelf.xml" >"$scratch/work/shelf.xml.$compress"
  (cd "$scratch/work" && "$quarvel" "shelf.xml.$compress" 2>"$scratch/err") ||
    fail "$compress input: exit status $?: $(cat "$scratch/err")"
done
echo "package $(basename "$deb"): Depends: $depends"
