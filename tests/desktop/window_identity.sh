#!/usr/bin/env bash
# The running window tells the desktop who it is: its WM_CLASS class is the
# StartupWMClass of the desktop entry, so docks and task bars match it to
# its launcher, and it carries its icon (_NET_WM_ICON).
#   window_identity.sh QUILLFAX DESKTOP_ENTRY
set -euo pipefail
editor=$1
entry=$2

program=window_identity
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.sh"
need_tools Xvfb xdotool xdpyinfo xprop

start_private_session
start_editor "$editor"

wm_class=$(xprop -id "$wid" WM_CLASS)
startup_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[[ -n "$startup_class" ]] || fail "$entry has no StartupWMClass"
# WM_CLASS(STRING) = "instance", "class"
[[ "$wm_class" == *", \"$startup_class\"" ]] ||
  fail "the window's $wm_class does not have the class $startup_class of the desktop entry"

icons=$(xprop -id "$wid" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' || true)
for size in 16 32 48 64 128; do
  grep -qx "Icon ($size x $size)" <<<"$icons" || fail "the window has no ${size}x${size} icon: $icons"
done
