"""Illustrations of the garden's plants, one SVG per photo view: whole plants in their setting and
close-ups of flowers, leaves, fruit and bark. Shapes and colours follow each species."""

import math
import random
import zlib

from svg_kit import Svg, blob, blob_points, mix, n, pts, shade, smooth

# Leaf outlines as the two control points of the upper edge, in fractions of (length, half width).
LEAF_SHAPES = {
    "oval": (0.2, 1.3, 0.75, 1.1),
    "lance": (0.15, 1.15, 0.55, 0.8),
    "broad": (0.08, 1.5, 0.8, 1.25),
    "heart": (-0.3, 1.6, 0.55, 1.45),
    "obovate": (0.3, 0.5, 0.85, 1.7),
    "round": (-0.15, 1.8, 0.95, 1.6),
    "strap": (0.02, 1.0, 0.85, 1.0),
}


class Art:
    def __init__(self, seed, width, height):
        self.svg = Svg(width, height)
        self.w, self.h = width, height
        self.rng = random.Random(seed)

    def add(self, piece):
        self.svg.add(piece)

    # ---------------------------------------------------------------- backgrounds
    def sky_ground(self, sky=("#8ec5ec", "#e4f2fa"), ground=("#9cc466", "#5f8f3a"), horizon=0.66, hills="#9dbf8a",
                   far_trees=True):
        w, h = self.w, self.h
        hy = h * horizon
        self.add(f'<rect width="{w}" height="{h}" fill="{self.svg.linear([(0, sky[0]), (1, sky[1])])}"/>')
        for _ in range(3):
            cx, cy = self.rng.uniform(0, w), self.rng.uniform(h * 0.08, h * 0.3)
            for k in range(5):
                self.add(f'<ellipse cx="{n(cx + k * 38 - 76)}" cy="{n(cy + self.rng.uniform(-10, 10))}" '
                         f'rx="{n(self.rng.uniform(40, 70))}" ry="{n(self.rng.uniform(18, 30))}" fill="#ffffff" opacity="0.7"/>')
        if hills:
            ridge = [(0, hy - 60)] + [(x, hy - 40 - 50 * math.sin(x / 170 + 1) - self.rng.uniform(0, 25))
                                      for x in range(0, w + 60, 60)] + [(w, hy + 5), (0, hy + 5)]
            self.add(f'<polygon points="{pts(ridge)}" fill="{hills}" opacity="0.8"/>')
        if far_trees:
            for x in range(-20, w + 40, 34):
                r = self.rng.uniform(18, 34)
                self.add(f'<circle cx="{n(x)}" cy="{n(hy - r * 0.4)}" r="{n(r)}" fill="{shade(hills, -0.25)}" opacity="0.75"/>')
        self.add(f'<rect y="{n(hy)}" width="{w}" height="{n(h - hy)}" '
                 f'fill="{self.svg.linear([(0, ground[0]), (1, ground[1])])}"/>')

    def grass_tufts(self, y0, y1, colour="#4f7f30", count=160):
        strokes = []
        for _ in range(count):
            x, y = self.rng.uniform(0, self.w), self.rng.uniform(y0, y1)
            s = 6 + 16 * (y - y0) / max(1, y1 - y0)
            for _ in range(3):
                a = math.radians(self.rng.uniform(-120, -60))
                strokes.append(f"M{n(x)},{n(y)} q{n(s * 0.3 * math.cos(a))},{n(-s * 0.6)} "
                               f"{n(s * math.cos(a))},{n(s * math.sin(a))}")
        self.add(f'<path d="{" ".join(strokes)}" stroke="{colour}" stroke-width="2" fill="none" opacity="0.7"/>')

    def bokeh(self, base=("#3f6b34", "#a8c97a"), spots=("#d8ecb0", "#88b060", "#f4f8e0"), count=26, angle=1):
        w, h = self.w, self.h
        self.add(f'<rect width="{w}" height="{h}" fill="{self.svg.linear([(0, base[0]), (1, base[1])], 0, 0, angle, 1)}"/>')
        for _ in range(count):
            c = self.rng.choice(spots)
            g = self.svg.radial([(0, c, 0.55), (0.7, c, 0.25), (1, c, 0)])
            r = self.rng.uniform(40, 150)
            self.add(f'<circle cx="{n(self.rng.uniform(0, w))}" cy="{n(self.rng.uniform(0, h))}" r="{n(r)}" fill="{g}"/>')

    def glasshouse_bg(self):
        w, h = self.w, self.h
        self.add(f'<rect width="{w}" height="{h}" fill="{self.svg.linear([(0, "#dcefe9"), (0.6, "#a9cfa8"), (1, "#4f7a44")])}"/>')
        bars = " ".join(f"M{x},0 L{n(w / 2 + (x - w / 2) * 0.55)},{n(h * 0.55)}" for x in range(-200, w + 240, 90))
        self.add(f'<path d="{bars}" stroke="#ffffff" stroke-width="5" opacity="0.55"/>')
        arcs = " ".join(f"M-50,{y} Q{w / 2},{y - 90} {w + 50},{y}" for y in (120, 240, 360))
        self.add(f'<path d="{arcs}" stroke="#ffffff" stroke-width="4" fill="none" opacity="0.45"/>')
        for _ in range(16):
            c = self.rng.choice(["#4f8f44", "#2f6f3a", "#7fb060"])
            g = self.svg.radial([(0, c, 0.7), (1, c, 0)])
            self.add(f'<circle cx="{n(self.rng.uniform(0, w))}" cy="{n(self.rng.uniform(h * 0.4, h))}" '
                     f'r="{n(self.rng.uniform(60, 160))}" fill="{g}"/>')

    def desert_bg(self, horizon=0.7):
        w, h = self.w, self.h
        hy = h * horizon
        self.add(f'<rect width="{w}" height="{h}" fill="{self.svg.linear([(0, "#3f86c8"), (1, "#cfe6f4")])}"/>')
        ridge = [(0, hy)] + [(x, hy - 70 - 60 * abs(math.sin(x / 210 + 0.6)) - self.rng.uniform(0, 20))
                             for x in range(0, w + 50, 50)] + [(w, hy)]
        self.add(f'<polygon points="{pts(ridge)}" fill="#b8a0b0" opacity="0.85"/>')
        self.add(f'<rect y="{n(hy)}" width="{w}" height="{n(h - hy)}" fill="{self.svg.linear([(0, "#e6c99a"), (1, "#c89f68")])}"/>')
        for _ in range(40):
            x, y = self.rng.uniform(0, w), self.rng.uniform(hy + 5, h)
            s = 3 + 10 * (y - hy) / (h - hy)
            self.add(f'<ellipse cx="{n(x)}" cy="{n(y)}" rx="{n(s)}" ry="{n(s * 0.5)}" fill="#a88458" opacity="0.6"/>')

    def water_bg(self, top="#5f9fbf", bottom="#2f6a8a", horizon=None):
        w, h = self.w, self.h
        y0 = 0 if horizon is None else h * horizon
        if horizon is not None:
            self.sky_ground(horizon=horizon, far_trees=True, ground=("#6f9f4a", "#6f9f4a"))
        self.add(f'<rect y="{n(y0)}" width="{w}" height="{n(h - y0)}" fill="{self.svg.linear([(0, top), (1, bottom)])}"/>')
        lines = []
        for _ in range(70):
            x, y = self.rng.uniform(-50, w), self.rng.uniform(y0 + 4, h)
            length = self.rng.uniform(30, 120) * (0.4 + (y - y0) / max(1, h - y0))
            lines.append(f"M{n(x)},{n(y)} q{n(length / 2)},-4 {n(length)},0")
        self.add(f'<path d="{" ".join(lines)}" stroke="#dff0f6" stroke-width="2" fill="none" opacity="0.45"/>')

    def rock_bg(self):
        w, h = self.w, self.h
        self.add(f'<rect width="{w}" height="{h}" fill="{self.svg.linear([(0, "#d9d0c0"), (1, "#a89c88")], 0, 0, 1, 1)}"/>')
        for _ in range(14):
            x, y = self.rng.uniform(-100, w), self.rng.uniform(-100, h)
            self.add(f'<path d="{blob(self.rng, x, y, self.rng.uniform(90, 200), 8, 0.3)}" '
                     f'fill="{shade("#c9bfae", self.rng.uniform(-0.15, 0.1))}" stroke="#8f8270" stroke-width="3"/>')
        cracks = " ".join(f"M{n(self.rng.uniform(0, w))},{n(self.rng.uniform(0, h))} l{n(self.rng.uniform(-80, 80))},"
                          f"{n(self.rng.uniform(40, 140))} l{n(self.rng.uniform(-40, 40))},{n(self.rng.uniform(20, 80))}"
                          for _ in range(12))
        self.add(f'<path d="{cracks}" stroke="#6f6454" stroke-width="2.5" fill="none" opacity="0.6"/>')

    def vignette(self):
        g = self.svg.radial([(0.6, "#000000", 0), (1, "#000000", 0.28)], r=0.75)
        self.add(f'<rect width="{self.w}" height="{self.h}" fill="{g}"/>')

    # ---------------------------------------------------------------- leaves and stems
    def leaf(self, x, y, length, width, angle, colour, shape="oval", vein=True, opacity=1):
        c1x, c1y, c2x, c2y = LEAF_SHAPES[shape]
        L, hw = length, width / 2
        top = f"C{n(c1x * L)},{n(-c1y * hw)} {n(c2x * L)},{n(-c2y * hw)} {n(L)},0"
        bottom = f"C{n(c2x * L)},{n(c2y * hw)} {n(c1x * L)},{n(c1y * hw)} 0,0"
        parts = [f'<path d="M0,0 {top} {bottom} Z" fill="{colour}" stroke="{shade(colour, -0.35)}" stroke-width="1.5"/>',
                 f'<path d="M0,0 {top} L0,0 Z" fill="{shade(colour, 0.18)}" opacity="0.55"/>']
        if vein:
            parts.append(f'<path d="M0,0 L{n(L * 0.92)},0" stroke="{shade(colour, 0.35)}" stroke-width="{n(max(1, width / 22))}"/>')
            if length > 60:
                side = " ".join(f"M{n(L * t)},0 l{n(L * 0.12)},{n(-hw * 0.7 * s)}" for t in (0.25, 0.42, 0.59, 0.76)
                                for s in (1, -1))
                parts.append(f'<path d="{side}" stroke="{shade(colour, 0.3)}" stroke-width="1" opacity="0.7"/>')
        op = f' opacity="{opacity}"' if opacity != 1 else ""
        self.add(f'<g transform="translate({n(x)},{n(y)}) rotate({n(angle)})"{op}>' + "".join(parts) + "</g>")

    def stem(self, points, width, colour):
        self.add(f'<path d="{smooth(points)}" stroke="{shade(colour, -0.3)}" stroke-width="{n(width + 2)}" fill="none" '
                 f'stroke-linecap="round"/><path d="{smooth(points)}" stroke="{colour}" stroke-width="{n(width)}" '
                 f'fill="none" stroke-linecap="round"/>')

    def leafy_stem(self, x0, y0, x1, y1, colour, leaf_colour, count, length, width, shape="lance", spread=55,
                   opposite=False, stem_width=4):
        bend = self.rng.uniform(-40, 40)
        mid = ((x0 + x1) / 2 + bend, (y0 + y1) / 2)
        self.stem([(x0, y0), mid, (x1, y1)], stem_width, colour)
        ang = math.degrees(math.atan2(y1 - y0, x1 - x0))
        for i in range(count):
            t = (i + 0.5) / count
            px = (1 - t) ** 2 * x0 + 2 * (1 - t) * t * mid[0] + t * t * x1
            py = (1 - t) ** 2 * y0 + 2 * (1 - t) * t * mid[1] + t * t * y1
            sides = (1, -1) if opposite else ((1,) if i % 2 == 0 else (-1,))
            for s in sides:
                k = 1 - 0.35 * t
                self.leaf(px, py, length * k, width * k, ang + s * spread + self.rng.uniform(-10, 10), leaf_colour,
                          shape)

    def trunk(self, x, base, top, width, colour, lean=0, branches=()):
        """A tapering trunk from the ground up to top, with branches (angle degrees, length, height fraction)."""
        tx = x + lean
        poly = [(x - width / 2 - 8, base), (tx - width * 0.22, top), (tx + width * 0.22, top), (x + width / 2 + 8, base)]
        self.add(f'<path d="{smooth(poly[:2])} L{n(poly[2][0])},{n(poly[2][1])} L{n(poly[3][0])},{n(poly[3][1])} Z" '
                 f'fill="{colour}" stroke="{shade(colour, -0.35)}" stroke-width="2"/>')
        self.add(f'<path d="M{n(x - width * 0.1)},{n(base)} L{n(tx - width * 0.05)},{n(top)} L{n(tx + width * 0.1)},{n(top)} '
                 f'L{n(x + width * 0.35)},{n(base)} Z" fill="{shade(colour, 0.15)}" opacity="0.5"/>')
        for a, length, frac in branches:
            bx, by = x + lean * frac, base + (top - base) * frac
            t = math.radians(a)
            ex, ey = bx + length * math.cos(t), by + length * math.sin(t)
            self.stem([(bx, by), ((bx + ex) / 2, (by + ey) / 2 + 15), (ex, ey)], max(4, width * 0.28), colour)

    def foliage(self, cx, cy, rx, ry, colour, count=40, size=(30, 60), light=0.22, dots=None):
        """A crown of foliage clusters, lit from the upper left; dots=(colour, count, size) adds flowers or fruit."""
        rng = self.rng
        clusters = []
        for _ in range(count):
            a, d = rng.uniform(0, math.tau), math.sqrt(rng.random()) * 0.95
            clusters.append((cx + rx * d * math.cos(a), cy + ry * d * math.sin(a), rng.uniform(*size)))
        clusters.sort(key=lambda c: c[1])
        dark = shade(colour, -0.3)
        self.add(f'<ellipse cx="{n(cx + 4)}" cy="{n(cy + 6)}" rx="{n(rx * 0.92)}" ry="{n(ry * 0.92)}" fill="{dark}"/>')
        self.add("<g>" + "".join(f'<circle cx="{n(x + 6)}" cy="{n(y + 8)}" r="{n(r)}" fill="{dark}"/>'
                                 for x, y, r in clusters) + "</g>")
        for x, y, r in clusters:
            lit = ((cx - x) / rx + (cy - y) / ry) * 0.5
            c = shade(colour, max(-0.25, min(light, lit * light)))
            self.add(f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(r)}" fill="{c}"/>')
            self.add(f'<circle cx="{n(x - r * 0.25)}" cy="{n(y - r * 0.3)}" r="{n(r * 0.45)}" fill="{shade(c, 0.12)}" opacity="0.7"/>')
        if dots:
            dc, dcount, dsize = dots
            for _ in range(dcount):
                a, d = rng.uniform(0, math.tau), math.sqrt(rng.random()) * 0.95
                x, y = cx + rx * d * math.cos(a), cy + ry * d * math.sin(a)
                self.add(f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(dsize * rng.uniform(0.7, 1.2))}" fill="{dc}" '
                         f'stroke="{shade(dc, -0.3)}" stroke-width="1"/>')

    def ground_shadow(self, cx, cy, rx, ry=None):
        ry = rx * 0.18 if ry is None else ry
        self.add(f'<ellipse cx="{n(cx)}" cy="{n(cy)}" rx="{n(rx)}" ry="{n(ry)}" fill="#1f3318" opacity="0.3"/>')

    # ---------------------------------------------------------------- flowers
    def petal(self, cx, cy, length, width, angle, colour, tip="round", edge=None, opacity=1):
        L, hw = length, width / 2
        if tip == "point":
            d = f"M0,0 C{n(L * 0.3)},{n(-hw * 1.2)} {n(L * 0.8)},{n(-hw * 0.7)} {n(L)},0 C{n(L * 0.8)},{n(hw * 0.7)} {n(L * 0.3)},{n(hw * 1.2)} 0,0 Z"
        elif tip == "notch":
            d = (f"M0,0 C{n(L * 0.2)},{n(-hw * 1.1)} {n(L * 1.0)},{n(-hw * 1.4)} {n(L)},{n(-hw * 0.3)} "
                 f"L{n(L * 0.9)},0 L{n(L)},{n(hw * 0.3)} C{n(L * 1.0)},{n(hw * 1.4)} {n(L * 0.2)},{n(hw * 1.1)} 0,0 Z")
        else:
            d = f"M0,0 C{n(L * 0.1)},{n(-hw * 1.3)} {n(L * 1.05)},{n(-hw * 1.3)} {n(L)},0 C{n(L * 1.05)},{n(hw * 1.3)} {n(L * 0.1)},{n(hw * 1.3)} 0,0 Z"
        edge = edge or shade(colour, -0.25)
        op = f' opacity="{opacity}"' if opacity != 1 else ""
        g = self.svg.linear([(0, shade(colour, -0.15)), (0.6, colour), (1, shade(colour, 0.15))], 0, 0, 1, 0)
        self.add(f'<g transform="translate({n(cx)},{n(cy)}) rotate({n(angle)})"{op}><path d="{d}" fill="{g}" '
                 f'stroke="{edge}" stroke-width="1.5"/></g>')

    def radial_flower(self, cx, cy, r, count, colour, centre="#f2c230", tip="round", width=0.55, turn=None,
                      layers=1, squash=1.0, centre_r=0.22, stamens=False):
        turn = self.rng.uniform(0, 360) if turn is None else turn
        self.add(f'<g transform="translate({n(cx)},{n(cy)}) scale(1,{squash})">')
        for layer in range(layers):
            k = 1 - layer * 0.22
            c = shade(colour, -0.06 * (layers - 1 - layer))
            for i in range(count):
                a = turn + 360 * i / count + layer * 180 / count
                self.petal(0, 0, r * k, r * k * width * 2 * math.sin(math.pi / count) * 2.2, a, c, tip)
        if stamens:
            for i in range(40):
                a = math.tau * i / 40 + self.rng.uniform(-0.1, 0.1)
                d = r * centre_r * self.rng.uniform(1.1, 1.7)
                self.add(f'<path d="M0,0 L{n(d * math.cos(a))},{n(d * math.sin(a))}" stroke="{shade(centre, -0.1)}" stroke-width="1.5"/>'
                         f'<circle cx="{n(d * math.cos(a))}" cy="{n(d * math.sin(a))}" r="{n(max(1.5, r * 0.025))}" fill="{shade(centre, 0.2)}"/>')
        self.add(f'<circle r="{n(r * centre_r)}" fill="{self.svg.radial([(0, shade(centre, 0.3)), (1, shade(centre, -0.2))])}"/>')
        self.add("</g>")

    def rose_bloom(self, cx, cy, r, colour):
        rng = self.rng
        self.add(f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}" fill="{shade(colour, -0.3)}"/>')
        for ring in range(6):
            rr = r * (1 - ring * 0.15)
            count = max(3, 7 - ring)
            turn = rng.uniform(0, math.tau)
            for i in range(count):
                a = turn + math.tau * i / count
                px, py = cx + rr * 0.35 * math.cos(a), cy + rr * 0.35 * math.sin(a)
                c = shade(colour, -0.18 + ring * 0.07)
                self.add(f'<path d="{blob(rng, px, py, rr * 0.62, 7, 0.12)}" fill="{c}" stroke="{shade(colour, -0.35)}" stroke-width="1.2"/>')
        for k in range(4):
            a0 = rng.uniform(0, 360)
            rr = r * (0.1 + 0.08 * k)
            self.add(f'<path d="M{n(cx + rr)},{n(cy)} A{n(rr)},{n(rr)} 0 1 1 {n(cx + rr * math.cos(4))},{n(cy + rr * math.sin(4))}" '
                     f'transform="rotate({n(a0)} {n(cx)} {n(cy)})" stroke="{shade(colour, -0.4)}" stroke-width="2" fill="none"/>')

    def five_petal(self, cx, cy, r, colour, centre="#f2c230", crinkle=False, twist=0, stamens=True, turn=None,
                   count=5, veins=None):
        rng = self.rng
        turn = rng.uniform(0, 360) if turn is None else turn
        for i in range(count):
            a = math.radians(turn + 360 * i / count)
            px, py = cx + r * 0.5 * math.cos(a), cy + r * 0.5 * math.sin(a)
            jit = 0.16 if crinkle else 0.05
            pr = r * 0.56
            outline = blob_points(rng, px, py, pr, 12, jit, pr * 0.95, turn=a)
            if twist:
                outline = [(x + twist * (y - py) * 0.3, y - twist * (x - px) * 0.3) for x, y in outline]
            g = self.svg.radial([(0, shade(colour, 0.25)), (0.7, colour), (1, shade(colour, -0.12))],
                                cx=0.5, cy=0.5, r=0.6)
            self.add(f'<path d="{smooth(outline, closed=True)}" fill="{g}" stroke="{shade(colour, -0.3)}" stroke-width="1.5"/>')
            if crinkle or veins:
                vc = veins or shade(colour, -0.2)
                lines = " ".join(f"M{n(cx)},{n(cy)} L{n(cx + r * 0.9 * math.cos(a + d))},{n(cy + r * 0.9 * math.sin(a + d))}"
                                 for d in (-0.35, -0.15, 0.05, 0.25))
                self.add(f'<path d="{lines}" stroke="{vc}" stroke-width="1.2" opacity="0.5"/>')
        if stamens:
            for i in range(46):
                a = math.tau * i / 46
                d = r * rng.uniform(0.16, 0.3)
                ex, ey = cx + d * math.cos(a), cy + d * math.sin(a)
                self.add(f'<path d="M{n(cx)},{n(cy)} L{n(ex)},{n(ey)}" stroke="{shade(centre, -0.1)}" stroke-width="1.5"/>'
                         f'<circle cx="{n(ex)}" cy="{n(ey)}" r="{n(r * 0.03)}" fill="{shade(centre, 0.15)}"/>')
        self.add(f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(r * 0.12)}" fill="{shade(centre, -0.15)}"/>')

    def bee(self, x, y, s=1.0, angle=0):
        self.add(f'<g transform="translate({n(x)},{n(y)}) rotate({angle}) scale({s})">'
                 '<ellipse cx="-6" cy="-14" rx="14" ry="9" fill="#ffffff" opacity="0.7" transform="rotate(-25)"/>'
                 '<ellipse cx="6" cy="-14" rx="14" ry="9" fill="#ffffff" opacity="0.7" transform="rotate(25)"/>'
                 '<ellipse rx="20" ry="12" fill="#e8a92a" stroke="#3a2a10" stroke-width="1.5"/>'
                 '<path d="M-8,-11 V11 M2,-12 V12 M12,-9 V9" stroke="#2a1f10" stroke-width="5"/>'
                 '<circle cx="-22" cy="0" r="8" fill="#2a1f10"/></g>')

    # ---------------------------------------------------------------- output
    def text(self):
        return self.svg.text()


