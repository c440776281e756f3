"""Reads a glyph sheet with PIL, checks its palette indices and saves it again.

Usage: /usr/bin/python3 pil_resave.py SHEET.png EXPECTED.raw OUT_PALETTE.png OUT_RGB.png
EXPECTED.raw holds the palette index of every pixel, one byte each, row by row.
OUT_PALETTE.png is saved as a palette PNG without text chunks, OUT_RGB.png as RGB.
"""
import sys

from PIL import Image


def main():
    sheet, expected_path, palette_out, rgb_out = sys.argv[1:5]
    image = Image.open(sheet)
    image.load()
    if image.mode != "P":
        sys.exit("the sheet opens as mode %s, not P" % image.mode)
    with open(expected_path, "rb") as expected_file:
        expected = expected_file.read()
    indices = image.tobytes()
    if len(indices) != len(expected):
        sys.exit("the sheet has %d pixels, %d expected" % (len(indices), len(expected)))
    for i, (got, want) in enumerate(zip(indices, expected)):
        if got != want:
            sys.exit("pixel (%d, %d) has index %d, %d expected"
                     % (i % image.width, i // image.width, got, want))
    # Saved without pnginfo, PIL writes no text chunks.
    image.save(palette_out)
    image.convert("RGB").save(rgb_out)


main()
