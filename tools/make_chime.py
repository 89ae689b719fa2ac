#!/usr/bin/env python3
"""Draws the beacon encounter's chime: assets/sounds/beacon_chime.wav.

Two bell-like notes a major sixth apart (E5, then C#6 0.16 s later), each a few
inharmonic partials with their own exponential decay, a soft attack so nothing clicks, 44.1 kHz
mono 16-bit, about 1.3 s. Only the standard library is used, so the output is the same on every
machine.
"""

import math
import struct
import wave
from pathlib import Path

RATE = 44100
LENGTH = 1.3  # seconds
OUT = Path(__file__).resolve().parent.parent / "assets" / "sounds" / "beacon_chime.wav"

# (start in seconds, fundamental in Hz, loudness)
NOTES = [(0.0, 659.26, 0.55), (0.16, 1108.73, 0.45)]
# A struck bell's partials: (ratio to the fundamental, share, decay in seconds)
PARTIALS = [(1.0, 1.0, 0.55), (2.0, 0.35, 0.30), (2.76, 0.18, 0.18), (5.4, 0.06, 0.08)]
ATTACK = 0.006  # seconds


def sample(t: float) -> float:
    value = 0.0
    for start, frequency, loudness in NOTES:
        local = t - start
        if local < 0:
            continue
        attack = min(1.0, local / ATTACK)
        for ratio, share, decay in PARTIALS:
            value += (loudness * share * attack * math.exp(-local / decay)
                      * math.sin(2 * math.pi * frequency * ratio * local))
    # The last 50 ms fade to silence.
    fade = min(1.0, (LENGTH - t) / 0.05)
    return value * fade


def main() -> None:
    frames = int(RATE * LENGTH)
    values = [sample(i / RATE) for i in range(frames)]
    peak = max(abs(v) for v in values) or 1.0
    scale = 0.7 * 32767 / peak
    OUT.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(OUT), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(round(v * scale))) for v in values))
    print(f"wrote {OUT} ({frames} frames)")


if __name__ == "__main__":
    main()
