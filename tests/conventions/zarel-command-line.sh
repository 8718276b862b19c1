#!/usr/bin/env bash
# zarel's command line and its start without a display: --help and --version answered without
# one, any other argument refused with the usage, and a display that cannot be opened reported
# in one line naming it, with exit status 1 instead of the toolkit's abort.
# usage: zarel-command-line.sh ZAREL
set -euo pipefail
zarel=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# Runs zarel with the given arguments, its output in $out and $err and its status in $status.
run() { set +e; "$zarel" "$@" >"$out" 2>"$err"; status=$?; set -e; }
# The X toolkit is the one asked for here, whatever the session around the test uses.
x11=(env -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE)

run --help
[ $status -eq 0 ] && grep -q '^usage: zarel \[--help\] \[--version\]$' "$out" && [ ! -s "$err" ] \
  || fail "--help: status $status, $(cat "$out" "$err")"
set +e; "$zarel" --help >/dev/full 2>"$err"; status=$?; set -e
[ $status -eq 1 ] && [ "$(cat "$err")" = "zarel: cannot write the usage." ] || fail "--help to a full disk: $status"

for args in "--bogus" "-h" "--help --version" ""; do
  read -ra words <<<"$args"
  [ ${#words[@]} -gt 0 ] || words=("")
  run "${words[@]}"
  [ $status -eq 2 ] || fail "\"$args\": status $status"
  [ "$(sed -n 2p "$err")" = "usage: zarel [--help] [--version]" ] || fail "\"$args\": $(cat "$err")"
  [ ! -s "$out" ] || fail "\"$args\" wrote to standard output"
done

# A display number with no server behind it: no socket and no lock file.
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
hint=" (zarel-render draws the pictures without one)"
set +e
DISPLAY=:$free "${x11[@]}" "$zarel" >"$out" 2>"$err"; status=$?
set -e
[ $status -eq 1 ] || fail "DISPLAY=:$free: status $status, $(cat "$err")"
[ "$(cat "$err")" = "zarel: cannot open display :$free$hint" ] || fail "DISPLAY=:$free: $(cat "$err")"
set +e
"${x11[@]}" -u DISPLAY "$zarel" >"$out" 2>"$err"; status=$?
set -e
[ $status -eq 1 ] || fail "no DISPLAY: status $status"
[ "$(cat "$err")" = "zarel: cannot open display: DISPLAY is not set$hint" ] || fail "no DISPLAY: $(cat "$err")"
echo ok
