"""Shared helpers of the asset generators: SVG rendering, output writing, the contact-sheet registry."""
import io
import math
import os
import random
import subprocess

from PIL import Image

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUNDLE = os.path.join(ROOT, "resources", "bundle")
BUILD = os.path.join(ROOT, "build", "assets")

# Every image and sheet frame made in this run, in order, for the contact sheet: (label, RGBA image).
GALLERY = []

# Fonts used for lettering inside images. They come from the same Debian packages as the bundled fonts,
# so a rebuild on another machine renders the same letters.
FONT_SANS = "Roboto Condensed"
FONT_SERIF = "DejaVu Serif"
FONT_FILES = [
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf",
]

# Outline colour shared by every drawing, so that the set reads as one cartoon style.
INK = "#3b2414"


def check_tools():
    missing = [f for f in FONT_FILES if not os.path.exists(f)]
    for tool in ("rsvg-convert", "lame"):
        if subprocess.run(["which", tool], capture_output=True).returncode != 0:
            missing.append(tool)
    if missing:
        raise SystemExit("assets: missing " + ", ".join(missing) + " (run ./dev assets, which installs them)")


def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f"<defs>{defs}</defs>{body}</svg>")


def render(doc, w=None, h=None):
    """Renders an SVG document with rsvg-convert and returns an RGBA image."""
    cmd = ["rsvg-convert", "-f", "png"]
    if w:
        cmd += ["-w", str(w)]
    if h:
        cmd += ["-h", str(h)]
    out = subprocess.run(cmd, input=doc.encode("utf-8"), capture_output=True, check=True).stdout
    return Image.open(io.BytesIO(out)).convert("RGBA")


def bundle_path(name):
    path = os.path.join(BUNDLE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def save_png(img, name, show=True):
    img.save(bundle_path(name), "PNG", optimize=True)
    if show:
        GALLERY.append((name, img))


def save_jpg(img, name, quality=85):
    rgb = img.convert("RGB")
    rgb.save(bundle_path(name), "JPEG", quality=quality, optimize=True, progressive=False)
    GALLERY.append((name, rgb.convert("RGBA")))


def blob_points(cx, cy, rx, ry, n, jitter, rng, phase=0.0):
    pts = []
    for i in range(n):
        a = phase + 2 * math.pi * i / n
        k = 1 + rng.uniform(-jitter, jitter)
        pts.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
    return pts


def smooth_path(pts, closed=True, tension=1.0):
    """A Catmull-Rom curve through the points, written as cubic Bezier segments."""
    n = len(pts)
    if n < 3:
        return "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts)
    d = f"M{pts[0][0]:.1f},{pts[0][1]:.1f}"
    rng_ = range(n) if closed else range(n - 1)
    for i in rng_:
        p0 = pts[(i - 1) % n] if closed or i > 0 else pts[i]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if closed or i + 2 < n else p2
        c1 = (p1[0] + (p2[0] - p0[0]) / 6 * tension, p1[1] + (p2[1] - p0[1]) / 6 * tension)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6 * tension, p2[1] - (p3[1] - p1[1]) / 6 * tension)
        d += f" C{c1[0]:.1f},{c1[1]:.1f} {c2[0]:.1f},{c2[1]:.1f} {p2[0]:.1f},{p2[1]:.1f}"
    return d + (" Z" if closed else "")


def poly(pts):
    return "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts) + " Z"


def text(x, y, s, size, fill="#fff", family=FONT_SANS, weight="bold", anchor="middle", stroke=None,
         stroke_w=0, extra=""):
    esc = s.replace("&", "&amp;").replace("<", "&lt;")
    st = ""
    if stroke:
        st = (f'<text x="{x}" y="{y}" font-family="{family}" font-weight="{weight}" font-size="{size}" '
              f'text-anchor="{anchor}" fill="{stroke}" stroke="{stroke}" stroke-width="{stroke_w}" '
              f'stroke-linejoin="round" {extra}>{esc}</text>')
    return st + (f'<text x="{x}" y="{y}" font-family="{family}" font-weight="{weight}" font-size="{size}" '
                 f'text-anchor="{anchor}" fill="{fill}" {extra}>{esc}</text>')


def rng(seed):
    return random.Random(seed)
