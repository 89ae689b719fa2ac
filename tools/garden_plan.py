"""The garden's plan: areas, water, paths and buildings in map pixels, and where each plant grows.

The map drawing and the POI positions both come from here, so a pin always sits on its plant.
Coordinates are pixels of the map picture (WIDTH x HEIGHT), y down.
"""

import math

WIDTH, HEIGHT = 2400, 2030

# The garden's corners for the GPS marker: north-west and south-east (latitude, longitude).
# 0.0039 degrees of longitude at this latitude is about 1.18 times 0.0026 degrees of latitude,
# the picture's aspect.
TOP_LEFT = (38.0772, 23.8121)
BOTTOM_RIGHT = (38.0746, 23.8160)

BOUNDARY = (70, 70, 2330, 1965)  # the hedge around the garden: left, top, right, bottom
ENTRANCE = (1200, 1965)
ENTRANCE_GAP = 70  # half width of the gate in the hedge


def polar_blob(cx, cy, rx, ry, harmonics, n=144):
    """Closed outline whose radius wobbles by a few sine terms (amplitude, frequency, phase)."""
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        k = 1 + sum(a * math.sin(f * t + p) for a, f, p in harmonics)
        pts.append((cx + rx * k * math.cos(t), cy + ry * k * math.sin(t)))
    return pts


class Pond:
    cx, cy, rx, ry = 540, 1085, 300, 215
    harmonics = [(0.10, 2, 0.5), (0.07, 3, 1.3), (0.04, 5, 0.2)]

    @classmethod
    def radius_factor(cls, t):
        return 1 + sum(a * math.sin(f * t + p) for a, f, p in cls.harmonics)

    @classmethod
    def point(cls, degrees, fraction):
        """A point at an angle from the centre (0 east, 90 south) and a fraction of the shore."""
        t = math.radians(degrees)
        k = cls.radius_factor(t) * fraction
        return (cls.cx + cls.rx * k * math.cos(t), cls.cy + cls.ry * k * math.sin(t))

    @classmethod
    def outline(cls, fraction=1.0, n=144):
        return [cls.point(360 * i / n, fraction) for i in range(n)]


ISLAND = (505, 975, 62, 44)  # centre and radii: a small wooded island in the pond

GLASSHOUSE = {"left": 800, "right": 1600, "top": 300, "bottom": 500, "apse": 100,
              "dome": (1200, 400, 175), "pool": (1200, 400, 82)}
DESERT_HOUSE = (1700, 310, 2060, 490)
NURSERY = (2120, 130, 2300, 440)
VISITOR_CENTRE = (1340, 1815, 1570, 1925)
CAFE = (1690, 1680, 1870, 1780)
ROSE_GARDEN = (1200, 1130, 250)  # centre and radius of the ring path
FOUNTAIN = (1200, 1130, 58)
BORDERS = [(1062, 1430, 1162, 1790), (1238, 1430, 1338, 1790)]
GREAT_LAWNS = [(820, 650, 1170, 885), (1230, 650, 1580, 885)]
TERRACE = (770, 560, 2080, 640)
ENTRANCE_PLAZA = (1080, 1815, 1320, 1965)

AREAS = {
    "Arboretum": [(1480, 660), (2320, 660), (2320, 1545), (1480, 1545)],
    "Mediterranean Garden": [(90, 1420), (1030, 1420), (1030, 1950), (90, 1950)],
    "Flower Garden": None,  # the rose ring and the borders, tested below
    "Water Garden": None,  # the pond and its banks
    "Tropical Glasshouse": None,
    "Desert House": [(DESERT_HOUSE[0], DESERT_HOUSE[1]), (DESERT_HOUSE[2], DESERT_HOUSE[1]),
                     (DESERT_HOUSE[2], DESERT_HOUSE[3]), (DESERT_HOUSE[0], DESERT_HOUSE[3])],
}

# Paths: (points, width). Curves pass through every point.
PATH_MAIN, PATH_SECONDARY, PATH_MINOR = 46, 30, 18


def _loop(points):
    return points + [points[0]]


LAKE_LOOP = [Pond.point(a, 1.32) for a in range(0, 360, 20)]
ARBORETUM_LOOP = [(1570, 760), (1900, 725), (2240, 800), (2262, 1180), (2205, 1470), (1850, 1495),
                  (1575, 1400), (1530, 1060)]
