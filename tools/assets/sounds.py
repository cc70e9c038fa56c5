"""Every sound is synthesised here with numpy (fixed seeds) and encoded with lame; the two loops are rendered
circularly (note tails wrap round to the start) so that they repeat without a seam."""
import os
import subprocess
import tempfile
import wave

import numpy as np

from common import bundle_path

RATE = 44100


def t_axis(seconds, rate=RATE):
    return np.arange(int(seconds * rate)) / rate


def env(n, attack, decay_s, rate=RATE):
    t = np.arange(n) / rate
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    return a * np.exp(-t / decay_s)


def tone(freq, seconds, kind="sine", decay=0.3, attack=0.005, vib=0.0, rate=RATE):
    t = t_axis(seconds, rate)
    f = freq * (1 + vib * np.sin(2 * np.pi * 5.5 * t))
    ph = 2 * np.pi * np.cumsum(f) / rate
    if kind == "sine":
        w = np.sin(ph)
    elif kind == "square":
        # band-limited: the first odd harmonics only, so high notes do not alias into a hiss
        w = sum(np.sin(k * ph) / k for k in (1, 3, 5, 7) if k * freq < rate / 2 - 1000) * 0.9
    elif kind == "tri":
        w = 2 / np.pi * np.arcsin(np.sin(ph))
    elif kind == "pluck":
        w = np.sin(ph) + 0.5 * np.sin(2 * ph) + 0.25 * np.sin(3 * ph) + 0.12 * np.sin(4 * ph)
        w /= 1.9
    elif kind == "bell":
        w = np.sin(ph) + 0.6 * np.sin(2.76 * ph) * np.exp(-t / (decay * 0.5)) + 0.4 * np.sin(5.4 * ph) * np.exp(-t / (decay * 0.25))
        w /= 2.0
    return w * env(len(t), attack, decay, rate)


def noise(seconds, seed, rate=RATE):
    return np.random.default_rng(seed).uniform(-1, 1, int(seconds * rate))


def lowpass(x, cutoff, rate=RATE):
    a = np.exp(-2 * np.pi * cutoff / rate)
    y = np.empty_like(x)
    acc = 0.0
    for i in range(len(x)):
        acc = (1 - a) * x[i] + a * acc
        y[i] = acc
    return y


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


def add(buf, sig, start, wrap=False):
    s = int(start)
    if wrap:
        idx = (np.arange(len(sig)) + s) % len(buf)
        np.add.at(buf, idx, sig)
    else:
        end = min(len(buf), s + len(sig))
        buf[s:end] += sig[:end - s]


def normalise(x, peak=0.89):
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def write_wav(path, x, rate=RATE):
    data = (np.clip(x, -1, 1) * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def write_mp3(name, x, bitrate=96):
    with tempfile.TemporaryDirectory() as d:
        wav = os.path.join(d, "in.wav")
        write_wav(wav, x)
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", str(bitrate), wav, bundle_path(name)],
                       check=True)


