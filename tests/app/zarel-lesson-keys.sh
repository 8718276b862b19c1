#!/usr/bin/env bash
# The lesson's keys on the real program under a window manager: Backspace takes a step back and
# Pic then saves what zarel-render gives for the steps before; Shift+F10 and the Menu key open the
# picture's menu, whose items the arrow keys reach (Back, Colour edges by direction, whose picture
# is zarel-render --edge-colours's); Ctrl+S opens "Save picture as"; F11 fills the screen and back.
# usage: zarel-lesson-keys.sh ZAREL ZAREL-RENDER
zarel=$(realpath "$1")
render=$(realpath "$2")
source "$(dirname "$0")/support/x-server.sh"

start_x_server
start_window_manager
start_zarel "$zarel"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
# To the window with the focus, or to the menu that holds the keyboard while it is open.
key() { xdotool key "$@"; sleep 0.3; }

# The renderer's picture for the arguments, as a file of the name Pic gives.
rendered() { mkdir -p "$work/rendered" && (cd "$work/rendered" && "$render" "$@" >/dev/null); }
# Pic's file and the renderer's are the same bytes.
expect_rendered() {
  local name=$1; shift
  await "$name" test -s "$work/run/$name"
  rm -rf "$work/rendered"
  rendered "$@"
  cmp -s "$work/run/$name" "$work/rendered/$name" || fail "$name differs from zarel-render $*"
}

for _ in $(seq 10); do click "${next_button[@]}"; done
key BackSpace
click "${pic_button[@]}"
expect_rendered Zarel02S.bmp --steps 9

# The menu from the keyboard. The arrow keys pass over its first line, which tells the figure and
# cannot be chosen (the Windows style lights it up on the way), and reach Back.
key shift+F10
key Down Down Return
click "${pic_button[@]}"
expect_rendered Zarel02.bmp --steps 8
key Menu
key Escape
key Menu
for _ in 1 2 3 4 5 6; do key Down; done
key Return
rm "$work/run/Zarel02.bmp"
click "${pic_button[@]}"
expect_rendered Zarel02.bmp --steps 8 --edge-colours

key ctrl+s
timeout "$wait_limit" xdotool search --sync --onlyvisible --name '^Save picture as$' >/dev/null \
  || fail "Ctrl+S opened no save dialog"
key Escape

size() { xwininfo -id "$window" | sed -n "s/^ *$1: *//p"; }
key F11
full() { [ "$(size Width)" -eq 1024 ] && [ "$(size Height)" -eq 768 ]; }
await "the full screen" full
key F11
normal() { [ "$(size Width)" -eq 260 ] && [ "$(size Height)" -eq 297 ]; }
await "the window's own size" normal

quit_zarel
echo "ok"
