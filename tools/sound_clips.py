#!/usr/bin/env python3
"""Writes the game's sound clips from the table tools/sound_clips.json.

    tools/sound_clips.py [CLIP ...]     write every clip (or the ones named)
    tools/sound_clips.py --check        fail when a clip is missing or out of date

Voice lines are spoken by espeak-ng, effects are synthesised here from seeded noise,
tones and filters; sox resamples, filters the public-address voice and encodes Ogg
Vorbis, mono, at 22050 Hz (speech at 16000 Hz). The same table and script give the
same bytes: every random source is seeded from the clip's name and sox runs in
repeatable mode.

Each clip goes to assets/<clip>.ogg; assets/Sounds/Clips.json records, per clip, a
digest of its table row and of the clip-making code, its length and the digest of the
file.
--check needs neither espeak-ng nor sox: it compares that record with the table and
the files, and looks for every clip name the code, the scenes and the scenarios use
("Sounds/..." literals, audio-track resource names in code and in the scenarios'
ResourceName, the scenes' "clip" fields) among the assets.

Needs the Debian packages espeak-ng and sox to write clips.
"""
import argparse
import array
import ast
import hashlib
import json
import math
import random
import re
import shutil
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TABLE = ROOT / "tools" / "sound_clips.json"
ASSETS = ROOT / "assets"
RECORD = ASSETS / "Sounds" / "Clips.json"
UNTABLED = ("Sounds/Test/",)  # the decoder's own test tone, written by its test's script


# ---------------------------------------------------------------- making the clips

RATE = 22050           # of the synthesis, and of the effects' files
SPEECH_RATE = 16000    # of the voices' files: speech needs no more, and decodes faster
QUALITY = "0"          # Vorbis quality: small files, clear speech
SENTENCE_GAP = 0.35    # pause between sentences that have no subtitle time to fill
MAX_PEAK = 0.97        # of the decoded clip: no sample clips
MAX_TEMPO = 1.4        # a sentence sped up further than this to fit its subtitle gets hard to follow
SLOT_MARGIN = 0.3      # a timed sentence ends at least this long before its slot does


class ClipError(Exception):
    pass


# ---------------------------------------------------------------- samples

def seconds(n):
    return n / RATE


def frames(s):
    return int(round(s * RATE))


def silence(s):
    return [0.0] * frames(s)


def mix(dst, src, at=0.0, gain=1.0):
    """Adds src into dst from `at` seconds on, growing dst when needed. The last 15 ms of
    src fade out, so a sound cut off before it has died away does not click."""
    start = frames(at)
    end = start + len(src)
    if end > len(dst):
        dst.extend([0.0] * (end - len(dst)))
    fade = min(len(src), frames(0.015))
    for i, v in enumerate(src):
        left = len(src) - i
        dst[start + i] += v * gain * (left / fade if left < fade else 1.0)
    return dst


def scaled(x, gain):
    return [v * gain for v in x]


def peak(x):
    return max((abs(v) for v in x), default=0.0)


def normalized(x, top):
    p = peak(x)
    return scaled(x, top / p) if p > 0 else x


def fitted(x, s):
    n = frames(s)
    return (x + [0.0] * n)[:n]


def white(rng, s):
    return [rng.uniform(-1.0, 1.0) for _ in range(frames(s))]


def brown(rng, s):
    out, y = [], 0.0
    for _ in range(frames(s)):
        y = 0.996 * y + 0.06 * rng.uniform(-1.0, 1.0)
        out.append(y)
    return normalized(out, 1.0)


def pink(rng, s):
    b0 = b1 = b2 = 0.0
    out = []
    for _ in range(frames(s)):
        w = rng.uniform(-1.0, 1.0)
        b0 = 0.99765 * b0 + w * 0.0990460
        b1 = 0.96300 * b1 + w * 0.2965164
        b2 = 0.57000 * b2 + w * 1.0526913
        out.append(b0 + b1 + b2 + w * 0.1848)
    return normalized(out, 1.0)


