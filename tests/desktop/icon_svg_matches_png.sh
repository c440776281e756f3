#!/usr/bin/env bash
# The scalable icon draws the same pixels as the PNGs. Needs rsvg-convert
# (librsvg2-bin); ImageMagick's own SVG reader blurs the edges.
#   icon_svg_matches_png.sh ICON_DIR APP_ID
set -euo pipefail
icons=$1
id=$2
if ! command -v rsvg-convert > /dev/null; then
  echo "rsvg-convert is not installed: skipped"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
for size in 16 256; do
  rsvg-convert -w "$size" -h "$size" -o "$tmp/svg.png" "$icons/scalable/apps/$id.svg"
  differing=$(compare -metric AE "$tmp/svg.png" "$icons/${size}x${size}/apps/$id.png" null: 2>&1) || true
  if [[ "$differing" != 0 ]]; then
    echo "at ${size}x${size} the SVG and the PNG differ in $differing pixels"
    status=1
  fi
done
exit $status
