#!/usr/bin/env bash
# Starts the editor in its own Xvfb, opens a font through the file dialog,
# picks glyph 64 ("A"), chooses clAqua, paints pixel (2, 3), saves through the
# menu with a refused key-map cell still open (reported, and the save goes
# on); opens a second font of other sizes with glyph 64 still selected,
# checks on a screenshot that the EditChar box shows the new glyph's grid,
# paints a cell of it and saves; exits, and checks both saved files with
# quillfax-font dump.
#   smoke_editor.sh QUILLFAX QUILLFAX_FONT
set -euo pipefail

editor=${1:?usage: smoke_editor.sh QUILLFAX QUILLFAX_FONT}
fonttool=${2:?usage: smoke_editor.sh QUILLFAX QUILLFAX_FONT}

program=smoke_editor
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.sh"
need_tools Xvfb xdotool xdpyinfo xwininfo import convert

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

# --- The key map: a -> b in the first row, then a second row whose key "a"
# is still being typed when Save And Compress is chosen from the menu. The
# menu leaves the cell open; the save refuses the key, reports it, and goes
# on to write the font and the key map as it stands. (A click on the row
# the cursor is on starts an edit after the double-click time, so each
# click is left to settle before typing.)
click $((834 + 20)) $((8 + 30))
sleep 0.8
xdotool type a
xdotool key Return
click $((834 + 80)) $((8 + 30))
sleep 0.8
xdotool type b
xdotool key Return
sleep 0.3
xdotool key Down
sleep 0.3
xdotool key Left
sleep 0.3
xdotool type a
sleep 0.3

# --- Save And Compress.
file_menu 2
report=
wait_until 10 other_window_named '^Quillfax$' || fail "the refused key was not reported"
report=$(other_window_named '^Quillfax$')
wait_until 10 has_focus "$report" || fail "the report got no focus"
xdotool key Return
wait_until 15 test -f "$font.bak" || fail "Save And Compress wrote no backup after the report"
wait_until 5 test -f "$work/movrel.txt" || fail "Save And Compress wrote no key map"
[[ $(od -An -tx1 "$work/movrel.txt" | tr -d ' \n') == 016162 ]] ||
  fail "the key map holds $(od -An -tx1 "$work/movrel.txt") (expected 01 61 62)"

# --- A second font in another folder, height 4, glyph 64 4 wide and blank,
# opened while glyph 64 is still selected: the EditChar box shows its grid of
# 80 x 118 cells, not the old one of 40 x 59.
mkdir "$work/second"
ff2=$work/second.ff.bin
{
  printf '\x04\x04'
  for ((i = 0; i < 128; i++)); do
    if ((i == 64)); then printf '\x04'; else printf '\x00'; fi
  done
  for ((i = 0; i < 128; i++)); do
    if ((i == 64)); then printf '\x82\x01'; else printf '\x00\x00'; fi
  done
  printf '\x00\x00\x00\x00'
} >"$ff2"
second=$work/second/OTHER.FF
"$fonttool" pack "$ff2" "$second" >/dev/null 2>&1 || fail "could not make the second font"
rm -f "$second.bak"
open_through_dialog "$second"
sleep 0.5
grab_window "$work/second-open.png"
# Box x 40 is a line of the old grid only, x 80 one of both.
[[ $(window_pixel "$work/second-open.png" $((320 + 40)) $((8 + 30))) == "$black" ]] ||
  fail "after the second Open the EditChar box still shows the old glyph's grid"
[[ $(window_pixel "$work/second-open.png" $((320 + 80)) $((8 + 30))) == "$silver" ]] ||
  fail "after the second Open the EditChar box shows no grid of the new glyph"

# --- A click on cell (1, 1) of the grid shown paints pixel (1, 1) of the new
# glyph (the old grid would have put it at (3, 3)); then save.
focus_editor
click $((320 + 80 + 40)) $((8 + 118 + 59))
file_menu 2
wait_until 15 test -f "$second.bak" || fail "the second save wrote no backup"
dump=$("$fonttool" dump "$second") || fail "the second font does not load: $dump"
pixels=$(grep -o '"pixels":"[0-3]*"' <<<"$dump" | sed -n '65p' | sed 's/.*:"\(.*\)"/\1/')
[[ $pixels == "0000010000000000" ]] ||
  fail "glyph 64 of the second font after the click: $pixels (expected 0000010000000000)"

# --- Exit.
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
