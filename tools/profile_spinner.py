#!/usr/bin/env python3
"""Draws the profile overlay's waiting spinner as SVG and renders it with rsvg-convert.

A ring of twelve leaves in the map's green, fading round the circle, so that turning the picture
reads as motion. 160 x 160 px, centred (it turns about its middle). Output:
assets/ui/profile/spinner.png (committed; run again after changing the drawing).
"""

import math
import os
import subprocess
import sys
import tempfile

SIZE = 160
LEAVES = 12
GREEN = "#2e7d32"


def leaf(index):
    """One leaf pointing outwards at the index's angle, its opacity growing towards the head."""
    angle = 360.0 * index / LEAVES
    opacity = 0.15 + 0.85 * (index + 1) / LEAVES
    c = SIZE / 2
    # A leaf from radius 36 to radius 74: two arcs meeting at both ends.
    return (
        f'<path transform="rotate({angle:.1f} {c} {c})" fill="{GREEN}" fill-opacity="{opacity:.2f}" '
        f'd="M {c} {c - 36} Q {c + 13} {c - 55} {c} {c - 74} Q {c - 13} {c - 55} {c} {c - 36} Z"/>'
    )


def spinner_svg():
    leaves = "\n  ".join(leaf(i) for i in range(LEAVES))
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">
  {leaves}
</svg>
"""


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "assets", "ui", "profile", "spinner.png")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(spinner_svg())
    try:
        subprocess.run(["rsvg-convert", "-w", str(SIZE), "-h", str(SIZE), "-o", out, f.name], check=True)
        print(f"wrote {os.path.relpath(out, root)}")
    finally:
        os.unlink(f.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