def biquad(x, kind, f0, q=0.707):
    """The usual second-order low-pass, high-pass or band-pass (constant peak gain)."""
    w = 2 * math.pi * min(f0, RATE * 0.45) / RATE
    alpha = math.sin(w) / (2 * q)
    c = math.cos(w)
    if kind == "low":
        b = ((1 - c) / 2, 1 - c, (1 - c) / 2)
    elif kind == "high":
        b = ((1 + c) / 2, -(1 + c), (1 + c) / 2)
    else:
        b = (alpha, 0.0, -alpha)
    a0, a1, a2 = 1 + alpha, -2 * c, 1 - alpha
    b0, b1, b2 = (v / a0 for v in b)
    a1, a2 = a1 / a0, a2 / a0
    out, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for v in x:
        y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, y
        out.append(y)
    return out


def low(x, f0, q=0.707):
    return biquad(x, "low", f0, q)


def high(x, f0, q=0.707):
    return biquad(x, "high", f0, q)


def band(x, f0, q=1.0):
    return biquad(x, "band", f0, q)


def shaped(x, envelope):
    """x times envelope(t) with t in seconds."""
    return [v * envelope(seconds(i)) for i, v in enumerate(x)]


def decay(tau, attack=0.002):
    return lambda t: min(1.0, t / attack) * math.exp(-t / tau) if attack > 0 else math.exp(-t / tau)


def swell(rise, hold, fall):
    def env(t):
        if t < rise:
            return t / rise
        if t < rise + hold:
            return 1.0
        return max(0.0, 1.0 - (t - rise - hold) / fall)
    return env


def tone(s, freq, phase=0.0):
    """A sine whose frequency may follow the time (a function of seconds)."""
    f = freq if callable(freq) else (lambda t: freq)
    out, p = [], phase
    for i in range(frames(s)):
        out.append(math.sin(p))
        p += 2 * math.pi * f(seconds(i)) / RATE
    return out


