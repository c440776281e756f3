#!/usr/bin/env bash
# Starts the editor in its own Xvfb, opens a font through the file dialog,
# picks glyph 64 ("A"), chooses clAqua, paints pixel (2, 3), saves through the
# menu, exits, and checks the saved file with quillfax-font dump.
#   smoke_editor.sh QUILLFAX QUILLFAX_FONT
set -euo pipefail

editor=${1:?usage: smoke_editor.sh QUILLFAX QUILLFAX_FONT}
fonttool=${2:?usage: smoke_editor.sh QUILLFAX QUILLFAX_FONT}

fail() {
  echo "smoke_editor: $*" >&2
  if [[ -s ${work:-}/editor.log ]]; then
    echo "--- editor output:" >&2
    tail -n 20 "$work/editor.log" >&2
  fi
  exit 1
}

for tool in Xvfb xdotool xdpyinfo xwininfo; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps --tests installs it)"
done

work=$(mktemp -d)
xvfb_pid=
editor_pid=
cleanup() {
  # Only the processes this script started.
  [[ -n $editor_pid ]] && kill "$editor_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  [[ -n $editor_pid ]] && wait "$editor_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Polls `command...` every 0.1 s for at most `seconds`.
wait_until() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  while ((tries-- > 0)); do
    if "$@" 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Prints the id of the visible window whose name matches `$1`, waiting up to
# `$2` seconds. A search can fail outright when a window goes away during it
# (a menu closing), so it is simply tried again.
find_window() {
  local tries=$(($2 * 10)) id
  while ((tries-- > 0)); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    if [[ -n $id ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Starts Xvfb on display :$1 and waits until it answers. The display is ours
# only when the server that answers is the one started here: its lock file
# holds its PID. Fails at once when that server ends (the display was taken).
start_xvfb() {
  Xvfb ":$1" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb-$1.log" 2>&1 &
  xvfb_pid=$!
  local tries=100
  while ((tries-- > 0)); do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    if [[ $(tr -d ' \n' 2>/dev/null <"/tmp/.X$1-lock") == "$xvfb_pid" ]] &&
      xdpyinfo -display ":$1" >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
  return 1
}

# --- An X server on a display nobody uses.
display=
for n in $(seq 91 160); do
  if [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; then
    continue
  fi
  if start_xvfb "$n"; then
    display=:$n
    break
  fi
done
[[ -n $display ]] || fail "no free X display found"
export DISPLAY=$display
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# --- A font of our own: height 8, max width 8, glyph 64 ("A") and glyph 65
# 8 wide; glyph 64 has pixel (0, 0) = 1, glyph 65 is all 2s.
ff=$work/font.ff.bin
{
  printf '\x08\x08'
  for ((i = 0; i < 128; i++)); do
    if ((i == 64 || i == 65)); then printf '\x08'; else printf '\x00'; fi
  done
  for ((i = 0; i < 128; i++)); do
    case $i in
      64) printf '\x82\x01' ;;  # 386
      65) printf '\x92\x01' ;;  # 402
      *) printf '\x00\x00' ;;
    esac
  done
  printf '\x40\x00'
  for ((r = 1; r < 8; r++)); do printf '\x00\x00'; done
  for ((r = 0; r < 8; r++)); do printf '\xAA\xAA'; done
} >"$ff"
font=$work/font.FF
"$fonttool" pack "$ff" "$font" >/dev/null 2>&1 || fail "could not make the test font"
rm -f "$font.bak"

# --- The editor.
QT_QPA_PLATFORM=xcb "$editor" >"$work/editor.log" 2>&1 &
editor_pid=$!
wid=$(find_window '^Quillfax$' 15) ||
  fail "the editor window did not appear"
eval "$(xdotool getwindowgeometry --shell "$wid")"
menu=$((HEIGHT - 686))
((menu > 0 && menu < 60)) || fail "unexpected window height $HEIGHT"

# Clicks at client-area coordinates (below the menu bar).
click() {
  xdotool mousemove --window "$wid" "$1" $(($2 + menu)) click 1
  sleep 0.2
}
focus_editor() {
  xdotool windowfocus --sync "$wid"
  sleep 0.1
}
# Opens the File menu and runs its item number `1`..`3` (the separator is skipped).
file_menu() {
  focus_editor
  xdotool mousemove --window "$wid" 18 $((menu / 2)) click 1
  sleep 0.5
  local i
  for ((i = 0; i < $1; i++)); do xdotool key Down; done
  xdotool key Return
}

# --- Open through the real file dialog, typing the full name.
# A busy machine can drop the menu's keys while the popup is still mapping,
# so the menu is tried again before the dialog counts as missing.
dialog=
for attempt in 1 2 3; do
  file_menu 1
  if dialog=$(find_window '^Open' $((attempt * 5))); then
    break
  fi
  xdotool key Escape
done
[[ -n $dialog ]] || fail "the open dialog did not appear"
wait_until 10 test "$(xdotool getwindowfocus)" = "$dialog" || fail "the open dialog got no focus"
sleep 0.3
xdotool key --delay 20 ctrl+a
xdotool type --delay 20 "$font"
xdotool key Return
wait_until 10 bash -c "! xwininfo -id $dialog 2>/dev/null | grep -q IsViewable" ||
  fail "the open dialog did not close"

# --- Pick glyph 64: 28 cells of 9 x 9 a row, so its cell is at (72, 18) in the charset box.
focus_editor
click $((24 + 72 + 2)) $((160 + 18 + 2))

# --- Choose clAqua (the second colour) with the keyboard in the colour box.
click $((660 + 60)) $((456 + 11))
xdotool key Escape
sleep 0.2
xdotool key Down Down
sleep 0.2

# --- Paint pixel (2, 3): cells of 40 x 59 in the EditChar box.
click $((320 + 2 * 40 + 20)) $((8 + 3 * 59 + 30))

# --- Save And Compress, then Exit.
file_menu 2
wait_until 15 test -f "$font.bak" || fail "Save And Compress wrote no backup"
file_menu 3
wait_until 15 bash -c "! kill -0 $editor_pid" || fail "the editor did not exit"
status=0
wait "$editor_pid" || status=$?
editor_pid=
((status == 0)) || fail "the editor exited with $status"

# --- The saved font holds the painted pixel and nothing else changed.
dump=$("$fonttool" dump "$font") || fail "the saved font does not load: $dump"
pixels=$(grep -o '"pixels":"[0-3]*"' <<<"$dump" | sed -n '65p;66p' | sed 's/.*:"\(.*\)"/\1/')
expected_a="1000000000000000000000000010000000000000000000000000000000000000"
expected_b=$(printf '2%.0s' $(seq 64))
[[ $pixels == "$expected_a"$'\n'"$expected_b" ]] ||
  fail "glyphs 64 and 65 after the save: $pixels (expected $expected_a and $expected_b)"
"$fonttool" unpack "$font.bak" "$work/backup.bin" || fail "the backup does not load"
cmp -s "$work/backup.bin" "$ff" || fail "the backup does not hold the font as it was"
echo "smoke_editor: passed on $display"
