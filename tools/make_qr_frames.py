#!/usr/bin/env python3
"""Writes tests/backends/linux/data/qr_frames/*.jpg: camera frames (1080 x 768) of the garden's
QR signs as a visitor's phone would see them, for the decoder's table test. Each frame is a
garden photo with a printed sign on it, then one trouble: perspective, blur, noise, low
contrast, glare, a code partly outside the central crop, two codes, a code that is no sign, or
none at all. The sign codes come from assets/garden/qrsigns*.json; the same run gives the same
files."""

import json
import random
from pathlib import Path

import numpy as np
import qrcode
from PIL import Image, ImageDraw, ImageFilter

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "tests/backends/linux/data/qr_frames"
W, H = 1080, 768  # what the scanner asks the camera for
CROP = (W // 4, H // 4, W // 4 * 3, H // 4 * 3)  # the central half the scanner decodes


def sign_codes():
    codes = []
    for name in ("qrsigns.json", "qrsigns_new25.json"):
        codes += [s["qrcode"] for s in json.loads((ROOT / "assets/garden" / name).read_text())["signs"]]
    return codes


def background(name):
    photo = Image.open(ROOT / "assets/garden/photos" / name).convert("RGB")
    return photo.resize((W, int(photo.height * W / photo.width))).crop((0, 0, W, H)) if photo.height * W / photo.width >= H \
        else photo.resize((W, H))


def sign(text, size, ink=(20, 20, 20), paper=(245, 245, 240)):
    """A printed sign: the code on white with a green frame."""
    qr = qrcode.QRCode(error_correction=qrcode.constants.ERROR_CORRECT_M, box_size=10, border=4)
    qr.add_data(text)
    qr.make(fit=True)
    code = qr.make_image(fill_color=ink, back_color=paper).convert("RGB").resize((size, size), Image.NEAREST)
    board = Image.new("RGB", (size + 40, size + 40), (40, 90, 50))
    board.paste(code, (20, 20))
    return board


def perspective_coeffs(src, dst):
    """Coefficients for Image.transform(PERSPECTIVE) taking dst corners back to src corners."""
    rows = []
    for (x, y), (u, v) in zip(dst, src):
        rows.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        rows.append([0, 0, 0, x, y, 1, -v * x, -v * y])
    a = np.array(rows, dtype=float)
    b = np.array([c for p in src for c in p], dtype=float)
    return np.linalg.solve(a, b).tolist()


def place(frame, board, centre, corners=None):
    """Pastes the sign with its centre at `centre`; `corners` (relative to the centre) tilt it."""
    w, h = board.size
    if corners is None:
        corners = [(-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)]
    dst = [(centre[0] + x, centre[1] + y) for x, y in corners]
    src = [(0, 0), (w, 0), (w, h), (0, h)]
    coeffs = perspective_coeffs(src, dst)
    warped = board.transform(frame.size, Image.PERSPECTIVE, coeffs, Image.BICUBIC)
    mask = Image.new("L", board.size, 255).transform(frame.size, Image.PERSPECTIVE, coeffs, Image.BICUBIC)
    frame.paste(warped, (0, 0), mask)
    return frame


def noise(frame, sigma, rng):
    a = np.asarray(frame, dtype=float)
    a += np.random.default_rng(rng.randrange(1 << 30)).normal(0, sigma, a.shape)
    return Image.fromarray(np.clip(a, 0, 255).astype(np.uint8))


def glare(frame, centre, radius):
    a = np.asarray(frame, dtype=float)
    yy, xx = np.mgrid[0:H, 0:W]
    d = np.hypot(xx - centre[0], yy - centre[1]) / radius
    light = np.clip(1 - d, 0, 1) ** 1.5 * 210
    a += light[..., None]
    return Image.fromarray(np.clip(a, 0, 255).astype(np.uint8))


def low_contrast(frame, factor):
    a = np.asarray(frame, dtype=float)
    return Image.fromarray(np.clip(128 + (a - 128) * factor, 0, 255).astype(np.uint8))


def main():
    rng = random.Random(2025)
    codes = sign_codes()
    mid = ((CROP[0] + CROP[2]) / 2, (CROP[1] + CROP[3]) / 2)
    frames = {}

    frames["clean"] = place(background("olive_tree.jpg"), sign(codes[0], 300), mid)
    frames["perspective"] = place(background("damask_rose_flower.jpg"), sign(codes[1], 300), mid,
                                  [(-150, -190), (190, -150), (170, 180), (-190, 150)])
    frames["blur"] = place(background("banana_plant.jpg"), sign(codes[2], 320), mid).filter(
        ImageFilter.GaussianBlur(2.0))
    frames["noise"] = noise(place(background("aloe_vera_plant.jpg"), sign(codes[3], 300), mid), 28, rng)
    frames["low_contrast"] = low_contrast(place(background("olive_tree.jpg"), sign(codes[4], 300), mid), 0.4)
    frames["faded"] = low_contrast(place(background("olive_tree.jpg"), sign(codes[4], 300), mid), 0.2)
    frames["glare"] = glare(place(background("banana_bunch.jpg"), sign(codes[5], 320), mid),
                            (mid[0] + 90, mid[1] - 80), 150)
    frames["outside_crop"] = place(background("bearded_iris_clump.jpg"), sign(codes[6], 300),
                                   (CROP[2] - 20, mid[1]))
    frames["two_codes"] = place(place(background("damask_rose_flower.jpg"), sign(codes[7], 170),
                                      (mid[0] - 120, mid[1])), sign(codes[8], 170), (mid[0] + 120, mid[1]))
    frames["full_address"] = place(background("aloe_vera_leaves.jpg"), sign(codes[11] if len(codes) > 11 else codes[-1], 330), mid)
    frames["none"] = background("olive_tree.jpg")
    # A code that is no garden sign (a poster's web address), as clear as "clean".
    frames["unknown_code"] = place(background("banana_plant.jpg"), sign("https://example.org/summer-concerts", 300), mid)

    OUT.mkdir(parents=True, exist_ok=True)
    for old in OUT.glob("*.jpg"):
        old.unlink()
    for name, frame in frames.items():
        frame.convert("RGB").save(OUT / f"{name}.jpg", quality=88, optimize=True)
    print(f"wrote {len(frames)} frames to {OUT.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
