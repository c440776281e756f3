#!/usr/bin/env bash
# The committed sample font is exactly what its text drawing makes, and the
# maker refuses a broken drawing without writing anything.
#   sample_font_up_to_date.sh MAKE_SAMPLE_FONT SAMPLES_DIR
set -euo pipefail
maker=$1
samples=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$maker" "$samples/QuillfaxSans.txt" "$tmp/QuillfaxSans.FF"
if ! cmp "$tmp/QuillfaxSans.FF" "$samples/QuillfaxSans.FF"; then
  echo "samples/QuillfaxSans.FF is out of date with samples/QuillfaxSans.txt;"
  echo "rebuild it with: cmake --build build --target sample-font"
  exit 1
fi

# A glyph with a ragged row: exit 1, the line named, no font written.
sed '0,/^char 65 A$/{/^char 65 A$/{n;s/$/3/}}' "$samples/QuillfaxSans.txt" > "$tmp/broken.txt"
status=0
"$maker" "$tmp/broken.txt" "$tmp/broken.FF" 2> "$tmp/err" || status=$?
line=$(grep -n '^char 65 A$' "$tmp/broken.txt" | cut -d: -f1)
if (( status != 1 )) || ! grep -q "broken.txt:$((line + 2)): this row is" "$tmp/err" || [[ -e "$tmp/broken.FF" ]]; then
  echo "a broken drawing was not refused as it should be (exit $status):"
  cat "$tmp/err"
  exit 1
fi

status=0
"$maker" "$tmp/broken.txt" 2> /dev/null || status=$?
if (( status != 2 )); then
  echo "a usage error exits $status, not 2"
  exit 1
fi
