#!/usr/bin/env bash
# The controls' sizes are pixels at every screen resolution: the strip of buttons and check
# boxes is pixel for pixel the same at 96 and at 144 pixels per inch (Xft.dpi), so no caption is
# cut, while the picture's fonts, which are sized in points, do grow.
zarel=$(realpath "$1")
source "$(dirname "$0")/support/x-server.sh"

# Takes the window again; true when the shot agrees with the one before, so a paint still
# under way on a busy machine is not what is compared.
steady() {
  sleep 0.2
  import -window "$window" "$shot.next.png"
  local changed
  changed=$(compare -metric AE "$shot.png" "$shot.next.png" null: 2>&1 || true)
  mv "$shot.next.png" "$shot.png"
  [ "$changed" = 0 ]
}
# The window as shown, once steady, in the PNG file $work/NAME.png.
shoot() {
  shot=$work/$1
  start_zarel "$zarel"
  import -window "$window" "$shot.png"
  await "a steady picture of the window" steady
  quit_zarel
}
# The number of pixels in which two pictures differ within a box WxH+X+Y of the client area.
differing() {
  local box=$1
  convert "$work/$2.png" -crop "$box" +repage "$work/a.png"
  convert "$work/$3.png" -crop "$box" +repage "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true
}
strip=260x36+0+261 header=256x40+2+2

start_x_server
shoot at96
echo "Xft.dpi: 144" >"$work/resources"
xrdb -nocpp -merge "$work/resources"
[ "$(xrdb -query | sed -n 's/^Xft.dpi:\s*//p')" = 144 ] || fail "the X server did not take Xft.dpi"
shoot at144

[ "$(differing $strip at96 at144)" = 0 ] || fail "the control strip differs at 144 dpi in $(differing $strip at96 at144) pixels"
[ "$(differing $header at96 at144)" != 0 ] || fail "the picture's header text did not grow at 144 dpi"
echo ok
