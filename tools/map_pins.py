#!/usr/bin/env python3
"""Draws the two map pin pictures as SVG and renders them with rsvg-convert.

A pin is 94 x 135 px; its tip, the point that marks the location, is 47 px from the left and
135 px from the top (the pin template's transform origin). Outputs: assets/ui/map/pin.png and
assets/ui/map/pin_selected.png (committed; run again after changing the drawing).
"""

import math
import os
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 94, 135
TIP = (47, 135)
HEAD_CENTRE = (47, 46)
HEAD_RADIUS = 41
OUTLINE = 3

# (file, body colour, outline colour, core colour)
PINS = [
    ("pin.png", "#2e7d32", "#174a1b", "#2e7d32"),
    ("pin_selected.png", "#e8590c", "#8a2f00", "#ffb74d"),
]


def n(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return s or "0"


def pin_path():
    """The teardrop: two straight sides from the tip to the tangent points of the head, the head's
    arc over the top. The tip of the path sits a little above the bottom so that the outline's
    round join ends on the marking point."""
    cx, cy = HEAD_CENTRE
    tip_x, tip_y = TIP[0], TIP[1] - OUTLINE * 0.9
    d = tip_y - cy
    # Angle at the centre between the way down to the tip and a tangent point.
    beta = math.acos(HEAD_RADIUS / d)
    lx, ly = cx - HEAD_RADIUS * math.sin(beta), cy + HEAD_RADIUS * math.cos(beta)
    rx, ry = cx + HEAD_RADIUS * math.sin(beta), ly
    return (
        f"M{n(tip_x)},{n(tip_y)} L{n(lx)},{n(ly)} "
        f"A{HEAD_RADIUS},{HEAD_RADIUS} 0 1 1 {n(rx)},{n(ry)} Z"
    )


def pin_svg(body, outline, core):
    cx, cy = HEAD_CENTRE
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" viewBox="0 0 {WIDTH} {HEIGHT}">
  <path d="{pin_path()}" fill="{body}" stroke="{outline}" stroke-width="{OUTLINE}" stroke-linejoin="round"/>
  <path d="M{cx - 30},{cy - 14} A34,34 0 0 1 {cx + 6},{cy - 36}" fill="none" stroke="#ffffff"
        stroke-opacity="0.35" stroke-width="5" stroke-linecap="round"/>
  <circle cx="{cx}" cy="{cy}" r="18" fill="#ffffff"/>
  <circle cx="{cx}" cy="{cy}" r="9" fill="{core}"/>
</svg>
"""


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = os.path.join(root, "assets", "ui", "map")
    os.makedirs(out_dir, exist_ok=True)
    for name, body, outline, core in PINS:
        with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
            f.write(pin_svg(body, outline, core))
        try:
            out = os.path.join(out_dir, name)
            subprocess.run(["rsvg-convert", "-w", str(WIDTH), "-h", str(HEIGHT), "-o", out, f.name], check=True)
            print(f"wrote {os.path.relpath(out, root)}")
        finally:
            os.unlink(f.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
