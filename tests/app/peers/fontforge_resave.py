"""Opens a BDF with FontForge and has FontForge write it again as BDF.

Usage: /usr/bin/python3 fontforge_resave.py IN.bdf OUT.bdf
FontForge names its output after the size and depth, so it writes into a
folder of its own and the one file there is moved to OUT.bdf.
"""
import os
import shutil
import sys
import tempfile

import fontforge


def write_bdf(font, target):
    """Writes `font` as the one BDF `target`, whatever FontForge names it."""
    with tempfile.TemporaryDirectory() as folder:
        font.generate(os.path.join(folder, "resaved."), bitmap_type="bdf")
        written = [name for name in os.listdir(folder) if name.endswith(".bdf")]
        if len(written) != 1:
            sys.exit("FontForge wrote %r, not one BDF" % written)
        shutil.move(os.path.join(folder, written[0]), target)


def main():
    source, target = sys.argv[1], sys.argv[2]
    write_bdf(fontforge.open(source), target)


if __name__ == "__main__":
    main()
