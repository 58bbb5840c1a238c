#!/usr/bin/env python3
"""Synthesises the table's sound effects and writes them as MP3 files under res/sound/.

Every sound is made from sine tones, plucks and filtered noise with fixed seeds, so a run gives
the same files. Needs the `lame` encoder (Debian package "lame"). Run from the repository root:
    python3 tools/sound/make_sounds.py
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "res", "sound")


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def tone(freq, seconds, amp=0.5, attack=0.005, decay=None, freq_end=None, harmonics=(1.0,)):
    """A sine (with optional harmonics) with a short attack and an exponential or linear tail."""
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq if freq_end is None else freq + (freq_end - freq) * (i / max(1, n - 1))
        phase += 2 * math.pi * f / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= math.exp(-t / decay) if decay else (1.0 - i / n)
        s = sum(h * math.sin(phase * (k + 1)) for k, h in enumerate(harmonics)) / sum(harmonics)
        out.append(amp * env * s)
    return out


def noise(seconds, amp=0.4, seed=1, decay=None, smooth=0.0, rise=0.0):
    """White noise through a one-pole low-pass (`smooth` 0..1), with a rise then a tail."""
    rnd = random.Random(seed)
    n = int(seconds * RATE)
    out = []
    y = 0.0
    for i in range(n):
        t = i / RATE
        x = rnd.uniform(-1, 1)
        y = smooth * y + (1 - smooth) * x
        env = min(1.0, t / rise) if rise > 0 else 1.0
        env *= math.exp(-t / decay) if decay else (1.0 - i / n)
        out.append(amp * env * y)
    return out


def clink(freq, amp=0.35, seconds=0.09):
    # A chip striking a chip: two inharmonic partials that die fast.
    a = tone(freq, seconds, amp, attack=0.001, decay=0.018)
    b = tone(freq * 2.76, seconds, amp * 0.5, attack=0.001, decay=0.01)
    return mix(a, b)


def mix(*parts, offsets=None):
    offsets = offsets or [0.0] * len(parts)
    length = max(int(o * RATE) + len(p) for p, o in zip(parts, offsets))
    out = [0.0] * length
    for p, o in zip(parts, offsets):
        start = int(o * RATE)
        for i, v in enumerate(p):
            out[start + i] += v
    return out


def seq(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def clinks(count, spread, seed, base=3200, amp=0.3):
    rnd = random.Random(seed)
    parts, offsets = [], []
    for k in range(count):
        parts.append(clink(base * rnd.uniform(0.85, 1.2), amp * rnd.uniform(0.7, 1.0)))
        offsets.append(k * spread + rnd.uniform(0, spread * 0.4))
    return mix(*parts, offsets=offsets)


def arpeggio(freqs, step, note, amp=0.3, decay=0.12, harmonics=(1.0, 0.3, 0.1)):
    parts = [tone(f, note, amp, decay=decay, harmonics=harmonics) for f in freqs]
    return mix(*parts, offsets=[i * step for i in range(len(freqs))])


def music_loop(seconds=4.0):
    # A quiet pad on an A minor / F major swing; the ends meet so it can loop.
    chords = [(220.0, 261.63, 329.63), (174.61, 220.0, 261.63)]
    half = seconds / 2
    out = []
    for chord in chords:
        n = int(half * RATE)
        for i in range(n):
            t = i / RATE
            env = math.sin(math.pi * i / n) ** 2
            s = sum(math.sin(2 * math.pi * f * t) + 0.3 * math.sin(4 * math.pi * f * t) for f in chord)
            out.append(0.12 * env * s / len(chord))
    return out


SOUNDS = {
    "btn_click": lambda: mix(noise(0.02, 0.3, seed=2, decay=0.004), tone(2000, 0.03, 0.25, attack=0.001, decay=0.006)),
    "fapai": lambda: noise(0.13, 0.45, seed=3, smooth=0.55, rise=0.03, decay=0.05),
    "fapai3": lambda: noise(0.08, 0.4, seed=4, smooth=0.35, rise=0.015, decay=0.03),
    "check": lambda: mix(tone(150, 0.09, 0.6, attack=0.001, decay=0.02, harmonics=(1.0, 0.5)),
                         noise(0.03, 0.2, seed=5, smooth=0.8, decay=0.008),
                         tone(150, 0.09, 0.55, attack=0.001, decay=0.02, harmonics=(1.0, 0.5)),
                         offsets=[0.0, 0.0, 0.12]),
    "allin": lambda: arpeggio([392.0, 493.88, 587.33, 783.99], 0.08, 0.45, amp=0.28),
    "addchips": lambda: clinks(4, 0.05, seed=6),
    "chiptoplayers": lambda: clinks(7, 0.05, seed=7, base=3000),
    "chiptopool": lambda: clinks(6, 0.045, seed=8, base=3400),
    "fold": lambda: noise(0.2, 0.35, seed=9, smooth=0.8, rise=0.04, decay=0.07),
    "notice": lambda: mix(tone(880, 0.35, 0.3, decay=0.12, harmonics=(1.0, 0.2)),
                          tone(1318.5, 0.4, 0.3, decay=0.15, harmonics=(1.0, 0.2)), offsets=[0.0, 0.12]),
    "user_enter": lambda: tone(420, 0.15, 0.4, attack=0.003, decay=0.05, freq_end=700),
    "g_alarm": lambda: tone(1000, 0.15, 0.35, attack=0.003, decay=None, harmonics=(1.0, 0.4)),
    "bet": lambda: clink(3300),
    "movechips": lambda: clinks(5, 0.06, seed=10, base=2900),
    "chip": lambda: clink(3500, amp=0.3),
    "game_win": lambda: arpeggio([523.25, 659.25, 783.99, 1046.5, 1318.5], 0.09, 0.5, amp=0.26),
    "out": lambda: seq(tone(660, 0.12, 0.3, decay=0.06), tone(440, 0.18, 0.3, decay=0.08)),
    "task_finish": lambda: mix(tone(1568, 0.3, 0.25, decay=0.1), tone(2093, 0.3, 0.18, decay=0.1), offsets=[0.0, 0.05]),
    # The interactive expressions: each lands with a sound of its own.
    "vok_xihongshi": lambda: mix(noise(0.18, 0.5, seed=11, smooth=0.9, decay=0.05),
                                 tone(90, 0.15, 0.4, attack=0.002, decay=0.04)),
    "vok_touji": lambda: seq(*[tone(700 + 150 * k, 0.06, 0.3, attack=0.002, decay=0.02, harmonics=(1.0, 0.0, 0.4))
                               + silence(0.03) for k in range(3)]),
    "vok_daoshui": lambda: noise(0.45, 0.35, seed=12, smooth=0.7, rise=0.05, decay=0.2),
    "vok_ganbei": lambda: mix(clink(2600, 0.4, 0.3), clink(2750, 0.35, 0.3), offsets=[0.0, 0.015]),
    "vok_diaoyu": lambda: seq(*[noise(0.012, 0.35, seed=13 + k, decay=0.003) + silence(0.025) for k in range(10)]),
    "vok_dianzan": lambda: arpeggio([659.25, 987.77], 0.08, 0.35, amp=0.3),
    "vok_meigui": lambda: arpeggio([1046.5, 1318.5, 1568.0, 2093.0], 0.05, 0.3, amp=0.2, decay=0.08),
    "vok_qinwen": lambda: mix(noise(0.05, 0.4, seed=14, smooth=0.5, decay=0.01), tone(900, 0.08, 0.2, decay=0.02,
                                                                                   freq_end=1400)),
    "vok_xiaotou": lambda: seq(*[tone(f, 0.09, 0.25, decay=0.05) for f in (587.33, 523.25, 466.16, 392.0)]),
    "vok_zhadan": lambda: mix(noise(0.6, 0.6, seed=15, smooth=0.6, decay=0.15),
                              tone(55, 0.6, 0.5, attack=0.002, decay=0.2)),
    "lob_bg": music_loop,
}


def write_wav(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    gain = min(1.0, 0.9 / peak)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * gain)) * 32767)) for s in samples))


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, make in sorted(SOUNDS.items()):
            wav = os.path.join(tmp, name + ".wav")
            # A few milliseconds of silence at both ends keep decoders from clipping the attack.
            write_wav(wav, silence(0.005) + make() + silence(0.02))
            mp3 = os.path.join(OUT, name + ".mp3")
            subprocess.run(["lame", "--quiet", "-m", "m", "-b", "64", "--noreplaygain", "--tt", name, wav, mp3],
                           check=True)
            print(mp3)
    return 0


if __name__ == "__main__":
    sys.exit(main())