# ==================================================================== the species

def _tree_scene(a, crown, trunk_colour="#6b4f36", sky=None, ground=None, trunk_w=46, height=0.62, lean=0,
                branches=(), after=None):
    a.sky_ground(**({"sky": sky} if sky else {}), **({"ground": ground} if ground else {}))
    base = a.h * 0.86
    a.ground_shadow(a.w / 2 + 40, base + 6, 300, 40)
    a.trunk(a.w / 2, base, a.h * (1 - height), trunk_w, trunk_colour, lean, branches)
    crown(a)
    if after:
        after(a)
    a.grass_tufts(a.h * 0.8, a.h, "#4f7f30", 140)


def ginkgo_leaf(a, x, y, size, angle, colour):
    """A fan leaf on its stalk, with forking parallel veins and a notch in the middle."""
    s = size
    fan = (f"M0,0 L{n(-s * 0.08)},{n(-s * 0.55)} C{n(-s * 0.55)},{n(-s * 0.6)} {n(-s * 0.7)},{n(-s * 1.05)} "
           f"{n(-s * 0.45)},{n(-s * 1.18)} Q{n(-s * 0.2)},{n(-s * 1.28)} {n(-s * 0.03)},{n(-s * 1.12)} L0,{n(-s * 0.95)} "
           f"L{n(s * 0.03)},{n(-s * 1.12)} Q{n(s * 0.2)},{n(-s * 1.28)} {n(s * 0.45)},{n(-s * 1.18)} "
           f"C{n(s * 0.7)},{n(-s * 1.05)} {n(s * 0.55)},{n(-s * 0.6)} {n(s * 0.08)},{n(-s * 0.55)} Z")
    veins = " ".join(f"M0,{n(-s * 0.55)} L{n(s * 0.62 * math.sin(t))},{n(-s * 0.55 - s * 0.62 * math.cos(t))}"
                     for t in (math.radians(d) for d in range(-60, 61, 8)))
    a.add(f'<g transform="translate({n(x)},{n(y)}) rotate({n(angle)})"><path d="{fan}" fill="{colour}" '
          f'stroke="{shade(colour, -0.35)}" stroke-width="1.5"/><path d="{veins}" stroke="{shade(colour, -0.15)}" '
          f'stroke-width="1" opacity="0.7"/></g>')


def ginkgo_tree(a, colour):
    def crown(a):
        a.foliage(a.w / 2, a.h * 0.36, 190, 250, colour, 60, (30, 55))
    _tree_scene(a, crown, "#7a6a58", trunk_w=40, height=0.8,
                branches=[(-130, 150, 0.45), (-50, 150, 0.55), (-120, 110, 0.75), (-60, 110, 0.8)])


def ginkgo_tree_view(a):
    ginkgo_tree(a, "#7faa3a")


def ginkgo_autumn(a):
    def after(a):
        for _ in range(60):
            ginkgo_leaf(a, a.rng.uniform(0, a.w), a.rng.uniform(a.h * 0.86, a.h), 16, a.rng.uniform(0, 360), "#f2c530")
    a.sky_ground(sky=("#6fb0e0", "#f0f4f0"), ground=("#c8c060", "#a89a40"))
    base = a.h * 0.86
    a.trunk(a.w / 2, base, a.h * 0.2, 40, "#6a5a48", 0,
            [(-130, 150, 0.45), (-50, 150, 0.55), (-120, 110, 0.75), (-60, 110, 0.8)])
    a.foliage(a.w / 2, a.h * 0.36, 190, 250, "#f2c530", 60, (30, 55), light=0.3)
    after(a)


def ginkgo_leaves(a):
    a.bokeh(("#4f7a3a", "#b8d48a"))
    a.stem([(-20, 620), (400, 520), (1100, 380)], 9, "#7a6040")
    for i, (x, y) in enumerate([(160, 580), (330, 535), (520, 480), (700, 440), (880, 400)]):
        for k in range(4):
            ginkgo_leaf(a, x, y, 150 + a.rng.uniform(-20, 30), -70 + k * 35 + a.rng.uniform(-10, 10),
                        "#f2c530" if (i + k) % 5 == 0 else shade("#7fae3a", a.rng.uniform(-0.1, 0.1)))


def palmate_leaf(a, x, y, size, angle, colour, lobes=5, spread=150, lobe_width=0.45, body=0.35):
    """A hand-shaped leaf: lobes spread like fingers from the top of the stalk, joined by the blade."""
    parts = [f'<circle r="{n(size * body)}" cy="{n(-size * body * 0.6)}" fill="{colour}" stroke="{shade(colour, -0.35)}" stroke-width="1.5"/>']
    veins = []
    for i in range(lobes):
        t = -spread / 2 + spread * i / (lobes - 1) - 90
        length = size * (1 - 0.4 * abs(i - (lobes - 1) / 2) / ((lobes - 1) / 2))
        L, hw = length, size * lobe_width / 2
        parts.append(f'<path transform="rotate({n(t)})" d="M0,0 C{n(L * 0.25)},{n(-hw * 1.2)} {n(L * 0.7)},{n(-hw * 0.9)} {n(L)},0 '
                     f'C{n(L * 0.7)},{n(hw * 0.9)} {n(L * 0.25)},{n(hw * 1.2)} 0,0 Z" fill="{colour}" '
                     f'stroke="{shade(colour, -0.35)}" stroke-width="1.5"/>')
        veins.append(f"M0,0 L{n(L * 0.92 * math.cos(math.radians(t)))},{n(L * 0.92 * math.sin(math.radians(t)))}")
    parts.append(f'<circle r="{n(size * body * 0.9)}" cy="{n(-size * body * 0.6)}" fill="{colour}"/>')
    parts.append(f'<path d="{" ".join(veins)}" stroke="{shade(colour, 0.3)}" stroke-width="2"/>')
    parts.append(f'<path d="M0,0 L0,{n(size * 0.4)}" stroke="{shade(colour, -0.2)}" stroke-width="3"/>')
    a.add(f'<g transform="translate({n(x)},{n(y)}) rotate({n(angle)})">' + "".join(parts) + "</g>")


def plane_tree(a):
    def crown(a):
        a.foliage(a.w / 2, a.h * 0.34, 380, 200, "#6a9a42", 85, (40, 70))
    _tree_scene(a, crown, "#b8ad8a", trunk_w=70, height=0.62,
                branches=[(-150, 260, 0.6), (-30, 260, 0.65), (-100, 160, 0.85), (-70, 140, 0.9)])
    # the mottled bark shows on the trunk
    for _ in range(22):
        a.add(f'<path d="{blob(a.rng, a.w / 2 + a.rng.uniform(-28, 28), a.rng.uniform(a.h * 0.45, a.h * 0.84), a.rng.uniform(8, 16), 6, 0.3)}" '
              f'fill="{a.rng.choice(["#e8e0c0", "#8a8a60", "#d0c89a"])}" opacity="0.9"/>')


def plane_leaves(a):
    a.bokeh(("#3f6b34", "#9cc070"))
    a.stem([(1100, 80), (700, 180), (300, 330)], 8, "#7a6040")
    for x, y, s, ang in [(260, 420, 190, -20), (520, 330, 210, 25), (780, 250, 170, -10), (980, 180, 140, 30)]:
        palmate_leaf(a, x, y, s, ang, shade("#5f9440", a.rng.uniform(-0.1, 0.1)), 5, 160, 0.5, 0.3)
    # strings of bristly fruit balls
    for sx, sy in ((600, 210), (860, 160)):
        a.stem([(sx, sy), (sx - 10, sy + 160), (sx + 10, sy + 330)], 3, "#6a5a3a")
        for k, t in enumerate((0.45, 0.75, 1.0)):
            bx, by = sx - 10 + 20 * t, sy + 330 * t
            a.add(f'<circle cx="{n(bx)}" cy="{n(by)}" r="30" fill="#8a7a4a" stroke="#5a4a2a" stroke-width="2"/>')
            bristles = " ".join(f"M{n(bx + 26 * math.cos(q))},{n(by + 26 * math.sin(q))} l{n(7 * math.cos(q))},{n(7 * math.sin(q))}"
                                for q in (math.tau * i / 40 for i in range(40)))
            a.add(f'<path d="{bristles}" stroke="#5a4a2a" stroke-width="2"/>')


def plane_bark(a):
    a.add(f'<rect width="{a.w}" height="{a.h}" fill="#c8c0a0"/>')
    colours = ["#e8e2c8", "#9a9a6a", "#b8b088", "#7a7a58", "#d8d0a8", "#a89a70"]
    for _ in range(140):
        x, y = a.rng.uniform(-60, a.w + 60), a.rng.uniform(-60, a.h + 60)
        a.add(f'<path d="{blob(a.rng, x, y, a.rng.uniform(30, 90), 9, 0.3, a.rng.uniform(20, 60))}" '
              f'fill="{a.rng.choice(colours)}" stroke="{shade("#6a6a48", 0.1)}" stroke-width="1.5" opacity="0.95"/>')
    a.add(f'<rect width="{a.w}" height="{a.h}" fill="{a.svg.linear([(0, "#000000", 0.35), (0.3, "#000000", 0), (0.7, "#000000", 0), (1, "#000000", 0.4)], 0, 0, 1, 0)}"/>')


