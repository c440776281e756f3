"""Has FontForge rasterise an outline font into a BDF of one size and depth.

Usage: /usr/bin/python3 fontforge_rasterise.py FONT PIXELS DEPTH OUT.bdf
DEPTH is 1 (a bitmap) or 2, 4 or 8 (a greymap of that many bits a pixel).
Debian's Python module cannot set the strikes (its bitmapSizes setter fails),
so FontForge's own script language makes them, run by the fontforge program
of the same package as the module.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import fontforge  # noqa: F401  (present where the program is)

SCRIPT = 'Open($1); BitmapsAvail([Strtol($2) + Strtol($3) * 65536]); Generate($4, "bdf")'


def main():
    source, pixels, depth, target = sys.argv[1:5]
    # A depth of 1 is the plain bitmap: the size alone.
    depth = "0" if depth == "1" else depth
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["fontforge", "-lang=ff", "-c", SCRIPT, source, pixels, depth,
                        os.path.join(folder, "strike.")], check=True, capture_output=True)
        written = [name for name in os.listdir(folder) if name.endswith(".bdf")]
        if len(written) != 1:
            sys.exit("FontForge wrote %r, not one BDF" % written)
        shutil.move(os.path.join(folder, written[0]), target)


main()
