"""Has FontForge make a bitmap font of several sizes from an outline font.

Usage: /usr/bin/python3 fontforge_strikes.py FONT FORMAT OUT PIXELS...
FORMAT is FontForge's bitmap type: "otb" (an OpenType bitmap font) or "fon"
(a Windows .FON, one face a size). FontForge's own script language makes the
strikes, as in fontforge_rasterise.py.
"""
import subprocess
import sys

import fontforge  # noqa: F401  (present where the program is)

SCRIPT = "Open($1); BitmapsAvail([%s]); Generate($2, $3)"


def main():
    source, kind, target = sys.argv[1:4]
    sizes = ", ".join(str(int(size)) for size in sys.argv[4:])
    subprocess.run(["fontforge", "-lang=ff", "-c", SCRIPT % sizes, source, target, kind],
                   check=True, capture_output=True)


main()