def cedar_tree(a):
    a.sky_ground(sky=("#7fb8e0", "#e8f2f6"))
    base = a.h * 0.9
    a.ground_shadow(a.w / 2 + 40, base + 4, 420, 40)
    a.trunk(a.w / 2, base, a.h * 0.15, 60, "#5a4636", 0,
            [(-170, 330, 0.35), (-10, 330, 0.38), (-165, 260, 0.58), (-15, 260, 0.6), (-160, 180, 0.8), (-20, 170, 0.82)])
    for k, (y, half) in enumerate([(a.h * 0.62, 420), (a.h * 0.46, 340), (a.h * 0.3, 250), (a.h * 0.16, 150)]):
        for side in (-1, 1):
            cx = a.w / 2 + side * half * 0.5
            a.foliage(cx, y, half * 0.55, 34, "#3f6a4f", 26, (18, 32), light=0.28)
    a.grass_tufts(a.h * 0.84, a.h, "#4f7f30", 120)


def cedar_cones(a):
    a.bokeh(("#2f4f3a", "#8fb0a0"), ("#c0d8c8", "#6f9a80", "#e8f0e8"))
    a.stem([(-20, 640), (500, 600), (1100, 660)], 14, "#6a5040")
    for x in range(30, 1080, 55):
        y = 600 + 30 * math.sin(x / 200) + a.rng.uniform(-20, 20)
        tuft = " ".join(f"M{x},{n(y)} l{n(44 * math.cos(t))},{n(44 * math.sin(t))}"
                        for t in (math.radians(a.rng.uniform(-170, -10)) for _ in range(22)))
        a.add(f'<path d="{tuft}" stroke="#3f6a50" stroke-width="3" stroke-linecap="round"/>')
        a.add(f'<path d="{tuft}" stroke="#7fa890" stroke-width="1" stroke-linecap="round"/>')
    for cx in (300, 560, 800):
        cy = 430
        a.add(f'<rect x="{cx - 48}" y="{cy - 110}" width="96" height="200" rx="46" fill="#8a7a5a" stroke="#4a3a2a" stroke-width="3"/>')
        for row in range(9):
            yy = cy - 95 + row * 22
            for k in range(4):
                xx = cx - 36 + k * 24 + (row % 2) * 12
                if abs(xx - cx) < 46:
                    a.add(f'<path d="M{n(xx - 12)},{n(yy)} Q{n(xx)},{n(yy + 16)} {n(xx + 12)},{n(yy)}" stroke="#5a4a30" '
                          f'stroke-width="2.5" fill="none"/>')
        a.add(f'<rect x="{cx - 48}" y="{cy - 110}" width="96" height="200" rx="46" fill="{a.svg.linear([(0, "#ffffff", 0.25), (0.5, "#ffffff", 0), (1, "#000000", 0.3)], 0, 0, 1, 0)}"/>')


def magnolia_flower(a, cx, cy, r, opening=1.0):
    for i in range(6):
        ang = -90 + (i - 2.5) * 32 * opening
        a.petal(cx, cy, r, r * 0.62, ang, "#f6f1e4" if i % 2 else "#ece4d0", "round", edge="#c8bea6")
    a.add(f'<ellipse cx="{n(cx)}" cy="{n(cy - r * 0.3)}" rx="{n(r * 0.14)}" ry="{n(r * 0.3)}" fill="#c9b870" stroke="#8a7a3a" stroke-width="2"/>')
    for i in range(3):
        ang = -90 + (i - 1) * 40 * opening
        a.petal(cx, cy + r * 0.05, r * 0.9, r * 0.6, ang, "#fbf8f0", "round", edge="#c8bea6")


def magnolia_tree(a):
    def crown(a):
        a.foliage(a.w / 2, a.h * 0.4, 240, 270, "#2f5f30", 70, (28, 50), light=0.3)
        for _ in range(16):
            x, y = a.w / 2 + a.rng.uniform(-200, 200), a.h * 0.4 + a.rng.uniform(-220, 220)
            if ((x - a.w / 2) / 230) ** 2 + ((y - a.h * 0.4) / 260) ** 2 < 0.9:
                magnolia_flower(a, x, y, 26, 0.9)
    _tree_scene(a, crown, "#5f5a50", trunk_w=44, height=0.55)


def magnolia_closeup(a):
    a.bokeh(("#1f3f24", "#5f8a50"))
    for ang, (x, y) in ((-150, (540, 520)), (-30, (540, 520)), (160, (560, 560)), (20, (520, 560)), (100, (540, 540))):
        a.leaf(x, y, 330, 150, ang, "#2f5a2a", "oval")
    magnolia_flower(a, 540, 470, 250)


def maple_tree(a):
    def crown(a):
        a.foliage(a.w / 2, a.h * 0.42, 330, 170, "#c8402a", 80, (24, 44), light=0.3)
    _tree_scene(a, crown, "#4a3a3a", trunk_w=30, height=0.5, ground=("#8fb060", "#5f8f3a"),
                branches=[(-160, 240, 0.5), (-20, 240, 0.55), (-130, 160, 0.8), (-50, 160, 0.82)])


def maple_leaves(a):
    a.bokeh(("#3f2a20", "#c86a3a"), ("#f0b060", "#c8402a", "#f8e0a0"))
    a.stem([(-20, 150), (500, 260), (1100, 200)], 6, "#6a2a20")
    for i, (x, y) in enumerate([(120, 200), (300, 250), (480, 270), (660, 260), (840, 230), (1000, 210)]):
        for k, ang in enumerate((150, 210)):
            palmate_leaf(a, x, y, a.rng.uniform(120, 160), ang + a.rng.uniform(-20, 20),
                         ["#c8302a", "#e0502a", "#b0202a"][(i + k) % 3], 7, 220, 0.26, 0.16)
    for x, y in ((420, 500), (760, 520)):  # winged seeds in pairs
        for s in (-1, 1):
            a.add(f'<g transform="translate({x},{y}) rotate({s * 35})"><path d="M0,0 C{s * 20},-20 {s * 90},-40 {s * 110},-20 '
                  f'C{s * 90},0 {s * 30},10 0,0 Z" fill="#d88a5a" stroke="#8a4a2a" stroke-width="2"/>'
                  f'<circle r="9" fill="#a05a3a"/></g>')


def judas_flower_cluster(a, x, y, count, size=9):
    for _ in range(count):
        px, py = x + a.rng.uniform(-size * 2.5, size * 2.5), y + a.rng.uniform(-size * 2, size * 2)
        ang = a.rng.uniform(0, 360)
        a.add(f'<g transform="translate({n(px)},{n(py)}) rotate({n(ang)})"><ellipse rx="{n(size)}" ry="{n(size * 0.65)}" '
              f'fill="#d8468c" stroke="#8a1f52" stroke-width="1"/><ellipse cx="{n(size * 0.4)}" rx="{n(size * 0.55)}" '
              f'ry="{n(size * 0.4)}" fill="#f07ab0"/></g>')


def judas_tree(a):
    a.sky_ground(sky=("#8ec5ec", "#f0f6fa"))
    base = a.h * 0.86
    a.ground_shadow(a.w / 2 + 40, base + 6, 280, 36)
    limbs = [(-140, 230, 0.35), (-40, 230, 0.4), (-110, 200, 0.6), (-70, 190, 0.62), (-160, 150, 0.5), (-20, 150, 0.52)]
    a.trunk(a.w / 2, base, a.h * 0.35, 40, "#3f3030", -20, limbs)
    for _ in range(140):
        ang, d = a.rng.uniform(math.pi * 1.05, math.pi * 1.95), math.sqrt(a.rng.random())
        x, y = a.w / 2 + 300 * d * math.cos(ang), a.h * 0.48 + 270 * d * math.sin(ang)
        judas_flower_cluster(a, x, y, 5, 8)
    judas_flower_cluster(a, a.w / 2 - 10, a.h * 0.72, 8, 7)  # flowering straight from the trunk
    a.grass_tufts(a.h * 0.8, a.h, "#4f7f30", 140)


def judas_flowers(a):
    a.bokeh(("#5f7aa0", "#d8e4f0"), ("#ffffff", "#f0c0e0", "#a0c0e0"))
    a.stem([(-20, 500), (400, 420), (1100, 300)], 18, "#4a3a38")
    a.stem([(400, 420), (600, 260), (760, 100)], 10, "#4a3a38")
    for t in range(12):
        x = 60 + t * 85
        y = 500 - t * 17 + a.rng.uniform(-10, 10)
        judas_flower_cluster(a, x, y - 24, 7, 20)
        judas_flower_cluster(a, x, y + 20, 5, 20)
    for t in range(4):
        judas_flower_cluster(a, 460 + t * 80, 360 - t * 75, 6, 18)


def judas_leaves(a):
    a.bokeh(("#4a6a34", "#c0d890"))
    a.stem([(-20, 300), (540, 380), (1100, 260)], 7, "#5a4030")
    for x, y, ang in ((200, 330, 110), (380, 370, 70), (560, 380, 120), (740, 350, 60), (900, 310, 110)):
        a.leaf(x, y, 210, 200, ang, shade("#6a9a40", a.rng.uniform(-0.1, 0.1)), "heart")
    for x in (300, 650, 880):  # flat purple pods from last year
        a.add(f'<path d="M{x},360 C{x + 30},460 {x + 10},600 {x - 20},690 C{x - 40},700 {x - 50},690 {x - 45},670 '
              f'C{x - 20},580 {x - 15},470 {x},360 Z" fill="#8a4a5a" stroke="#4a2a30" stroke-width="2"/>')


def olive_tree(a):
    a.sky_ground(sky=("#7ab8e8", "#eef4f4"), ground=("#c8b888", "#9a8a5a"), hills="#a8b890")
    base = a.h * 0.88
    a.ground_shadow(a.w / 2 + 40, base + 6, 330, 40)
    # a gnarled, hollow trunk split into twisting limbs
    a.add(f'<path d="M{a.w / 2 - 120},{base} C{a.w / 2 - 60},{base - 120} {a.w / 2 - 110},{base - 200} {a.w / 2 - 60},{base - 320} '
          f'L{a.w / 2 - 20},{base - 310} C{a.w / 2 - 40},{base - 200} {a.w / 2 + 10},{base - 160} {a.w / 2 + 20},{base - 300} '
          f'L{a.w / 2 + 60},{base - 310} C{a.w / 2 + 60},{base - 180} {a.w / 2 + 90},{base - 100} {a.w / 2 + 140},{base} Z" '
          f'fill="#6a5e4e" stroke="#3a3228" stroke-width="3"/>')
    a.add(f'<path d="M{a.w / 2 - 20},{base} C{a.w / 2 - 10},{base - 60} {a.w / 2 + 20},{base - 80} {a.w / 2 + 30},{base} Z" fill="#2a241c"/>')
    for x in (-90, -40, 30, 80):
        a.add(f'<path d="M{a.w / 2 + x},{base - 20} q{a.rng.uniform(-30, 30)},-120 {a.rng.uniform(-20, 20)},-260" '
              f'stroke="#4a4034" stroke-width="2" fill="none" opacity="0.7"/>')
    a.foliage(a.w / 2 - 150, a.h * 0.32, 220, 130, "#8a9a78", 45, (26, 44), light=0.35)
    a.foliage(a.w / 2 + 150, a.h * 0.3, 220, 130, "#8a9a78", 45, (26, 44), light=0.35)
    a.grass_tufts(a.h * 0.85, a.h, "#7a7040", 80)


def olive_fruit(a):
    a.bokeh(("#4a5a3a", "#c8d0b0"), ("#f0f0e0", "#a0b090", "#d8dcc8"))
    a.stem([(-20, 200), (500, 300), (1100, 240)], 6, "#6a5a4a")
    for i in range(14):
        x = 40 + i * 78
        y = 200 + 100 * math.sin(i / 4) * 0.4 + 60
        for s in (1, -1):
            a.leaf(x, y, 210, 42, 90 + s * 60 + a.rng.uniform(-15, 15), "#6a7a58" if s > 0 else "#b8c0a8", "lance")
    for cx, cy, c in ((300, 460, "#2a2030"), (360, 520, "#4a3040"), (420, 470, "#6a7a3a"),
                      (700, 450, "#2a2030"), (760, 500, "#3a2a38"), (640, 520, "#7a8a40")):
        a.add(f'<line x1="{cx}" y1="{cy - 30}" x2="{cx - 10}" y2="{cy - 120}" stroke="#6a5a4a" stroke-width="3"/>')
        a.add(f'<ellipse cx="{cx}" cy="{cy}" rx="34" ry="46" fill="{a.svg.radial([(0, shade(c, 0.45)), (0.5, c), (1, shade(c, -0.4))], 0.35, 0.3, 0.7)}"/>')


def strawberry_tree(a):
    a.sky_ground(sky=("#7ab8e8", "#eef4f4"), ground=("#b8b078", "#8a8050"), hills="#a8b890")
    base = a.h * 0.88
    a.ground_shadow(a.w / 2 + 30, base + 6, 280, 36)
    bark = a.svg.linear([(0, "#a8401f"), (0.4, "#e0784a"), (1, "#8a2f18")], 0, 0, 1, 0)
    for dx, top, lean in ((-60, 0.3, -120), (10, 0.25, 20), (60, 0.32, 140)):
        a.add(f'<path d="M{a.w / 2 + dx - 26},{base} C{a.w / 2 + dx - 20},{base - 200} {a.w / 2 + dx + lean - 16},{a.h * top + 120} '
              f'{a.w / 2 + dx + lean - 10},{a.h * top} L{a.w / 2 + dx + lean + 10},{a.h * top} C{a.w / 2 + dx + lean + 16},'
              f'{a.h * top + 120} {a.w / 2 + dx + 20},{base - 200} {a.w / 2 + dx + 26},{base} Z" fill="{bark}" stroke="#5a1f10" stroke-width="2"/>')
    for _ in range(8):  # curls of peeling bark
        x, y = a.w / 2 + a.rng.uniform(-80, 80), a.rng.uniform(base - 280, base - 20)
        a.add(f'<path d="M{n(x)},{n(y)} q12,-14 24,0 q-8,16 -20,8" fill="#8a7a5a" stroke="#4a3a2a" stroke-width="1.5"/>')
    a.foliage(a.w / 2, a.h * 0.28, 330, 170, "#4f7f3f", 70, (26, 46), light=0.28, dots=("#e8501f", 30, 9))
    a.grass_tufts(a.h * 0.85, a.h, "#6a7040", 80)


