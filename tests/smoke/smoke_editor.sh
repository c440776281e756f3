#!/usr/bin/env bash
# Starts the editor in its own Xvfb, opens a font through the file dialog,
# picks glyph 64 ("A"), chooses clAqua, paints pixel (2, 3), saves through the
# menu, exits, and checks the saved file with quillfax-font dump.
#   smoke_editor.sh QUILLFAX QUILLFAX_FONT
set -euo pipefail

editor=${1:?usage: smoke_editor.sh QUILLFAX QUILLFAX_FONT}
fonttool=${2:?usage: smoke_editor.sh QUILLFAX QUILLFAX_FONT}

program=smoke_editor
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.sh"
need_tools Xvfb xdotool xdpyinfo xwininfo

start_private_session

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

# --- The editor; open through the real file dialog, typing the full name.
start_editor "$editor"
open_through_dialog "$font"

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
wait_until 15 has_ended "$editor_pid" || fail "the editor did not exit"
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
