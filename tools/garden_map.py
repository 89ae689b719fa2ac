"""Draws the illustrated plan of the garden as SVG, from the plan in garden_plan.py."""

import math
import random

import garden_content as content
import garden_plan as plan
from svg_kit import Svg, blob, hexc, jitter_colour, mix, n, pts, rgb, shade, smooth

W, H = plan.WIDTH, plan.HEIGHT
SERIF = "C059, 'Century Schoolbook L', 'DejaVu Serif', serif"
LABEL = "P052, 'URW Palladio L', 'DejaVu Serif', serif"

PAPER = "#ebe4cf"
LAWN = "#b3cf86"
MEADOW = "#a3c47a"
WOOD_FLOOR = "#93b56c"
GRAVEL = "#e6d8b4"
STONE = "#ddd2bb"
PATH = "#efe5cb"
PATH_EDGE = "#c6b28a"
WATER = "#7db7d6"
WATER_DEEP = "#4f8fbd"
SHORE = "#cdbf98"
HEDGE = "#4b7638"
SOIL = "#9a7652"
ROOF = "#c0734f"
TREE = "#6b9c4a"
SHADOW = "#27401f"


def path_d(points):
    if points[0] == points[-1]:
        return smooth(points[:-1], closed=True)
    return smooth(points)


def sample_path(points, step=12):
    """Dense points along the smooth curve of a path, for distance tests."""
    closed = points[0] == points[-1]
    p = points[:-1] if closed else points
    count = len(p)
    out = []
    segments = count if closed else count - 1

    def at(i):
        return p[i % count] if closed else p[max(0, min(count - 1, i))]

    for i in range(segments):
        p0, p1, p2, p3 = at(i - 1), at(i), at(i + 1), at(i + 2)
        length = math.dist(p1, p2)
        steps = max(2, int(length / step))
        for k in range(steps):
            t = k / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[j]) + (-p0[j] + p2[j]) * t + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2
                                    + (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3) for j in (0, 1)))
    out.append(p[0] if closed else p[-1])
    return out


PATH_SAMPLES = [(sample_path(points), width) for points, width in plan.PATHS]
STREAM = [(150, 95), (215, 250), (300, 380), (285, 520), (330, 690), (385, 800), plan.Pond.point(228, 0.9)]
STREAM_SAMPLES = sample_path(STREAM)


def near_path(pt, margin):
    for samples, width in PATH_SAMPLES:
        limit = width / 2 + margin
        for q in samples:
            if abs(q[0] - pt[0]) < limit and abs(q[1] - pt[1]) < limit and math.dist(q, pt) < limit:
                return True
    return False


def in_rect(pt, rect, margin=0):
    return rect[0] - margin <= pt[0] <= rect[2] + margin and rect[1] - margin <= pt[1] <= rect[3] + margin


def glasshouse_outline():
    g = plan.GLASSHOUSE
    top, bottom, a = g["top"], g["bottom"], g["apse"]
    return (f"M{g['left']},{top} L{g['right']},{top} A{a},{a} 0 0 1 {g['right']},{bottom} "
            f"L{g['left']},{bottom} A{a},{a} 0 0 1 {g['left']},{top} Z")


