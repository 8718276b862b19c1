#!/usr/bin/env bash
# The Debian package as Debian's own tools judge it: cpack builds it from the build folder,
# lintian finds no error and no warning, the programs carry no search path of their own, the
# changelog's latest entry is this release, the package holds exactly the files it should, and
# its desktop entry and metainfo, as installed, agree with each other.
# usage: debian-package.sh BUILD-FOLDER RELEASE-DATE
set -euo pipefail
build=$1 release_date=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack could not build the package"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package: ${debs[*]}"
deb=${debs[0]}

# Lintian lists its findings on standard output; on standard error it only warns when run as root.
set +e
lintian --fail-on error,warning "$deb" >"$work/lintian.out" 2>"$work/lintian.err"
status=$?
set -e
if [ $status -ne 0 ] || [ -s "$work/lintian.out" ]; then
  cat "$work/lintian.out" "$work/lintian.err" >&2
  fail "lintian on ${deb##*/} (status $status)"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
files=$(cd "$root" && find . ! -type d | sed 's|^\./|/|' | sort)
expected=$(sort <<'LIST'
/usr/bin/zarel
/usr/bin/zarel-render
/usr/share/applications/org.zarel.zarel.desktop
/usr/share/doc/zarel/changelog.gz
/usr/share/doc/zarel/copyright
/usr/share/icons/hicolor/32x32/apps/zarel.png
/usr/share/man/man1/zarel-render.1.gz
/usr/share/man/man1/zarel.1.gz
/usr/share/metainfo/org.zarel.zarel.metainfo.xml
LIST
)
[ "$files" = "$expected" ] || fail "the package holds:"$'\n'"$files"$'\n'"instead of:"$'\n'"$expected"

for program in "$root"/usr/bin/*; do
  paths=$(readelf -d "$program" | grep -E '\((RPATH|RUNPATH)\)' || true)
  [ -z "$paths" ] || fail "${program#"$root"} carries a library search path: $paths"
done

version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/zarel/changelog.gz" >"$work/changelog"
entry_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
entry_date=$(date -u -d "$(dpkg-parsechangelog -l "$work/changelog" -S Date)" +%F)
[ "$entry_version" = "$version" ] || fail "the changelog's latest entry is $entry_version, the package $version"
[ "$entry_date" = "$release_date" ] || fail "the changelog's latest entry is dated $entry_date, the release $release_date"

said=$(appstreamcli validate-tree --no-net --format=yaml "$root" 2>&1) \
  && [ -z "$said" ] || fail "appstreamcli validate-tree on the package's files: $said"
echo "ok: ${deb##*/}"
