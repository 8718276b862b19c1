# Shared by the end-to-end scripts (sourced): a private X server, waiting, failing, the program
# started in its own folder, and cleaning up whatever was started.
set -euo pipefail
wait_limit=30 # seconds allowed for each thing awaited

work=$(mktemp -d)
started_pids=()
cleanup() {
  for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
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

# Starts Xvfb on a free display of its own choosing and exports DISPLAY. The server keeps its
# settings (resources, properties) when the last client leaves: -noreset.
start_x_server() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  started_pids+=($!)
  await "the X server" test -s "$work/display"
  export DISPLAY=:$(head -n1 "$work/display")
  mkdir -p -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR=$work/runtime
}

# Starts openbox on that server and waits until it manages windows.
start_window_manager() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  started_pids+=($!)
  wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  await "openbox" wm_ready
}

# Starts the program in the folder $work/run and waits for its window: sets zarel_pid, window.
start_zarel() {
  mkdir -p "$work/run"
  (cd "$work/run" && exec "$1") &
  zarel_pid=$!
  started_pids+=($zarel_pid)
  window=$(timeout "$wait_limit" xdotool search --sync --onlyvisible --name '^Zarel$' | head -n1) \
    || fail "the window did not appear"
}

# Clicks at a point of the window's client area.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.2; }
# Button centres in the window's client area: the strip starts at row 261, its panel at column 0.
next_button=(29 279)
quit_button=(80 279)
pic_button=(131 279)

# Presses "Quit" and checks that the program ends with status 0.
quit_zarel() {
  click "${quit_button[@]}"
  # Ended means gone or a zombie waiting for its status to be collected.
  ended() { local state; state=$(ps -o stat= -p "$zarel_pid" || true); [ -z "$state" ] || [[ $state == Z* ]]; }
  await "the program to end" ended
  local status
  set +e
  wait "$zarel_pid"
  status=$?
  set -e
  [ "$status" -eq 0 ] || fail "exit status $status"
}