class MapDrawing:
    def __init__(self):
        self.svg = Svg(W, H)
        self.rng = random.Random(1923)
        self.trees = []  # (x, y, r, kind, colour), drawn together so their shadows fall under all crowns

    def add(self, piece):
        self.svg.add(piece)

    # ---------------------------------------------------------------- textures
    def patterns(self):
        rng = random.Random(7)

        def grass(pid, base, count, size=64):
            marks = []
            for _ in range(count):
                x, y = rng.uniform(0, size), rng.uniform(0, size)
                c = shade(base, rng.uniform(-0.22, -0.08))
                marks.append(f'<path d="M{n(x)},{n(y)} l{n(rng.uniform(-2, 2))},-5 M{n(x + 2)},{n(y)} '
                             f'l{n(rng.uniform(0, 3))},-4" stroke="{c}" stroke-width="1.2" fill="none" '
                             f'stroke-linecap="round" opacity="0.7"/>')
            return (f'<pattern id="{pid}" width="{size}" height="{size}" patternUnits="userSpaceOnUse">'
                    f'<rect width="{size}" height="{size}" fill="{base}"/>' + "".join(marks) + "</pattern>")

        self.grass = self.svg.define("p", lambda pid: grass(pid, LAWN, 9))
        self.meadow = self.svg.define("p", lambda pid: grass(pid, MEADOW, 16))
        self.wood = self.svg.define("p", lambda pid: grass(pid, WOOD_FLOOR, 20))

        def gravel(pid):
            dots = "".join(f'<circle cx="{n(rng.uniform(0, 40))}" cy="{n(rng.uniform(0, 40))}" '
                           f'r="{n(rng.uniform(0.8, 1.8))}" fill="{shade(GRAVEL, rng.uniform(-0.25, 0.1))}"/>'
                           for _ in range(14))
            return (f'<pattern id="{pid}" width="40" height="40" patternUnits="userSpaceOnUse">'
                    f'<rect width="40" height="40" fill="{GRAVEL}"/>{dots}</pattern>')

        self.gravel = self.svg.define("p", gravel)
        self.paving = self.svg.define("p", lambda pid: (
            f'<pattern id="{pid}" width="36" height="24" patternUnits="userSpaceOnUse">'
            f'<rect width="36" height="24" fill="{STONE}"/>'
            f'<path d="M0,0.5 H36 M0.5,0 V12 M18.5,12 V24 M0,12.5 H36" stroke="{shade(STONE, -0.18)}" '
            f'stroke-width="1"/></pattern>'))
        self.stripes = self.svg.define("p", lambda pid: (
            f'<pattern id="{pid}" width="70" height="70" patternUnits="userSpaceOnUse" '
            f'patternTransform="rotate(90)"><rect width="70" height="70" fill="{shade(LAWN, 0.06)}"/>'
            f'<rect width="35" height="70" fill="{shade(LAWN, 0.14)}"/></pattern>'))
        self.sand = self.svg.define("p", lambda pid: (
            f'<pattern id="{pid}" width="30" height="30" patternUnits="userSpaceOnUse">'
            f'<rect width="30" height="30" fill="#e6d3a3"/>'
            + "".join(f'<circle cx="{n(rng.uniform(0, 30))}" cy="{n(rng.uniform(0, 30))}" r="1" '
                      f'fill="#c9b07a"/>' for _ in range(6)) + "</pattern>"))

    # ---------------------------------------------------------------- ground
    def ground(self):
        l, t, r, b = plan.BOUNDARY
        self.add(f'<rect width="{W}" height="{H}" fill="{PAPER}"/>')
        # the road along the south side, with its pavement and a bus stop
        self.add(f'<rect x="0" y="{b + 14}" width="{W}" height="{H - b - 14}" fill="#b9b4a8"/>')
        self.add(f'<rect x="0" y="{b + 14}" width="{W}" height="6" fill="#d9d3c4"/>')
        self.add(f'<path d="M0,{b + 44} H{W}" stroke="#f4f0e6" stroke-width="3" stroke-dasharray="34 26"/>')
        clip = self.svg.define("c", lambda cid: f'<clipPath id="{cid}"><rect x="{l}" y="{t}" width="{r - l}" '
                               f'height="{b - t}"/></clipPath>')
        self.add(f'<g clip-path="url(#{clip})">')
        self.add(f'<rect x="{l}" y="{t}" width="{r - l}" height="{b - t}" fill="url(#{self.grass})"/>')
        # woodland floor in the north-west and the shelter belt along the north hedge
        self.add(f'<path d="{smooth([(l, t), (790, t), (790, 240), (760, 520), (800, 640), (790, 820), (640, 860), (300, 900), (l, 940)], closed=True)}" '
                 f'fill="url(#{self.wood})"/>')
        self.add(f'<path d="{smooth([(760, t), (2110, t), (2110, 250), (1600, 235), (800, 250)], closed=True)}" '
                 f'fill="url(#{self.wood})"/>')
        # arboretum meadow and the picnic lawn
        self.add(f'<path d="{smooth([(1470, 660), (2320, 650), (2325, 1550), (1480, 1555), (1440, 1100)], closed=True)}" '
                 f'fill="url(#{self.meadow})"/>')
        # gravel garden
        self.add(f'<path d="{smooth([(95, 1430), (620, 1410), (1030, 1440), (1040, 1760), (1010, 1950), (95, 1955)], closed=True)}" '
                 f'fill="url(#{self.gravel})"/>')
        self.add("</g>")
        for x0, y0, x1, y1 in plan.GREAT_LAWNS:
            self.add(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="60" '
                     f'fill="url(#{self.stripes})" stroke="{shade(LAWN, -0.25)}" stroke-width="3"/>')

    # ---------------------------------------------------------------- water
    def water(self):
        stream = smooth(STREAM)
        self.add(f'<path d="{stream}" fill="none" stroke="{SHORE}" stroke-width="40" stroke-linecap="round"/>')
        self.add(f'<path d="{stream}" fill="none" stroke="#3f7497" stroke-width="26" stroke-linecap="round"/>')
        self.add(f'<path d="{stream}" fill="none" stroke="{WATER}" stroke-width="21" stroke-linecap="round"/>')
        shore = smooth(plan.Pond.outline(1.0), closed=True)
        fill = self.svg.radial([(0, WATER_DEEP), (0.75, WATER), (1, "#9ccbe2")])
        self.add(f'<path d="{shore}" fill="none" stroke="{SHORE}" stroke-width="26" stroke-linejoin="round"/>')
        self.add(f'<path d="{shore}" fill="{fill}" stroke="#3f7497" stroke-width="4"/>')
        rng = random.Random(11)
        # stones along the shore
        for i, (x, y) in enumerate(plan.Pond.outline(1.045, 110)):
            if rng.random() < 0.55:
                self.add(f'<ellipse cx="{n(x)}" cy="{n(y)}" rx="{n(rng.uniform(4, 9))}" ry="{n(rng.uniform(3, 6))}" '
                         f'fill="{shade("#b8ad94", rng.uniform(-0.15, 0.15))}"/>')
        # ripples
        for _ in range(26):
            a = rng.uniform(0, 360)
            x, y = plan.Pond.point(a, rng.uniform(0.15, 0.85))
            w = rng.uniform(18, 40)
            self.add(f'<path d="M{n(x - w)},{n(y)} q{n(w)},-7 {n(2 * w)},0" stroke="#e8f5fb" stroke-width="2.5" '
                     f'fill="none" opacity="0.55" stroke-linecap="round"/>')
        ix, iy, irx, iry = plan.ISLAND
        self.add(f'<ellipse cx="{ix}" cy="{iy}" rx="{irx + 8}" ry="{iry + 8}" fill="{SHORE}"/>')
        self.add(f'<path d="{blob(random.Random(3), ix, iy, irx, 10, 0.08, iry)}" fill="url(#{self.meadow})"/>')
        self.trees += [(ix - 18, iy - 8, 30, "broad", "#5f8f44"), (ix + 26, iy + 10, 22, "conifer", "#3f6a3e")]

    # ---------------------------------------------------------------- paths
    def paths(self):
        for points, width in plan.PATHS:
            self.add(f'<path d="{path_d(points)}" fill="none" stroke="{PATH_EDGE}" stroke-width="{width + 7}" '
                     f'stroke-linecap="round" stroke-linejoin="round"/>')
        for points, width in plan.PATHS:
            self.add(f'<path d="{path_d(points)}" fill="none" stroke="{PATH}" stroke-width="{width}" '
                     f'stroke-linecap="round" stroke-linejoin="round"/>')
        # wooden bridges where the woodland walk crosses the stream
        for samples, width in PATH_SAMPLES:
            best = min(((math.dist(p, q), i, q) for i, p in enumerate(samples) for q in STREAM_SAMPLES[::2]),
                       default=None)
            if best and best[0] < 10:
                _, i, q = best
                a, b = samples[max(0, i - 2)], samples[min(len(samples) - 1, i + 2)]
                ang = math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
                self.add(f'<g transform="translate({n(q[0])},{n(q[1])}) rotate({n(ang)})">'
                         f'<rect x="-32" y="{-width / 2 - 4}" width="64" height="{width + 8}" fill="#a57a4f" '
                         f'stroke="#6b4a2c" stroke-width="2"/>'
                         + "".join(f'<path d="M{x},{-width / 2 - 4} V{width / 2 + 4}" stroke="#7d5a37" '
                                   f'stroke-width="1.5"/>' for x in range(-24, 32, 8)) + "</g>")

    # ---------------------------------------------------------------- formal features
    def terrace_and_plaza(self):
        x0, y0, x1, y1 = plan.TERRACE
        self.add(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="url(#{self.paving})" '
                 f'stroke="{PATH_EDGE}" stroke-width="3"/>')
        x0, y0, x1, y1 = plan.ENTRANCE_PLAZA
        self.add(f'<path d="M{x0},{y1} V{y0 + 50} Q{x0},{y0} {x0 + 50},{y0} H{x1 - 50} Q{x1},{y0} {x1},{y0 + 50} V{y1} Z" '
                 f'fill="url(#{self.paving})" stroke="{PATH_EDGE}" stroke-width="3"/>')
        # the ticket kiosk by the gate
        self.add(f'<rect x="{x1 - 70}" y="{y1 - 80}" width="44" height="36" fill="{ROOF}" stroke="#7a4630" '
                 f'stroke-width="2"/><path d="M{x1 - 70},{y1 - 62} H{x1 - 26}" stroke="#7a4630" stroke-width="2"/>')

    def rose_garden(self):
        cx, cy, ring = plan.ROSE_GARDEN
        self.add(f'<circle cx="{cx}" cy="{cy}" r="{ring + 24}" fill="{shade(LAWN, 0.05)}" '
                 f'stroke="{shade(HEDGE, 0.1)}" stroke-width="14"/>')
        self.add(f'<circle cx="{cx}" cy="{cy}" r="{ring}" fill="none" stroke="{PATH_EDGE}" stroke-width="37"/>')
        self.add(f'<circle cx="{cx}" cy="{cy}" r="{ring}" fill="none" stroke="{PATH}" stroke-width="30"/>')
        rng = random.Random(5)
        inner, outer, spoke = 100, ring - 22, 16
        for k, a0 in enumerate(plan.ROSE_SPOKES):
            a1 = a0 + 90
            bed = []
            for r, (s, e) in ((outer, (a0, a1)), (inner, (a1, a0))):
                pad = math.degrees(math.asin(spoke / r))
                lo, hi = (s + pad, e - pad) if s < e else (s - pad, e + pad)
                for i in range(21):
                    a = math.radians(lo + (hi - lo) * i / 20)
                    bed.append((cx + r * math.cos(a), cy + r * math.sin(a)))
            self.add(f'<polygon points="{pts(bed)}" fill="{SOIL}" stroke="#6f5236" stroke-width="3"/>')
            for r in (inner + 28, inner + 62, inner + 96):
                count = int(r / 11)
                for i in range(count):
                    a = math.radians(a0 + 90 * (i + 0.5) / count)
                    x, y = cx + r * math.cos(a), cy + r * math.sin(a)
                    colour = ["#e4557a", "#f3b6c6", "#c82f4e", "#f6e27a", "#ffffff"][(k + int(r)) % 5]
                    self.rose_bush(x, y, 8, colour, rng)
        for a in plan.ROSE_SPOKES:
            t = math.radians(a)
            x0, y0 = cx + 60 * math.cos(t), cy + 60 * math.sin(t)
            x1, y1 = cx + ring * math.cos(t), cy + ring * math.sin(t)
            self.add(f'<path d="M{n(x0)},{n(y0)} L{n(x1)},{n(y1)}" stroke="{PATH}" stroke-width="{2 * spoke}"/>')
        self.add(f'<circle cx="{cx}" cy="{cy}" r="{inner - 4}" fill="url(#{self.paving})" stroke="{PATH_EDGE}" '
                 f'stroke-width="3"/>')
        fx, fy, fr = plan.FOUNTAIN
        self.add(f'<circle cx="{fx}" cy="{fy}" r="{fr}" fill="#cfc4ad" stroke="#9b8f77" stroke-width="3"/>')
        self.add(f'<circle cx="{fx}" cy="{fy}" r="{fr - 10}" fill="{self.svg.radial([(0, "#b6e0f0"), (1, WATER)])}"/>')
        for r, o in ((34, 0.5), (20, 0.7)):
            self.add(f'<circle cx="{fx}" cy="{fy}" r="{r}" fill="none" stroke="#ffffff" stroke-width="2" opacity="{o}"/>')
        self.add(f'<circle cx="{fx}" cy="{fy}" r="9" fill="#cfc4ad" stroke="#9b8f77" stroke-width="2"/>')

    def rose_bush(self, x, y, r, colour, rng):
        self.add(f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(r)}" fill="{jitter_colour(rng, "#4f7d3a")}"/>')
        for _ in range(3):
            a = rng.uniform(0, math.tau)
            self.add(f'<circle cx="{n(x + r * 0.5 * math.cos(a))}" cy="{n(y + r * 0.5 * math.sin(a))}" '
                     f'r="{n(r * 0.32)}" fill="{colour}"/>')

    def borders(self):
        rng = random.Random(8)
        palette = ["#e8453c", "#f2c230", "#7a62c8", "#f49ac2", "#ffffff", "#f08a30", "#c43058", "#6fa0e0"]
        for x0, y0, x1, y1 in plan.BORDERS:
            self.add(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="10" fill="{SOIL}" '
                     f'stroke="#6f5236" stroke-width="3"/>')
            y = y0 + 16
            while y < y1 - 10:
                x = x0 + 14 + rng.uniform(0, 8)
                while x < x1 - 10:
                    self.flower_clump(x, y, rng.uniform(9, 13), rng.choice(palette), rng)
                    x += rng.uniform(20, 28)
                y += rng.uniform(20, 26)
        # box hedges edging the avenue side of each border
        for x0, y0, x1, y1 in plan.BORDERS:
            edge = x1 - 5 if x0 < plan.ENTRANCE[0] else x0 + 5
            self.add(f'<path d="M{edge},{y0 + 6} V{y1 - 6}" stroke="{HEDGE}" stroke-width="9" stroke-linecap="round"/>')

    def flower_clump(self, x, y, r, colour, rng):
        self.add(f'<path d="{blob(rng, x, y, r, 7, 0.2)}" fill="{jitter_colour(rng, "#5b8a3c")}"/>')
        for _ in range(5):
            a, d = rng.uniform(0, math.tau), rng.uniform(0, r * 0.65)
            self.add(f'<circle cx="{n(x + d * math.cos(a))}" cy="{n(y + d * math.sin(a))}" r="{n(r * 0.27)}" '
                     f'fill="{colour}"/>')

    # ---------------------------------------------------------------- buildings
    def glasshouse_interior(self):
        g = plan.GLASSHOUSE
        outline = glasshouse_outline()
        self.add(f'<path d="{outline}" transform="translate(10,12)" fill="{SHADOW}" opacity="0.25"/>')
        self.add(f'<path d="{outline}" fill="#6f8f4c"/>')
        cx, cy, dome = g["dome"]
        # interior walks: a ring round the pool and a walk the length of the house
        self.add(f'<path d="M{g["left"] - 60},{cy} H{g["right"] + 60}" stroke="{STONE}" stroke-width="24"/>')
        self.add(f'<path d="M{cx},{cy} V{g["bottom"]}" stroke="{STONE}" stroke-width="26"/>')
        self.add(f'<circle cx="{cx}" cy="{cy}" r="{g["pool"][2] + 22}" fill="none" stroke="{STONE}" stroke-width="22"/>')
        px, py, pr = g["pool"]
        self.add(f'<circle cx="{px}" cy="{py}" r="{pr}" fill="{self.svg.radial([(0, WATER_DEEP), (1, WATER)])}" '
                 f'stroke="#8d8574" stroke-width="4"/>')
        rng = random.Random(21)
        for _ in range(26):
            x = rng.uniform(g["left"] - 70, g["right"] + 70)
            y = rng.choice([rng.uniform(g["top"] + 18, cy - 22), rng.uniform(cy + 22, g["bottom"] - 18)])
            if abs(x - cx) < 120 or any(math.dist((x, y), p[0]) < 40 for p in plan.PLANTS.values()):
                continue
            self.palm_star(x, y, rng.uniform(14, 22), jitter_colour(rng, "#3f8a3c", 0.15), rng)

    def glass_roof(self):
        g = plan.GLASSHOUSE
        outline = glasshouse_outline()
        cx, cy, dome = g["dome"]
        self.add(f'<path d="{outline}" fill="#eaf6fa" opacity="0.22"/>')
        bars = []
        for x in range(g["left"], g["right"] + 1, 24):
            if abs(x - cx) > dome - 4:
                bars.append(f"M{x},{g['top']} V{g['bottom']}")
        for side, sign in ((g["left"], -1), (g["right"], 1)):
            for k in range(1, 8):
                a = math.radians(-90 + 180 * k / 8)
                bars.append(f"M{side},{cy} L{n(side + sign * g['apse'] * math.cos(a))},{n(cy + g['apse'] * math.sin(a))}")
        self.add(f'<path d="{" ".join(bars)}" stroke="#ffffff" stroke-width="2" opacity="0.7"/>')
        self.add(f'<path d="M{g["left"]},{cy} H{g["right"]}" stroke="#ffffff" stroke-width="5" opacity="0.85"/>')
        self.add(f'<circle cx="{cx}" cy="{cy}" r="{dome}" fill="#eaf6fa" opacity="0.2" stroke="#ffffff" stroke-width="6"/>')
        ribs = " ".join(f"M{n(cx + 30 * math.cos(a))},{n(cy + 30 * math.sin(a))} "
                        f"L{n(cx + dome * math.cos(a))},{n(cy + dome * math.sin(a))}"
                        for a in (math.tau * i / 24 for i in range(24)))
        self.add(f'<path d="{ribs}" stroke="#ffffff" stroke-width="2.2" opacity="0.8"/>')
        for r in (dome * 0.45, dome * 0.72):
            self.add(f'<circle cx="{cx}" cy="{cy}" r="{n(r)}" fill="none" stroke="#ffffff" stroke-width="2.5" opacity="0.75"/>')
        self.add(f'<circle cx="{cx}" cy="{cy}" r="30" fill="#f4fbfd" opacity="0.8" stroke="#ffffff" stroke-width="3"/>')
        self.add(f'<path d="{outline}" fill="none" stroke="#ffffff" stroke-width="7"/>')
        self.add(f'<path d="{outline}" fill="none" stroke="#7b98a4" stroke-width="2"/>')
        # the doors onto the terrace
        self.add(f'<rect x="{cx - 26}" y="{g["bottom"] - 4}" width="52" height="14" fill="#7b98a4"/>')

    def desert_house(self):
        x0, y0, x1, y1 = plan.DESERT_HOUSE
        w, h = x1 - x0, y1 - y0
        self.add(f'<rect x="{x0 + 10}" y="{y0 + 12}" width="{w}" height="{h}" fill="{SHADOW}" opacity="0.25"/>')
        self.add(f'<rect x="{x0}" y="{y0}" width="{w}" height="{h}" fill="url(#{self.sand})"/>')
        self.add(f'<path d="M{x0},{(y0 + y1) / 2} H{x1}" stroke="{STONE}" stroke-width="24"/>')
        rng = random.Random(31)
        for _ in range(22):
            x, y = rng.uniform(x0 + 12, x1 - 12), rng.choice([rng.uniform(y0 + 12, y0 + 70), rng.uniform(y1 - 70, y1 - 12)])
            if any(math.dist((x, y), p[0]) < 34 for p in plan.PLANTS.values()):
                continue
            self.add(f'<ellipse cx="{n(x)}" cy="{n(y)}" rx="{n(rng.uniform(4, 9))}" ry="{n(rng.uniform(3, 6))}" '
                     f'fill="{shade("#b49c76", rng.uniform(-0.2, 0.1))}"/>')
        self.desert_roof = (x0, y0, x1, y1)

    def desert_roof_glass(self):
        x0, y0, x1, y1 = self.desert_roof
        bars = " ".join(f"M{x},{y0} V{y1}" for x in range(x0 + 30, x1, 30))
        self.add(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="#f4efe2" opacity="0.2"/>')
        self.add(f'<path d="{bars}" stroke="#ffffff" stroke-width="2" opacity="0.65"/>')
        self.add(f'<path d="M{x0},{(y0 + y1) / 2} H{x1}" stroke="#ffffff" stroke-width="4" opacity="0.8"/>')
        self.add(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="none" stroke="#ffffff" stroke-width="7"/>')
        self.add(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="none" stroke="#7b98a4" stroke-width="2"/>')
        self.add(f'<rect x="{(x0 + x1) / 2 - 22}" y="{y1 - 4}" width="44" height="12" fill="#7b98a4"/>')

    def roof(self, rect, colour=ROOF):
        x0, y0, x1, y1 = rect
        w, h = x1 - x0, y1 - y0
        mid = (y0 + y1) / 2
        self.add(f'<rect x="{x0 + 9}" y="{y0 + 11}" width="{w}" height="{h}" fill="{SHADOW}" opacity="0.28"/>')
        self.add(f'<polygon points="{pts([(x0, y0), (x1, y0), (x1 - h / 2, mid), (x0 + h / 2, mid)])}" fill="{shade(colour, 0.12)}"/>')
        self.add(f'<polygon points="{pts([(x0, y1), (x1, y1), (x1 - h / 2, mid), (x0 + h / 2, mid)])}" fill="{shade(colour, -0.1)}"/>')
        self.add(f'<polygon points="{pts([(x0, y0), (x0 + h / 2, mid), (x0, y1)])}" fill="{colour}"/>')
        self.add(f'<polygon points="{pts([(x1, y0), (x1 - h / 2, mid), (x1, y1)])}" fill="{shade(colour, -0.05)}"/>')
        self.add(f'<rect x="{x0}" y="{y0}" width="{w}" height="{h}" fill="none" stroke="#7a4630" stroke-width="2.5"/>')
        self.add(f'<path d="M{x0 + h / 2},{mid} H{x1 - h / 2}" stroke="#7a4630" stroke-width="2.5"/>')

    def buildings(self):
        self.roof(plan.VISITOR_CENTRE)
        x0, y0, x1, y1 = plan.CAFE
        # the cafe terrace with its parasols
        self.add(f'<rect x="{x0 - 10}" y="{y1}" width="{x1 - x0 + 20}" height="60" fill="url(#{self.paving})" '
                 f'stroke="{PATH_EDGE}" stroke-width="2"/>')
        self.roof(plan.CAFE, "#b8694a")
        for i, x in enumerate(range(x0 + 20, x1, 46)):
            c = ["#f2efe4", "#3f7a6a"][i % 2]
            self.add(f'<circle cx="{x}" cy="{y1 + 30}" r="17" fill="{c}" stroke="#5b5a50" stroke-width="1.5"/>'
                     f'<path d="M{x - 17},{y1 + 30} H{x + 17} M{x},{y1 + 13} V{y1 + 47}" stroke="#5b5a50" stroke-width="1"/>')
        # the nursery: hard standing, two polytunnels and cold frames
        x0, y0, x1, y1 = plan.NURSERY
        self.add(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="#cfc9bb" stroke="#a69f8f" stroke-width="3"/>')
        for k in range(2):
            tx = x0 + 18 + k * 82
            self.add(f'<rect x="{tx}" y="{y0 + 20}" width="64" height="190" rx="30" fill="#eef3f0" stroke="#98a8a0" stroke-width="2"/>')
            self.add(f'<path d="{" ".join(f"M{tx + 4},{y} H{tx + 60}" for y in range(y0 + 40, y0 + 205, 18))}" '
                     f'stroke="#b5c4bc" stroke-width="1.5"/>')
        for k in range(4):
            self.add(f'<rect x="{x0 + 18 + k * 38}" y="{y0 + 240}" width="30" height="48" fill="#dfeee9" '
                     f'stroke="#8c9a90" stroke-width="2"/>')

    def hedge(self):
        l, t, r, b = plan.BOUNDARY
        gx, gap = plan.ENTRANCE[0], plan.ENTRANCE_GAP
        d = f"M{gx + gap},{b} H{r} V{t} H{l} V{b} H{gx - gap}"
        self.add(f'<path d="{d}" fill="none" stroke="{shade(HEDGE, -0.3)}" stroke-width="30" stroke-linejoin="round"/>')
        self.add(f'<path d="{d}" fill="none" stroke="{HEDGE}" stroke-width="24" stroke-linejoin="round"/>')
        self.add(f'<path d="{d}" fill="none" stroke="{shade(HEDGE, 0.18)}" stroke-width="14" '
                 f'stroke-dasharray="0 17" stroke-linecap="round" stroke-linejoin="round"/>')
        for x in (gx - gap - 8, gx + gap - 8):
            self.add(f'<rect x="{x}" y="{b - 16}" width="16" height="32" fill="#d9cfba" stroke="#8f846d" stroke-width="2"/>')

    # ---------------------------------------------------------------- plants
    def palm_star(self, x, y, r, colour, rng):
        leaves = []
        count = rng.randint(6, 9)
        turn = rng.uniform(0, math.tau)
        for i in range(count):
            a = turn + math.tau * i / count
            tip = (x + r * math.cos(a), y + r * math.sin(a))
            side = 0.28
            l1 = (x + r * 0.5 * math.cos(a - side), y + r * 0.5 * math.sin(a - side))
            l2 = (x + r * 0.5 * math.cos(a + side), y + r * 0.5 * math.sin(a + side))
            leaves.append(f"M{n(x)},{n(y)} Q{n(l1[0])},{n(l1[1])} {n(tip[0])},{n(tip[1])} "
                          f"Q{n(l2[0])},{n(l2[1])} {n(x)},{n(y)} Z")
        self.add(f'<path d="{" ".join(leaves)}" fill="{colour}" stroke="{shade(colour, -0.35)}" stroke-width="1.2"/>')

    def crown(self, x, y, r, kind, colour, rng):
        edge = shade(colour, -0.38)
        if kind == "conifer":
            spikes = []
            for i in range(28):
                a = math.tau * i / 28
                k = r if i % 2 == 0 else r * 0.7
                spikes.append((x + k * math.cos(a), y + k * math.sin(a)))
            self.add(f'<polygon points="{pts(spikes)}" fill="{colour}" stroke="{edge}" stroke-width="2"/>')
            self.add(f'<circle cx="{n(x - r * 0.15)}" cy="{n(y - r * 0.15)}" r="{n(r * 0.4)}" fill="{shade(colour, 0.2)}" opacity="0.8"/>')
            return
        if kind == "cypress":
            self.add(f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(r)}" fill="{colour}" stroke="{edge}" stroke-width="2"/>'
                     f'<circle cx="{n(x - r * 0.3)}" cy="{n(y - r * 0.3)}" r="{n(r * 0.45)}" fill="{shade(colour, 0.22)}"/>')
            return
        if kind == "cedar":
            for k in range(4):
                tx, ty = x + (k - 1.5) * r * 0.22, y + (k - 1.5) * r * 0.12
                rr = r * (1 - k * 0.18)
                c = shade(colour, 0.07 * k)
                self.add(f'<path d="{blob(rng, tx, ty, rr, 11, 0.18, rr * 0.72)}" fill="{c}" stroke="{edge}" stroke-width="2.5"/>')
                strokes = " ".join(f"M{n(tx)},{n(ty)} l{n(rr * 0.8 * math.cos(a))},{n(rr * 0.55 * math.sin(a))}"
                                   for a in (rng.uniform(0, math.tau) for _ in range(14)))
                self.add(f'<path d="{strokes}" stroke="{shade(c, -0.2)}" stroke-width="1.5" opacity="0.7"/>')
            return
        if kind == "willow":
            self.add(f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(r)}" fill="{colour}" stroke="{edge}" stroke-width="2" opacity="0.95"/>')
            strands = []
            for _ in range(70):
                a = rng.uniform(0, math.tau)
                d0 = rng.uniform(0.1, 0.5) * r
                d1 = rng.uniform(0.8, 1.02) * r
                strands.append(f"M{n(x + d0 * math.cos(a))},{n(y + d0 * math.sin(a))} "
                               f"L{n(x + d1 * math.cos(a))},{n(y + d1 * math.sin(a))}")
            self.add(f'<path d="{" ".join(strands)}" stroke="{shade(colour, 0.3)}" stroke-width="2" opacity="0.8"/>')
            self.add(f'<path d="{" ".join(strands[::3])}" stroke="{shade(colour, -0.25)}" stroke-width="1.5" opacity="0.6"/>')
            return
        lobes = 7
        turn = rng.uniform(0, math.tau)
        circles = [(x, y, r * 0.7)]
        for i in range(lobes):
            a = turn + math.tau * i / lobes
            rr = r * 0.44 * rng.uniform(0.88, 1.1)
            circles.append((x + (r - rr) * math.cos(a), y + (r - rr) * math.sin(a), rr))
        self.add("<g>" + "".join(f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(cr + 2.5)}" fill="{edge}"/>'
                                 for cx, cy, cr in circles) + "</g>")
        self.add("<g>" + "".join(f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(cr)}" fill="{colour}"/>'
                                 for cx, cy, cr in circles) + "</g>")
        light = shade(colour, 0.22)
        for cx, cy, cr in circles[1:]:
            if (cx - x) + (cy - y) < 0:
                self.add(f'<circle cx="{n(cx - cr * 0.2)}" cy="{n(cy - cr * 0.2)}" r="{n(cr * 0.5)}" fill="{light}" opacity="0.8"/>')
        self.add(f'<circle cx="{n(x - r * 0.2)}" cy="{n(y - r * 0.2)}" r="{n(r * 0.3)}" fill="{light}" opacity="0.6"/>')

    def scatter_trees(self):
        rng = random.Random(42)
        protected = [(p[0], p[1][1]) for p in plan.PLANTS.values()]
        avoid_rects = [plan.DESERT_HOUSE, plan.NURSERY, plan.VISITOR_CENTRE, plan.CAFE, plan.TERRACE,
                       plan.ENTRANCE_PLAZA, *plan.BORDERS, *plan.GREAT_LAWNS, (80, 80, 760, 280),
                       (plan.CAFE[0] - 10, plan.CAFE[3], plan.CAFE[2] + 10, plan.CAFE[3] + 60)]
        g = plan.GLASSHOUSE
        avoid_rects.append((g["left"] - g["apse"], g["top"] - 80, g["right"] + g["apse"], g["bottom"]))
        pond = plan.Pond.outline(1.14, 72)
        l, t, r, b = plan.BOUNDARY
        placed = []
        for _ in range(9000):
            x, y = rng.uniform(l + 20, r - 20), rng.uniform(t + 20, b - 20)
            zone = self.zone(x, y)
            density = {"wood": 1.0, "belt": 1.0, "med": 0.12, "arboretum": 0.35, "picnic": 0.25, "lawn": 0.3}[zone]
            if rng.random() > density:
                continue
            size = {"wood": (24, 40), "belt": (22, 34), "med": (14, 22), "arboretum": (26, 40),
                    "picnic": (26, 38), "lawn": (22, 34)}[zone]
            tr = rng.uniform(*size)
            pt = (x, y)
            if not (l + tr + 12 < x < r - tr - 12 and t + tr + 12 < y < b - tr - 12):
                continue  # crowns stay inside the hedge
            if any(in_rect(pt, rc, tr * 0.6) for rc in avoid_rects):
                continue
            if math.dist(pt, plan.ROSE_GARDEN[:2]) < plan.ROSE_GARDEN[2] + 30 + tr:
                continue
            if plan.inside_polygon(pt, pond) or any(math.dist(pt, q) < 30 + tr * 0.5 for q in STREAM_SAMPLES):
                continue
            if any(math.dist(pt, p) < pr + tr + 18 for p, pr in protected):
                continue
            if any(math.dist(pt, (px, py)) < (pr + tr) * 0.82 for px, py, pr, *_ in placed):
                continue
            if near_path(pt, tr * 0.55):
                continue
            kind, colour = self.tree_style(zone, rng)
            placed.append((x, y, tr, kind, colour))
        self.trees += placed

    def zone(self, x, y):
        if y < 250 and x > 760:
            return "belt"
        if x < 800 and y < 900:
            return "wood"
        if y > 1400 and x < 1040:
            return "med"
        if x > 1470 and y < 1560:
            return "arboretum"
        if x > 1380 and y >= 1560:
            return "picnic"
        return "lawn"

    def tree_style(self, zone, rng):
        if zone == "med":
            return rng.choice([("cypress", "#2f5a3a"), ("broad", "#98a98a"), ("broad", "#8fa27d"), ("broad", "#a3b095")])
        if zone in ("wood", "belt"):
            if rng.random() < 0.4:
                return "conifer", jitter_colour(rng, "#3b6a40", 0.1)
            return "broad", jitter_colour(rng, "#5f9444", 0.12)
        return "broad", jitter_colour(rng, TREE, 0.14)

    def draw_trees(self):
        rng = random.Random(77)
        for x, y, r, kind, _ in self.trees:
            self.add(f'<ellipse cx="{n(x + r * 0.3)}" cy="{n(y + r * 0.38)}" rx="{n(r * 1.02)}" ry="{n(r * 0.95)}" '
                     f'fill="{SHADOW}" opacity="0.22"/>')
        for x, y, r, kind, colour in sorted(self.trees, key=lambda t: t[1]):
            self.crown(x, y, r, kind, colour, rng)

    def poi_plants(self):
        """Draws each POI's plant at its place; trees join the crowns, the rest are drawn here."""
        rng = random.Random(99)
        later = []
        for slug, ((x, y), (kind, r, colour)) in plan.PLANTS.items():
            if kind in ("tree", "cedar", "willow"):
                crown_kind = {"tree": "broad"}.get(kind, kind)
                if slug == "olive":
                    for dx, dy in ((-70, 60), (70, 40), (-20, 130), (110, 120)):
                        self.trees.append((x + dx, y + dy, 24, "broad", "#9aab8c"))
                self.trees.append((x, y, r, crown_kind, colour))
            else:
                later.append((kind, x, y, r, colour))
        return later, rng

    def draw_symbol(self, kind, x, y, r, colour, rng):
        if kind == "shrub":
            self.add(f'<path d="{blob(rng, x + 5, y + 6, r, 9, 0.15)}" fill="{SHADOW}" opacity="0.22"/>')
            self.add(f'<path d="{blob(rng, x, y, r, 9, 0.18)}" fill="{jitter_colour(rng, "#557f45")}" stroke="#2f4f28" stroke-width="2"/>')
            for _ in range(16):
                a, d = rng.uniform(0, math.tau), rng.uniform(0, r * 0.8)
                self.add(f'<circle cx="{n(x + d * math.cos(a))}" cy="{n(y + d * math.sin(a))}" r="{n(r * 0.13)}" fill="{colour}"/>')
        elif kind == "bed":
            self.add(f'<ellipse cx="{n(x)}" cy="{n(y)}" rx="{n(r * 1.1)}" ry="{n(r * 0.9)}" fill="{SOIL}" stroke="#6f5236" stroke-width="2"/>')
            for row in range(-2, 3):
                for col in range(-3, 4):
                    px, py = x + col * r * 0.3, y + row * r * 0.32
                    if ((px - x) / (r * 1.0)) ** 2 + ((py - y) / (r * 0.8)) ** 2 < 1:
                        self.flower_clump(px, py, r * 0.16, colour, rng)
        elif kind == "rock":
            for _ in range(9):
                a, d = rng.uniform(0, math.tau), rng.uniform(0, r)
                px, py = x + d * math.cos(a), y + d * math.sin(a)
                s = rng.uniform(7, 13)
                self.add(f'<path d="{blob(rng, px, py, s, 6, 0.3)}" fill="{shade(colour, rng.uniform(-0.2, 0.1))}" '
                         f'stroke="#7f776a" stroke-width="1.5"/>')
            for _ in range(8):
                a, d = rng.uniform(0, math.tau), rng.uniform(0, r)
                self.flower_clump(x + d * math.cos(a), y + d * math.sin(a), 6, "#e58fb0", rng)
        elif kind == "roses":
            for _ in range(7):
                a, d = rng.uniform(0, math.tau), rng.uniform(0, r * 0.8)
                self.rose_bush(x + d * math.cos(a), y + d * math.sin(a), 10, colour, rng)
        elif kind in ("lotus", "lilies", "victoria"):
            count = {"lotus": 12, "lilies": 14, "victoria": 5}[kind]
            for _ in range(count):
                a, d = rng.uniform(0, math.tau), rng.uniform(0, r)
                px, py = x + d * math.cos(a), y + d * math.sin(a)
                pr = {"lotus": rng.uniform(8, 13), "lilies": rng.uniform(6, 10), "victoria": rng.uniform(13, 17)}[kind]
                leaf = jitter_colour(rng, "#5f9a3a" if kind != "lotus" else "#7fb34f")
                if kind == "victoria":
                    self.add(f'<circle cx="{n(px)}" cy="{n(py)}" r="{n(pr)}" fill="{leaf}" stroke="#a04a3a" stroke-width="2.5"/>')
                elif kind == "lilies":
                    notch = rng.uniform(0, 360)
                    self.add(f'<path d="M{n(px)},{n(py)} L{n(px + pr * math.cos(math.radians(notch)))},{n(py + pr * math.sin(math.radians(notch)))} '
                             f'A{n(pr)},{n(pr)} 0 1 1 {n(px + pr * math.cos(math.radians(notch + 30)))},{n(py + pr * math.sin(math.radians(notch + 30)))} Z" '
                             f'fill="{leaf}" stroke="{shade(leaf, -0.3)}" stroke-width="1"/>')
                else:
                    self.add(f'<circle cx="{n(px)}" cy="{n(py)}" r="{n(pr)}" fill="{leaf}" stroke="{shade(leaf, -0.3)}" stroke-width="1.2"/>'
                             f'<circle cx="{n(px)}" cy="{n(py)}" r="2" fill="{shade(leaf, -0.3)}"/>')
            for _ in range({"lotus": 5, "lilies": 6, "victoria": 2}[kind]):
                a, d = rng.uniform(0, math.tau), rng.uniform(0, r * 0.8)
                self.flower_dot(x + d * math.cos(a), y + d * math.sin(a), 6, colour if kind != "victoria" else "#f6e9ef")
        elif kind == "reeds":
            strokes = []
            for _ in range(70):
                a, d = rng.uniform(0, math.tau), rng.uniform(0, r)
                px, py = x + d * math.cos(a), y + d * math.sin(a)
                b = rng.uniform(0, math.tau)
                strokes.append(f"M{n(px)},{n(py)} l{n(15 * math.cos(b))},{n(15 * math.sin(b))}")
            self.add(f'<path d="{" ".join(strokes)}" stroke="#4a7530" stroke-width="3" stroke-linecap="round"/>')
            self.add(f'<path d="{" ".join(strokes[::2])}" stroke="#7fa84e" stroke-width="1.6" stroke-linecap="round"/>')
            for _ in range(11):
                a, d = rng.uniform(0, math.tau), rng.uniform(0, r * 0.85)
                px, py = x + d * math.cos(a), y + d * math.sin(a)
                if colour == "#7faa4a":  # papyrus umbels
                    rays = " ".join(f"M{n(px)},{n(py)} l{n(11 * math.cos(t))},{n(11 * math.sin(t))}"
                                    for t in (math.tau * i / 12 for i in range(12)))
                    self.add(f'<path d="{rays}" stroke="#b8d67a" stroke-width="1.6"/>')
                elif colour == "#8a6a44":  # bulrush spikes
                    b = rng.uniform(0, 180)
                    self.add(f'<ellipse cx="{n(px)}" cy="{n(py)}" rx="9" ry="3.5" fill="#6b4a2c" '
                             f'transform="rotate({n(b)} {n(px)} {n(py)})"/>')
                else:
                    self.flower_dot(px, py, 7, colour)
        elif kind == "glass":
            self.palm_star(x, y, r, "#3a8a3a", rng)
            self.flower_dot(x + r * 0.3, y - r * 0.2, 6, colour)
            self.flower_dot(x - r * 0.35, y + r * 0.25, 5, colour)
        elif kind == "cactus":
            self.add(f'<circle cx="{n(x + 4)}" cy="{n(y + 5)}" r="{n(r)}" fill="{SHADOW}" opacity="0.25"/>')
            self.add(f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(r)}" fill="#5f8f4a" stroke="#2f5a2a" stroke-width="2"/>')
            ribs = " ".join(f"M{n(x)},{n(y)} L{n(x + r * math.cos(a))},{n(y + r * math.sin(a))}"
                            for a in (math.tau * i / 14 for i in range(14)))
            self.add(f'<path d="{ribs}" stroke="{colour}" stroke-width="1.5"/>')
            self.add(f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(r * 0.3)}" fill="{colour}"/>')
        elif kind == "agave":
            self.palm_star(x, y, r, colour, rng)
        elif kind == "opuntia":
            for _ in range(6):
                a, d = rng.uniform(0, math.tau), rng.uniform(0, r * 0.6)
                px, py = x + d * math.cos(a), y + d * math.sin(a)
                self.add(f'<ellipse cx="{n(px)}" cy="{n(py)}" rx="{n(r * 0.45)}" ry="{n(r * 0.3)}" '
                         f'transform="rotate({n(rng.uniform(0, 180))} {n(px)} {n(py)})" fill="{colour}" stroke="#3f5f2a" stroke-width="1.5"/>')
            self.flower_dot(x + 6, y - 6, 4, "#f2c230")

    def flower_dot(self, x, y, r, colour):
        petals = " ".join(f"M{n(x)},{n(y)} m{n(r * 0.6 * math.cos(a))},{n(r * 0.6 * math.sin(a))} "
                          f"a{n(r * 0.45)},{n(r * 0.45)} 0 1 0 0.1,0" for a in (math.tau * i / 5 for i in range(5)))
        self.add(f'<path d="{petals}" fill="{colour}" stroke="{shade(colour, -0.3)}" stroke-width="0.8"/>'
                 f'<circle cx="{n(x)}" cy="{n(y)}" r="{n(r * 0.3)}" fill="#f2c230"/>')

    # ---------------------------------------------------------------- labels
    def label(self, text, x, y, size, colour="#3c3a2a", italic=True, weight="normal", halo="#f7f3e6",
              family=LABEL, spacing=0, anchor="middle", rotate=0):
        style = "italic" if italic else "normal"
        tr = f' transform="rotate({rotate} {n(x)} {n(y)})"' if rotate else ""
        self.add(f'<text x="{n(x)}" y="{n(y)}" font-family="{family}" font-size="{size}" font-style="{style}" '
                 f'font-weight="{weight}" letter-spacing="{spacing}" text-anchor="{anchor}" fill="{colour}" '
                 f'stroke="{halo}" stroke-width="{max(3, size / 6)}" stroke-linejoin="round" paint-order="stroke"{tr}>'
                 f"{text}</text>")

    def icon(self, x, y, letter, colour="#2f5f7a"):
        self.add(f'<circle cx="{x}" cy="{y}" r="17" fill="{colour}" stroke="#ffffff" stroke-width="3"/>')
        self.add(f'<text x="{x}" y="{y + 7}" font-family="DejaVu Sans" font-weight="bold" font-size="19" '
                 f'text-anchor="middle" fill="#ffffff">{letter}</text>')

    def labels(self):
        g = plan.GLASSHOUSE
        self.label("Tropical Glasshouse", g["dome"][0], g["bottom"] + 44, 34, weight="bold")
        self.label("Desert House", (plan.DESERT_HOUSE[0] + plan.DESERT_HOUSE[2]) / 2, plan.DESERT_HOUSE[3] + 44, 30,
                   weight="bold")
        self.label("Nursery", 2210, 478, 24)
        self.label("(staff only)", 2210, 504, 18)
        self.label("Woodland Walk", 560, 380, 34)
        wx, wy = plan.Pond.point(100, 0.62)
        self.label("Water Garden", wx, wy, 42, colour="#1f4d6a", halo="#cfe8f3", weight="bold")
        self.label("Island", plan.ISLAND[0], plan.ISLAND[1] + plan.ISLAND[3] + 28, 20, colour="#1f4d6a", halo="#cfe8f3")
        self.label("Great Lawn", 995, 778, 36)
        self.label("Great Lawn", 1405, 778, 36)
        self.label("Rose Garden", plan.ROSE_GARDEN[0], plan.ROSE_GARDEN[1] + plan.ROSE_GARDEN[2] + 62, 34, weight="bold")
        self.label("Perennial", 1410, 1595, 28)
        self.label("Borders", 1410, 1628, 28)
        self.label("Arboretum", 1900, 1000, 46, weight="bold")
        self.label("Mediterranean Garden", 640, 1540, 40, weight="bold")
        self.label("Olive Grove", 330, 1665, 22)
        self.label("Rock Garden", 870, 1745, 22)
        self.label("Picnic Lawn", 2110, 1690, 32)
        self.label("Visitor Centre", (plan.VISITOR_CENTRE[0] + plan.VISITOR_CENTRE[2]) / 2, plan.VISITOR_CENTRE[1] - 14, 26)
        self.label("Orangery Café", (plan.CAFE[0] + plan.CAFE[2]) / 2, plan.CAFE[1] - 14, 26)
        self.label("Glasshouse Terrace", 1600, 610, 22, italic=False, spacing=2)
        self.label("MAIN ENTRANCE", plan.ENTRANCE[0], plan.BOUNDARY[3] + 58, 26, italic=False, weight="bold",
                   spacing=3, colour="#ffffff", halo="#6f6a5e")
        self.label("Anthemion Avenue", 520, plan.BOUNDARY[3] + 56, 22, italic=False, spacing=4, colour="#4a463e",
                   halo="#b9b4a8")
        self.icon(plan.VISITOR_CENTRE[0] + 40, plan.VISITOR_CENTRE[1] + 55, "i")
        cx, cy = plan.CAFE[0] + 30, plan.CAFE[1] + 50
        self.icon(cx, cy, "", "#8a4b2f")
        self.add(f'<path d="M{cx - 8},{cy - 6} h14 v7 a7,7 0 0 1 -14,0 Z M{cx + 6},{cy - 3} a4,4 0 0 1 0,7" '
                 f'fill="#ffffff" stroke="#ffffff" stroke-width="2"/>'
                 f'<path d="M{cx - 10},{cy + 9} h18" stroke="#ffffff" stroke-width="2.5" stroke-linecap="round"/>')
        self.icon(plan.VISITOR_CENTRE[2] - 40, plan.VISITOR_CENTRE[1] + 55, "WC", "#4a6a8a")
        self.icon(2040, 640, "WC", "#4a6a8a")
        # a bench here and there along the lake walk
        for a in (40, 160, 280):
            x, y = plan.Pond.point(a, 1.46)
            self.add(f'<rect x="{n(x - 11)}" y="{n(y - 4)}" width="22" height="8" fill="#8a6440" stroke="#5b3f26" '
                     f'stroke-width="1.5" transform="rotate({a + 90} {n(x)} {n(y)})"/>')

    def cartouche(self):
        x0, y0, x1, y1 = 96, 96, 756, 268
        self.add(f'<rect x="{x0 + 8}" y="{y0 + 10}" width="{x1 - x0}" height="{y1 - y0}" rx="18" fill="{SHADOW}" opacity="0.25"/>')
        self.add(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" rx="18" fill="#f6f0dc" stroke="#6b5a3a" stroke-width="4"/>')
        self.add(f'<rect x="{x0 + 10}" y="{y0 + 10}" width="{x1 - x0 - 20}" height="{y1 - y0 - 20}" rx="12" fill="none" '
                 f'stroke="#a08a5a" stroke-width="2"/>')
        cx = (x0 + x1) / 2
        self.label("Anthemion", cx, y0 + 72, 58, colour="#2f4a2a", italic=False, weight="bold", family=SERIF, spacing=2)
        self.label("Botanical Garden", cx, y0 + 118, 38, colour="#2f4a2a", family=SERIF)
        self.add(f'<path d="M{cx - 200},{y0 + 136} H{cx + 200}" stroke="#a08a5a" stroke-width="2"/>')
        self.label("Plan of the Garden", cx, y0 + 158, 22, colour="#5a4a2e", italic=False, spacing=4, family=SERIF)
        # a sprig of leaves on either side of the title
        for side in (-1, 1):
            sx = cx + side * 268
            for k in range(5):
                a = math.radians(-60 + k * 30)
                lx, ly = sx + side * 16 * math.cos(a), y0 + 80 + 26 * math.sin(a)
                self.add(f'<ellipse cx="{n(lx)}" cy="{n(ly)}" rx="13" ry="6" fill="#6b8f4a" '
                         f'transform="rotate({n(side * math.degrees(a))} {n(lx)} {n(ly)})"/>')

    def compass_and_scale(self):
        cx, cy, r = 2215, 1835, 62
        self.add(f'<circle cx="{cx}" cy="{cy}" r="{r + 10}" fill="#f6f0dc" stroke="#6b5a3a" stroke-width="3" opacity="0.95"/>')
        for k, (a, length, c) in enumerate([(0, r, "#6b2f2a"), (90, r * 0.7, "#4a463e"), (180, r * 0.7, "#4a463e"),
                                            (270, r * 0.7, "#4a463e")]):
            t = math.radians(a - 90)
            tip = (cx + length * math.cos(t), cy + length * math.sin(t))
            s1 = (cx + 12 * math.cos(t + math.pi / 2), cy + 12 * math.sin(t + math.pi / 2))
            s2 = (cx + 12 * math.cos(t - math.pi / 2), cy + 12 * math.sin(t - math.pi / 2))
            self.add(f'<polygon points="{pts([tip, s1, (cx, cy)])}" fill="{c}"/>'
                     f'<polygon points="{pts([tip, s2, (cx, cy)])}" fill="{shade(c, 0.45)}"/>')
        self.label("N", cx, cy - r - 16, 28, italic=False, weight="bold", family=SERIF)
        # 50 m of the garden; the picture is 342 m wide
        px50 = 50 * W / 342.0
        x0, y = 2250 - px50, 1935
        self.add(f'<rect x="{n(x0 - 14)}" y="{y - 40}" width="{n(px50 + 28)}" height="56" rx="8" fill="#f6f0dc" opacity="0.9"/>')
        for i in range(5):
            c = "#3c3a2a" if i % 2 == 0 else "#f6f0dc"
            self.add(f'<rect x="{n(x0 + i * px50 / 5)}" y="{y - 8}" width="{n(px50 / 5)}" height="10" fill="{c}" '
                     f'stroke="#3c3a2a" stroke-width="1.5"/>')
        self.label("0", x0, y - 16, 18, italic=False, halo="#f6f0dc")
        self.label("50 m", x0 + px50, y - 16, 18, italic=False, halo="#f6f0dc")

    # ---------------------------------------------------------------- all
    def draw(self):
        self.patterns()
        self.ground()
        self.water()
        self.paths()
        self.terrace_and_plaza()
        self.rose_garden()
        self.borders()
        self.glasshouse_interior()
        self.desert_house()
        later, rng = self.poi_plants()
        self.scatter_trees()
        for kind, x, y, r, colour in later:
            if kind in ("glass", "victoria", "cactus", "agave", "opuntia") or (kind == "shrub" and y < 600):
                continue
            self.draw_symbol(kind, x, y, r, colour, rng)
        self.draw_trees()
        for kind, x, y, r, colour in later:
            if kind in ("glass", "victoria", "cactus", "agave", "opuntia") or (kind == "shrub" and y < 600):
                self.draw_symbol(kind, x, y, r, colour, rng)
        self.glass_roof()
        self.desert_roof_glass()
        self.buildings()
        self.hedge()
        self.labels()
        self.cartouche()
        self.compass_and_scale()
        return self.svg.text()


def draw():
    return MapDrawing().draw()
