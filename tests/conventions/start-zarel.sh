#!/usr/bin/env bash
# ./run hands its arguments on: scripts/start-zarel answers --help and --version exactly as the
# window program does, with its exit status. No display is given, so a dropped argument shows as
# the display error instead of a window.
# usage: start-zarel.sh SOURCE-FOLDER BUILD-FOLDER
set -euo pipefail
source=$1 build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
for option in --help --version; do
  expected=$("$build/app/zarel" "$option")
  [ -n "$expected" ] || fail "zarel $option says nothing"
  said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$source/scripts/start-zarel" "$build" "$option" 2>&1) \
    || fail "start-zarel $option: status $?, $said"
  [ "$said" = "$expected" ] || fail "start-zarel $option says \"$said\", zarel \"$expected\""
done
echo "ok: start-zarel passes --help and --version on"
