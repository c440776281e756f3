# Driving the editor in a private X server (Xvfb) with xdotool, for
# tests/smoke/smoke_editor.sh and scripts/screenshot. Sourced, not run.
#
# The caller sets `program` (the name its messages start with) and calls
# start_private_session, which makes the scratch folder `work` and, on exit,
# ends what was started here and removes the folder. Only the processes started here are ended: xvfb_pid and editor_pid.
# Without a window manager, window coordinates are those of the client area
# below the menu bar; `wid` is the editor's window, `menu` its menu height.

xvfb_pid=
editor_pid=
display=
wid=
menu=

# Reports the fault and the end of the editor's output, and exits.
fail() {
  echo "$program: $*" >&2
  if [[ -s ${work:-}/editor.log ]]; then
    echo "--- editor output:" >&2
    tail -n 20 "$work/editor.log" >&2
  fi
  exit 1
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps --tests installs it)"
  done
}

stop_editor_and_xvfb() {
  [[ -n $editor_pid ]] && kill "$editor_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  [[ -n $editor_pid ]] && wait "$editor_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && wait "$xvfb_pid" 2>/dev/null || true
}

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

# Conditions for wait_until, asked afresh at every try.
# A visible window named like `$1` other than the editor's own ($wid); prints its id.
other_window_named() {
  local id
  for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    if [[ $id != "$wid" ]]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
has_focus() { [[ $(xdotool getwindowfocus) == "$1" ]]; }
is_hidden() { [[ $(xwininfo -id "$1" 2>/dev/null) != *IsViewable* ]]; }
has_ended() { ! kill -0 "$1"; }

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

# True unless the abstract socket of display :$1, which clients try first, is
# held by another server than PID $2: a server of another root (a chroot
# shares the abstract names) that started at the same moment.
abstract_socket_is_ours() {
  local inode
  inode=$(awk -v name="@/tmp/.X11-unix/X$1" '$8 == name { print $7; exit }' /proc/net/unix 2>/dev/null)
  [[ -z $inode ]] && return 0
  ls -l "/proc/$2/fd" 2>/dev/null | grep "socket:\[$inode\]" >/dev/null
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
      abstract_socket_is_ours "$1" "$xvfb_pid" &&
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

# An X server on a display nobody uses, and a runtime folder of our own.
start_private_xvfb() {
  local n
  for n in $(seq 91 160); do
    # A server of another root (a chroot shares the abstract socket names)
    # shows only in /proc/net/unix.
    if [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] ||
      grep -E "@/tmp/.X11-unix/X$n\$" /proc/net/unix >/dev/null 2>&1; then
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
}

# A scratch folder `work` and a private X server, both gone when the caller
# exits, however it exits.
start_private_session() {
  work=$(mktemp -d)
  trap 'stop_editor_and_xvfb; rm -rf "$work"' EXIT
  trap 'exit 1' INT TERM HUP
  start_private_xvfb
}

# Starts the editor `$1` and waits for its main window; its client area is
# 686 pixels high, the rest is the menu bar.
start_editor() {
  QT_QPA_PLATFORM=xcb "$1" >"$work/editor.log" 2>&1 &
  editor_pid=$!
  wid=$(find_window '^Quillfax$' 15) ||
    fail "the editor window did not appear"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  menu=$((HEIGHT - 686))
  ((menu > 0 && menu < 60)) || fail "unexpected window height $HEIGHT"
}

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

# File > Open Charset File .FF... and the real file dialog, typing the full name `$1`.
# A busy machine can drop the menu's keys while the popup is still mapping,
# so the menu is tried again before the dialog counts as missing.
open_through_dialog() {
  local dialog= attempt
  for attempt in 1 2 3; do
    file_menu 1
    if dialog=$(find_window '^Open' $((attempt * 5))); then
      break
    fi
    xdotool key Escape
  done
  [[ -n $dialog ]] || fail "the open dialog did not appear"
  wait_until 10 has_focus "$dialog" || fail "the open dialog got no focus"
  sleep 0.3
  xdotool key --delay 20 ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Return
  wait_until 10 is_hidden "$dialog" || fail "the open dialog did not close"
}

# A screenshot of the editor's window, menu bar included, into `$1`.
grab_window() {
  import -window "$wid" "$1" || fail "could not take a screenshot"
}
# The colour of client-area pixel (`$2`, `$3`) in the screenshot `$1`, as
# ImageMagick names it, for comparing with $black and $silver.
black='srgb(0,0,0)'
silver='srgb(192,192,192)'
window_pixel() {
  convert "$1" -format "%[pixel:p{$2,$(($3 + menu))}]" info:
}
