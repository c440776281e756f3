#!/usr/bin/env bash
# The window at its start on the 1280 x 1024 screen of a private X server:
# at scale 1 it fits and keeps its place (client area at 274,200, 977 x 686);
# at QT_SCALE_FACTOR=2 it is larger than the screen both ways and opens at the
# screen's size from its top-left corner, its controls behind scroll bars.
#   window_fits_screen.sh QUILLFAX
set -euo pipefail
editor=$1

program=window_fits_screen
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.sh"
need_tools Xvfb xdotool xdpyinfo

start_private_session

# Starts the editor with the environment `$@` and prints its window's geometry
# as X Y WIDTH HEIGHT, in the screen's pixels; ends it again.
window_geometry() {
  env QT_QPA_PLATFORM=xcb "$@" "$editor" >"$work/editor.log" 2>&1 &
  editor_pid=$!
  wid=$(find_window '^Quillfax$' 15) || fail "the editor window did not appear ($*)"
  # Mapped is not yet placed: wait until the geometry stops changing.
  local before='' now=''
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    now="$X $Y $WIDTH $HEIGHT"
    [[ $now == "$before" ]] && break
    before=$now
    sleep 0.2
  done
  kill "$editor_pid" 2>/dev/null || true
  wait "$editor_pid" 2>/dev/null || true
  editor_pid=
  echo "$now"
}

read -r x y width height <<<"$(window_geometry QT_SCALE_FACTOR=1)"
menu=$((height - 686))
((width == 977 && menu > 0 && menu < 60 && x == 274 && y + menu == 200)) ||
  fail "at scale 1 the window moved or changed its size: $x,$y ${width}x$height"

geometry=$(window_geometry QT_SCALE_FACTOR=2)
[[ $geometry == "0 0 1280 1024" ]] ||
  fail "at scale 2 the window is at $geometry, not the screen's 0 0 1280 1024"
echo "$program: scale 1 at $x,$y ${width}x$height; scale 2 at $geometry"