def strawberry_fruit(a):
    a.bokeh(("#2f4a2a", "#a8c08a"))
    a.stem([(-20, 160), (500, 220), (1100, 140)], 8, "#b8502a")
    for x, ang in ((120, 110), (260, 60), (400, 120), (560, 70), (720, 115), (880, 65), (1000, 110)):
        a.leaf(x, 200, 220, 100, ang, "#3f6f34", "oval")
    for bx, by, ripe in ((330, 470, 1), (420, 430, 0.6), (360, 390, 0.3), (700, 500, 1), (790, 450, 0.8)):
        c = mix("#e8b040", "#e0401a", ripe)
        a.add(f'<line x1="{bx}" y1="{by}" x2="{bx - 10}" y2="{by - 170}" stroke="#6a5a30" stroke-width="3"/>')
        a.add(f'<circle cx="{bx}" cy="{by}" r="44" fill="{a.svg.radial([(0, shade(c, 0.4)), (0.6, c), (1, shade(c, -0.35))], 0.35, 0.35, 0.7)}"/>')
        net = " ".join(f"M{n(bx + 40 * math.cos(t))},{n(by + 40 * math.sin(t))} L{n(bx + 20 * math.cos(t + 0.5))},{n(by + 20 * math.sin(t + 0.5))}"
                       for t in (math.tau * i / 12 for i in range(12)))
        a.add(f'<path d="{net}" stroke="{shade(c, -0.3)}" stroke-width="1" opacity="0.5"/>')
    a.add('<path d="M560,220 Q575,300 600,400" stroke="#b8502a" stroke-width="4" fill="none"/>')
    for k in range(12):  # a drooping cluster of white urn-shaped flowers
        row = int((math.sqrt(8 * k + 1) - 1) / 2)
        x, y = 575 + (k - row * (row + 1) / 2 - row / 2) * 34 + row * 6, 270 + row * 42
        a.add(f'<path d="M{n(x)},{n(y)} L{n(x - 4)},{n(y - 18)}" stroke="#b8502a" stroke-width="2"/>')
        a.add(f'<path d="M{x - 12},{y} Q{x - 16},{y + 34} {x},{y + 36} Q{x + 16},{y + 34} {x + 12},{y} Z" fill="#f8f4ea" stroke="#b8b098" stroke-width="1.5"/>'
              f'<path d="M{x - 6},{y + 35} l3,5 l3,-4 l3,4 l3,-5" stroke="#b8b098" fill="#f8f4ea"/>')


def lavender_spike(a, x, y, length, angle=-90, colour="#7a5cb8", width=14):
    t = math.radians(angle)
    a.add(f'<path d="M{n(x)},{n(y)} L{n(x + length * 1.6 * math.cos(t))},{n(y + length * 1.6 * math.sin(t))}" '
          f'stroke="#8a9a78" stroke-width="3"/>')
    for k in range(14):
        f = 1 + 0.6 * k / 13
        px, py = x + length * f * math.cos(t), y + length * f * math.sin(t)
        for s in (-1, 1):
            a.add(f'<circle cx="{n(px + s * width * 0.35 * math.sin(t))}" cy="{n(py - s * width * 0.35 * math.cos(t))}" '
                  f'r="{n(width * 0.38 * (1.1 - 0.4 * k / 13))}" fill="{shade(colour, a.rng.uniform(-0.15, 0.15))}"/>')


def lavender_plants(a):
    a.sky_ground(sky=("#7ab8e8", "#f4f0e8"), ground=("#c8b888", "#a08a5a"), horizon=0.45, hills="#a8b890")
    for row, (y, scale) in enumerate(((0.5, 0.3), (0.57, 0.45), (0.67, 0.65), (0.82, 0.95), (1.02, 1.35))):
        count = max(2, int(7 / scale))
        cy, r = a.h * y, 95 * scale
        centres = [(k + 0.5 + (row % 2) * 0.5) * a.w / count for k in range(count)]
        for cx in centres:
            a.add(f'<path d="M{n(cx - r * 1.1)},{n(cy)} Q{n(cx - r)},{n(cy - r * 0.75)} {n(cx)},{n(cy - r * 0.75)} '
                  f'Q{n(cx + r)},{n(cy - r * 0.75)} {n(cx + r * 1.1)},{n(cy)} Z" fill="#8a9a80" stroke="#6a7a60" stroke-width="1.5"/>')
        for cx in centres:
            for _ in range(int(34 * scale) + 8):
                ang = a.rng.uniform(-135, -45)
                sx = cx + a.rng.uniform(-r * 0.8, r * 0.8)
                lavender_spike(a, sx, cy - r * 0.45 + abs(sx - cx) * 0.3, r * 0.5, ang, "#7a5cb8", 12 * scale)


def lavender_spikes(a):
    a.bokeh(("#6a5a90", "#d8d0e8"), ("#b8a8e0", "#e8e0f0", "#8a9a80"))
    for x in range(80, 1080, 120):
        lavender_spike(a, x + a.rng.uniform(-20, 20), 800, 300, a.rng.uniform(-100, -80), "#7a50b8", 40)
    a.bee(620, 300, 2.2, -15)


def rosemary_shrub(a):
    a.sky_ground(ground=("#b8a878", "#8a7a50"))
    base = a.h * 0.86
    a.ground_shadow(a.w / 2, base, 360, 40)
    for _ in range(90):
        x0 = a.w / 2 + a.rng.uniform(-280, 280)
        ang = math.radians(-90 + (x0 - a.w / 2) / 6 + a.rng.uniform(-15, 15))
        length = a.rng.uniform(200, 380)
        x1, y1 = x0 + length * math.cos(ang), base + length * math.sin(ang)
        a.add(f'<path d="M{n(x0)},{n(base)} L{n(x1)},{n(y1)}" stroke="#6a5a40" stroke-width="3"/>')
        needles = " ".join(f"M{n(x0 + (x1 - x0) * t)},{n(base + (y1 - base) * t)} l{n(s * 16)},{n(-8)}"
                           for t in (i / 16 for i in range(2, 17)) for s in (1, -1))
        a.add(f'<path d="{needles}" stroke="#3f5f48" stroke-width="4" stroke-linecap="round"/>')
        if a.rng.random() < 0.5:
            a.add(f'<circle cx="{n(x1)}" cy="{n(y1)}" r="7" fill="#a8b8e8"/>')
    a.grass_tufts(a.h * 0.85, a.h, "#6a7040", 60)


def rosemary_flowers(a):
    a.bokeh(("#3a4a4a", "#b0c0c8"), ("#d0d8f0", "#90a8c0", "#f0f4f8"))
    a.stem([(-20, 600), (500, 420), (1100, 160)], 8, "#6a5a40")
    for i in range(40):
        t = i / 40
        x, y = -20 + 1120 * t, 600 - 440 * t + 20 * math.sin(t * 9)
        for s in (1, -1):
            a.leaf(x, y, 110, 18, -90 + s * 70 - 25, "#3f5a44" if s > 0 else "#c8d0c8", "lance", vein=False)
    for x, y in ((300, 420), (430, 370), (560, 300), (700, 250), (820, 200)):
        for s in (-1, 1):
            fx, fy = x + s * 40, y - 60
            a.add(f'<g transform="translate({fx},{fy}) rotate({s * 20})">'
                  f'<path d="M0,40 C-10,10 -30,-30 -10,-50 C10,-45 20,-20 10,20 Z" fill="#a8b8e8" stroke="#6a78b0" stroke-width="2"/>'
                  f'<path d="M0,40 C20,30 50,20 60,40 C40,60 20,55 0,40 Z" fill="#c0ccf0" stroke="#6a78b0" stroke-width="2"/>'
                  f'<path d="M-5,-30 q20,-30 40,-20" stroke="#7a6aa0" stroke-width="2" fill="none"/></g>')


def dittany_leaf_pair(a, x, y, size, angle):
    for s in (1, -1):
        a.leaf(x, y, size, size * 0.95, angle + s * 60, "#b8c0a8", "round", vein=False)
        a.add(f'<g transform="translate({n(x)},{n(y)}) rotate({n(angle + s * 60)})"><path d="M0,0 L{n(size * 0.8)},0" stroke="#e8ece0" '
              f'stroke-width="2" opacity="0.7"/></g>')


def dittany_head(a, x, y, size):
    for k in range(8):
        a.add(f'<ellipse cx="{n(x + a.rng.uniform(-size * 0.2, size * 0.2))}" cy="{n(y + k * size * 0.22)}" '
              f'rx="{n(size * (0.55 - k * 0.03))}" ry="{n(size * 0.3)}" fill="{shade("#d890a8", -0.05 * (k % 3))}" '
              f'stroke="#a05a78" stroke-width="1.5"/>')
    a.add(f'<path d="M{n(x)},{n(y + size * 1.7)} l-8,18 M{n(x)},{n(y + size * 1.7)} l8,18" stroke="#b04a88" stroke-width="4" '
          f'stroke-linecap="round"/>')


def dittany_plant(a):
    a.rock_bg()
    for _ in range(9):
        x0, y0 = a.rng.uniform(200, 880), a.rng.uniform(350, 600)
        ang = a.rng.uniform(-160, -20)
        x1, y1 = x0 + 260 * math.cos(math.radians(ang)), y0 + 200 * math.sin(math.radians(ang)) + 120
        a.stem([(x0, y0 + 200), (x0, y0), (x1, y1)], 5, "#8a6a6a")
        for t in (0.3, 0.5, 0.7, 0.9):
            dittany_leaf_pair(a, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 60, ang)
        dittany_head(a, x1, y1, 34)


def dittany_flowers(a):
    a.bokeh(("#6a6a60", "#d8d4c8"), ("#f0ece0", "#c8c0b0", "#e8b0c8"))
    a.stem([(0, 700), (300, 500), (600, 300)], 8, "#8a6a6a")
    for t in (0.2, 0.45, 0.7):
        dittany_leaf_pair(a, 600 * t, 700 - 400 * t, 150, -40)
    dittany_head(a, 620, 240, 110)
    a.stem([(900, 810), (850, 520), (820, 360)], 6, "#8a6a6a")
    dittany_leaf_pair(a, 860, 600, 110, -90)
    dittany_head(a, 820, 330, 60)


def oleander_flower(a, x, y, r, colour="#e87aa0"):
    a.five_petal(x, y, r, colour, "#f8d8e0", twist=1.2, stamens=False)
    a.add(f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(r * 0.14)}" fill="{shade(colour, -0.35)}"/>')
    for k in range(5):
        t = math.radians(k * 72 + 20)
        a.add(f'<path d="M{n(x)},{n(y)} l{n(r * 0.22 * math.cos(t))},{n(r * 0.22 * math.sin(t))}" stroke="#f8e0e8" stroke-width="3"/>')


def oleander_shrub(a):
    a.sky_ground(sky=("#7ab8e8", "#eef4f4"), ground=("#c0b080", "#9a8a58"), hills="#a8b890")
    base = a.h * 0.88
    a.ground_shadow(a.w / 2, base, 420, 40)
    for _ in range(40):
        x0 = a.w / 2 + a.rng.uniform(-200, 200)
        x1 = x0 + a.rng.uniform(-220, 220)
        y1 = a.rng.uniform(a.h * 0.15, a.h * 0.5)
        a.add(f'<path d="M{n(x0)},{n(base)} Q{n(x0)},{n((base + y1) / 2)} {n(x1)},{n(y1)}" stroke="#6a7a50" stroke-width="4" fill="none"/>')
        for k in range(3):  # leaves in whorls of three
            a.leaf(x1, y1 + 20, 110, 22, -90 + (k - 1) * 55 + a.rng.uniform(-10, 10), "#3f6a3a", "lance")
    for _ in range(40):
        x, y = a.w / 2 + a.rng.uniform(-380, 380), a.rng.uniform(a.h * 0.12, a.h * 0.5)
        oleander_flower(a, x, y, 26)
    a.grass_tufts(a.h * 0.85, a.h, "#6a7040", 60)


def oleander_flowers(a):
    a.bokeh(("#3a5a3a", "#e0c8d0"), ("#f8e0e8", "#a8c098", "#ffffff"))
    for k in range(3):
        a.leaf(540, 560, 420, 70, 200 + k * 70, "#3a6a3a", "lance")
    for x, y, r in ((400, 330, 130), (650, 300, 120), (540, 520, 110), (800, 520, 90), (260, 540, 80)):
        oleander_flower(a, x, y, r)


def cistus_shrub(a):
    a.sky_ground(sky=("#7ab8e8", "#eef4f4"), ground=("#c0b080", "#9a8a58"), hills="#a8b890")
    base = a.h * 0.88
    a.ground_shadow(a.w / 2, base, 420, 36)
    a.foliage(a.w / 2, a.h * 0.66, 420, 150, "#6a8058", 90, (22, 40), light=0.25)
    for _ in range(34):
        x, y = a.w / 2 + a.rng.uniform(-380, 380), a.h * 0.66 + a.rng.uniform(-130, 110)
        if ((x - a.w / 2) / 420) ** 2 + ((y - a.h * 0.66) / 150) ** 2 < 1:
            a.five_petal(x, y, 30, "#e28ab8", "#f2c230", crinkle=True)
    a.grass_tufts(a.h * 0.86, a.h, "#6a7040", 60)


def cistus_flower(a):
    a.bokeh(("#4a5a40", "#c8c8b0"), ("#f0e8d8", "#a8b090", "#f0c8d8"))
    for ang in (30, 150, 210, 330):
        a.leaf(540, 420, 380, 150, ang, "#6a8058", "oval")
    a.five_petal(540, 405, 330, "#e08ab8", "#f2c230", crinkle=True, veins="#c0609a")
    a.five_petal(120, 150, 110, "#e28ab8", "#f2c230", crinkle=True)


def rose_shrub(a, colour, double=True):
    a.sky_ground(ground=("#8fb060", "#5f8f3a"))
    base = a.h * 0.88
    a.ground_shadow(a.w / 2, base, 400, 36)
    a.foliage(a.w / 2, a.h * 0.58, 400, 220, "#4f7a40", 100, (22, 38), light=0.25)
    for _ in range(26):
        x, y = a.w / 2 + a.rng.uniform(-360, 360), a.h * 0.58 + a.rng.uniform(-200, 180)
        if ((x - a.w / 2) / 390) ** 2 + ((y - a.h * 0.58) / 210) ** 2 < 1:
            if double:
                a.rose_bloom(x, y, 30, colour)
            else:
                a.five_petal(x, y, 34, colour, "#f2c230")
    a.grass_tufts(a.h * 0.86, a.h, "#4f7f30", 100)


def rose_leaflets(a, x, y, angle, size=70):
    """A rose leaf: leaflets in pairs with a terminal one, finely toothed."""
    t = math.radians(angle)
    a.add(f'<path d="M{n(x)},{n(y)} l{n(size * 2.2 * math.cos(t))},{n(size * 2.2 * math.sin(t))}" stroke="#5a7a3a" stroke-width="3"/>')
    for k in (0.5, 1.2):
        px, py = x + size * k * math.cos(t), y + size * k * math.sin(t)
        for s in (1, -1):
            a.leaf(px, py, size, size * 0.6, angle + s * 65, "#4f7a3a", "oval")
    a.leaf(x + size * 1.9 * math.cos(t), y + size * 1.9 * math.sin(t), size, size * 0.6, angle, "#4f7a3a", "oval")


def damask_shrub(a):
    rose_shrub(a, "#e06a8c")


def damask_flower(a):
    a.bokeh(("#3a4a30", "#d0a8b0"), ("#f8d8e0", "#a8c090", "#ffffff"))
    for ang in (150, 30, 200, 330):
        rose_leaflets(a, 540, 470, ang)
    a.rose_bloom(540, 400, 260, "#e06a8c")
    a.rose_bloom(150, 140, 80, "#e88aa6")


def dog_rose_flower(a):
    a.bokeh(("#2f4a2a", "#b8d09a"))
    for ang in (140, 20, 250):
        rose_leaflets(a, 540, 420, ang, 90)
    a.five_petal(540, 400, 300, "#f4c4d0", "#f2c230", turn=-90, veins="#f8e8ec")
    a.five_petal(200, 680, 140, "#f0b0c4", "#f2c230")
    a.five_petal(900, 160, 120, "#f8d8e0", "#f2c230")