def wobble(rng, s, rate, depth):
    """A slow random gain around 1: low-passed noise."""
    n = frames(s)
    step = max(1, int(RATE / (rate * 4)))
    points = [rng.uniform(-1, 1) for _ in range(n // step + 3)]
    out = []
    for i in range(n):
        k, f = divmod(i, step)
        u = f / step
        u = u * u * (3 - 2 * u)
        out.append(1.0 + depth * (points[k] * (1 - u) + points[k + 1] * u))
    return out


def times(x, y):
    return [a * b for a, b in zip(x, y)]


def looped(x, length, fade=0.5):
    """A clip of `length` s whose end runs on into its start: x must be fade s longer."""
    n, f = frames(length), frames(fade)
    out = x[:n]
    for i in range(f):
        u = i / f
        out[i] = x[i] * u + x[n + i] * (1 - u)
    return out


def hits(rng, dst, count_per_s, s, make, start=0.0):
    """Scatters short sounds made by make(rng) over s seconds (a Poisson stream)."""
    t = start + rng.expovariate(count_per_s)
    while t < start + s:
        mix(dst, make(rng), t)
        t += rng.expovariate(count_per_s)
    return dst


def thud(rng, freq=60, tau=0.12, s=0.6, noise_cut=400):
    body = shaped(tone(s, lambda t: freq * (1 + 0.6 * math.exp(-t / 0.03))), decay(tau))
    knock = shaped(low(white(rng, s), noise_cut), decay(tau * 0.5))
    return mix(scaled(body, 0.8), normalized(knock, 0.7))


def click(rng, freq, tau=0.004, s=0.04):
    ring = shaped(tone(s, freq), decay(tau, attack=0.0002))
    tick = shaped(high(white(rng, s), 2500), decay(tau * 0.6, attack=0.0002))
    return mix(scaled(ring, 0.7), scaled(tick, 0.6))


def crackle(rng):
    s = rng.uniform(0.003, 0.02)
    return scaled(shaped(high(white(rng, s + 0.01), 1200), decay(s / 3, attack=0.0005)), rng.paretovariate(2.5) * 0.25)


def bubble(rng, muffle=None):
    s = rng.uniform(0.02, 0.07)
    f0 = rng.uniform(300, 1100)
    b = shaped(tone(s, lambda t: f0 * (1 + 8 * t)), decay(s / 3, attack=0.001))
    return scaled(low(b, muffle) if muffle else b, rng.uniform(0.2, 0.8))


# ---------------------------------------------------------------- effects

def engine_cruise(rng, row):
    s = row["length"] + 0.5
    drone = low(low(brown(rng, s), 260), 260)
    hiss = band(pink(rng, s), 900, 0.7)
    hum = mix(scaled(tone(s, 118), 0.10), scaled(tone(s, 236), 0.05))
    out = mix(mix(normalized(drone, 1.0), normalized(hiss, 0.25)), hum)
    return looped(times(out, wobble(rng, s, 0.4, 0.1)), row["length"])


def fire(rng, row):
    s = row["length"] + 0.5
    roar = times(normalized(low(brown(rng, s), 500), 1.0), wobble(rng, s, 3, 0.35))
    out = scaled(roar, row.get("roar", 0.5))
    out = hits(rng, out, 30, s, crackle)
    out = hits(rng, out, 4, s, lambda r: scaled(crackle(r), 3.0))
    return looped(out, row["length"])


def explosion(rng, row):
    s = row["length"]
    crack = shaped(high(white(rng, 0.05), 1500), decay(0.012, attack=0.0005))
    blast = shaped(low(low(white(rng, s), 900), 700), decay(0.45, attack=0.004))
    boom = shaped(tone(s, lambda t: 35 + 40 * math.exp(-t / 0.15)), decay(0.6, attack=0.003))
    out = mix(mix(normalized(blast, 1.0), scaled(boom, 0.9)), scaled(crack, 0.8))
    out = hits(rng, out, 12, s - 0.5, lambda r: scaled(crackle(r), 1.5), start=0.2)
    if row.get("whoosh"):
        whoosh = shaped(band(pink(rng, s), 700, 0.6), swell(0.15, 0.3, 1.5))
        out = mix(out, normalized(whoosh, 0.5), 0.1)
    return shaped(fitted(out, s), swell(0.0001, s - 0.4, 0.4))


def engine_shutdown(rng, row):
    s = row["length"]
    whine = lambda f0, f1: tone(s, lambda t: f1 + (f0 - f1) * math.exp(-t / 0.9))
    turbine = mix(scaled(whine(1400, 120), 0.35), scaled(whine(2800, 240), 0.12))
    spool = times(normalized(low(brown(rng, s), 300), 1.0), [math.exp(-seconds(i) / 1.3) for i in range(frames(s))])
    bang = thud(rng, 50, 0.2, 1.0)
    out = mix(mix(shaped(turbine, decay(1.6, attack=0.01)), scaled(spool, 0.8)), scaled(bang, 0.6))
    return shaped(out, swell(0.0001, s - 0.5, 0.5))


def landing(rng, row):
    s = row["length"]
    crash = row.get("crash", False)
    rumble = shaped(normalized(low(low(brown(rng, s), 180), 180), 1.0), swell(0.8, s - 2.3, 1.5))
    out = times(scaled(rumble, 0.8 if crash else 0.6), wobble(rng, s, 6, 0.3 if crash else 0.15))
    if crash:
        for t in (0.4, 1.3, 2.4, 3.1):
            mix(out, thud(rng, rng.uniform(40, 70), 0.25, 1.2, 900), t, rng.uniform(0.8, 1.0))
        scrape = times(band(white(rng, 3.5), 2600, 3.0), wobble(rng, 3.5, 12, 0.8))
        mix(out, shaped(normalized(scrape, 0.5), swell(0.2, 2.6, 0.7)), 1.5)
        out = hits(rng, out, 10, 4.5, lambda r: scaled(click(r, r.uniform(1800, 4000), 0.01, 0.08), 0.6), start=0.4)
    else:
        for t in (0.8, 1.05):
            mix(out, thud(rng, 55, 0.15, 0.8), t, 0.7)
            mix(out, shaped(band(white(rng, 0.25), 1500, 4.0), decay(0.06)), t, 0.4)
        roar = shaped(normalized(band(pink(rng, 3.0), 600, 0.5), 0.45), swell(0.6, 1.4, 1.0))
        mix(out, roar, 2.2)
    return shaped(fitted(out, s), swell(0.05, s - 0.55, 0.5))


def turbulence(rng, row):
    s = row["length"]
    base = times(normalized(low(brown(rng, s), 200), 0.5), wobble(rng, s, 2, 0.4))
    for t in (0.3, 1.1, 1.6, 2.5, 3.2):
        mix(base, thud(rng, rng.uniform(45, 70), 0.18, 0.7, 600), t, rng.uniform(0.5, 0.9))
        hits(rng, base, 25, 0.4, lambda r: scaled(click(r, r.uniform(1500, 3500), 0.008, 0.06), 0.35), start=t)
    return shaped(fitted(base, s), swell(0.3, s - 0.8, 0.5))


def bump(rng, row):
    s = row["length"]
    out = thud(rng, 48, 0.22, s, 700)
    hits(rng, out, 30, 0.6, lambda r: scaled(click(r, r.uniform(1500, 3500), 0.01, 0.06), 0.3), start=0.05)
    return fitted(out, s)


def body_hit(rng, row):
    s = row["length"]
    out = thud(rng, 85, 0.06, s, 300)
    slap = shaped(band(white(rng, 0.05), 1800, 1.0), decay(0.008, attack=0.0005))
    return fitted(mix(out, normalized(slap, 0.5)), s)


def landing_thud(rng, row):
    s = row["length"]
    out = thud(rng, 70, 0.1, s, 500)
    scuff = shaped(band(white(rng, 0.4), 2200, 0.8), decay(0.12, attack=0.02))
    return fitted(mix(out, normalized(scuff, 0.35), 0.03), s)


def splash(rng, row):
    s = row["length"]
    burst = shaped(band(white(rng, s), 1400, 0.5), lambda t: min(1.0, t / 0.012) * math.exp(-t / 0.3))
    out = mix(normalized(burst, 1.0), thud(rng, 60, 0.08, 0.5, 400), 0.0, 0.5)
    return fitted(hits(rng, out, 25, s - 0.3, bubble, start=0.15), s)


def drown(rng, row):
    s = row["length"]
    gurgle = times(normalized(low(brown(rng, s), 350), 0.45), wobble(rng, s, 6, 0.7))
    out = hits(rng, gurgle, 30, s - 0.2, lambda r: bubble(r, 900))
    return shaped(fitted(out, s), swell(0.3, s - 1.3, 1.0))


def heartbeat(rng, row):
    s, period = row["length"], 60.0 / row.get("bpm", 80)
    out = silence(s)
    t = 0.05
    while t + 0.4 < s:
        mix(out, thud(rng, 55, 0.06, 0.3, 150), t, 1.0)
        mix(out, thud(rng, 65, 0.045, 0.3, 150), t + 0.28, 0.7)
        t += period
    return low(out, 300)


def cough(rng, row):
    s = row["length"]
    out = silence(s)
    for t in (0.05, 0.45, 0.8, 1.5, 1.85):
        d = rng.uniform(0.18, 0.3)
        voice = mix(band(white(rng, d), 650, 3.0), band(white(rng, d), 1300, 4.0), 0.0, 0.7)
        mix(out, shaped(normalized(voice, 1.0), decay(d / 3, attack=0.01)), t)
    wheeze = shaped(band(white(rng, 0.5), 2600, 6.0), swell(0.2, 0.1, 0.2))
    mix(out, normalized(wheeze, 0.25), 1.05)
    mix(out, normalized(wheeze, 0.2), 2.05)
    return fitted(out, s)


def scream(rng, row):
    """A voiced cry: a rising and falling buzz through the formants of an open vowel."""
    s = row["length"]
    vib = wobble(rng, s, 8, 0.03)
    pitch = lambda t: 260 + 180 * math.sin(math.pi * min(1.0, t / (s * 0.8))) ** 0.5
    buzz, p = [], 0.0
    for i in range(frames(s)):
        p += pitch(seconds(i)) * vib[i] / RATE
        buzz.append(2 * (p % 1.0) - 1)
    vowel = mix(mix(band(buzz, 850, 6), band(buzz, 1250, 7), 0.0, 0.8), band(buzz, 2800, 9), 0.0, 0.4)
    breath = band(white(rng, s), 1800, 1.5)
    out = mix(normalized(vowel, 1.0), normalized(breath, 0.15))
    return shaped(out, lambda t: min(1.0, t / 0.08) * min(1.0, max(0.0, (s - t) / 0.6)))


def slide_friction(rng, row):
    s = row["length"] + 0.4
    rub = times(normalized(band(pink(rng, s), 1500, 0.8), 0.8), wobble(rng, s, 8, 0.3))
    out = mix(rub, normalized(low(brown(rng, s), 200), 0.4))
    return looped(out, row["length"], 0.4)


def belt_click(rng, row):
    s = row["length"]
    out = shaped(normalized(band(white(rng, 0.12), 3000, 1.5), 0.15), swell(0.04, 0.02, 0.06))
    mix(out, click(rng, 3200, 0.005), 0.12)
    mix(out, click(rng, 2300, 0.008), 0.22, 0.9)
    mix(out, click(rng, 4100, 0.004), 0.225, 0.5)
    return fitted(out, s)


def door_opening(rng, row):
    s = row["length"]
    out = mix(silence(s), thud(rng, 90, 0.08, 0.5, 600), 0.0, 0.7)
    mix(out, click(rng, 1800, 0.02, 0.15), 0.02)
    hiss = shaped(high(white(rng, 1.4), 3000), decay(0.25, attack=0.03))
    mix(out, normalized(hiss, 0.35), 0.15)
    creak = mix(band(tone(2.0, lambda t: 180 + 60 * math.sin(2 * math.pi * 0.7 * t)), 250, 2.0),
                band(white(rng, 2.0), 350, 4.0), 0.0, 0.5)
    swing = times(normalized(creak, 0.35), wobble(rng, 2.0, 5, 0.4))
    mix(out, shaped(swing, swell(0.3, 1.2, 0.5)), 0.6)
    mix(out, thud(rng, 70, 0.1, 0.4, 500), 2.6, 0.8)
    return fitted(out, s)


def slide_deployment(rng, row):
    s = row["length"]
    out = thud(rng, 60, 0.1, 0.6, 900)
    pop = shaped(high(white(rng, 0.1), 800), decay(0.02, attack=0.0005))
    mix(out, normalized(pop, 0.8))
    rush = shaped(band(white(rng, s), 2500, 0.4), lambda t: min(1.0, t / 0.05) * math.exp(-t / 1.4))
    flap = wobble(rng, s, 15, 0.5)
    mix(out, times(normalized(rush, 0.7), flap), 0.08)
    return shaped(fitted(out, s), swell(0.0001, s - 0.3, 0.3))


def vest_inflation(rng, row):
    s = row["length"]
    out = mix(silence(s), click(rng, 2500, 0.01, 0.08), 0.02)
    hiss = shaped(high(white(rng, s - 0.1), 2500), lambda t: min(1.0, t / 0.04) * math.exp(-t / 0.9))
    return fitted(mix(out, normalized(hiss, 0.7), 0.08), s)


def vest_rustle(rng, row):
    s = row["length"]
    out = silence(s)
    for t, d in ((0.05, 0.5), (0.7, 0.45), (1.3, 0.55)):
        crinkle = lambda r: scaled(shaped(band(white(r, 0.03), r.uniform(2500, 6000), 2.0), decay(0.006)), r.uniform(0.3, 1.0))
        hits(rng, out, 60, d, crinkle, start=t)
        mix(out, shaped(normalized(band(pink(rng, d), 1200, 0.8), 0.15), swell(d / 3, d / 3, d / 3)), t)
    return fitted(out, s)


def under_water(rng, row):
    s = row["length"] + 0.5
    murmur = times(normalized(low(low(brown(rng, s), 250), 250), 0.7), wobble(rng, s, 0.7, 0.3))
    out = hits(rng, murmur, 6, s, lambda r: bubble(r, 700))
    return looped(out, row["length"])


def chatter(rng, row, speak):
    """Overlapping shouts and remarks of many people, muffled a little by the cabin."""
    s = row["length"] + 0.5
    voices = ["passenger_male", "passenger_male2", "passenger_female", "passenger_female2", "player", "crew_female"]
    out = normalized(band(pink(rng, s), 500, 0.5), 0.05)
    lines, t, k = row["say"], 0.0, 0
    while t < s:
        line = lines[k % len(lines)]
        voice = dict(VOICES[voices[k % len(voices)]])
        voice["pitch"] = min(99, max(0, voice["pitch"] + rng.randint(-15, 15)))
        voice["speed"] = voice["speed"] + rng.randint(0, 40)
        mix(out, speak(line, voice), t, rng.uniform(0.25, 0.6))
        t += rng.uniform(0.25, 0.7)
        k += 1
    return looped(low(out, 3500), row["length"])


EFFECTS = {f.__name__: f for f in (engine_cruise, fire, explosion, engine_shutdown, landing, turbulence, bump,
                                   body_hit, landing_thud, splash, drown, heartbeat, cough, scream, slide_friction,
                                   belt_click, door_opening, slide_deployment, vest_inflation, vest_rustle,
                                   under_water)}
SPOKEN_EFFECTS = {"chatter": chatter}
VOICES = {}


# ---------------------------------------------------------------- files and tools

def read_wav(path):
    with wave.open(str(path), "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1 or w.getframerate() != RATE:
            raise ClipError(f"{path}: expected 16-bit mono {RATE} Hz")
        data = array.array("h", w.readframes(w.getnframes()))
    return [v / 32768.0 for v in data]


def write_wav(path, x):
    data = array.array("h", (int(max(-1.0, min(1.0, v)) * 32767) for v in x))
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def run(*cmd):
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode != 0:
        raise ClipError(f"{cmd[0]} failed: {result.stderr.strip()}")


class Speaker:
    """espeak-ng into samples, through sox for the voice's filter and for time fitting."""

    def __init__(self, work):
        self.work = work
        self.count = 0

    def _file(self, stem):
        self.count += 1
        return self.work / f"{stem}{self.count}.wav"

    def __call__(self, text, voice, tempo=1.0):
        raw, out = self._file("say"), self._file("voice")
        run("espeak-ng", "-v", voice["espeak"], "-s", str(voice["speed"]), "-p", str(voice["pitch"]),
            "-w", str(raw), text)
        chain = ["rate", str(RATE)]
        if tempo > 1.0:
            chain += ["tempo", "-s", f"{tempo:.4f}"]
        if voice.get("filter") == "pa":
            chain += ["highpass", "350", "overdrive", "6", "lowpass", "3400", "reverb", "25", "50", "60"]
        chain += ["silence", "1", "0.02", "0.5%", "reverse", "silence", "1", "0.02", "0.5%", "reverse", "norm", "-1"]
        run("sox", "-R", str(raw), "-c", "1", "-b", "16", str(out), *chain)
        return read_wav(out)


def sentences(subtitle):
    return [p for p in subtitle.split("\\n") if p]


def subtitle_time(sentence):
    """How long the subtitle line shows a sentence (UTF-16 code units / 17.5, at least 3.5 s)."""
    units = len(sentence.encode("utf-16-le")) // 2
    return max(3.5, units / 17.5)


def voice_line(row, speak):
    voice = dict(VOICES[row["voice"]], **({"speed": row["speed"]} if "speed" in row else {}))
    say = row["say"]
    if row.get("length"):  # a subtitle spread over a longer clip: the sentences share it evenly
        if "italian" not in row:
            raise ClipError(f"{row['clip']}: a fixed length needs a subtitle")
        slots = [row["length"] / len(say)] * len(say)
    elif "italian" in row:
        slots = [subtitle_time(s) for s in sentences(row["italian"])]
        if len(slots) != len(say):
            raise ClipError(f"{row['clip']}: {len(say)} sentences said for {len(slots)} subtitle sentences")
    else:
        slots = []
    out = []
    for i, text in enumerate(say):
        spoken = speak(text, voice)
        if slots:
            room = slots[i] - SLOT_MARGIN
            if seconds(len(spoken)) > room:
                tempo = seconds(len(spoken)) / room
                if tempo > MAX_TEMPO:
                    raise ClipError(f"{row['clip']}: {text!r} is too long for its {slots[i]:.2f} s of subtitle")
                spoken = speak(text, voice, tempo=tempo)
            last = i == len(say) - 1
            spoken = fitted(spoken, slots[i]) if (row.get("loop") or row.get("length") or not last) else spoken
        else:
            spoken = spoken + silence(SENTENCE_GAP) if (i < len(say) - 1 or row.get("loop")) else spoken
        out.extend(spoken)
    return out


def make_clip(row, work):
    rng = random.Random(row["clip"])
    speak = Speaker(work)
    if "voice" in row:
        x = voice_line(row, speak)
    elif row.get("effect") in SPOKEN_EFFECTS:
        x = SPOKEN_EFFECTS[row["effect"]](rng, row, speak)
    elif row.get("effect") in EFFECTS:
        x = EFFECTS[row["effect"]](rng, row)
    else:
        raise ClipError(f"{row['clip']}: neither a voice nor a known effect")
    if "voice" not in row:
        x = normalized(fitted(x, row["length"]), 0.85)
    target = ASSETS / (row["clip"] + ".ogg")
    target.parent.mkdir(parents=True, exist_ok=True)
    encode(x, target, work, SPEECH_RATE if "voice" in row or row.get("effect") in SPOKEN_EFFECTS else RATE)
    return seconds(len(x))


def decoded_peak(path):
    result = subprocess.run(["sox", str(path), "-n", "stat"], capture_output=True, text=True)
    found = re.findall(r"(?:Maximum|Minimum) amplitude:\s*(-?[0-9.]+)", result.stderr)
    if result.returncode != 0 or len(found) != 2:
        raise ClipError(f"sox cannot read back {path}")
    return max(abs(float(v)) for v in found)


def encode(x, target, work, rate):
    """Vorbis overshoots the peaks of noisy sounds: such a clip is encoded again quieter."""
    wav = work / "clip.wav"
    for _ in range(4):
        write_wav(wav, x)
        run("sox", "-R", str(wav), "-r", str(rate), "-C", QUALITY, str(target))
        top = decoded_peak(target)
        if top <= MAX_PEAK:
            return
        x = scaled(x, 0.97 * MAX_PEAK / top)
    raise ClipError(f"{target}: its peak stays above {MAX_PEAK} once encoded")


# ---------------------------------------------------------------- the record and the check

def load_table():
    table = json.loads(TABLE.read_text(encoding="utf-8"))
    VOICES.update(table["voices"])
    rows = table["clips"]
    seen = set()
    for row in rows:
        name = row.get("clip", "")
        if not name.startswith("Sounds/") or name in seen:
            raise ClipError(f"{TABLE.name}: clip {name!r} is not a new path under Sounds/")
        if "voice" in row and row["voice"] not in VOICES:
            raise ClipError(f"{TABLE.name}: {name}: unknown voice {row['voice']!r}")
        seen.add(name)
    return rows


def row_digest(row):
    # Only the making of the clips counts: the code of this script from its marker to the
    # record's, as parsed, so comments and layout do not date the clips.
    marker = "# " + "-" * 64
    making = Path(__file__).read_text(encoding="utf-8").split(marker + " making the clips")[1]
    script = ast.dump(ast.parse(making.split(marker + " the record")[0])).encode("utf-8")
    voice = VOICES.get(row.get("voice", ""), {})
    text = json.dumps([row, voice], sort_keys=True, ensure_ascii=False).encode("utf-8")
    return hashlib.sha256(script + b"\0" + text).hexdigest()[:16]


def file_digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()[:16]


def read_record():
    return json.loads(RECORD.read_text(encoding="utf-8")) if RECORD.exists() else {}


def write_record(record):
    lines = ",\n".join(f"  {json.dumps(k)}: {json.dumps(v, sort_keys=True)}" for k, v in sorted(record.items()))
    RECORD.write_text("{\n" + lines + "\n}\n", encoding="utf-8")


def named_in_sources(rows):
    """Clip paths the code, scenes and scenarios load, with where each is named. In code,
    a literal that begins with a folder of Sounds/ is an audio-track resource name
    (the generator's "Crowd/..."), which the tracks look up below Sounds/."""
    names = {}
    literal = re.compile(r'"(Sounds/[A-Za-z0-9_./-]*[A-Za-z0-9_])"')
    folders = "|".join(sorted({re.escape(r["clip"].split("/")[1]) for r in rows if r["clip"].count("/") > 1}))
    resource_literal = re.compile(rf'"((?:{folders})/[A-Za-z0-9_./-]*[A-Za-z0-9_])"')
    comment = re.compile(r"(^|\s)//.*$", re.MULTILINE)
    for folder in ("engine", "game", "apps"):
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                code = comment.sub("", path.read_text(encoding="utf-8", errors="replace"))
                for m in literal.finditer(code):
                    names.setdefault(m.group(1), path.relative_to(ROOT))
                for m in resource_literal.finditer(code):
                    names.setdefault("Sounds/" + m.group(1), path.relative_to(ROOT))
    for path in sorted(ASSETS.rglob("*.json")):
        if path == RECORD:
            continue
        for m in literal.finditer(path.read_text(encoding="utf-8")):
            names.setdefault(m.group(1), path.relative_to(ROOT))
    resource = re.compile(r"<(?:\w+:)?ResourceName>\s*([^<\s][^<]*?)\s*</")
    for path in sorted((ASSETS / "XML").rglob("*.xml")):
        for m in resource.finditer(path.read_text(encoding="utf-8")):
            names.setdefault("Sounds/" + m.group(1), path.relative_to(ROOT))
    return names


def check(rows):
    problems = []
    record = read_record()
    for row in rows:
        name = row["clip"]
        target = ASSETS / (name + ".ogg")
        entry = record.get(name)
        if (ASSETS / (name + ".wav")).exists():
            problems.append(f"{name}: a .wav beside the clip would be loaded in its place")
        if not target.exists():
            problems.append(f"{name}: no {target.relative_to(ROOT)}")
        elif not entry or entry.get("row") != row_digest(row):
            problems.append(f"{name}: the table row or the script changed since the clip was written")
        elif entry.get("file") != file_digest(target):
            problems.append(f"{name}: {target.relative_to(ROOT)} is not the file the script wrote")
    tabled = {row["clip"] for row in rows}
    for name in sorted(set(record) - tabled):
        problems.append(f"{name}: recorded but not in the table")
    for path in sorted((ASSETS / "Sounds").rglob("*")):
        rel = path.relative_to(ASSETS).with_suffix("").as_posix()
        if path.suffix in (".ogg", ".wav") and rel not in tabled and not rel.startswith(UNTABLED):
            problems.append(f"{path.relative_to(ROOT)}: not in the table")
    for name, where in sorted(named_in_sources(rows).items()):
        if not any((ASSETS / (name + ext)).exists() for ext in (".ogg", ".wav")):
            problems.append(f"{name}: named in {where} but there is no such clip under assets/")
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"{len(problems)} problem(s); write the clips with tools/sound_clips.py", file=sys.stderr)
    return not problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    parser.add_argument("clips", nargs="*", help="resource paths of the clips to write (default: all)")
    args = parser.parse_args()
    try:
        rows = load_table()
        if args.check:
            return 0 if check(rows) else 1
        for tool in ("espeak-ng", "sox"):
            if not shutil.which(tool):
                raise ClipError(f"{tool} is needed to write clips (Debian packages espeak-ng and sox)")
        chosen = [r for r in rows if not args.clips or r["clip"] in args.clips]
        unknown = set(args.clips) - {r["clip"] for r in rows}
        if unknown:
            raise ClipError(f"not in the table: {', '.join(sorted(unknown))}")
        record = {k: v for k, v in read_record().items() if k in {r["clip"] for r in rows}}
        for row in chosen:
            with tempfile.TemporaryDirectory() as work:
                length = make_clip(row, Path(work))
            target = ASSETS / (row["clip"] + ".ogg")
            record[row["clip"]] = {"row": row_digest(row), "file": file_digest(target), "length": round(length, 3)}
            print(f"{row['clip']}: {length:.2f} s, {target.stat().st_size} bytes")
        write_record(record)
    except (ClipError, OSError, ValueError, KeyError) as e:
        print(f"sound_clips: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
