"""Takes a BDF through FontForge's own format: opens it, saves it as .sfd,
opens that and writes a BDF from it.

Usage: /usr/bin/python3 fontforge_sfd_round_trip.py IN.bdf FONT.sfd OUT.bdf
"""
import sys

import fontforge

from fontforge_resave import write_bdf


def main():
    source, sfd, target = sys.argv[1], sys.argv[2], sys.argv[3]
    fontforge.open(source).save(sfd)
    write_bdf(fontforge.open(sfd), target)


main()
