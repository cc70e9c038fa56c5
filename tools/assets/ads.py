"""The house advertisements the platform layer shows where an ad network would: a 320 x 50 point banner (drawn
at twice that in pixels) and a full-screen interstitial. Both advertise the game itself, with flat colours so
that the files stay small."""
import math

from PIL import Image

from common import FONT_SERIF, GALLERY, INK, render, save_png, svg, text
from items import gold


def rays(cx, cy, n, radius, colour, opacity):
    body = ""
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = a0 + math.pi / n
        body += (f'<path d="M{cx},{cy} L{cx + radius * math.cos(a0):.0f},{cy + radius * math.sin(a0):.0f} '
                 f'L{cx + radius * math.cos(a1):.0f},{cy + radius * math.sin(a1):.0f} Z" fill="{colour}" '
                 f'opacity="{opacity}"/>')
    return body


def banner():
    w, h = 640, 100
    defs = ('<linearGradient id="wood" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#c27c40"/>'
            '<stop offset="1" stop-color="#7b4520"/></linearGradient>')
    body = (f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="14" fill="url(#wood)" stroke="{INK}" '
            f'stroke-width="4"/>'
            f'<rect x="10" y="10" width="{w - 20}" height="{h - 20}" rx="9" fill="#2b1a0e" stroke="#e9c27d" '
            f'stroke-width="2"/>')
    body += text(250, 50, "PELVARIN", 40, "#ffd23f", family=FONT_SERIF, stroke=INK, stroke_w=7)
    body += text(250, 80, "Dig deeper. Grab the gold.", 22, "#fff2cc")
    # A play button on the right.
    body += (f'<rect x="{w - 150}" y="24" width="124" height="52" rx="18" fill="#5cbf38" stroke="{INK}" '
             f'stroke-width="4"/>' + text(w - 88, 59, "PLAY", 28, "#ffffff", stroke=INK, stroke_w=5))
    img = render(svg(w, h, body, defs))
    nugget = gold(84, 66, 7)
    img.alpha_composite(nugget, (24, 17))
    save_png(img, "house-banner.png")


def interstitial():
    w, h = 1136, 640
    body = f'<rect width="{w}" height="{h}" fill="#3a2212"/>' + rays(w / 2, h * 0.42, 20, 1400, "#6a3e1c", 0.9)
    body += (f'<rect x="{w / 2 - 380}" y="70" width="760" height="150" rx="30" fill="#2b1a0e" stroke="#e9c27d" '
             f'stroke-width="6"/>')
    body += text(w / 2, 175, "PELVARIN", 110, "#ffd23f", family=FONT_SERIF, stroke=INK, stroke_w=16)
    body += text(w / 2, 300, "Sixty seconds. One claw. All the gold you can pull.", 36, "#fff2cc", stroke=INK,
                 stroke_w=6)
    body += (f'<rect x="{w / 2 - 170}" y="470" width="340" height="90" rx="30" fill="#5cbf38" stroke="{INK}" '
             f'stroke-width="6"/>' + text(w / 2, 530, "KEEP DIGGING", 40, "#ffffff", stroke=INK, stroke_w=7))
    body += text(w / 2, 610, "Click anywhere to continue", 24, "#e9c27d")
    img = render(svg(w, h, body))
    for (x, y, s, seed) in ((150, 330, 150, 3), (860, 340, 130, 5), (330, 430, 90, 9), (720, 450, 80, 11)):
        nugget = gold(s, int(s * 0.78), seed)
        img.alpha_composite(nugget, (x, y))
    # Flat colours: a palette keeps the file small (with an alpha entry, as every image of the bundle has).
    flat = img.quantize(colors=96, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE)
    save_png(flat, "house-interstitial.png", show=False)
    GALLERY.append(("house-interstitial.png", flat.convert("RGBA")))


def make():
    banner()
    interstitial()


if __name__ == "__main__":
    make()
