"""Small helpers for writing SVG by hand: numbers, smooth curves, blobs, colours, a document."""

import math


def n(v):
    """A coordinate with one decimal, without trailing zeros."""
    s = f"{v:.1f}"
    return s[:-2] if s.endswith(".0") else s


def pts(points):
    return " ".join(f"{n(x)},{n(y)}" for x, y in points)


def smooth(points, closed=False):
    """A curve through every point (Catmull-Rom turned into cubic Bezier segments)."""
    p = list(points)
    if len(p) < 3:
        return "M" + " L".join(f"{n(x)},{n(y)}" for x, y in p)
    count = len(p)
    segments = count if closed else count - 1

    def at(i):
        if closed:
            return p[i % count]
        return p[max(0, min(count - 1, i))]

    d = [f"M{n(p[0][0])},{n(p[0][1])}"]
    for i in range(segments):
        p0, p1, p2, p3 = at(i - 1), at(i), at(i + 1), at(i + 2)
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d.append(f"C{n(c1[0])},{n(c1[1])} {n(c2[0])},{n(c2[1])} {n(p2[0])},{n(p2[1])}")
    if closed:
        d.append("Z")
    return " ".join(d)


def blob_points(rng, cx, cy, r, count=9, jitter=0.22, ry=None, turn=None):
    ry = r if ry is None else ry
    turn = rng.random() * math.tau if turn is None else turn
    out = []
    for i in range(count):
        t = turn + math.tau * i / count
        k = 1 + rng.uniform(-jitter, jitter)
        out.append((cx + r * k * math.cos(t), cy + ry * k * math.sin(t)))
    return out


def blob(rng, cx, cy, r, count=9, jitter=0.22, ry=None):
    return smooth(blob_points(rng, cx, cy, r, count, jitter, ry), closed=True)


def rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def hexc(t):
    return "#" + "".join(f"{max(0, min(255, round(v))):02x}" for v in t)


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return hexc(tuple(x + (y - x) * t for x, y in zip(a, b)))


def shade(c, t):
    """Lighter for t > 0, darker for t < 0 (t from -1 to 1)."""
    return mix(c, "#ffffff", t) if t >= 0 else mix(c, "#000000", -t)


def jitter_colour(rng, c, amount=0.08):
    return shade(c, rng.uniform(-amount, amount))


def rotate(pt, degrees, origin=(0, 0)):
    t = math.radians(degrees)
    x, y = pt[0] - origin[0], pt[1] - origin[1]
    return (origin[0] + x * math.cos(t) - y * math.sin(t), origin[1] + x * math.sin(t) + y * math.cos(t))


class Svg:
    """An SVG document built from text pieces; defs get unique ids."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.defs = []
        self.body = []
        self._ids = 0

    def add(self, piece):
        self.body.append(piece)

    def new_id(self, prefix):
        self._ids += 1
        return f"{prefix}{self._ids}"

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, units="objectBoundingBox"):
        gid = self.new_id("g")
        s = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a != 1 else "") + "/>"
                    for o, c, a in _stops(stops))
        self.defs.append(f'<linearGradient id="{gid}" x1="{n(x1)}" y1="{n(y1)}" x2="{n(x2)}" y2="{n(y2)}" '
                         f'gradientUnits="{units}">{s}</linearGradient>')
        return f"url(#{gid})"

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units="objectBoundingBox"):
        gid = self.new_id("g")
        s = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a != 1 else "") + "/>"
                    for o, c, a in _stops(stops))
        focus = f' fx="{n(fx)}" fy="{n(fy)}"' if fx is not None else ""
        self.defs.append(f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}"{focus} '
                         f'gradientUnits="{units}">{s}</radialGradient>')
        return f"url(#{gid})"

    def define(self, prefix, make):
        """Adds a def made by make(id) and returns its id."""
        did = self.new_id(prefix)
        self.defs.append(make(did))
        return did

    def text(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.width}" height="{self.height}" '
                f'viewBox="0 0 {self.width} {self.height}">\n<defs>\n' + "\n".join(self.defs) + "\n</defs>\n"
                + "\n".join(self.body) + "\n</svg>\n")


def _stops(stops):
    for s in stops:
        if len(s) == 2:
            yield s[0], s[1], 1
        else:
            yield s
