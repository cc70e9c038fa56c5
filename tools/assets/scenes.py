"""Full-screen pictures: the ten underground cross-sections with their surface strips, the home, goal and shop
backgrounds. Every background is 2340 x 1080 so that screens up to 19.5:9 are covered when it is scaled by
height and centred; the surface strips are anchored top-left and just as wide."""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from common import FONT_SERIF, INK, render, rng, save_jpg, smooth_path, svg, text

W, H = 2340, 1080
STRIP_H = 224      # the strip reaches below the ledge the miner stands on (207 px from the top)
GRASS_Y = 204      # top of the grass line in the strip
OFFSET = (W - 1920) // 2   # where a 1920-wide layout starts inside a background

# sky top, sky bottom, hills, grass, topsoil, strata (top to bottom)
THEMES = [
    ("#6ec6ff", "#d8f1ff", "#7bbf4a", "#5aa832", "#8a5a32", ["#7a4e2c", "#6b4326", "#5d3a22", "#50321d", "#43291a"]),
    ("#ffb870", "#ffe9c2", "#e0a860", "#c9a24a", "#b9814a", ["#a8723f", "#976536", "#86572f", "#744a29", "#633e23"]),
    ("#8fc9f0", "#f5e6c8", "#d98a3a", "#8fa83a", "#7e4a2a", ["#8a4b2b", "#7a3f25", "#6a3620", "#5a2e1c", "#4b2618"]),
    ("#9cc8e8", "#e9f3fa", "#8696a8", "#6e9e4a", "#6f5a48", ["#6a5a4c", "#5e5045", "#52473e", "#463d36", "#3b342f"]),
    ("#7fd0c8", "#e0f5e8", "#3f8a4a", "#4e9a35", "#6a4a2a", ["#5f4a2e", "#544128", "#4a3923", "#3f311f", "#35291a"]),
    ("#ff8a5c", "#ffd18a", "#c45a3a", "#a39a3a", "#a2552e", ["#9a4e2b", "#8a4426", "#7a3b22", "#6a331e", "#5a2b1a"]),
    ("#1d2a5a", "#4a5a9a", "#2d4a3a", "#3a6a3a", "#5a4030", ["#4e3a2c", "#443327", "#3a2c22", "#31261d", "#282019"]),
    ("#bfe0ff", "#f4fbff", "#ffffff", "#eef4fb", "#6a5548", ["#6e5a4e", "#625046", "#56473e", "#4a3e36", "#3f352f"]),
    ("#6a3a3a", "#d8804a", "#3a2a2a", "#5a4a3a", "#4a3028", ["#5a3228", "#4e2b23", "#43251e", "#3a201a", "#311b16"]),
    ("#6a5aa8", "#ffb08a", "#5a4a7a", "#5a8a4a", "#6a4a3a", ["#624636", "#573e30", "#4c362a", "#412f25", "#372820"]),
]


def hexrgb(c):
    c = c.lstrip("#")
    return np.array([int(c[i:i + 2], 16) for i in (0, 2, 4)], dtype=np.float32)


