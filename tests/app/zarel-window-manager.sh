#!/usr/bin/env bash
# The real program under a real window manager (openbox): the window appears centred on the
# screen by its outer size, the frame that the window manager puts round it included.
zarel=$(realpath "$1")
source "$(dirname "$0")/support/x-server.sh"

start_x_server
start_window_manager

start_zarel "$zarel"
frame_known() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
await "the frame's extents" frame_known
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
[ "$top" -gt 0 ] || fail "openbox gave the window no title bar ($left $right $top $bottom)"

info() { xwininfo -id "$window" | sed -n "s/^ *$1: *//p"; }
client_x=$(info 'Absolute upper-left X') client_y=$(info 'Absolute upper-left Y')
width=$(info Width) height=$(info Height)
[ "$width" -eq 260 ] && [ "$height" -eq 297 ] || fail "client area ${width}x$height"
outer_width=$((width + left + right)) outer_height=$((height + top + bottom))
expected_x=$(((1024 - outer_width) / 2)) expected_y=$(((768 - outer_height) / 2))
frame_x=$((client_x - left)) frame_y=$((client_y - top))
[ "$frame_x" -eq "$expected_x" ] && [ "$frame_y" -eq "$expected_y" ] \
  || fail "the ${outer_width}x$outer_height frame is at $frame_x,$frame_y, centred is $expected_x,$expected_y"

quit_zarel
echo "ok: frame $left $right $top $bottom, window at $frame_x,$frame_y"
