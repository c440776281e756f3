"""Takes a BDF through FontForge's own format: opens it, saves it as .sfd,
opens that and writes a BDF from it.

Usage: /usr/bin/python3 fontforge_sfd_round_trip.py IN.bdf FONT.sfd OUT.bdf
"""
import os
import shutil
import sys
import tempfile

import fontforge


def main():
    source, sfd, target = sys.argv[1], sys.argv[2], sys.argv[3]
    fontforge.open(source).save(sfd)
    font = fontforge.open(sfd)
    with tempfile.TemporaryDirectory() as folder:
        font.generate(os.path.join(folder, "resaved."), bitmap_type="bdf")
        written = [name for name in os.listdir(folder) if name.endswith(".bdf")]
        if len(written) != 1:
            sys.exit("FontForge wrote %r, not one BDF" % written)
        shutil.move(os.path.join(folder, written[0]), target)


main()
