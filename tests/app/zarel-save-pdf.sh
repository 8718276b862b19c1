#!/usr/bin/env bash
# The real program shows its window without the font subsetter the PDF needs and loads it for
# the first PDF:
# "Save picture as" with a .pdf name then writes what zarel-render writes for the same picture
# (apart from the moment of creation each file records).
# usage: zarel-save-pdf.sh ZAREL ZAREL-RENDER
zarel=$(realpath "$1")
render=$(realpath "$2")
source "$(dirname "$0")/support/x-server.sh"

start_x_server
start_window_manager
start_zarel "$zarel"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
key() { xdotool key "$@"; sleep 0.3; }
subsetter_loaded() { grep -q '/libharfbuzz-subset\.so' "/proc/$zarel_pid/maps"; }

! subsetter_loaded || fail "the font subsetter is loaded before any PDF is saved"
key ctrl+s
timeout "$wait_limit" xdotool search --sync --onlyvisible --name '^Save picture as$' >/dev/null \
  || fail "Ctrl+S opened no save dialog"
# The name field holds the proposed name, selected: typing replaces it.
key ctrl+a
xdotool type --delay 20 "picture.pdf"
key Return
await "picture.pdf" test -s "$work/run/picture.pdf"
subsetter_loaded || fail "the PDF was written without the font subsetter"

mkdir -p "$work/rendered"
"$render" --steps 0 --format pdf --dir "$work/rendered" >/dev/null
without_date() { grep -av '/CreationDate' "$1"; }
cmp -s <(without_date "$work/run/picture.pdf") <(without_date "$work/rendered/Zarel00.pdf") \
  || fail "the saved PDF differs from zarel-render --steps 0 --format pdf"

quit_zarel
echo "ok"
