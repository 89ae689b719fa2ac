#!/usr/bin/env python3
"""Writes assets/garden/gps_walk.nmea: NMEA 0183 sentences (RMC and GGA, one fix a second) of a
visitor walking from the garden's entrance past a few of its plants and back. The garden's
corners are read from src/data/garden_area.h, the plants' places from assets/garden/garden.json;
the same run gives the same file."""

import datetime
import json
import math
import random
import re
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SPEED = 1.3  # metres a second, an easy walk
START = datetime.datetime(2026, 5, 1, 9, 0, 0, tzinfo=datetime.timezone.utc)
ENTRANCE = (0.5, 0.97)  # fractions of the map: east, south
STOPS = ["Olive", "Damask Rose", "White Water Lily", "Golden Barrel Cactus"]


def corners():
    text = (ROOT / "src/data/garden_area.h").read_text()
    def point(name):
        m = re.search(name + r"\{([-0-9.]+)f, ([-0-9.]+)f\}", text)
        return float(m.group(1)), float(m.group(2))
    return point("kGardenTopLeft"), point("kGardenBottomRight")


def waypoints():
    garden = json.loads((ROOT / "assets/garden/garden.json").read_text())
    places = {poi["title"]: (poi["position"]["x"], poi["position"]["y"])
              for category in garden["categories"] for poi in category["pois"]}
    stops = [places[t] for t in STOPS if t in places]
    if len(stops) < 3:  # the titles changed: take every sixth plant instead
        stops = list(places.values())[::6]
    return [ENTRANCE] + stops + [ENTRANCE]


def checksum(body):
    c = 0
    for ch in body:
        c ^= ord(ch)
    return f"${body}*{c:02X}"


def angle(value, hemispheres, degree_digits):
    hemi = hemispheres[0] if value >= 0 else hemispheres[1]
    value = abs(value)
    degrees = int(value)
    minutes = (value - degrees) * 60
    return f"{degrees:0{degree_digits}d}{minutes:07.4f}", hemi


def main():
    (top, left), (bottom, right) = corners()
    metres_lat = 111_320.0
    metres_lon = 111_320.0 * math.cos(math.radians((top + bottom) / 2))

    def geo(fx, fy):
        return top + fy * (bottom - top), left + fx * (right - left)

    rng = random.Random(2026)
    points = []
    route = [geo(*p) for p in waypoints()]
    for (lat0, lon0), (lat1, lon1) in zip(route, route[1:]):
        dist = math.hypot((lat1 - lat0) * metres_lat, (lon1 - lon0) * metres_lon)
        steps = max(1, round(dist / SPEED))
        for i in range(steps):
            t = i / steps
            points.append((lat0 + (lat1 - lat0) * t, lon0 + (lon1 - lon0) * t))
    points.append(route[-1])

    lines = []
    for n, (lat, lon) in enumerate(points):
        # A receiver's wobble of a metre or two.
        lat += rng.gauss(0, 1.0) / metres_lat
        lon += rng.gauss(0, 1.0) / metres_lon
        when = START + datetime.timedelta(seconds=n)
        hms = when.strftime("%H%M%S") + ".00"
        dmy = when.strftime("%d%m%y")
        la, ns = angle(lat, "NS", 2)
        lo, ew = angle(lon, "EW", 3)
        alt = 148.0 + rng.uniform(-0.5, 0.5)
        lines.append(checksum(f"GPGGA,{hms},{la},{ns},{lo},{ew},1,08,0.9,{alt:.1f},M,36.5,M,,"))
        lines.append(checksum(f"GPRMC,{hms},A,{la},{ns},{lo},{ew},{SPEED * 1.94384:.2f},0.0,{dmy},,,A"))
    out = ROOT / "assets/garden/gps_walk.nmea"
    out.write_text("\r\n".join(lines) + "\r\n")
    print(f"wrote {out.relative_to(ROOT)}: {len(points)} fixes")


if __name__ == "__main__":
    main()