def dog_rose_hips(a):
    a.bokeh(("#4a3a2a", "#d8c0a0"), ("#f0d8b0", "#c8a070", "#ffffff"))
    a.stem([(-20, 300), (500, 240), (1100, 320)], 8, "#7a4a3a")
    for x in range(60, 1080, 90):  # hooked prickles
        a.add(f'<path d="M{x},{n(270 + 20 * math.sin(x / 100))} q6,-16 16,-20 q-4,10 -2,20 Z" fill="#8a5a4a"/>')
    for bx, by in ((260, 470), (340, 520), (560, 450), (640, 540), (820, 470)):
        a.add(f'<line x1="{bx}" y1="{by - 60}" x2="{bx + 10}" y2="{by - 200}" stroke="#6a4a2a" stroke-width="3"/>')
        a.add(f'<ellipse cx="{bx}" cy="{by}" rx="42" ry="62" fill="{a.svg.radial([(0, "#ff8a6a"), (0.6, "#d8201a"), (1, "#8a100a")], 0.35, 0.3, 0.7)}"/>')
        a.add(f'<path d="M{bx - 20},{by - 58} l8,-16 l6,14 l6,-14 l6,14 l6,-16" stroke="#4a2a1a" stroke-width="3" fill="none"/>')
    for x, ang in ((150, 100), (450, 80), (720, 110), (960, 70)):
        rose_leaflets(a, x, 260, ang, 50)


def peony_bloom(a, x, y, r, colour="#c8203f"):
    for ring in range(4):
        rr = r * (1 - ring * 0.22)
        for i in range(8 - ring):
            t = math.tau * i / (8 - ring) + ring
            px, py = x + rr * 0.45 * math.cos(t), y + rr * 0.45 * math.sin(t)
            a.add(f'<path d="{blob(a.rng, px, py, rr * 0.55, 10, 0.18)}" fill="{shade(colour, -0.2 + ring * 0.08)}" '
                  f'stroke="{shade(colour, -0.4)}" stroke-width="1.5"/>')
    a.radial_flower(x, y, r * 0.28, 30, "#f2c230", "#d8a020", "point", 0.3, centre_r=0.4)


def peony_leaf(a, x, y, size, angle):
    """Deeply divided: three leaflets, each cut again."""
    for s in (-40, 0, 40):
        for k in (-18, 0, 18):
            a.leaf(x, y, size * (0.8 if k else 1), size * 0.28, angle + s + k, "#4a7a44", "lance")


def peony_plant(a):
    a.sky_ground(ground=("#8fb060", "#5f8f3a"))
    base = a.h * 0.9
    a.ground_shadow(a.w / 2, base, 380, 34)
    for k in range(16):
        x = a.w / 2 + (k - 7.5) * 48
        peony_leaf(a, x, base - 60 - a.rng.uniform(0, 120), 130, -90 + (k - 7.5) * 8)
    for x, y in ((380, 330), (560, 280), (720, 360), (480, 460), (660, 480)):
        a.stem([(a.w / 2, base - 40), (x, y)], 4, "#5a7a3a")
        peony_bloom(a, x, y, 70)
    a.grass_tufts(a.h * 0.88, a.h, "#4f7f30", 60)


def peony_flower(a):
    a.bokeh(("#2f3f2a", "#a8b890"))
    peony_leaf(a, 540, 760, 300, -90)
    peony_bloom(a, 540, 380, 300)
    a.add(f'<circle cx="880" cy="150" r="46" fill="#b8203a" stroke="#6a1020" stroke-width="2"/>')  # a bud


def iris_flower(a, x, y, s, standard="#7a62c8", fall="#5a40a8", beard="#f2b030"):
    """Three falls hanging down with their beards, three standards upright."""
    for ang in (30, 150, 90):
        t = math.radians(ang)
        a.add(f'<g transform="translate({n(x)},{n(y)}) rotate({ang - 90})"><path d="M0,0 C{n(-s * 0.5)},{n(s * 0.2)} {n(-s * 0.6)},{n(s * 1.1)} 0,{n(s * 1.2)} '
              f'C{n(s * 0.6)},{n(s * 1.1)} {n(s * 0.5)},{n(s * 0.2)} 0,0 Z" fill="{fall}" stroke="{shade(fall, -0.35)}" stroke-width="2"/>'
              f'<path d="M0,{n(s * 0.1)} L0,{n(s * 0.55)}" stroke="{beard}" stroke-width="{n(s * 0.09)}" stroke-linecap="round" '
              f'stroke-dasharray="2 3"/>'
              + "".join(f'<path d="M0,{n(s * 0.2)} Q{n(k * s * 0.1)},{n(s * 0.6)} {n(k * s * 0.25)},{n(s * 1.0)}" stroke="{shade(fall, 0.3)}" '
                        f'stroke-width="1.5" fill="none"/>' for k in (-1, 0, 1)) + "</g>")
    for ang in (-130, -50, -90):
        a.add(f'<g transform="translate({n(x)},{n(y - s * 0.1)}) rotate({ang + 90})"><path d="M0,0 C{n(-s * 0.45)},{n(-s * 0.2)} {n(-s * 0.5)},{n(-s * 0.9)} 0,{n(-s * 1.0)} '
              f'C{n(s * 0.5)},{n(-s * 0.9)} {n(s * 0.45)},{n(-s * 0.2)} 0,0 Z" fill="{standard}" stroke="{shade(standard, -0.35)}" stroke-width="2" opacity="0.95"/></g>')


def sword_leaves(a, x, base, count, height, colour="#5a8a5a", spread=30):
    for k in range(count):
        ang = -90 + (k - (count - 1) / 2) * spread / max(1, count - 1)
        a.leaf(x + (k - count / 2) * 8, base, height * a.rng.uniform(0.8, 1.05), 36, ang, colour, "strap", vein=False)


def iris_clump(a):
    a.sky_ground(ground=("#a89a70", "#7a6a48"))
    base = a.h * 0.9
    for cx in (220, 540, 860):
        sword_leaves(a, cx, base, 9, 380, "#5a8a78", 50)
        for dx, top in ((-40, 0.28), (30, 0.22), (90, 0.34)):
            a.stem([(cx + dx / 2, base), (cx + dx, a.h * top)], 5, "#5a8a60")
            iris_flower(a, cx + dx, a.h * top, 60)
    a.grass_tufts(a.h * 0.88, a.h, "#6a6a40", 40)


def iris_closeup(a):
    a.bokeh(("#3a4a6a", "#c8c8e0"), ("#e0e0f8", "#9090c0", "#ffffff"))
    sword_leaves(a, 160, 860, 5, 700, "#5a8a78", 30)
    a.stem([(540, 810), (540, 520)], 12, "#5a8a60")
    iris_flower(a, 540, 400, 250)


def sunflower_head(a, x, y, r, rays=34):
    for layer in range(2):
        for i in range(rays):
            ang = 360 * i / rays + layer * 180 / rays
            a.petal(x, y, r * (1.0 - layer * 0.1), r * 0.2, ang, "#f6c21c" if layer else "#f0b010", "point")
    a.add(f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(r * 0.56)}" fill="#5a3a1a"/>')
    golden = math.pi * (3 - math.sqrt(5))
    seeds = []
    count = int(600 * (r / 300) ** 2) + 60
    for i in range(count):
        d = r * 0.54 * math.sqrt(i / count)
        t = i * golden
        seeds.append(f'<circle cx="{n(x + d * math.cos(t))}" cy="{n(y + d * math.sin(t))}" r="{n(max(1.2, r * 0.014))}" '
                     f'fill="{"#8a5a20" if i % 3 else "#3a240f"}"/>')
    a.add("".join(seeds))


def sunflower_plants(a):
    a.sky_ground(sky=("#5fa8e8", "#e8f4fa"), horizon=0.72)
    for k, (x, h, r) in enumerate(((160, 0.25, 70), (400, 0.16, 85), (660, 0.22, 75), (900, 0.14, 90), (1020, 0.35, 55))):
        a.stem([(x, a.h), (x + 10, a.h * 0.6), (x, a.h * h + r)], 12, "#5a8a30")
        for t in (0.5, 0.65, 0.8):
            for s in (1, -1):
                a.leaf(x, a.h * (h + (1 - h) * t), 120, 100, -90 + s * 70, "#4f8a30", "heart")
        sunflower_head(a, x, a.h * h, r)


def sunflower_closeup(a):
    a.sky_ground(sky=("#4f98e0", "#d8ecf8"), horizon=0.92, hills=None, far_trees=False)
    sunflower_head(a, 540, 410, 330)
    a.bee(640, 330, 1.4, 20)


def tulip_flower(a, x, y, s, colour="#e0302a"):
    a.add(f'<path d="M{n(x - s * 0.55)},{n(y - s * 0.6)} C{n(x - s * 0.7)},{n(y + s * 0.4)} {n(x - s * 0.2)},{n(y + s * 0.6)} {n(x)},{n(y + s * 0.6)} '
          f'C{n(x + s * 0.2)},{n(y + s * 0.6)} {n(x + s * 0.7)},{n(y + s * 0.4)} {n(x + s * 0.55)},{n(y - s * 0.6)} '
          f'L{n(x + s * 0.25)},{n(y - s * 0.2)} L{n(x)},{n(y - s * 0.75)} L{n(x - s * 0.25)},{n(y - s * 0.2)} Z" '
          f'fill="{shade(colour, -0.15)}" stroke="{shade(colour, -0.4)}" stroke-width="2"/>')
    for dx in (-0.3, 0.3):
        a.add(f'<path d="M{n(x + dx * s)},{n(y + s * 0.55)} C{n(x + dx * s - s * 0.45)},{n(y + s * 0.2)} {n(x + dx * s - s * 0.3)},{n(y - s * 0.55)} '
              f'{n(x + dx * s)},{n(y - s * 0.7)} C{n(x + dx * s + s * 0.3)},{n(y - s * 0.55)} {n(x + dx * s + s * 0.45)},{n(y + s * 0.2)} '
              f'{n(x + dx * s)},{n(y + s * 0.55)} Z" fill="{a.svg.linear([(0, shade(colour, 0.2)), (1, shade(colour, -0.1))], 0, 0, 1, 1)}" '
              f'stroke="{shade(colour, -0.4)}" stroke-width="2"/>')


