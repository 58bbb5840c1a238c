#!/usr/bin/env python3
"""Writes the desktop host's voice fixture: a short generated clip the desktop records in place of
a microphone where it has none, and the test server's bots send as their voice messages.

Three seconds of 16-bit mono WAV at 16 kHz: a voice-like tone whose pitch glides and whose loudness
rises and falls like syllables. Run from the repository root:
    python3 tools/sound/make_voice_tone.py
"""
import math
import os
import struct
import wave

RATE = 16000
SECONDS = 3.0
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "apps", "desktop", "voice-tone.wav")


def main():
    frames = []
    phase = 0.0
    n = int(RATE * SECONDS)
    for i in range(n):
        t = i / RATE
        pitch = 180 + 40 * math.sin(2 * math.pi * 0.7 * t)
        phase += 2 * math.pi * pitch / RATE
        syllables = max(0.0, math.sin(2 * math.pi * 2.5 * t)) ** 0.6
        fade = min(1.0, t / 0.05, (SECONDS - t) / 0.05)
        s = (math.sin(phase) + 0.45 * math.sin(2 * phase) + 0.2 * math.sin(3 * phase)) / 1.65
        frames.append(struct.pack("<h", int(0.6 * 32767 * s * syllables * fade)))
    with wave.open(OUT, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(frames))
    print("wrote", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