def value_noise(w, h, cell, seed):
    g = np.random.default_rng(seed).random((h // cell + 2, w // cell + 2)).astype(np.float32)
    img = Image.fromarray((g * 255).astype(np.uint8)).resize(((w // cell + 2) * cell, (h // cell + 2) * cell),
                                                              Image.BICUBIC)
    return np.asarray(img, dtype=np.float32)[:h, :w] / 255.0 - 0.5


def ground(theme, seed, top=GRASS_Y + 6):
    """The cross-section: topsoil, then wavy strata getting darker, with pebbles, roots and a few fossils."""
    _, _, _, _, soil, strata = theme
    r = rng(seed)
    xs = np.arange(W, dtype=np.float32)
    ys = np.arange(H, dtype=np.float32)[:, None]
    band = np.zeros((H, W), dtype=np.int32)
    colours = [hexrgb(soil)] + [hexrgb(c) for c in strata]
    base = top + 110
    step = (H - base) / len(strata)
    for k in range(len(strata)):
        b = base + k * step + 26 * np.sin(xs / r.uniform(160, 260) + r.uniform(0, 6)) \
            + 14 * np.sin(xs / r.uniform(60, 90) + r.uniform(0, 6))
        band += (ys >= b[None, :]).astype(np.int32)
    pal = np.stack(colours)
    img = pal[band]
    n = value_noise(W, H, 48, seed) * 0.10 + value_noise(W, H, 12, seed + 1) * 0.06
    img = img * (1 + n[..., None])
    depth = np.clip((ys - top) / (H - top), 0, 1)
    img = img * (1 - 0.12 * depth[..., None])
    img[:top] = hexrgb(soil)
    im = Image.fromarray(np.clip(img, 0, 255).astype(np.uint8), "RGB").convert("RGBA")
    over = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(over)
    # boundary lines between strata, drawn darker so the layers read as layers
    for yy in range(top + 1, H):
        pass
    # pebbles: small, dull and flat so they never look like something to grab
    for i in range(420):
        x, y = r.uniform(0, W), r.uniform(top + 20, H)
        s = r.uniform(3, 11)
        shade = r.choice([(0, 0, 0, 40), (255, 255, 255, 28), (0, 0, 0, 28)])
        d.ellipse([x - s, y - s * 0.6, x + s, y + s * 0.6], fill=shade)
    # roots under the grass
    for i in range(16):
        x = r.uniform(0, W)
        y = top
        pts = [(x, y)]
        for _ in range(6):
            x += r.uniform(-18, 18)
            y += r.uniform(8, 22)
            pts.append((x, y))
        d.line(pts, fill=(60, 38, 20, 120), width=3, joint="curve")
    # a few fossil shells
    for i in range(4):
        x, y = r.uniform(100, W - 100), r.uniform(top + 300, H - 60)
        for k in range(5):
            rr = 5 + k * 4
            d.arc([x - rr, y - rr, x + rr, y + rr], 200 + k * 30, 360 + k * 30, fill=(255, 240, 210, 45), width=3)
    im.alpha_composite(over)
    return im


def sky_and_surface(theme, seed, height, grass_y):
    """The sky with hills and clouds over a grass line; below the grass, flat topsoil."""
    sky0, sky1, hills, grass, soil, _ = theme
    r = rng(seed)
    defs = (f'<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{sky0}"/>'
            f'<stop offset="1" stop-color="{sky1}"/></linearGradient>')
    body = f'<rect width="{W}" height="{height}" fill="url(#sky)"/>'
    night = seed % 10 == 6
    if night:
        for i in range(60):
            body += f'<circle cx="{r.uniform(0, W):.0f}" cy="{r.uniform(0, grass_y - 40):.0f}" r="{r.uniform(1, 2.5):.1f}" fill="#fff" opacity="0.8"/>'
        body += f'<circle cx="1300" cy="{grass_y * 0.35:.0f}" r="38" fill="#fff6d8"/>'
    else:
        body += (f'<circle cx="1300" cy="{grass_y * 0.32:.0f}" r="46" fill="#fff2a8" opacity="0.95"/>'
                 f'<circle cx="1300" cy="{grass_y * 0.32:.0f}" r="64" fill="#fff2a8" opacity="0.3"/>')
        for i in range(7):
            cx, cy = r.uniform(0, W), r.uniform(20, grass_y * 0.45)
            s = r.uniform(0.7, 1.3)
            body += (f'<g fill="#ffffff" opacity="0.85"><ellipse cx="{cx:.0f}" cy="{cy:.0f}" rx="{60 * s:.0f}" ry="{18 * s:.0f}"/>'
                     f'<ellipse cx="{cx - 25 * s:.0f}" cy="{cy - 10 * s:.0f}" rx="{30 * s:.0f}" ry="{18 * s:.0f}"/>'
                     f'<ellipse cx="{cx + 18 * s:.0f}" cy="{cy - 14 * s:.0f}" rx="{26 * s:.0f}" ry="{20 * s:.0f}"/></g>')
    # two rows of hills
    for row, (amp, lift, op) in enumerate(((38, 70, 0.55), (26, 34, 1.0))):
        pts = [(-50, grass_y + 10)]
        x = -50
        while x < W + 100:
            pts.append((x, grass_y - lift - r.uniform(0, amp)))
            x += r.uniform(140, 260)
        pts.append((W + 100, grass_y + 10))
        body += f'<path d="{smooth_path(pts, closed=False)} Z" fill="{hills}" opacity="{op}" stroke="{INK}" stroke-opacity="0.25" stroke-width="2"/>'
    body += f'<rect x="0" y="{grass_y}" width="{W}" height="{height - grass_y}" fill="{soil}"/>'
    # grass lip with tufts
    tufts = ""
    x = 0
    while x < W:
        h = r.uniform(6, 14)
        tufts += f"L{x:.0f},{grass_y - h:.0f} L{x + 9:.0f},{grass_y:.0f} "
        x += r.uniform(12, 22)
    body += (f'<path d="M0,{grass_y + 10} L0,{grass_y} {tufts} L{W},{grass_y} L{W},{grass_y + 10} Z" fill="{grass}" '
             f'stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>')
    return body, defs


def strip(theme, seed):
    body, defs = sky_and_surface(theme, seed, STRIP_H, GRASS_Y)
    # the ledge lip: a dark edge at the strip's bottom, so the seam with the cross-section reads as a rim
    body += f'<rect x="0" y="{STRIP_H - 5}" width="{W}" height="5" fill="{INK}" opacity="0.45"/>'
    return render(svg(W, STRIP_H, body, defs))


def full_bg(theme, seed):
    im = ground(theme, seed)
    top = strip(theme, seed)
    im.alpha_composite(top, (0, 0))
    return im


def sunburst(c0, c1, rays=24):
    body = f'<rect width="{W}" height="{H}" fill="{c1}"/>'
    cx, cy = W / 2, H / 2
    for i in range(rays):
        a0 = 2 * math.pi * i / rays
        a1 = a0 + math.pi / rays
        R = 2000
        body += (f'<path d="M{cx},{cy} L{cx + R * math.cos(a0):.0f},{cy + R * math.sin(a0):.0f} '
                 f'L{cx + R * math.cos(a1):.0f},{cy + R * math.sin(a1):.0f} Z" fill="{c0}"/>')
    defs = ('<radialGradient id="v" cx="0.5" cy="0.5" r="0.6"><stop offset="0.3" stop-color="#fff3c4" stop-opacity="0.7"/>'
            '<stop offset="1" stop-color="#6a2a0a" stop-opacity="0.6"/></radialGradient>')
    body += f'<rect width="{W}" height="{H}" fill="url(#v)"/>'
    return body, defs


def coin(cx, cy, r):
    return (f'<circle cx="{cx:.0f}" cy="{cy:.0f}" r="{r}" fill="#f5bf1b" stroke="{INK}" stroke-width="4"/>'
            f'<circle cx="{cx:.0f}" cy="{cy:.0f}" r="{r * 0.7:.0f}" fill="none" stroke="#b8730a" stroke-width="3"/>' +
            text(cx, cy + r * 0.35, "$", r, "#b8730a"))


def shopkeeper(cx, base, mood):
    """A round shopkeeper seen from the waist up behind the counter; mood 'happy' or 'sad'."""
    g = (f'<path d="M{cx - 150},{base} Q{cx - 150},{base - 250} {cx},{base - 260} Q{cx + 150},{base - 250} {cx + 150},{base} Z" '
         f'fill="#3f7fbf" stroke="{INK}" stroke-width="6"/>'
         f'<path d="M{cx - 70},{base} L{cx - 60},{base - 200} L{cx + 60},{base - 200} L{cx + 70},{base} Z" fill="#f3ead7" '
         f'stroke="{INK}" stroke-width="5"/>'
         f'<circle cx="{cx}" cy="{base - 330}" r="105" fill="#f2c39a" stroke="{INK}" stroke-width="6"/>'
         f'<path d="M{cx - 110},{base - 360} Q{cx},{base - 520} {cx + 110},{base - 360} Z" fill="#6b3f1f" stroke="{INK}" stroke-width="6"/>'
         f'<rect x="{cx - 130}" y="{base - 372}" width="260" height="22" rx="10" fill="#8a5a2b" stroke="{INK}" stroke-width="5"/>'
         f'<circle cx="{cx - 38}" cy="{base - 330}" r="11" fill="{INK}"/><circle cx="{cx + 38}" cy="{base - 330}" r="11" fill="{INK}"/>'
         f'<ellipse cx="{cx}" cy="{base - 300}" rx="20" ry="16" fill="#e0a07a" stroke="{INK}" stroke-width="4"/>'
         f'<path d="M{cx - 70},{base - 272} Q{cx - 35},{base - 300} {cx},{base - 280} Q{cx + 35},{base - 300} {cx + 70},{base - 272} '
         f'Q{cx + 40},{base - 262} {cx},{base - 270} Q{cx - 40},{base - 262} {cx - 70},{base - 272} Z" fill="#5a3418"/>')
    if mood == "happy":
        g += f'<path d="M{cx - 40},{base - 255} Q{cx},{base - 225} {cx + 40},{base - 255}" fill="none" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>'
    else:
        g += (f'<path d="M{cx - 36},{base - 238} Q{cx},{base - 262} {cx + 36},{base - 238}" fill="none" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>'
              f'<path d="M{cx - 60},{base - 365} L{cx - 20},{base - 352} M{cx + 60},{base - 365} L{cx + 20},{base - 352}" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>')
    return g


def shop(mood):
    # plank wall
    body = ""
    x = 0
    i = 0
    while x < W:
        wdt = 130 + (i * 37) % 40
        c = ["#7a4a26", "#6e4222", "#835029"][i % 3]
        body += (f'<rect x="{x}" y="0" width="{wdt}" height="{H}" fill="{c}" stroke="{INK}" stroke-width="4"/>'
                 f'<circle cx="{x + 16}" cy="40" r="5" fill="#4a2c16"/><circle cx="{x + wdt - 16}" cy="40" r="5" fill="#4a2c16"/>')
        x += wdt
        i += 1
    body += f'<rect width="{W}" height="{H}" fill="#1a0e06" opacity="0.25"/>'
    # The hint sign hangs where the shop writes its hint: one line starting at 20 % of the width with its
    # top at 85 % of the height on wide screens, at 24 % and 87 % on 3:2 and 4:3 ones. Scaled by height and
    # centred, the sign holds that line on every one of them (centred on wide screens), below the shop's top
    # row of labels; the top corners, where those labels stand, are left bare.
    sx0, sx1, sy0, sy1 = 550, 1330, 108, 262
    body += (f'<line x1="{sx0 + 80}" y1="0" x2="{sx0 + 80}" y2="{sy0}" stroke="{INK}" stroke-width="5"/>'
             f'<line x1="{sx1 - 80}" y1="0" x2="{sx1 - 80}" y2="{sy0}" stroke="{INK}" stroke-width="5"/>'
             f'<rect x="{sx0}" y="{sy0}" width="{sx1 - sx0}" height="{sy1 - sy0}" rx="24" fill="#f7e6b5" stroke="{INK}" stroke-width="7"/>'
             f'<rect x="{sx0 + 14}" y="{sy0 + 14}" width="{sx1 - sx0 - 28}" height="{sy1 - sy0 - 28}" rx="16" fill="none" stroke="#c49a5a" stroke-width="4"/>')
    body += shopkeeper(OFFSET + 1560, 690, mood)
    if mood == "sad":
        bx, by = OFFSET + 1180, 420
        body += (f'<path d="M{bx - 170},{by - 70} h340 a30,30 0 0 1 30,30 v80 a30,30 0 0 1 -30,30 h-120 l60,60 l-120,-60 h-160 '
                 f'a30,30 0 0 1 -30,-30 v-80 a30,30 0 0 1 30,-30 Z" fill="#fff" stroke="{INK}" stroke-width="6"/>' +
                 text(bx, by + 12, "Nothing today?", 56, "#3b2414"))
    # the counter: its top at 38 % of the height from the bottom, its dark front below for the white prices
    ct = H - int(0.38 * H)
    body += (f'<rect x="0" y="{ct - 22}" width="{W}" height="34" fill="#c98a4b" stroke="{INK}" stroke-width="6"/>'
             f'<rect x="0" y="{ct + 12}" width="{W}" height="{H - ct}" fill="#4a2a14" stroke="{INK}" stroke-width="6"/>')
    for k in range(0, W, 260):
        body += f'<rect x="{k + 20}" y="{ct + 40}" width="220" height="{H - ct - 60}" rx="12" fill="#3d220f" stroke="#2a160a" stroke-width="4"/>'
    return render(svg(W, H, body))


def home():
    theme = THEMES[0]
    im = ground(theme, 100, top=380)
    body, defs = sky_and_surface(theme, 100, 390, 380)
    im.alpha_composite(render(svg(W, 390, body, defs)), (0, 0))
    # title centred over the sky: the buttons sit to the right and lower, and a 4:3 screen shows only the
    # middle 1440 columns, so the title keeps within those
    title = (text(W / 2, 190, "PELVARIN", 180, "#ffd23f", family=FONT_SERIF, stroke=INK, stroke_w=30) +
             text(W / 2, 272, "dig deep, strike gold", 56, "#ffffff", stroke=INK, stroke_w=12))
    im.alpha_composite(render(svg(W, H, title)))
    return im


def make(frames):
    """frames: the miner frames, used on the home screen."""
    import items
    for i, theme in enumerate(THEMES):
        save_jpg(full_bg(theme, i), f"bg{i}.jpg")
        save_jpg(strip(theme, i), f"bg{i}-top.jpg")
    im = home()
    # the miner on the surface and a few treasures in the ground, from the same drawings as the game's
    m = frames["miner-pull-0.png"].resize((96 * 3, 96 * 3), Image.LANCZOS)
    im.alpha_composite(m, (1600, 380 - 288 + 6))
    placements = [("gold-huge.png", 260, 700), ("gold-large.png", 700, 860), ("diamond.png", 560, 640),
                  ("red-diamond.png", 900, 700), ("gold-medium.png", 420, 930), ("rock-large.png", 90, 900),
                  ("skull.png", 820, 980), ("lucky-bag.png", 1000, 880)]
    for name, x, y in placements:
        src = items.RENDERED[name]
        k = 1.6
        s = src.resize((int(src.size[0] * k), int(src.size[1] * k)), Image.LANCZOS)
        im.alpha_composite(s, (OFFSET + x - s.size[0] // 2, y - s.size[1] // 2))
    save_jpg(im, "home-bg.jpg")
    body, defs = sunburst("#ffb347", "#ff8c2a")
    for i, (x, y) in enumerate([(200, 180), (2140, 220), (330, 900), (2020, 880), (130, 560), (2220, 560)]):
        body += coin(x, y, 54 + (i % 3) * 10)
    save_jpg(render(svg(W, H, body, defs)), "goal-bg.jpg")
    save_jpg(shop("happy"), "shop-bg.jpg")
    save_jpg(shop("sad"), "shop-bg2.jpg")
