#!/usr/bin/python3
"""Writes the garden's content under assets/garden/: the garden and QR sign files, the country list,
the map (SVG and PNG), the POI photos and their thumbnails.

usage: make_garden_art.py [data] [map] [map_tiles] [photos] [thumbs]     (no argument: all of them)

Photo resources: a photo named NAME.jpg in the garden file is the resource NAME, the file
assets/garden/photos/NAME.jpg; its thumbnail is the resource thumbs/NAME_thumb, the file
assets/garden/photos/thumbs/NAME_thumb.jpg. Everything is drawn from fixed seeds, so a run
gives the same files again.
"""

import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import countries  # noqa: E402
import garden_content as content  # noqa: E402
import garden_plan as plan  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "garden")
PHOTOS = os.path.join(ROOT, "photos")
THUMBS = os.path.join(PHOTOS, "thumbs")
CONVERT = "/usr/bin/convert"
PHOTO_WIDTH, PHOTO_HEIGHT = 1080, 810
# The plan's levels beside map.png: twice and three times its size (the map's highest zoom shows
# it at about 2.8 times), in tiles that each fit the app's picture-size limit.
MAP_TILES = os.path.join(ROOT, "map.tiles")
MAP_LEVELS = [2, 3]
MAP_TILE = 1024
THUMB_WIDTH = 360
JOBS = os.cpu_count() or 2


def photo_name(slug, view):
    return f"{slug}_{view}.jpg"


def thumb_file(photo):
    stem = photo[: photo.rindex(".")]
    return os.path.join(THUMBS, stem + "_thumb.jpg")


