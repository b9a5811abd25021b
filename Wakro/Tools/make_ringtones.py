#!/usr/bin/env python3
"""Writes the alarm clock's eight ringtones: short tones of our own, as WAV data (the player tells
the format by content), under the file names the app asks for. Usage: make_ringtones.py FOLDER"""
import math
import os
import struct
import sys
import wave

RATE = 22050

# Each ringtone: notes as (frequency in Hz, seconds); 0 Hz is a rest.
RINGTONES = {
    "digital.m4r": [(2000, 0.08), (0, 0.06)] * 4 + [(0, 0.4)],
    "retro.m4r": [(880, 0.12), (660, 0.12)] * 4,
    "bell.m4r": [(1318, 0.6), (1046, 0.6)],
    "blackbird.m4r": [(2637, 0.07), (3136, 0.07), (2349, 0.1), (0, 0.15), (2794, 0.07), (3520, 0.12)],
    "musicbox.m4r": [(1046, 0.2), (1318, 0.2), (1568, 0.2), (2093, 0.4)],
    "shanti.m4r": [(440, 0.5), (554, 0.5), (659, 0.7)],
    "taiko.m4r": [(110, 0.15), (0, 0.1), (110, 0.15), (0, 0.1), (82, 0.3)],
    "marine.m4r": [(740, 0.25), (0, 0.05), (740, 0.25), (0, 0.05), (988, 0.5)],
}


def samples(notes):
    out = []
    for frequency, seconds in notes:
        count = int(RATE * seconds)
        for i in range(count):
            if frequency == 0:
                out.append(0)
                continue
            # A short fade at both ends keeps the notes from clicking.
            envelope = min(1.0, i / 200.0, (count - i) / 200.0)
            out.append(int(12000 * envelope * math.sin(2 * math.pi * frequency * i / RATE)))
    return out


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, notes in RINGTONES.items():
        with wave.open(os.path.join(folder, name), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(b"".join(struct.pack("<h", s) for s in samples(notes)))


if __name__ == "__main__":
    main()