def tulip_bed(a):
    a.sky_ground(ground=("#7a5a3a", "#5a3f28"), horizon=0.4)
    colours = ["#e0302a", "#f2c230", "#e86aa0", "#ffffff", "#8a2a8a"]
    for row, (y, s) in enumerate(((0.46, 16), (0.54, 24), (0.65, 34), (0.8, 50), (0.98, 70))):
        step = s * 2.4
        for k in range(int(a.w / step) + 1):
            x = k * step + (row % 2) * step / 2
            c = colours[(k // 3 + row) % len(colours)]
            a.leaf(x, a.h * y + s * 2.5, s * 2.5, s * 0.8, -110, "#5a8a50", "lance", vein=False)
            a.stem([(x, a.h * y + s * 2.5), (x, a.h * y)], max(2, s * 0.12), "#5a8a50")
            tulip_flower(a, x, a.h * y - s * 0.4, s, c)


def tulip_closeup(a):
    a.bokeh(("#3a5a2a", "#e8d0a0"), ("#f8e0a0", "#e86a5a", "#ffffff"))
    a.leaf(520, 810, 600, 170, -120, "#5a8a50", "lance")
    a.leaf(560, 810, 560, 150, -60, "#6a9a58", "lance")
    a.stem([(540, 810), (540, 450)], 16, "#5a8a50")
    tulip_flower(a, 540, 300, 230, "#e0302a")


def lotus_leaf(a, x, y, r, squash=0.35, colour="#6fa84a"):
    a.add(f'<ellipse cx="{n(x)}" cy="{n(y)}" rx="{n(r)}" ry="{n(r * squash)}" fill="{a.svg.radial([(0, shade(colour, 0.25)), (1, shade(colour, -0.2))])}" '
          f'stroke="{shade(colour, -0.4)}" stroke-width="2"/>')
    veins = " ".join(f"M{n(x)},{n(y)} L{n(x + r * 0.95 * math.cos(t))},{n(y + r * squash * 0.95 * math.sin(t))}"
                     for t in (math.tau * i / 18 for i in range(18)))
    a.add(f'<path d="{veins}" stroke="{shade(colour, 0.35)}" stroke-width="1.5" opacity="0.7"/>')


def lotus_flower(a, x, y, s):
    for k, ang in enumerate((-150, -30, -120, -60, -90)):
        a.petal(x, y, s, s * 0.55, ang, "#f08fb0" if k < 2 else "#f4a8c4", "point", edge="#c05a80")
    a.add(f'<path d="M{n(x - s * 0.22)},{n(y - s * 0.4)} h{n(s * 0.44)} l{n(-s * 0.06)},{n(s * 0.22)} h{n(-s * 0.32)} Z" fill="#e8d84a" stroke="#a89a2a" stroke-width="2"/>')
    for k, ang in enumerate((-165, -15)):
        a.petal(x, y + 4, s * 0.95, s * 0.6, ang, "#f8c0d4", "point", edge="#c05a80")


def lotus_pond(a):
    a.water_bg("#6aa0b8", "#3a6a80", horizon=0.3)
    for _ in range(12):
        x, y = a.rng.uniform(0, a.w), a.rng.uniform(a.h * 0.38, a.h * 0.6)
        a.stem([(x, a.h * 0.65), (x + a.rng.uniform(-20, 20), y)], 4, "#6a8a40")
        lotus_leaf(a, x, y, a.rng.uniform(50, 90), 0.3)
    for x, y, s in ((300, 300, 80), (560, 230, 100), (800, 320, 70)):
        a.stem([(x, a.h * 0.8), (x + 10, y)], 6, "#6a8a40")
        lotus_flower(a, x, y, s)
    for _ in range(6):
        x, y = a.rng.uniform(0, a.w), a.rng.uniform(a.h * 0.62, a.h * 0.92)
        a.stem([(x, a.h), (x + a.rng.uniform(-20, 20), y)], 6, "#6a8a40")
        lotus_leaf(a, x, y, a.rng.uniform(110, 160), 0.33)


def lotus_closeup(a):
    a.bokeh(("#2a4a4a", "#a8c8c0"), ("#d0f0e8", "#80b0a0", "#f8d0e0"))
    lotus_leaf(a, 260, 640, 260, 0.35)
    a.stem([(540, 810), (540, 420)], 12, "#6a8a40")
    lotus_flower(a, 540, 400, 300)
    a.stem([(880, 810), (860, 340)], 9, "#7a8a40")
    a.add('<path d="M790,330 L930,330 L900,230 L820,230 Z" fill="#8aa050" stroke="#4a5a28" stroke-width="3"/>'
          '<ellipse cx="860" cy="232" rx="42" ry="12" fill="#a8b860" stroke="#4a5a28" stroke-width="3"/>'
          + "".join(f'<circle cx="{860 + dx}" cy="{232 + dy}" r="5" fill="#4a5a28"/>'
                    for dx, dy in ((-24, 0), (-8, -4), (8, 4), (24, -2), (0, 6), (-16, 5), (16, -5))))


def lily_pad(a, x, y, r, squash=0.38, colour="#4f8a3a", notch=None):
    notch = a.rng.uniform(0, 360) if notch is None else notch
    t0, t1 = math.radians(notch - 10), math.radians(notch + 10)
    a.add(f'<path d="M{n(x)},{n(y)} L{n(x + r * math.cos(t0))},{n(y + r * squash * math.sin(t0))} '
          f'A{n(r)},{n(r * squash)} 0 1 0 {n(x + r * math.cos(t1))},{n(y + r * squash * math.sin(t1))} Z" '
          f'fill="{a.svg.radial([(0, shade(colour, 0.2)), (1, shade(colour, -0.2))])}" stroke="{shade(colour, -0.45)}" stroke-width="2"/>')


def water_lily_flower(a, x, y, s, colour="#fbfbf6"):
    for layer in range(3):
        for i in range(8):
            ang = -180 + 180 * i / 7 + layer * 11
            length = s * (1 - layer * 0.2)
            a.petal(x, y, length, s * 0.3, ang if layer else ang, shade(colour, -0.04 * (2 - layer)), "point", edge="#c8c8b8")
    a.add(f'<ellipse cx="{n(x)}" cy="{n(y - s * 0.08)}" rx="{n(s * 0.22)}" ry="{n(s * 0.1)}" fill="#f2c230" stroke="#b88a10" stroke-width="2"/>')
    for i in range(4):
        a.petal(x, y, s * 0.9, s * 0.3, 180 + 25 + i * 43, "#f0f0e6", "point", edge="#c8c8b8")


def lily_pads(a):
    a.water_bg("#4a7a70", "#1f4a48")
    for _ in range(22):
        x, y = a.rng.uniform(-40, a.w + 40), a.rng.uniform(40, a.h)
        lily_pad(a, x, y, 40 + 90 * y / a.h, 0.42, shade("#4f8a3a", a.rng.uniform(-0.1, 0.1)))
    for x, y, s in ((330, 400, 70), (720, 560, 95), (880, 250, 55)):
        water_lily_flower(a, x, y, s)


def water_lily_closeup(a):
    a.water_bg("#3a6a68", "#1a3a40")
    lily_pad(a, 300, 620, 320, 0.35)
    lily_pad(a, 880, 700, 260, 0.35)
    water_lily_flower(a, 540, 430, 280)


def papyrus_umbel(a, x, y, r):
    rays = []
    for i in range(60):
        t = math.radians(-180 + 180 * i / 59 + a.rng.uniform(-3, 3))
        length = r * a.rng.uniform(0.75, 1.0)
        ex, ey = x + length * math.cos(t), y + length * math.sin(t) * 0.75 + r * 0.25 * (math.cos(t) ** 2)
        rays.append(f"M{n(x)},{n(y)} Q{n((x + ex) / 2)},{n(min(y, ey) - r * 0.1)} {n(ex)},{n(ey)}")
    a.add(f'<path d="{" ".join(rays)}" stroke="#6a9a3a" stroke-width="2.2" fill="none"/>')
    a.add(f'<path d="{" ".join(rays[::3])}" stroke="#b8d078" stroke-width="1.5" fill="none"/>')
    a.add(f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(r * 0.06)}" fill="#8a7a3a"/>')


def papyrus_stand(a):
    a.water_bg("#6aa0b8", "#3a6a80", horizon=0.62)
    for _ in range(16):
        x = a.rng.uniform(60, a.w - 60)
        top = a.rng.uniform(a.h * 0.12, a.h * 0.4)
        a.stem([(x, a.h * 0.82), (x + a.rng.uniform(-30, 30), top)], 5, "#5a8a3a")
        papyrus_umbel(a, x, top, a.rng.uniform(70, 110))
    a.add(f'<rect y="{n(a.h * 0.8)}" width="{a.w}" height="{n(a.h * 0.2)}" fill="#2f5a6a" opacity="0.6"/>')


def papyrus_umbels(a):
    a.sky_ground(horizon=0.95, hills=None, far_trees=False)
    for x, y, r in ((320, 380, 260), (760, 300, 220)):
        a.stem([(x, a.h), (x, y)], 12, "#5a8a3a")
        papyrus_umbel(a, x, y, r)


def yellow_flag_clump(a):
    a.water_bg("#6a9ab0", "#3a6a78", horizon=0.55)
    sword_leaves(a, 540, a.h * 0.92, 16, 560, "#5a8a4a", 44)
    for x, y in ((420, 250), (560, 190), (680, 280), (480, 360)):
        a.stem([(540, a.h * 0.9), (x, y)], 5, "#5a8a4a")
        iris_flower(a, x, y, 55, "#f2d030", "#f0c020", "#c08a10")


def yellow_flag_flower(a):
    a.bokeh(("#2f4a2a", "#c8d890"), ("#f0f0a0", "#80a860", "#ffffff"))
    sword_leaves(a, 180, 860, 4, 700, "#5a8a4a", 20)
    a.stem([(540, 810), (540, 520)], 12, "#5a8a4a")
    iris_flower(a, 540, 380, 250, "#f4d63a", "#f2c51c", "#a0701a")
    # the brown veins on the falls
    for ang in (30, 150, 90):
        a.add(f'<g transform="translate(540,380) rotate({ang - 90})">' + "".join(
            f'<path d="M0,60 Q{k * 20},150 {k * 50},250" stroke="#8a5a1a" stroke-width="2.5" fill="none"/>' for k in (-1, 0, 1)) + "</g>")


def willow_tree(a):
    a.water_bg("#7aaac0", "#3a6a80", horizon=0.6)
    base = a.h * 0.66
    a.trunk(a.w / 2 - 60, base, a.h * 0.3, 50, "#5a4a3a", 30, [(-150, 220, 0.6), (-30, 240, 0.7), (-100, 140, 0.9)])
    a.foliage(a.w / 2 - 30, a.h * 0.25, 300, 120, "#a0b858", 40, (30, 50), light=0.3)
    strands = []
    for _ in range(240):
        x = a.w / 2 - 30 + a.rng.uniform(-330, 330)
        y0 = a.h * 0.2 + a.rng.uniform(-60, 60) + abs(x - a.w / 2) * 0.15
        y1 = a.rng.uniform(a.h * 0.6, a.h * 0.78)
        strands.append(f"M{n(x)},{n(y0)} Q{n(x + a.rng.uniform(-20, 20))},{n((y0 + y1) / 2)} {n(x + a.rng.uniform(-10, 10))},{n(y1)}")
    a.add(f'<path d="{" ".join(strands)}" stroke="#8aa84a" stroke-width="5" fill="none" stroke-dasharray="9 3"/>')
    a.add(f'<path d="{" ".join(strands[::2])}" stroke="#c8d878" stroke-width="2.5" fill="none" stroke-dasharray="6 6"/>')
    a.add(f'<path d="{" ".join(strands[::7])}" stroke="#8aa84a" stroke-width="4" fill="none" opacity="0.25" '
          f'transform="translate(0,{n(a.h * 1.32)}) scale(1,-0.42)"/>')


def willow_leaves(a):
    a.bokeh(("#5a7a5a", "#d8e4c0"), ("#f0f4e0", "#a8c088", "#ffffff"))
    for k in range(7):
        x0 = 80 + k * 150
        a.stem([(x0, -10), (x0 + 20, 400), (x0 - 10, 820)], 3, "#8a7a3a")
        for t in range(14):
            y = 20 + t * 56
            for s in (1, -1):
                a.leaf(x0 + 10 * math.sin(t), y, 120, 18, 90 + s * 35, "#8aa848" if s > 0 else "#b8c878", "lance", vein=False)
        if k % 2:
            a.add(f'<rect x="{x0 - 8}" y="300" width="16" height="70" rx="8" fill="#d8d080" stroke="#a09a40" stroke-width="2"/>')


def bulrush_spike(a, x, y, s):
    a.add(f'<rect x="{n(x - s * 0.16)}" y="{n(y)}" width="{n(s * 0.32)}" height="{n(s * 1.4)}" rx="{n(s * 0.16)}" '
          f'fill="{a.svg.linear([(0, "#8a5a34"), (0.4, "#5a3a22"), (1, "#3a2414")], 0, 0, 1, 0)}" stroke="#2a1a0f" stroke-width="1.5"/>')
    a.add(f'<path d="M{n(x)},{n(y)} L{n(x)},{n(y - s * 0.9)}" stroke="#8a7a50" stroke-width="{n(max(2, s * 0.06))}"/>')


def bulrush_reeds(a):
    a.water_bg("#7aaac0", "#3a6a80", horizon=0.6)
    for _ in range(50):
        x = a.rng.uniform(0, a.w)
        a.leaf(x, a.h * 0.84, a.rng.uniform(300, 520), 20, -90 + a.rng.uniform(-12, 12), "#6a8a40", "strap", vein=False)
    for _ in range(14):
        x, top = a.rng.uniform(40, a.w - 40), a.rng.uniform(a.h * 0.12, a.h * 0.35)
        a.stem([(x, a.h * 0.84), (x, top + 60)], 4, "#6a8a40")
        bulrush_spike(a, x, top, 70)


def bulrush_spikes(a):
    a.sky_ground(sky=("#a8c8e0", "#f0f4f0"), horizon=0.9, hills=None, far_trees=False)
    for x in (300, 560, 780):
        a.stem([(x, a.h), (x, 300)], 8, "#6a8a40")
        bulrush_spike(a, x, 170 + (x % 7) * 10, 240)
    bulrush_spike(a, 940, 420, 140)
    for _ in range(20):  # seed fluff bursting from an old spike
        x, y = 940 + a.rng.uniform(-80, 120), 360 + a.rng.uniform(-140, 60)
        a.add(f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(a.rng.uniform(6, 14))}" fill="#f8f4ec" opacity="0.85"/>')


def strelitzia_flower(a, x, y, s, angle=0):
    t = f'translate({n(x)},{n(y)}) rotate({angle}) scale({s / 100})'
    a.add(f'<g transform="{t}">'
          '<path d="M-120,0 C-60,-18 40,-22 120,-4 C60,14 -40,22 -120,0 Z" fill="#3f7a4a" stroke="#1f4a2a" stroke-width="3"/>'
          '<path d="M-120,0 C-40,4 40,6 120,-4" stroke="#8a3a6a" stroke-width="6" fill="none"/>'
          '<path d="M-40,-10 C-60,-90 -40,-150 -20,-170 C-10,-120 -20,-60 -10,-12 Z" fill="#f28a1f" stroke="#b05a10" stroke-width="2"/>'
          '<path d="M-10,-12 C-10,-100 20,-160 50,-180 C40,-120 20,-60 15,-12 Z" fill="#f6a02a" stroke="#b05a10" stroke-width="2"/>'
          '<path d="M20,-10 C40,-80 80,-130 110,-140 C90,-90 60,-40 40,-8 Z" fill="#f28a1f" stroke="#b05a10" stroke-width="2"/>'
          '<path d="M0,-12 C10,-70 30,-110 55,-130 C45,-80 30,-40 18,-10 Z" fill="#2a4ab8" stroke="#1a2a78" stroke-width="2"/>'
          '</g>')


def strelitzia_plant(a):
    a.glasshouse_bg()
    base = a.h * 0.95
    for k in range(9):
        ang = -90 + (k - 4) * 15
        t = math.radians(ang)
        length = a.rng.uniform(420, 560)
        ex, ey = a.w / 2 + length * math.cos(t), base + length * math.sin(t)
        a.stem([(a.w / 2, base), (ex, ey)], 7, "#4a7a4a")
        a.leaf(ex, ey, 200, 100, ang, "#3f7a50", "oval")
    for x, y, ang in ((380, 300, -10), (680, 260, 15)):
        a.stem([(a.w / 2, base), (x + 20, y + 10)], 8, "#4a7a5a")
        strelitzia_flower(a, x, y, 110, ang)


def strelitzia_closeup(a):
    a.bokeh(("#1f3f2a", "#7fa880"))
    a.stem([(300, 810), (320, 480)], 20, "#4a7a5a")
    strelitzia_flower(a, 500, 430, 360, -8)


def monstera_leaf(a, x, y, s, angle, colour="#2f6a34"):
    """A mature, heart-shaped leaf cut by slits from the edge and pierced by holes."""
    mid = a.svg.new_id("m")
    slits = []
    for side in (-1, 1):
        for k in range(6):
            t = 0.18 + k * 0.13
            slits.append(f'<path d="M{n(s * t)},{n(side * s * 0.06)} L{n(s * (t + 0.12))},{n(side * s * 0.6)} '
                         f'L{n(s * (t + 0.17))},{n(side * s * 0.6)} L{n(s * (t + 0.04))},{n(side * s * 0.08)} Z" fill="black"/>')
            if k in (1, 3):
                slits.append(f'<ellipse cx="{n(s * (t + 0.06))}" cy="{n(side * s * 0.22)}" rx="{n(s * 0.035)}" ry="{n(s * 0.05)}" fill="black"/>')
    a.svg.defs.append(f'<mask id="{mid}" maskUnits="userSpaceOnUse" x="{n(-s)}" y="{n(-s)}" width="{n(3 * s)}" height="{n(3 * s)}">'
                      f'<rect x="{n(-s)}" y="{n(-s)}" width="{n(3 * s)}" height="{n(3 * s)}" fill="white"/>{"".join(slits)}</mask>')
    shape = (f"M0,0 C{n(-s * 0.15)},{n(-s * 0.5)} {n(s * 0.55)},{n(-s * 0.75)} {n(s * 1.0)},0 "
             f"C{n(s * 0.55)},{n(s * 0.75)} {n(-s * 0.15)},{n(s * 0.5)} 0,0 Z")
    a.add(f'<g transform="translate({n(x)},{n(y)}) rotate({n(angle)})"><g mask="url(#{mid})">'
          f'<path d="{shape}" fill="{a.svg.linear([(0, shade(colour, 0.2)), (1, shade(colour, -0.15))], 0, 0, 1, 1)}" '
          f'stroke="{shade(colour, -0.4)}" stroke-width="3"/></g><path d="M0,0 L{n(s * 0.95)},0" stroke="{shade(colour, 0.3)}" stroke-width="4"/></g>')


def monstera_plant(a):
    a.glasshouse_bg()
    a.add('<rect x="470" y="0" width="120" height="810" fill="#6a5a48"/><rect x="470" y="0" width="40" height="810" fill="#8a7a66" opacity="0.6"/>')
    for y in range(120, 800, 110):  # aerial roots hugging the trunk
        a.add(f'<path d="M530,{y} q-40,40 -60,140" stroke="#8a6a4a" stroke-width="5" fill="none"/>')
    for x, y, s, ang in ((520, 200, 260, -160), (540, 330, 280, -20), (520, 500, 300, 170), (560, 620, 260, 10),
                         (520, 720, 220, 150)):
        monstera_leaf(a, x, y, s, ang)


def monstera_closeup(a):
    a.bokeh(("#1a3a22", "#6a9a6a"))
    monstera_leaf(a, 120, 420, 900, -5, "#2f6a34")


def orchid_flower(a, x, y, s):
    for ang in (-90, 145, 35):  # sepals
        a.petal(x, y, s * 0.95, s * 0.45, ang, "#f8f6fa", "round", edge="#c8c0d0")
    for ang in (-10, 190):  # broad petals
        a.petal(x, y, s, s * 0.95, ang, "#ffffff", "round", edge="#c8c0d0")
    a.add(f'<path d="M{n(x - s * 0.18)},{n(y + s * 0.05)} C{n(x - s * 0.3)},{n(y + s * 0.4)} {n(x + s * 0.3)},{n(y + s * 0.4)} '
          f'{n(x + s * 0.18)},{n(y + s * 0.05)} Z" fill="#f2d040" stroke="#b87a2a" stroke-width="2"/>'
          f'<path d="M{n(x - s * 0.1)},{n(y + s * 0.35)} l{n(-s * 0.08)},{n(s * 0.18)} M{n(x + s * 0.1)},{n(y + s * 0.35)} '
          f'l{n(s * 0.08)},{n(s * 0.18)}" stroke="#e8c040" stroke-width="{n(s * 0.03)}" stroke-linecap="round"/>'
          f'<circle cx="{n(x)}" cy="{n(y - s * 0.02)}" r="{n(s * 0.09)}" fill="#f8f0f0" stroke="#c8a0a0" stroke-width="1.5"/>')


def orchid_plant(a):
    a.glasshouse_bg()
    a.add('<path d="M300,810 L330,660 L750,660 L780,810 Z" fill="#b8b0a8" stroke="#7a7068" stroke-width="3"/>')
    for ang in (-170, -10, 175, 5):
        a.leaf(540, 660, 260, 110, ang, "#2f5a34", "oval")
    for k in range(5):  # silvery roots
        a.add(f'<path d="M540,660 q{-60 + k * 30},-30 {-120 + k * 60},-10" stroke="#c8d0c0" stroke-width="8" fill="none" stroke-linecap="round"/>')
    a.add('<path d="M560,650 C600,400 700,200 900,160" stroke="#5a6a4a" stroke-width="6" fill="none"/>')
    for k, (x, y) in enumerate(((640, 330), (720, 240), (820, 190), (910, 200))):
        orchid_flower(a, x, y + 30, 70 - k * 6)


def orchid_closeup(a):
    a.bokeh(("#2a2a3a", "#a8a0b8"), ("#e0d8f0", "#8a80a0", "#ffffff"))
    orchid_flower(a, 560, 400, 340)


def banana_leaf(a, x, y, length, angle, colour="#5fa03a"):
    t = math.radians(angle)
    ex, ey = x + length * math.cos(t), y + length * math.sin(t)
    w = length * 0.2
    nx, ny = -math.sin(t), math.cos(t)
    left = [(x + (ex - x) * f + nx * w * math.sin(math.pi * f) * (1 + 0.08 * math.sin(f * 40)),
             y + (ey - y) * f + ny * w * math.sin(math.pi * f) * (1 + 0.08 * math.sin(f * 40))) for f in
            (i / 20 for i in range(21))]
    right = [(x + (ex - x) * f - nx * w * math.sin(math.pi * f) * 1.0,
              y + (ey - y) * f - ny * w * math.sin(math.pi * f)) for f in (i / 20 for i in range(20, -1, -1))]
    a.add(f'<polygon points="{pts(left + right)}" fill="{colour}" stroke="{shade(colour, -0.35)}" stroke-width="2"/>')
    tears = " ".join(f"M{n(x + (ex - x) * f)},{n(y + (ey - y) * f)} l{n(nx * w * 0.9 * math.sin(math.pi * f))},{n(ny * w * 0.9 * math.sin(math.pi * f))}"
                     for f in (0.2, 0.33, 0.47, 0.6, 0.72))
    a.add(f'<path d="{tears}" stroke="#d8e8c0" stroke-width="3"/>')
    a.add(f'<path d="M{n(x)},{n(y)} L{n(ex)},{n(ey)}" stroke="#c8d890" stroke-width="5"/>')


def banana_bunch(a, x, y, s):
    """Hands of curved green fingers turned up round the hanging stalk, the purple male bud below."""
    a.add(f'<path d="M{n(x)},{n(y - s * 0.3)} L{n(x)},{n(y + s * 1.7)}" stroke="#6a7a3a" stroke-width="{n(s * 0.06)}"/>')
    for row in range(5):
        hy = y + row * s * 0.3
        for k in (-3, 3, -2, 2, -1, 1, 0):
            side = 1 if k >= 0 else -1
            bx = x + k * s * 0.07
            tip = (bx + side * s * (0.06 + abs(k) * 0.05), hy - s * 0.34)
            mid = (bx + side * s * (0.1 + abs(k) * 0.05), hy - s * 0.12)
            d = f"M{n(bx)},{n(hy)} Q{n(mid[0])},{n(mid[1])} {n(tip[0])},{n(tip[1])}"
            green = shade("#9ab840", 0.08 * (row % 2) - 0.06 * abs(k))
            a.add(f'<path d="{d}" stroke="#4a6a1a" stroke-width="{n(s * 0.13)}" stroke-linecap="round" fill="none"/>'
                  f'<path d="{d}" stroke="{green}" stroke-width="{n(s * 0.1)}" stroke-linecap="round" fill="none"/>'
                  f'<path d="{d}" stroke="{shade(green, 0.25)}" stroke-width="{n(s * 0.025)}" fill="none" '
                  f'transform="translate({n(-s * 0.02)},0)"/>'
                  f'<circle cx="{n(tip[0])}" cy="{n(tip[1])}" r="{n(s * 0.022)}" fill="#3a3a1a"/>')
    a.add(f'<path d="M{n(x - s * 0.14)},{n(y + s * 1.6)} Q{n(x)},{n(y + s * 2.3)} {n(x + s * 0.14)},{n(y + s * 1.6)} '
          f'Q{n(x)},{n(y + s * 1.5)} {n(x - s * 0.14)},{n(y + s * 1.6)} Z" fill="#7a2a4a" stroke="#4a1a2a" stroke-width="2"/>')


def banana_plant(a):
    a.glasshouse_bg()
    a.add(f'<path d="M500,810 L520,330 L580,330 L600,810 Z" fill="{a.svg.linear([(0, "#8aa060"), (0.5, "#b8c890"), (1, "#6a8040")], 0, 0, 1, 0)}" stroke="#4a5a2a" stroke-width="3"/>')
    for ang in (-160, -120, -60, -20, -95, 170, 10):
        banana_leaf(a, 550, 340, 430, ang, shade("#5fa03a", a.rng.uniform(-0.1, 0.1)))
    banana_bunch(a, 470, 420, 150)


def banana_bunch_view(a):
    a.bokeh(("#1f3f22", "#7faa70"))
    banana_leaf(a, 1100, 60, 900, 160, "#5a9a3a")
    banana_bunch(a, 520, 140, 330)


def anthurium_spathe(a, x, y, s, angle=0):
    a.add(f'<g transform="translate({n(x)},{n(y)}) rotate({angle})">'
          f'<path d="M0,{n(-s * 0.55)} C{n(-s * 0.35)},{n(-s * 1.05)} {n(-s * 1.1)},{n(-s * 0.6)} {n(-s * 0.8)},{n(s * 0.1)} '
          f'C{n(-s * 0.6)},{n(s * 0.6)} {n(-s * 0.1)},{n(s * 0.85)} 0,{n(s * 1.05)} C{n(s * 0.1)},{n(s * 0.85)} {n(s * 0.6)},{n(s * 0.6)} '
          f'{n(s * 0.8)},{n(s * 0.1)} C{n(s * 1.1)},{n(-s * 0.6)} {n(s * 0.35)},{n(-s * 1.05)} 0,{n(-s * 0.55)} Z" '
          f'fill="{a.svg.radial([(0, "#ff6a6a"), (0.7, "#d8182a"), (1, "#980a18")], 0.4, 0.35, 0.8)}" stroke="#6a0a10" stroke-width="2.5"/>'
          f'<path d="M0,{n(-s * 0.5)} L0,{n(s * 0.8)}" stroke="#f8a0a0" stroke-width="2" opacity="0.6"/>'
          f'<path d="M0,{n(-s * 0.45)} C{n(s * 0.06)},{n(-s * 0.8)} {n(s * 0.2)},{n(-s * 1.1)} {n(s * 0.3)},{n(-s * 1.25)}" '
          f'stroke="#f2e6a0" stroke-width="{n(s * 0.13)}" stroke-linecap="round" fill="none"/></g>')


def anthurium_plant(a):
    a.glasshouse_bg()
    a.add('<path d="M330,810 L360,640 L720,640 L750,810 Z" fill="#a8805a" stroke="#6a4a30" stroke-width="3"/>')
    for x, y, ang in ((330, 360, -30), (740, 330, 25), (540, 230, 0), (420, 480, -60), (660, 470, 60)):
        a.stem([(540, 640), (x, y + 40)], 5, "#3f6a3a")
        a.leaf(x, y + 40, 240, 170, -90 + ang * 0.5, "#2a5a2a", "heart")
    for x, y, ang in ((400, 260, -15), (680, 230, 12), (560, 400, 0)):
        a.stem([(540, 640), (x, y + 60)], 4, "#5a7a3a")
        anthurium_spathe(a, x, y, 80, ang)


def anthurium_closeup(a):
    a.bokeh(("#1f3a22", "#6a9a6a"))
    anthurium_spathe(a, 540, 440, 330, 5)


def victoria_pad(a, x, y, r, squash=0.33):
    a.add(f'<ellipse cx="{n(x)}" cy="{n(y)}" rx="{n(r)}" ry="{n(r * squash)}" fill="#5f9a3a" stroke="#a04a3a" stroke-width="{n(r * 0.06)}"/>')
    a.add(f'<ellipse cx="{n(x)}" cy="{n(y + r * squash * 0.12)}" rx="{n(r * 0.92)}" ry="{n(r * squash * 0.85)}" '
          f'fill="{a.svg.radial([(0, "#8aba50"), (1, "#4f8a30")])}"/>')
    veins = " ".join(f"M{n(x)},{n(y)} L{n(x + r * 0.9 * math.cos(t))},{n(y + r * squash * 0.9 * math.sin(t))}"
                     for t in (math.tau * i / 24 for i in range(24)))
    a.add(f'<path d="{veins}" stroke="#3f7a2a" stroke-width="2" opacity="0.6"/>')


def victoria_pool(a):
    a.glasshouse_bg()
    a.add(f'<rect y="{n(a.h * 0.45)}" width="{a.w}" height="{n(a.h * 0.55)}" fill="{a.svg.linear([(0, "#3a5a50"), (1, "#1a3a38")])}"/>')
    for x, y, r in ((200, 420, 180), (640, 400, 220), (980, 440, 160), (380, 600, 300), (920, 700, 260)):
        victoria_pad(a, x, y, r)
    water_lily_flower(a, 560, 520, 80, "#f8f4f6")


def victoria_flower(a):
    a.water_bg("#2a4a48", "#102a2a")
    victoria_pad(a, 200, 650, 420)
    water_lily_flower(a, 560, 420, 300, "#f8eef2")
    for i in range(6):
        a.petal(560, 420, 180, 60, -160 + i * 28, "#e890b0", "point", edge="#a05a78")


def barrel_cactus(a, x, y, r, ribs=24):
    a.add(f'<ellipse cx="{n(x)}" cy="{n(y)}" rx="{n(r)}" ry="{n(r * 0.92)}" fill="{a.svg.radial([(0, "#8ab060"), (0.7, "#4f7a3a"), (1, "#2f4a24")], 0.4, 0.35, 0.7)}"/>')
    for k in range(ribs // 2):
        f = (k + 0.5) / (ribs // 2)
        xx = x - r + 2 * r * f
        a.add(f'<path d="M{n(x)},{n(y - r * 0.92)} Q{n(xx + (xx - x) * 0.35)},{n(y)} {n(x + (xx - x) * 0.9)},{n(y + r * 0.9)}" '
              f'stroke="#2f4a24" stroke-width="{n(max(1.5, r * 0.02))}" fill="none" opacity="0.6"/>')
        for t in (0.15, 0.3, 0.45, 0.6, 0.75, 0.9):
            px = x + (xx - x) * (0.6 + 0.6 * math.sin(math.pi * t)) * 0.8
            py = y - r * 0.92 + 1.82 * r * t
            spines = " ".join(f"M{n(px)},{n(py)} l{n(r * 0.12 * math.cos(q))},{n(r * 0.12 * math.sin(q))}"
                              for q in (a.rng.uniform(0, math.tau) for _ in range(5)))
            a.add(f'<path d="{spines}" stroke="#f2d040" stroke-width="{n(max(1.2, r * 0.012))}"/>')
    a.add(f'<ellipse cx="{n(x)}" cy="{n(y - r * 0.86)}" rx="{n(r * 0.28)}" ry="{n(r * 0.1)}" fill="#e8d8a0"/>')


def barrel_plants(a):
    a.glasshouse_bg()
    a.add(f'<rect y="{n(a.h * 0.55)}" width="{a.w}" height="{n(a.h * 0.45)}" fill="{a.svg.linear([(0, "#e0c898"), (1, "#b89a68")])}"/>')
    for x, y, r in ((220, 520, 90), (520, 560, 150), (850, 530, 110), (350, 700, 120), (760, 720, 140)):
        a.ground_shadow(x + 20, y + r * 0.85, r * 1.1, r * 0.2)
        barrel_cactus(a, x, y, r)


def barrel_crown(a):
    a.add(f'<rect width="{a.w}" height="{a.h}" fill="#3a5a30"/>')
    cx, cy = 540, 405
    for ring in range(14):
        r = 60 + ring * 32
        for k in range(30):
            t = math.tau * k / 30 + ring * 0.11
            px, py = cx + r * math.cos(t), cy + r * math.sin(t)
            a.add(f'<circle cx="{n(px)}" cy="{n(py)}" r="6" fill="#e8e0c0"/>')
            a.add(f'<path d="M{n(px)},{n(py)} l{n(40 * math.cos(t + 0.4))},{n(40 * math.sin(t + 0.4))} M{n(px)},{n(py)} '
                  f'l{n(34 * math.cos(t - 0.5))},{n(34 * math.sin(t - 0.5))}" stroke="#f2c830" stroke-width="2.5"/>')
    a.add(f'<circle cx="{cx}" cy="{cy}" r="90" fill="#efe4c0"/>')
    for k in range(7):
        t = math.tau * k / 7
        a.radial_flower(cx + 70 * math.cos(t), cy + 70 * math.sin(t), 42, 14, "#f6d21c", "#d8a020", "point", 0.3)


def saguaro(a, x, base, height, width, arms=()):
    colour = "#5f8a4a"
    body = a.svg.linear([(0, "#3f6a34"), (0.45, "#8ab068"), (1, "#3a5a2a")], 0, 0, 1, 0)
    a.add(f'<rect x="{n(x - width / 2)}" y="{n(base - height)}" width="{n(width)}" height="{n(height)}" rx="{n(width / 2)}" fill="{body}" stroke="#2a4a20" stroke-width="2"/>')
    pleats = " ".join(f"M{n(x + k * width * 0.16)},{n(base - height + width * 0.3)} V{n(base)}" for k in (-2, -1, 0, 1, 2))
    a.add(f'<path d="{pleats}" stroke="#2f5a28" stroke-width="2" opacity="0.6"/>')
    for side, h0, h1 in arms:
        ax = x + side * width * 0.5
        aw = width * 0.65
        elbow = x + side * width * 1.3
        a.add(f'<path d="M{n(ax)},{n(base - h0)} H{n(elbow)} V{n(base - h1)}" stroke="#2a4a20" stroke-width="{n(aw + 4)}" fill="none" stroke-linecap="round" stroke-linejoin="round"/>'
              f'<path d="M{n(ax)},{n(base - h0)} H{n(elbow)} V{n(base - h1)}" stroke="{colour}" stroke-width="{n(aw)}" fill="none" stroke-linecap="round" stroke-linejoin="round"/>')


def saguaro_desert(a):
    a.desert_bg()
    saguaro(a, 540, a.h * 0.9, 620, 90, [(-1, 300, 480), (1, 360, 560)])
    saguaro(a, 180, a.h * 0.76, 240, 40, [(1, 110, 180)])
    saguaro(a, 900, a.h * 0.78, 300, 48, [(-1, 140, 230)])
    for x in (300, 720, 1000):
        a.add(f'<path d="{blob(a.rng, x, a.h * 0.86, 40, 8, 0.2, 20)}" fill="#8a9a5a"/>')


def saguaro_flower(a):
    a.desert_bg(horizon=0.98)
    a.add('<rect x="240" y="420" width="600" height="500" rx="300" fill="#5f8a4a" stroke="#2a4a20" stroke-width="3"/>')
    for x, y, r in ((420, 400, 130), (660, 390, 120), (540, 330, 110)):
        a.radial_flower(x, y, r, 14, "#fbf8f0", "#f2d040", "round", 0.5, layers=2, centre_r=0.3, stamens=True)


def opuntia_pad(a, x, y, rx, ry, angle, fruits=0, flower=False):
    a.add(f'<g transform="translate({n(x)},{n(y)}) rotate({n(angle)})"><ellipse rx="{n(rx)}" ry="{n(ry)}" '
          f'fill="{a.svg.radial([(0, "#9aba60"), (1, "#5a8a3a")], 0.4, 0.4, 0.7)}" stroke="#3a5a24" stroke-width="2.5"/>'
          + "".join(f'<circle cx="{n(rx * 0.8 * u)}" cy="{n(ry * 0.8 * v)}" r="{n(max(2, rx * 0.04))}" fill="#e8e0a0"/>'
                    f'<path d="M{n(rx * 0.8 * u)},{n(ry * 0.8 * v)} l{n(rx * 0.12)},{n(-rx * 0.08)}" stroke="#f0f0d0" stroke-width="1.5"/>'
                    for u in (-0.6, -0.2, 0.2, 0.6) for v in (-0.7, -0.3, 0.1, 0.5) if u * u + v * v < 0.9) + "</g>")
    t = math.radians(angle - 90)
    for k in range(fruits):
        ft = t + (k - (fruits - 1) / 2) * 0.35
        fx, fy = x + ry * 1.02 * math.cos(ft), y + ry * 1.02 * math.sin(ft)
        a.add(f'<ellipse cx="{n(fx)}" cy="{n(fy)}" rx="{n(rx * 0.2)}" ry="{n(rx * 0.28)}" fill="#d8402a" stroke="#7a1a10" stroke-width="2" '
              f'transform="rotate({n(angle + (k - 1) * 20)} {n(fx)} {n(fy)})"/>')
    if flower:
        fx, fy = x + ry * 1.05 * math.cos(t), y + ry * 1.05 * math.sin(t)
        a.radial_flower(fx, fy, rx * 0.45, 12, "#f6d21c", "#c8d040", "round", 0.5, layers=2, centre_r=0.25, stamens=True)


def prickly_pear_plant(a):
    a.desert_bg()
    base = a.h * 0.92
    a.ground_shadow(540, base, 380, 30)
    pads = [(540, base - 110, 80, 120, 0, 0), (420, base - 300, 70, 105, -25, 2), (660, base - 310, 72, 110, 20, 3),
            (540, base - 420, 65, 100, 0, 3), (300, base - 420, 55, 85, -40, 2), (790, base - 450, 60, 90, 35, 2)]
    for x, y, rx, ry, ang, fr in pads:
        opuntia_pad(a, x, y, rx, ry, ang, fr)


def prickly_pear_pad(a):
    a.desert_bg(horizon=0.95)
    opuntia_pad(a, 540, 520, 260, 380, 0, 0, True)


def rosette(a, x, base, s, colour, width, teeth, count=15):
    """Succulent leaves from a short stem: upright inner leaves behind, spreading outer ones in front."""
    leaves = []
    for k in range(count):
        f = k / (count - 1)
        ang = -170 + 160 * f
        upright = 1 - abs(ang + 90) / 80
        leaves.append((upright, ang, s * (0.65 + 0.35 * upright)))
    # leaves pointing towards the viewer, short because they are seen end-on, in front of the rest
    front = [(-1 - f, 15 + 150 * f, s * (0.35 + 0.1 * math.sin(math.pi * f))) for f in (i / 5 for i in range(6))]
    a.add(f'<ellipse cx="{n(x)}" cy="{n(base)}" rx="{n(s * 0.3)}" ry="{n(s * 0.06)}" fill="{shade(colour, -0.3)}"/>')
    for upright, ang, length in sorted(leaves, reverse=True) + front:
        upright = max(0.0, upright)
        t = math.radians(ang)
        bx = x + math.cos(t) * s * 0.12
        ex, ey = bx + length * math.cos(t), base + length * math.sin(t)
        w = s * width * (0.9 + 0.2 * (1 - upright))
        nx, ny = -math.sin(t) * w, math.cos(t) * w
        d = (f"M{n(bx + nx)},{n(base + ny)} C{n(bx + nx + (ex - bx) * 0.5)},{n(base + ny + (ey - base) * 0.5)} "
             f"{n(ex + nx * 0.3)},{n(ey + ny * 0.3)} {n(ex)},{n(ey)} C{n(ex - nx * 0.3)},{n(ey - ny * 0.3)} "
             f"{n(bx - nx + (ex - bx) * 0.5)},{n(base - ny + (ey - base) * 0.5)} {n(bx - nx)},{n(base - ny)} Z")
        c = shade(colour, 0.12 * (1 - upright) - 0.08)
        a.add(f'<path d="{d}" fill="{c}" stroke="{shade(colour, -0.4)}" stroke-width="2"/>')
        a.add(f'<path d="M{n(bx)},{n(base)} L{n(ex)},{n(ey)}" stroke="{shade(c, 0.2)}" stroke-width="{n(w * 0.5)}" opacity="0.35"/>')
        teeth(ex, ey, bx, nx, ny, t, base)


def agave_rosette(a, x, base, s, colour="#8aa8a0"):
    def teeth(ex, ey, bx, nx, ny, t, base_y):
        a.add(f'<path d="M{n(ex)},{n(ey)} l{n(s * 0.07 * math.cos(t))},{n(s * 0.07 * math.sin(t))}" stroke="#3a2a1a" '
              f'stroke-width="5" stroke-linecap="round"/>')
        for f in (0.3, 0.45, 0.6, 0.75):
            for side in (1, -1):
                px = bx + (ex - bx) * f + side * nx * (1 - f) * 0.95
                py = base_y + (ey - base_y) * f + side * ny * (1 - f) * 0.95
                a.add(f'<path d="M{n(px)},{n(py)} l{n(side * nx * 0.25 + (ex - bx) * 0.02)},{n(side * ny * 0.25 + (ey - base_y) * 0.02)}" '
                      f'stroke="#5a3a2a" stroke-width="3" stroke-linecap="round"/>')
    rosette(a, x, base, s, colour, 0.13, teeth)


def aloe_rosette(a, x, base, s):
    def teeth(ex, ey, bx, nx, ny, t, base_y):
        for f in (0.2, 0.35, 0.5, 0.65, 0.8):
            for side in (1, -1):
                px = bx + (ex - bx) * f + side * nx * (1 - f) * 0.9
                py = base_y + (ey - base_y) * f + side * ny * (1 - f) * 0.9
                a.add(f'<circle cx="{n(px)}" cy="{n(py)}" r="{n(s * 0.008 + 1.5)}" fill="#e8e8c8"/>')
        for f in (0.3, 0.5):
            a.add(f'<ellipse cx="{n(bx + (ex - bx) * f)}" cy="{n(base_y + (ey - base_y) * f)}" rx="{n(s * 0.02)}" '
                  f'ry="{n(s * 0.01)}" fill="#d8e0c8"/>')
    rosette(a, x, base, s, "#8aa878", 0.09, teeth, 13)


def agave_view(a):
    a.desert_bg(horizon=0.6)
    a.ground_shadow(540, 740, 460, 40)
    agave_rosette(a, 540, 720, 470)


def agave_flowering(a):
    a.desert_bg(horizon=0.8)
    agave_rosette(a, 540, 770, 200)
    a.stem([(540, 760), (545, 400), (540, 40)], 22, "#8a7a4a")
    for k in range(7):
        y = 120 + k * 70
        for s in (-1, 1):
            ex = 540 + s * (160 - k * 12)
            a.stem([(540, y + 20), (540 + s * 60, y - 10), (ex, y)], 6, "#8a7a4a")
            a.foliage(ex, y - 14, 45 - k * 3, 20, "#e8c030", 12, (8, 14), light=0.3)


def aloe_plant(a):
    a.glasshouse_bg()
    a.add(f'<rect y="{n(a.h * 0.75)}" width="{a.w}" height="{n(a.h * 0.25)}" fill="#c8a878"/>')
    aloe_rosette(a, 540, 700, 360)
    a.stem([(560, 690), (600, 80)], 8, "#8a8a5a")
    for k in range(16):
        y = 90 + k * 14
        for s in (-1, 1):
            a.add(f'<path d="M{600 - k * 0.5},{y} l{s * 16},{30 + k * 0.5}" stroke="#f2c830" stroke-width="9" stroke-linecap="round"/>')


def aloe_leaves(a):
    a.bokeh(("#3a4a3a", "#c0c8b8"), ("#f0f0e8", "#a0a890", "#ffffff"))
    aloe_rosette(a, 300, 780, 420)
    # a cut leaf showing its clear gel
    a.add('<path d="M620,700 L700,200 L860,220 L820,720 Z" fill="#6a8a58" stroke="#3a5a30" stroke-width="3"/>'
          '<path d="M700,200 Q780,150 860,220 Q790,260 700,200 Z" fill="#e0f0d0" stroke="#a8c090" stroke-width="2"/>'
          '<path d="M715,208 Q780,180 845,222 Q785,245 715,208 Z" fill="#f4fcf0" opacity="0.9"/>'
          '<path d="M702,205 Q780,155 858,222" stroke="#d8c040" stroke-width="3" fill="none"/>')


def jade_leaf(a, x, y, s, angle):
    a.leaf(x, y, s, s * 0.62, angle, "#4f8a4a", "obovate", vein=False)
    t = math.radians(angle)
    a.add(f'<path d="M{n(x + s * 0.6 * math.cos(t - 0.45))},{n(y + s * 0.6 * math.sin(t - 0.45))} '
          f'Q{n(x + s * 1.02 * math.cos(t))},{n(y + s * 1.02 * math.sin(t))} {n(x + s * 0.6 * math.cos(t + 0.45))},{n(y + s * 0.6 * math.sin(t + 0.45))}" '
          f'stroke="#c8402a" stroke-width="{n(max(2, s * 0.04))}" fill="none" opacity="0.55"/>')
    a.add(f'<ellipse cx="{n(x + s * 0.45 * math.cos(t - 0.15))}" cy="{n(y + s * 0.45 * math.sin(t - 0.15))}" rx="{n(s * 0.12)}" '
          f'ry="{n(s * 0.05)}" transform="rotate({n(angle)} {n(x + s * 0.45 * math.cos(t - 0.15))} {n(y + s * 0.45 * math.sin(t - 0.15))})" '
          f'fill="#ffffff" opacity="0.35"/>')


def jade_shrub(a):
    a.glasshouse_bg()
    a.add('<path d="M340,810 L370,640 L710,640 L740,810 Z" fill="#c87a4a" stroke="#7a4a2a" stroke-width="3"/>')
    branches = [(540, 640, 400, 400), (540, 640, 700, 380), (540, 640, 540, 300), (400, 400, 290, 280),
                (700, 380, 820, 270), (540, 300, 460, 170), (540, 300, 640, 180), (400, 400, 470, 260)]
    for x0, y0, x1, y1 in branches:
        a.stem([(x0, y0), ((x0 + x1) / 2, (y0 + y1) / 2 + 20), (x1, y1)], 18, "#6a6a48")
    for x0, y0, x1, y1 in branches:
        ang = math.degrees(math.atan2(y1 - y0, x1 - x0))
        for k, f in enumerate((0.55, 0.8, 1.0)):
            px, py = x0 + (x1 - x0) * f, y0 + (y1 - y0) * f
            for side in (1, -1):
                jade_leaf(a, px, py, a.rng.uniform(55, 75) * (0.8 + 0.2 * f), ang + side * (55 + 25 * (k % 2)))
        jade_leaf(a, x1, y1, 60, ang)


def jade_flowers(a):
    a.bokeh(("#2f4a34", "#a8c0a0"))
    a.stem([(540, 810), (540, 520)], 30, "#6a6a48")
    for k, (y, spread) in enumerate(((700, 70), (600, 50), (520, 30))):
        for side in (1, -1):
            jade_leaf(a, 540, y, 190 - k * 25, -90 + side * spread)
    for _ in range(40):
        x, y = 540 + a.rng.uniform(-200, 200), 300 + a.rng.uniform(-140, 80)
        a.radial_flower(x, y, 26, 5, "#f8eef0", "#f0a0b0", "point", 0.5, centre_r=0.2)


VIEWS = {
    ("ginkgo", "tree"): ginkgo_tree_view, ("ginkgo", "leaves"): ginkgo_leaves, ("ginkgo", "autumn"): ginkgo_autumn,
    ("oriental_plane", "tree"): plane_tree, ("oriental_plane", "leaves"): plane_leaves,
    ("oriental_plane", "bark"): plane_bark,
    ("cedar_of_lebanon", "tree"): cedar_tree, ("cedar_of_lebanon", "cones"): cedar_cones,
    ("southern_magnolia", "tree"): magnolia_tree, ("southern_magnolia", "flower"): magnolia_closeup,
    ("japanese_maple", "tree"): maple_tree, ("japanese_maple", "leaves"): maple_leaves,
    ("judas_tree", "tree"): judas_tree, ("judas_tree", "flowers"): judas_flowers, ("judas_tree", "leaves"): judas_leaves,
    ("olive", "tree"): olive_tree, ("olive", "fruit"): olive_fruit,
    ("greek_strawberry_tree", "tree"): strawberry_tree, ("greek_strawberry_tree", "fruit"): strawberry_fruit,
    ("lavender", "plants"): lavender_plants, ("lavender", "spikes"): lavender_spikes,
    ("rosemary", "shrub"): rosemary_shrub, ("rosemary", "flowers"): rosemary_flowers,
    ("cretan_dittany", "plant"): dittany_plant, ("cretan_dittany", "flowers"): dittany_flowers,
    ("oleander", "shrub"): oleander_shrub, ("oleander", "flowers"): oleander_flowers,
    ("cretan_rock_rose", "shrub"): cistus_shrub, ("cretan_rock_rose", "flower"): cistus_flower,
    ("damask_rose", "shrub"): damask_shrub, ("damask_rose", "flower"): damask_flower,
    ("dog_rose", "flower"): dog_rose_flower, ("dog_rose", "hips"): dog_rose_hips,
    ("peony", "plant"): peony_plant, ("peony", "flower"): peony_flower,
    ("bearded_iris", "clump"): iris_clump, ("bearded_iris", "flower"): iris_closeup,
    ("sunflower", "plants"): sunflower_plants, ("sunflower", "head"): sunflower_closeup,
    ("tulip", "bed"): tulip_bed, ("tulip", "flower"): tulip_closeup,
    ("sacred_lotus", "pond"): lotus_pond, ("sacred_lotus", "flower"): lotus_closeup,
    ("white_water_lily", "pads"): lily_pads, ("white_water_lily", "flower"): water_lily_closeup,
    ("papyrus", "stand"): papyrus_stand, ("papyrus", "umbels"): papyrus_umbels,
    ("yellow_flag", "clump"): yellow_flag_clump, ("yellow_flag", "flower"): yellow_flag_flower,
    ("weeping_willow", "tree"): willow_tree, ("weeping_willow", "leaves"): willow_leaves,
    ("bulrush", "reeds"): bulrush_reeds, ("bulrush", "spikes"): bulrush_spikes,
    ("bird_of_paradise", "plant"): strelitzia_plant, ("bird_of_paradise", "flower"): strelitzia_closeup,
    ("monstera", "plant"): monstera_plant, ("monstera", "leaf"): monstera_closeup,
    ("moth_orchid", "plant"): orchid_plant, ("moth_orchid", "flower"): orchid_closeup,
    ("banana", "plant"): banana_plant, ("banana", "bunch"): banana_bunch_view,
    ("flamingo_flower", "plant"): anthurium_plant, ("flamingo_flower", "spathe"): anthurium_closeup,
    ("giant_water_lily", "pool"): victoria_pool, ("giant_water_lily", "flower"): victoria_flower,
    ("golden_barrel", "plants"): barrel_plants, ("golden_barrel", "crown"): barrel_crown,
    ("saguaro", "desert"): saguaro_desert, ("saguaro", "flower"): saguaro_flower,
    ("prickly_pear", "plant"): prickly_pear_plant, ("prickly_pear", "pad"): prickly_pear_pad,
    ("century_plant", "rosette"): agave_view, ("century_plant", "flowering"): agave_flowering,
    ("aloe_vera", "plant"): aloe_plant, ("aloe_vera", "leaves"): aloe_leaves,
    ("jade_plant", "shrub"): jade_shrub, ("jade_plant", "flowers"): jade_flowers,
}


def draw(slug, view, width, height):
    """The SVG of one photo; the seed comes from its name, so each photo is always drawn the same."""
    try:
        painter = VIEWS[(slug, view)]
    except KeyError:
        raise SystemExit(f"plant_art: no drawing for {slug} {view}") from None
    art = Art(zlib.crc32(f"{slug}/{view}".encode()), width, height)
    painter(art)
    art.vignette()
    return art.text()
