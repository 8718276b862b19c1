#!/usr/bin/env bash
# The Debian packages as Debian's own tools judge them: cpack builds them from the build folder
# (zarel, and python3-zarel where the Python module is built), lintian finds no error and no
# warning, the programs and the modules carry no search path of their own, the packaged
# zarel-render finds its drawing module and draws PNG and PDF, and its threads module for a job
# worth a worker, the changelog's latest
# entry is this release, each package holds exactly the files it should, the desktop entry and
# metainfo, as installed, agree with each other, and the packaged module imports and draws.
# usage: debian-package.sh BUILD-FOLDER RELEASE-DATE PYTHON-MODULE-BUILT(1|0)
set -euo pipefail
build=$1 release_date=$2 python_module=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack could not build the packages"; }
made=$(for deb in "$work"/out/*.deb; do dpkg-deb -f "$deb" Package; done | sort | tr '\n' ' ')
wanted="zarel "
[ "$python_module" = 1 ] && wanted="python3-zarel zarel "
[ "$made" = "$wanted" ] || fail "cpack made the packages $made instead of $wanted"

# The files of the package named, unpacked into $work/NAME; sorted, one a line, from /.
unpack() {
  local deb=("$work"/out/"$1"_*.deb)
  dpkg-deb -x "${deb[0]}" "$work/$1"
  (cd "$work/$1" && find . ! -type d | sed 's|^\./|/|' | sort)
}

for deb in "$work"/out/*.deb; do
  # Lintian lists its findings on standard output; on standard error it only warns when run as root.
  set +e
  lintian --fail-on error,warning "$deb" >"$work/lintian.out" 2>"$work/lintian.err"
  status=$?
  set -e
  if [ $status -ne 0 ] || [ -s "$work/lintian.out" ]; then
    cat "$work/lintian.out" "$work/lintian.err" >&2
    fail "lintian on ${deb##*/} (status $status)"
  fi
done

root=$work/zarel
files=$(unpack zarel)
# zarel-render's drawing module, in the programs' own folder of the system's library folder.
drawing=$(grep -E '^/usr/lib(/[^/]+)?/zarel/zarel-render-drawing\.so$' <<<"$files" || true)
[ -n "$drawing" ] || fail "the package holds no drawing module for zarel-render:"$'\n'"$files"
# The thread library's module, beside it.
threads=${drawing%/*}/zarel-render-threads.so
expected=$(sort <<LIST
$drawing
$threads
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
binaries=("$root"/usr/bin/* "$root$drawing" "$root$threads")
for format in png pdf; do
  drawn=$(cd "$work" && "$root/usr/bin/zarel-render" --dimension 2 --format $format) \
    || fail "the packaged zarel-render does not draw $format"
  [ "$drawn" = Zarel02.$format ] && [ -s "$work/Zarel02.$format" ] || fail "the packaged zarel-render: $drawn"
done
# Filling a large picture takes a worker where there are two CPUs: the threads module is loaded.
if [ "$(nproc)" -ge 2 ]; then
  loaded=$(cd "$work" && LD_DEBUG=libs "$root/usr/bin/zarel-render" --dimension 1 --size 4000x4000 --format svg \
    --threads 2 2>&1 >/dev/null | grep -c 'calling init: .*/zarel-render-threads\.so$' || true)
  [ "$loaded" = 1 ] || fail "the packaged zarel-render does not load its threads module for a job worth a worker"
fi

if [ "$python_module" = 1 ]; then
  module_root=$work/python3-zarel
  files=$(unpack python3-zarel)
  extension=$(/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
  expected=$(sort <<LIST
/usr/lib/python3/dist-packages/zarel/__init__.py
/usr/lib/python3/dist-packages/zarel/_zarel$extension
/usr/share/doc/python3-zarel/changelog.gz
/usr/share/doc/python3-zarel/copyright
LIST
)
  [ "$files" = "$expected" ] || fail "python3-zarel holds:"$'\n'"$files"$'\n'"instead of:"$'\n'"$expected"
  cmp -s "$module_root/usr/share/doc/python3-zarel/changelog.gz" "$root/usr/share/doc/zarel/changelog.gz" \
    || fail "python3-zarel's changelog is not zarel's"
  binaries+=("$module_root/usr/lib/python3/dist-packages/zarel/_zarel$extension")
  drawn=$(cd "$work" && PYTHONPATH=$module_root/usr/lib/python3/dist-packages /usr/bin/python3 -c '
import zarel
f = zarel.Figure().next(12)
print(zarel.__file__, f.picture().shape, f.n, f.edge_count)') || fail "the packaged module does not draw"
  [ "$drawn" = "$module_root/usr/lib/python3/dist-packages/zarel/__init__.py (257, 256, 3) 3 12" ] \
    || fail "the packaged module: $drawn"
fi

for binary in "${binaries[@]}"; do
  paths=$(readelf -d "$binary" | grep -E '\((RPATH|RUNPATH)\)' || true)
  [ -z "$paths" ] || fail "${binary#"$work"} carries a library search path: $paths"
done

# zarel-render and its drawing module carry their own C++ runtime: neither asks for the shared one,
# which only oneTBB in the threads module needs. Each module offers its entry alone (named here as
# the loading code names it) and the program nothing, so that no call binds to another's copy. A
# name with a library's version (stdout@GLIBC_2.2.5) is that library's object copied in, not one
# of ours.
for part in "$root/usr/bin/zarel-render" "$root$drawing"; do
  if readelf -d "$part" | grep NEEDED | grep -E 'libstdc\+\+|libgcc_s'; then
    fail "${part#"$root"} asks for the shared C++ runtime"
  fi
done
for entry in "usr/bin/zarel-render:" "${drawing#/}:ZarelRenderCommand" "${threads#/}:ZarelWorkerThreadCalls"; do
  offered=$(readelf --dyn-syms -W "$root/${entry%:*}" | awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $8 != "" && $8 !~ /@/ { print $8 }')
  [ "$offered" = "${entry#*:}" ] || fail "/${entry%:*} offers:"$'\n'"$offered"$'\n'"instead of: ${entry#*:}"
done

version=$(dpkg-deb -f "$work"/out/zarel_*.deb Version)
zcat "$root/usr/share/doc/zarel/changelog.gz" >"$work/changelog"
entry_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
entry_date=$(date -u -d "$(dpkg-parsechangelog -l "$work/changelog" -S Date)" +%F)
[ "$entry_version" = "$version" ] || fail "the changelog's latest entry is $entry_version, the package $version"
[ "$entry_date" = "$release_date" ] || fail "the changelog's latest entry is dated $entry_date, the release $release_date"

said=$(appstreamcli validate-tree --no-net --format=yaml "$root" 2>&1) \
  && [ -z "$said" ] || fail "appstreamcli validate-tree on the package's files: $said"
echo "ok: ${made% }"