def write_json(name, value):
    with open(os.path.join(ROOT, name), "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, indent=2)
        f.write("\n")


def garden_json():
    minor = 0
    categories = []
    for major, (name, pois) in enumerate(content.CATEGORIES, start=1):
        records = []
        for slug, title, subtitle, short, long, views, distance in pois:
            minor += 1
            x, y = plan.position(slug)
            records.append({
                "title": title,
                "subtitle": subtitle,
                "shortdescription": short,
                "longdescription": long,
                "position": {"x": x, "y": y},
                "photos": [photo_name(slug, v) for v in views],
                "beacon": {
                    "UUID": content.BEACON_UUID,
                    "Major": major,
                    "Minor": minor,
                    "DistanceThreshold": distance,
                    # 1 (immediate) for plants read up close, 2 (near) for the rest
                    "iOSProximityThreshold": 1 if distance <= 2.0 else 2,
                },
            })
        categories.append({"name": name, "pois": records})
    return {"categories": categories}


def signs_json(signs):
    return {"signs": [{"name": n, "qrcode": q, "pdf": p} for n, q, p in signs]}


def make_data():
    plan.check(content.CATEGORIES)
    write_json("garden.json", garden_json())
    write_json("qrsigns.json", signs_json(content.SIGNS))
    write_json("qrsigns_new25.json", signs_json(content.SIGNS_NEW25))
    write_json("countries.json", countries.countries())


def run(args, stdin=None):
    subprocess.run(args, input=stdin, check=True, stdout=subprocess.DEVNULL)


def svg_to_png(svg_text, png_path, width):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", encoding="utf-8", delete=False) as f:
        f.write(svg_text)
    try:
        run(["rsvg-convert", "-w", str(width), "-o", png_path, f.name])
    finally:
        os.unlink(f.name)


def make_map():
    import garden_map

    plan.check(content.CATEGORIES)
    svg = garden_map.draw()
    with open(os.path.join(ROOT, "map.svg"), "w", encoding="utf-8") as f:
        f.write(svg)
    raw = os.path.join(ROOT, "map.raw.png")
    svg_to_png(svg, raw, plan.WIDTH)
    # A palette keeps the flat colours of the plan small; no time chunks, so runs are identical.
    run([CONVERT, raw, "-strip", "-dither", "None", "-colors", "256", "-define", "png:compression-level=9",
         "-define", "png:exclude-chunks=date,time", "PNG8:" + os.path.join(ROOT, "map.png")])
    os.unlink(raw)
    make_map_tiles()


def make_map_level(scale):
    """The plan drawn at `scale` times its size, cut into tiles of MAP_TILE pixels: COL_ROW.png."""
    folder = os.path.join(MAP_TILES, f"{scale}x")
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        os.unlink(os.path.join(folder, old))
    raw = os.path.join(MAP_TILES, f"{scale}x.raw.png")
    with open(os.path.join(ROOT, "map.svg"), encoding="utf-8") as f:
        svg_to_png(f.read(), raw, plan.WIDTH * scale)
    # One palette for the whole level, so that neighbouring tiles meet without a seam of colour.
    run([CONVERT, raw, "-strip", "-dither", "None", "-colors", "256", "-crop", f"{MAP_TILE}x{MAP_TILE}",
         "-set", "filename:tile", f"%[fx:page.x/{MAP_TILE}]_%[fx:page.y/{MAP_TILE}]", "+repage", "+adjoin",
         "-define", "png:compression-level=9", "-define", "png:exclude-chunks=date,time",
         "PNG8:" + os.path.join(folder, "%[filename:tile].png")])
    os.unlink(raw)
    return {"scale": scale, "folder": f"{scale}x"}


def make_map_tiles():
    """The sharper levels of the plan, for the zooms where map.png would be magnified."""
    os.makedirs(MAP_TILES, exist_ok=True)
    with ThreadPoolExecutor(len(MAP_LEVELS)) as pool:
        levels = list(pool.map(make_map_level, MAP_LEVELS))
    manifest = {"width": plan.WIDTH, "height": plan.HEIGHT, "tile": MAP_TILE, "levels": levels}
    with open(os.path.join(MAP_TILES, "tiles.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=2)
        f.write("\n")


def photo_jobs():
    for _, pois in content.CATEGORIES:
        for slug, *_rest, views, _distance in pois:
            for view in views:
                yield slug, view


def render_photo(job):
    import plant_art

    slug, view = job
    svg = plant_art.draw(slug, view, PHOTO_WIDTH, PHOTO_HEIGHT)
    out = os.path.join(PHOTOS, photo_name(slug, view))
    png = out + ".png"
    svg_to_png(svg, png, PHOTO_WIDTH)
    run([CONVERT, png, "-strip", "-sampling-factor", "4:2:0", "-quality", "85", out])
    os.unlink(png)


def make_photos(only=None):
    os.makedirs(PHOTOS, exist_ok=True)
    jobs = [j for j in photo_jobs() if not only or j[0] in only]
    with ThreadPoolExecutor(JOBS) as pool:
        list(pool.map(render_photo, jobs))


def make_thumb(photo):
    run([CONVERT, os.path.join(PHOTOS, photo), "-strip", "-resize", f"{THUMB_WIDTH}x", "-quality", "82",
         thumb_file(photo)])


def make_thumbs(only=None):
    os.makedirs(THUMBS, exist_ok=True)
    photos = [photo_name(s, v) for s, v in photo_jobs() if not only or s in only]
    with ThreadPoolExecutor(JOBS) as pool:
        list(pool.map(make_thumb, photos))


def main(argv):
    steps = [a for a in argv if not a.startswith("--only=")] or ["data", "map", "photos", "thumbs"]
    only = [s for a in argv if a.startswith("--only=") for s in a[len("--only="):].split(",")]
    os.makedirs(ROOT, exist_ok=True)
    actions = {"data": make_data, "map": make_map, "map_tiles": make_map_tiles,
               "photos": lambda: make_photos(only), "thumbs": lambda: make_thumbs(only)}
    for step in steps:
        if step not in actions:
            raise SystemExit(f"make_garden_art: unknown step '{step}' (data, map, map_tiles, photos, thumbs)")
        print(f"make_garden_art: {step}", flush=True)
        actions[step]()


if __name__ == "__main__":
    main(sys.argv[1:])
