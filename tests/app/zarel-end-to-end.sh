#!/usr/bin/env bash
# The real program on a real X server: start it in an empty folder, press "Next" four times and
# "Pic" with the mouse, check the saved picture, press "Quit" and check the exit status.
zarel=$(realpath "$1")
source "$(dirname "$0")/support/x-server.sh"

start_x_server
start_zarel "$zarel"
for _ in 1 2 3 4; do click "${next_button[@]}"; done
click "${pic_button[@]}"

picture=$work/run/Zarel01.bmp
await "Zarel01.bmp" test -s "$picture"

u32() { od -An -tu4 -j "$1" -N4 "$picture" | tr -d ' '; }
u16() { od -An -tu2 -j "$1" -N2 "$picture" | tr -d ' '; }
# A 14-byte file header and a 40-byte information header come before the rows; 256 pixels of
# 3 bytes fill a row without padding.
headers=$((14 + 40)) width=256 height=257 row_bytes=$((256 * 3))
[ "$(stat -c %s "$picture")" -eq $((headers + row_bytes * height)) ] || fail "file size $(stat -c %s "$picture")"
[ "$(u32 2)" -eq $((headers + row_bytes * height)) ] || fail "size field $(u32 2)"
[ "$(u32 10)" -eq $headers ] || fail "pixel offset $(u32 10)"
[ "$(u32 18)" -eq $width ] || fail "width $(u32 18)"
[ "$(u32 22)" -eq $height ] || fail "height $(u32 22)"
[ "$(u16 28)" -eq 24 ] || fail "bits per pixel $(u16 28)"

# Rows are stored bottom-up, blue-green-red.
pixel() { od -An -tx1 -j $((headers + (height - 1 - $2) * row_bytes + $1 * 3)) -N3 "$picture" | tr -d ' '; }
expect_pixel() {
  local got
  got=$(pixel "$1" "$2")
  [ "$got" = "$3" ] || fail "pixel ($1, $2) is $got, expected $3"
}
black=000000 white=ffffff
# After one full cycle: the line from vertex 0 at (128, 25) to vertex 1 at (128, 231).
for y in 27 60 100 127 128 129 200 228; do expect_pixel 128 "$y" $black; done
for xy in "127 100" "129 100" "127 200" "129 200" "250 250" "5 250" "200 60" "60 200"; do
  expect_pixel $xy $white
done

quit_zarel
echo "ok"
