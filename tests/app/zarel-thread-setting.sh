#!/usr/bin/env bash
# A ZAREL_THREADS that is no thread count: the window names it in one line on standard error and
# works on with the default (zarel-render refuses it, with the same words). A count says nothing.
zarel=$(realpath "$1")
source "$(dirname "$0")/support/x-server.sh"

start_x_server
range="needs a whole number from 1 to 1024"
check() {
  local setting=$1 expected=$2
  rm -rf "$work/run"
  ZAREL_THREADS=$setting start_zarel "$zarel" 2>"$work/err"
  # It draws and saves as ever: one cycle, then "Pic".
  for _ in 1 2 3 4; do click "${next_button[@]}"; done
  click "${pic_button[@]}"
  await "Zarel01.bmp with ZAREL_THREADS=$setting" test -s "$work/run/Zarel01.bmp"
  quit_zarel
  [ "$(cat "$work/err")" = "$expected" ] || fail "ZAREL_THREADS=$setting: $(cat "$work/err")"
}
check abc "zarel: ZAREL_THREADS $range, not \"abc\"; going on with the default"
check 0 "zarel: ZAREL_THREADS $range, not \"0\"; going on with the default"
check "" "zarel: ZAREL_THREADS $range, not \"\"; going on with the default"
check "$(printf '2\n\033[2J')" "zarel: ZAREL_THREADS $range, not \$'2\\n\\x1b[2J'; going on with the default"
check 2 ""
echo ok