MED_LOOP = [(960, 1560), (700, 1480), (360, 1472), (165, 1620), (250, 1880), (700, 1905), (960, 1800)]

PATHS = [
    # the main avenue, entrance to rose garden and rose garden to the glasshouse terrace
    ([(1200, 1990), (1200, 1380)], PATH_MAIN),
    ([(1200, 880), (1200, 560)], PATH_MAIN),
    ([(780, 600), (2080, 600)], PATH_MAIN),
    # rose garden to the lake and to the arboretum
    ([(950, 1130), (905, 1120), Pond.point(0, 1.32)], PATH_SECONDARY),
    ([(1450, 1130), (1500, 1100), (1530, 1060)], PATH_SECONDARY),
    (_loop(LAKE_LOOP), PATH_SECONDARY),
    (_loop(ARBORETUM_LOOP), PATH_SECONDARY),
    # the terrace down to the arboretum and the nursery track
    ([(1990, 600), (1985, 690), (1900, 725)], PATH_SECONDARY),
    ([(2080, 600), (2160, 560), (2210, 440)], PATH_MINOR),
    # entrance plaza west to the Mediterranean garden, east to the visitor centre and cafe
    ([(1080, 1890), (1000, 1850), (960, 1800)], PATH_SECONDARY),
    (_loop(MED_LOOP), PATH_SECONDARY),
    ([(640, 1482), (600, 1600), (560, 1700), (470, 1800), (400, 1888)], PATH_MINOR),
    ([(360, 1472), (380, 1420), Pond.point(120, 1.32)], PATH_SECONDARY),
    ([(1320, 1890), (1400, 1800), (1600, 1770), (1690, 1740)], PATH_SECONDARY),
    ([(1870, 1730), (1900, 1620), (1850, 1495)], PATH_SECONDARY),
    # the woodland walk from the terrace round to the lake
    ([(780, 600), (600, 520), (380, 470), (200, 560), (180, 760), (260, 880), Pond.point(215, 1.32)],
     PATH_MINOR),
    ([(380, 470), (480, 650), Pond.point(250, 1.32)], PATH_MINOR),
]

ROSE_SPOKES = [0, 90, 180, 270]  # radial paths of the rose garden, degrees (0 east)

# Where each plant grows, and how the map draws it there.
# kind: tree (crown radius, colour), shrub, bed, water, glass (a plant under glass).
_ANGLE = {"sacred_lotus": (205, 0.62), "white_water_lily": (25, 0.45), "papyrus": (58, 0.97),
          "yellow_flag": (238, 0.98), "bulrush": (138, 0.96), "weeping_willow": (318, 1.16)}


def _pond(slug):
    a, f = _ANGLE[slug]
    x, y = Pond.point(a, f)
    return (round(x), round(y))


def _rose(degrees, r):
    cx, cy, _ = ROSE_GARDEN
    t = math.radians(degrees)
    return (round(cx + r * math.cos(t)), round(cy + r * math.sin(t)))


