#!/usr/bin/env bash
# The real program on a real X server: start it in an empty folder, press "Next" four times and
# "Pic" with the mouse, check the saved picture, press "Quit" and check the exit status.
set -euo pipefail
zarel=$(realpath "$1")
wait_limit=30 # seconds allowed for each thing awaited

work=$(mktemp -d)
xvfb_pid=
zarel_pid=
cleanup() {
  [ -n "$zarel_pid" ] && kill "$zarel_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Polls the condition (a command) until it holds or the limit has passed.
await() {
  local what=$1; shift
  local deadline=$((SECONDS + wait_limit))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "gave up waiting for $what"
    sleep 0.1
  done
}

# Xvfb picks a free display itself and writes its number to the file.
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
await "the X server" test -s "$work/display"
export DISPLAY=:$(head -n1 "$work/display")

mkdir "$work/run"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
(cd "$work/run" && exec "$zarel") &
zarel_pid=$!
window=$(timeout "$wait_limit" xdotool search --sync --onlyvisible --name '^Zarel$' | head -n1) \
  || fail "the window did not appear"

# Button centres in the window's client area: the strip starts at row 261, its panel at column 0.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.2; }
next_button=(29 279)
quit_button=(80 279)
pic_button=(131 279)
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

click "${quit_button[@]}"
# Ended means gone or a zombie waiting for its status to be collected.
ended() { local state; state=$(ps -o stat= -p "$zarel_pid" || true); [ -z "$state" ] || [[ $state == Z* ]]; }
await "the program to end" ended
set +e
wait "$zarel_pid"
status=$?
set -e
zarel_pid=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "ok"