def music():
    bpm = 132
    beat = 60 / bpm
    bars = 16
    n = int(round(bars * 4 * beat * RATE))
    buf = np.zeros(n)
    # I - IV - V - I in G, a bouncy two-step
    prog = [55, 55, 60, 60, 62, 62, 55, 55, 55, 55, 60, 60, 62, 62, 55, 62]
    chord = {55: (67, 71, 74), 60: (72, 76, 79), 62: (74, 78, 81)}
    melody_a = [79, 81, 83, 79, 84, 83, 81, 79, 81, 83, 86, 83, 81, 79, 78, 79]
    melody_b = [83, 84, 86, 88, 86, 84, 83, 81, 79, 81, 83, 84, 83, 81, 79, 74]
    for bar in range(bars):
        root = prog[bar]
        t0 = bar * 4 * beat
        # bass: root and fifth on beats 1 and 3
        add(buf, 0.55 * tone(midi(root - 24), beat * 1.5, "tri", decay=0.35), t0 * RATE, wrap=True)
        add(buf, 0.5 * tone(midi(root - 17), beat * 1.5, "tri", decay=0.35), (t0 + 2 * beat) * RATE, wrap=True)
        # chords on the off-beats
        for k in (1, 3):
            for m in chord[root]:
                add(buf, 0.11 * tone(midi(m), beat * 0.9, "pluck", decay=0.18), (t0 + k * beat) * RATE, wrap=True)
        # melody: two notes a beat, a phrase every two bars
        mel = melody_a if (bar // 4) % 2 == 0 else melody_b
        for k in range(4):
            note = mel[(bar * 4 + k) % 16 if k % 2 == 0 else (bar * 4 + k + 3) % 16]
            dur = beat * (0.95 if k % 2 == 0 else 0.45)
            start = t0 + k * beat + (0 if k % 2 == 0 else beat * 0.5)
            add(buf, 0.2 * tone(midi(note), dur + 0.2, "square", decay=0.25, vib=0.004), start * RATE, wrap=True)
        # drums: kick on 1 and 3, a brushed hat on every half beat
        for k in (0, 2):
            tt = t_axis(0.25)
            kick = np.sin(2 * np.pi * np.cumsum(60 + 90 * np.exp(-tt * 30)) / RATE) * np.exp(-tt * 14)
            add(buf, 0.6 * kick, (t0 + k * beat) * RATE, wrap=True)
        for k in range(8):
            hat = noise(0.05, 900 + bar * 8 + k) * np.exp(-t_axis(0.05) * 90)
            hat = hat - lowpass(hat, 4000)
            add(buf, 0.25 * hat, (t0 + k * beat / 2) * RATE, wrap=True)
    write_mp3("menu-bg.mp3", normalise(buf, 0.8), 96)


def pull_loop():
    # a winch ratchet: eight clicks per loop and a low creak that wraps round
    length = 0.8
    n = int(length * RATE)
    buf = np.zeros(n)
    for k in range(8):
        c = noise(0.03, 40 + k) * np.exp(-t_axis(0.03) * 160)
        c = lowpass(c, 2500) * 3 + 0.6 * tone(1800 + 60 * (k % 2), 0.03, "sine", decay=0.01)
        add(buf, c, k * n / 8, wrap=True)
    t = np.arange(n) / RATE
    creak = 0.12 * np.sin(2 * np.pi * 95 * t + 2 * np.sin(2 * np.pi * (1 / length) * t)) * (0.6 + 0.4 * np.sin(2 * np.pi * t / length))
    buf += creak
    write_mp3("pull.mp3", normalise(buf, 0.7))


def effects():
    # dig: a quick whoosh and a metal clank as the claw is let go
    w = noise(0.45, 1) * np.sin(np.pi * t_axis(0.45) / 0.45)
    w = lowpass(w, 1500) * 2
    clank = tone(820, 0.4, "bell", decay=0.12) + 0.6 * tone(1230, 0.4, "bell", decay=0.08)
    x = np.zeros(int(0.6 * RATE))
    add(x, w, 0)
    add(x, 0.6 * clank, 0.02 * RATE)
    write_mp3("dig.mp3", normalise(x))
    # low value: a dull thud and a sagging note
    t = t_axis(0.45)
    thud = np.sin(2 * np.pi * np.cumsum(140 - 60 * t / 0.45) / RATE) * np.exp(-t * 9)
    thud += 0.5 * lowpass(noise(0.45, 2), 300) * np.exp(-t * 20) * 4
    write_mp3("low-value.mp3", normalise(thud))
    # normal value: a bright two-note ding
    x = np.zeros(int(0.7 * RATE))
    add(x, tone(midi(76), 0.6, "bell", decay=0.3), 0)
    add(x, tone(midi(81), 0.6, "bell", decay=0.35), 0.09 * RATE)
    write_mp3("normal-value.mp3", normalise(x))
    # high value: a sparkling rising arpeggio
    x = np.zeros(int(1.1 * RATE))
    for i, m in enumerate((84, 88, 91, 96, 100)):
        add(x, tone(midi(m), 0.7, "bell", decay=0.3), i * 0.07 * RATE)
    sh = noise(1.1, 3)
    sh = (sh - lowpass(sh, 6000)) * np.exp(-t_axis(1.1) * 4) * 0.3
    x += sh
    write_mp3("high-value.mp3", normalise(x))
    # score: a cash-register ka-ching
    x = np.zeros(int(0.6 * RATE))
    click = noise(0.04, 4) * np.exp(-t_axis(0.04) * 120)
    add(x, click, 0)
    add(x, tone(2093, 0.5, "bell", decay=0.2) + tone(2637, 0.5, "bell", decay=0.18), 0.06 * RATE)
    write_mp3("score2.mp3", normalise(x))
    # explosion: a low boom under a burst of noise that darkens as it fades
    t = t_axis(1.4)
    boom = np.sin(2 * np.pi * np.cumsum(45 + 80 * np.exp(-t * 8)) / RATE) * np.exp(-t * 3.5)
    crack = noise(1.4, 5) * np.exp(-t * 4)
    crack = lowpass(crack, 1200) * 3 + lowpass(crack, 300) * 4
    write_mp3("explosive.mp3", normalise(boom + crack))
    # cut scene: a short fanfare
    x = np.zeros(int(1.8 * RATE))
    for i, (m, d) in enumerate(((67, 0.16), (72, 0.16), (76, 0.16), (79, 0.9))):
        start = sum(dd for _, dd in ((67, 0.16), (72, 0.16), (76, 0.16), (79, 0.9))[:i])
        add(x, 0.6 * tone(midi(m), d + 0.3, "square", decay=0.4 if i == 3 else 0.15, vib=0.006 if i == 3 else 0),
            start * RATE)
        add(x, 0.3 * tone(midi(m - 12), d + 0.3, "tri", decay=0.4), start * RATE)
    write_mp3("cut-scene-2.mp3", normalise(x))


def wavs():
    rate = 22050
    # the last ten seconds: a clock tick every half second, higher on the whole seconds, with a rising beep
    # in the last three
    n = 10 * rate
    x = np.zeros(n)
    for k in range(20):
        f = 1400 if k % 2 == 0 else 1000
        tk = tone(f, 0.05, "sine", decay=0.012, rate=rate) + 0.5 * noise(0.05, 10 + k, rate) * np.exp(-t_axis(0.05, rate) * 200)
        add(x, 0.7 * tk, k * rate / 2)
    for k in range(7, 10):
        add(x, 0.35 * tone(880 + 110 * (k - 7), 0.18, "square", decay=0.1, rate=rate), (k + 0.25) * rate)
    write_wav(bundle_path("last-10s-sound.wav"), normalise(x), rate)
    # tap: a short wooden click
    t = t_axis(0.07, rate)
    c = tone(1600, 0.07, "sine", decay=0.01, rate=rate) + 0.4 * noise(0.07, 20, rate) * np.exp(-t * 150)
    write_wav(bundle_path("tap5.wav"), normalise(c), rate)


def make():
    music()
    pull_loop()
    effects()
    wavs()