PLANTS = {
    # Arboretum
    "ginkgo": ((1700, 880), ("tree", 62, "#9fbf4a")),
    "oriental_plane": ((2075, 905), ("tree", 92, "#6f9e48")),
    "judas_tree": ((1880, 1100), ("tree", 52, "#c8508e")),
    "cedar_of_lebanon": ((2120, 1265), ("cedar", 95, "#3f6b4a")),
    "southern_magnolia": ((1670, 1235), ("tree", 66, "#3f7a3c")),
    "japanese_maple": ((1880, 1370), ("tree", 44, "#c8462f")),
    # Mediterranean garden
    "olive": ((300, 1565), ("tree", 50, "#98a98a")),
    "greek_strawberry_tree": ((845, 1595), ("tree", 44, "#5f8f4f")),
    "lavender": ((375, 1715), ("bed", 44, "#8f7cc4")),
    "rosemary": ((690, 1800), ("shrub", 28, "#5d7f66")),
    "cretan_dittany": ((860, 1690), ("rock", 30, "#c9bfb0")),
    "oleander": ((270, 1815), ("shrub", 34, "#e68aa8")),
    "cretan_rock_rose": ((470, 1600), ("shrub", 30, "#e4a0c0")),
    # Flower garden
    "damask_rose": (_rose(225, 160), ("roses", 22, "#e07a9a")),
    "dog_rose": (_rose(45, 160), ("roses", 22, "#f2c0cc")),
    "tulip": ((1112, 1490), ("bed", 30, "#e8453c")),
    "bearded_iris": ((1288, 1580), ("bed", 30, "#7a62c8")),
    "peony": ((1112, 1670), ("bed", 30, "#c43058")),
    "sunflower": ((1288, 1740), ("bed", 30, "#f2c230")),
    # Water garden
    "sacred_lotus": (_pond("sacred_lotus"), ("lotus", 40, "#f08fb0")),
    "white_water_lily": (_pond("white_water_lily"), ("lilies", 46, "#ffffff")),
    "papyrus": (_pond("papyrus"), ("reeds", 44, "#7faa4a")),
    "yellow_flag": (_pond("yellow_flag"), ("reeds", 36, "#f0d040")),
    "bulrush": (_pond("bulrush"), ("reeds", 44, "#8a6a44")),
    "weeping_willow": (_pond("weeping_willow"), ("willow", 80, "#a6c060")),
    # Tropical glasshouse
    "bird_of_paradise": ((905, 345), ("glass", 26, "#f08a30")),
    "monstera": ((985, 460), ("glass", 30, "#2f7a3a")),
    "giant_water_lily": ((1200, 400), ("victoria", 34, "#5f9a3a")),
    "moth_orchid": ((1415, 340), ("glass", 22, "#f4f0f8")),
    "flamingo_flower": ((1400, 462), ("glass", 22, "#d8283a")),
    "banana": ((1505, 425), ("glass", 34, "#6fae3a")),
    # Desert house
    "golden_barrel": ((1760, 355), ("cactus", 16, "#d9b23a")),
    "century_plant": ((1880, 355), ("agave", 24, "#8aa8a0")),
    "saguaro": ((2000, 355), ("cactus", 15, "#5f8f4a")),
    "prickly_pear": ((1760, 450), ("opuntia", 20, "#7fa04a")),
    "aloe_vera": ((1880, 450), ("agave", 18, "#8fae7a")),
    "jade_plant": ((2000, 450), ("shrub", 18, "#4f8f4a")),
}


def position(slug):
    """The POI's place as fractions of the map picture (x from the left, y from the top)."""
    x, y = PLANTS[slug][0]
    return (round(x / WIDTH, 4), round(y / HEIGHT, 4))


def inside_polygon(pt, poly):
    x, y = pt
    inside = False
    for (x1, y1), (x2, y2) in zip(poly, poly[1:] + poly[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def _in_rect(pt, rect):
    return rect[0] <= pt[0] <= rect[2] and rect[1] <= pt[1] <= rect[3]


def in_area(category, pt):
    """Whether a point lies in the part of the plan that the category names."""
    poly = AREAS.get(category)
    if poly:
        return inside_polygon(pt, poly)
    if category == "Flower Garden":
        cx, cy, r = ROSE_GARDEN
        return math.dist(pt, (cx, cy)) < r or any(_in_rect(pt, b) for b in BORDERS)
    if category == "Water Garden":
        return inside_polygon(pt, Pond.outline(1.25))
    if category == "Tropical Glasshouse":
        g = GLASSHOUSE
        body = (g["left"] - g["apse"], g["top"], g["right"] + g["apse"], g["bottom"])
        return _in_rect(pt, body)
    raise KeyError(category)


def distance_to_polyline(pt, points):
    best = float("inf")
    for a, b in zip(points, points[1:]):
        ax, ay = a
        bx, by = b
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        t = 0 if length2 == 0 else max(0, min(1, ((pt[0] - ax) * dx + (pt[1] - ay) * dy) / length2))
        best = min(best, math.dist(pt, (ax + t * dx, ay + t * dy)))
    return best


def check(categories):
    """Fails loudly when a plant is outside its area or stands on a path."""
    problems = []
    for name, pois in categories:
        for poi in pois:
            slug = poi[0]
            pt = PLANTS[slug][0]
            if not in_area(name, pt):
                problems.append(f"{slug} at {pt} is outside {name}")
            for points, width in PATHS:
                if distance_to_polyline(pt, points) < width / 2 + 8:
                    problems.append(f"{slug} at {pt} stands on a path")
    if problems:
        raise SystemExit("plan: " + "; ".join(problems))
