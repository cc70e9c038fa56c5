"""The buried things: gold of four sizes, two rocks, the lucky bag, two diamonds, TNT, bone and skull.
Each image is exactly the item's size on a 1920 x 1080 screen, so what is seen matches what the claw reaches."""
import math

from common import INK, blob_points, poly, render, rng, save_png, smooth_path, svg, text

# name -> (width, height)
ITEM_SIZES = {
    "gold-small.png": (49, 44),
    "gold-medium.png": (87, 80),
    "gold-large.png": (171, 158),
    "gold-huge.png": (239, 220),
    "rock-medium.png": (91, 72),
    "rock-large.png": (136, 112),
    "lucky-bag.png": (78, 110),
    "diamond.png": (49, 44),
    "red-diamond.png": (52, 46),
    "tnt.png": (115, 142),
    "bone.png": (79, 54),
    "skull.png": (74, 54),
}


def nugget(w, h, seed, light, mid, dark, shine=True, lumps=True):
    r = rng(seed)
    lw = max(1.5, w / 40)
    cx, cy = w / 2, h / 2 + h * 0.03
    pts = blob_points(cx, cy, w / 2 - lw * 1.5, h / 2 - lw * 1.5 - h * 0.03, 11, 0.10, r)
    # keep the outline inside the canvas
    pts = [(min(max(x, lw * 1.2), w - lw * 1.2), min(max(y, lw * 1.2), h - lw * 1.2)) for x, y in pts]
    outline = smooth_path(pts)
    defs = (f'<radialGradient id="g" cx="0.38" cy="0.32" r="0.75">'
            f'<stop offset="0" stop-color="{light}"/><stop offset="0.55" stop-color="{mid}"/>'
            f'<stop offset="1" stop-color="{dark}"/></radialGradient>'
            f'<clipPath id="c"><path d="{outline}"/></clipPath>')
    body = f'<path d="{outline}" fill="url(#g)"/>'
    inner = ""
    if lumps:
        for i in range(max(3, int(w / 22))):
            bx = r.uniform(w * 0.2, w * 0.8)
            by = r.uniform(h * 0.25, h * 0.85)
            br = r.uniform(w * 0.06, w * 0.13)
            inner += (f'<ellipse cx="{bx:.1f}" cy="{by:.1f}" rx="{br:.1f}" ry="{br * 0.8:.1f}" fill="{dark}" '
                      f'opacity="0.35"/>'
                      f'<ellipse cx="{bx - br * 0.25:.1f}" cy="{by - br * 0.3:.1f}" rx="{br * 0.55:.1f}" '
                      f'ry="{br * 0.4:.1f}" fill="{light}" opacity="0.5"/>')
    if shine:
        inner += (f'<ellipse cx="{w * 0.36:.1f}" cy="{h * 0.3:.1f}" rx="{w * 0.13:.1f}" ry="{h * 0.07:.1f}" '
                  f'fill="#fffbe6" opacity="0.9" transform="rotate(-25 {w * 0.36:.1f} {h * 0.3:.1f})"/>'
                  f'<circle cx="{w * 0.58:.1f}" cy="{h * 0.24:.1f}" r="{max(1.2, w * 0.03):.1f}" fill="#fff"/>')
    body += f'<g clip-path="url(#c)">{inner}</g>'
    body += f'<path d="{outline}" fill="none" stroke="{INK}" stroke-width="{lw:.1f}" stroke-linejoin="round"/>'
    return render(svg(w, h, body, defs))


def gold(w, h, seed):
    return nugget(w, h, seed, "#fff4a8", "#f5bf1b", "#b8730a")


def rock(w, h, seed):
    r = rng(seed)
    lw = max(1.5, w / 45)
    pts = blob_points(w / 2, h / 2 + 2, w / 2 - lw * 1.5, h / 2 - lw * 1.5 - 2, 8, 0.14, r, 0.3)
    pts = [(min(max(x, lw * 1.2), w - lw * 1.2), min(max(y, lw * 1.2), h - lw * 1.2)) for x, y in pts]
    outline = smooth_path(pts, tension=0.55)
    defs = ('<linearGradient id="g" x1="0" y1="0" x2="0.3" y2="1"><stop offset="0" stop-color="#a9a39b"/>'
            '<stop offset="1" stop-color="#5d5a56"/></linearGradient>'
            f'<clipPath id="c"><path d="{outline}"/></clipPath>')
    # flat planes: a darker face low on the right, a lighter one high on the left, so it reads as stone
    inner = (f'<path d="M{w * 0.55:.1f},{h * 0.2:.1f} L{w * 0.75:.1f},{h * 0.55:.1f} L{w * 0.5:.1f},{h:.1f} '
             f'L{w:.1f},{h:.1f} L{w:.1f},0 Z" fill="#45423e" opacity="0.35"/>'
             f'<path d="M0,0 L{w * 0.5:.1f},0 L{w * 0.38:.1f},{h * 0.4:.1f} L0,{h * 0.55:.1f} Z" fill="#e4ded5" '
             f'opacity="0.25"/>')
    # one jagged crack running in from the top edge, with a short branch
    x, y = w * r.uniform(0.35, 0.5), h * 0.12
    crack = [(x, y)]
    for k in range(4):
        x += w * (0.07 if k % 2 == 0 else -0.04)
        y += h * 0.11
        crack.append((x, y))
    branch = [crack[2], (crack[2][0] - w * 0.1, crack[2][1] + h * 0.08)]
    for line in (crack, branch):
        inner += ('<path d="M' + " L".join(f"{a:.1f},{b:.1f}" for a, b in line) +
                  f'" fill="none" stroke="#3f3c39" stroke-width="{lw * 0.8:.1f}" stroke-linecap="round" '
                  f'stroke-linejoin="round"/>')
    for i in range(4):
        inner += (f'<circle cx="{r.uniform(w * 0.2, w * 0.8):.1f}" cy="{r.uniform(h * 0.3, h * 0.8):.1f}" '
                  f'r="{r.uniform(1, w / 30):.1f}" fill="#4f4c48" opacity="0.45"/>')
    inner += (f'<path d="M{w * 0.2:.1f},{h * 0.35:.1f} Q{w * 0.35:.1f},{h * 0.12:.1f} {w * 0.62:.1f},{h * 0.16:.1f}" '
              f'fill="none" stroke="#cfcac2" stroke-width="{lw * 1.4:.1f}" stroke-linecap="round" opacity="0.8"/>')
    body = (f'<path d="{outline}" fill="url(#g)"/><g clip-path="url(#c)">{inner}</g>'
            f'<path d="{outline}" fill="none" stroke="{INK}" stroke-width="{lw:.1f}" stroke-linejoin="round"/>')
    return render(svg(w, h, body, defs))


def gem(w, h, light, mid, dark, sparkle):
    lw = max(1.4, w / 32)
    m = lw
    top = h * 0.36
    # a brilliant cut seen from the side: crown on top, pavilion down to a point
    crown = [(w * 0.24, m), (w * 0.76, m), (w - m, top), (w / 2, h - m), (m, top)]
    facets = ""
    facets += f'<path d="{poly([(w * 0.24, m), (w * 0.76, m), (w * 0.66, top), (w * 0.34, top)])}" fill="{light}"/>'
    facets += f'<path d="{poly([(m, top), (w * 0.24, m), (w * 0.34, top)])}" fill="{mid}"/>'
    facets += f'<path d="{poly([(w - m, top), (w * 0.76, m), (w * 0.66, top)])}" fill="{dark}"/>'
    facets += f'<path d="{poly([(m, top), (w * 0.34, top), (w / 2, h - m)])}" fill="{mid}"/>'
    facets += f'<path d="{poly([(w * 0.34, top), (w * 0.66, top), (w / 2, h - m)])}" fill="{light}"/>'
    facets += f'<path d="{poly([(w * 0.66, top), (w - m, top), (w / 2, h - m)])}" fill="{dark}"/>'
    lines = (f'<path d="M{m:.1f},{top:.1f} L{w - m:.1f},{top:.1f} M{w * 0.34:.1f},{top:.1f} L{w / 2:.1f},{h - m:.1f} '
             f'M{w * 0.66:.1f},{top:.1f} L{w / 2:.1f},{h - m:.1f} M{w * 0.24:.1f},{m:.1f} L{w * 0.34:.1f},{top:.1f} '
             f'M{w * 0.76:.1f},{m:.1f} L{w * 0.66:.1f},{top:.1f}" stroke="{INK}" stroke-width="{lw * 0.5:.1f}" '
             f'opacity="0.6" fill="none"/>')
    sp = (f'<path d="M{w * 0.3:.1f},{h * 0.12:.1f} l{w * 0.04:.1f},{h * 0.1:.1f} l{w * 0.1:.1f},{h * 0.03:.1f} '
          f'l-{w * 0.1:.1f},{h * 0.03:.1f} l-{w * 0.04:.1f},{h * 0.1:.1f} l-{w * 0.04:.1f},-{h * 0.1:.1f} '
          f'l-{w * 0.1:.1f},-{h * 0.03:.1f} l{w * 0.1:.1f},-{h * 0.03:.1f} Z" fill="{sparkle}"/>')
    body = (facets + lines + sp +
            f'<path d="{poly(crown)}" fill="none" stroke="{INK}" stroke-width="{lw:.1f}" stroke-linejoin="round"/>')
    return render(svg(w, h, body))


def lucky_bag(w, h):
    lw = 2.2
    sack = smooth_path([(w * 0.36, h * 0.3), (w * 0.12, h * 0.55), (w * 0.08, h * 0.8), (w * 0.22, h * 0.96),
                        (w * 0.5, h * 0.98), (w * 0.78, h * 0.96), (w * 0.92, h * 0.8), (w * 0.88, h * 0.55),
                        (w * 0.64, h * 0.3)])
    top = smooth_path([(w * 0.38, h * 0.26), (w * 0.22, h * 0.08), (w * 0.36, h * 0.13), (w * 0.5, h * 0.03),
                       (w * 0.64, h * 0.13), (w * 0.78, h * 0.08), (w * 0.62, h * 0.26)])
    defs = ('<radialGradient id="s" cx="0.4" cy="0.45" r="0.7"><stop offset="0" stop-color="#f0d39a"/>'
            '<stop offset="1" stop-color="#a9763c"/></radialGradient>')
    body = (f'<path d="{top}" fill="url(#s)" stroke="{INK}" stroke-width="{lw}" stroke-linejoin="round"/>'
            f'<path d="{sack}" fill="url(#s)" stroke="{INK}" stroke-width="{lw}" stroke-linejoin="round"/>'
            f'<rect x="{w * 0.3:.1f}" y="{h * 0.23:.1f}" width="{w * 0.4:.1f}" height="{h * 0.08:.1f}" rx="3" '
            f'fill="#c0392b" stroke="{INK}" stroke-width="1.6"/>'
            f'<path d="M{w * 0.2:.1f},{h * 0.6:.1f} q{w * 0.1:.1f},{h * 0.05:.1f} {w * 0.05:.1f},{h * 0.2:.1f} '
            f'M{w * 0.8:.1f},{h * 0.55:.1f} q-{w * 0.08:.1f},{h * 0.1:.1f} 0,{h * 0.25:.1f}" '
            f'stroke="#8a5a2b" stroke-width="1.5" fill="none"/>' +
            text(w * 0.5, h * 0.84, "?", h * 0.42, "#c0392b", stroke="#fff3d6", stroke_w=4))
    return render(svg(w, h, body, defs))


def tnt(w, h):
    lw = 3
    body = (f'<rect x="{lw}" y="{h * 0.12:.1f}" width="{w - 2 * lw}" height="{h * 0.88 - lw:.1f}" rx="6" '
            f'fill="#c8462f" stroke="{INK}" stroke-width="{lw}"/>'
            f'<rect x="{lw + 6}" y="{h * 0.12 + 6:.1f}" width="{w - 2 * lw - 12}" height="{h * 0.88 - lw - 12:.1f}" '
            f'rx="3" fill="none" stroke="#8e2a1a" stroke-width="3"/>'
            f'<path d="M{lw + 6},{h * 0.3:.1f} L{w - lw - 6},{h * 0.3:.1f} M{lw + 6},{h * 0.82:.1f} '
            f'L{w - lw - 6},{h * 0.82:.1f}" stroke="#8e2a1a" stroke-width="3"/>'
            f'<rect x="{w * 0.14:.1f}" y="{h * 0.4:.1f}" width="{w * 0.72:.1f}" height="{h * 0.3:.1f}" rx="4" '
            f'fill="#f7e6b5" stroke="{INK}" stroke-width="2"/>' +
            text(w / 2, h * 0.66, "TNT", h * 0.27, "#b8261b") +
            # fuse with a spark on the lid
            f'<path d="M{w * 0.5:.1f},{h * 0.13:.1f} q{w * 0.05:.1f},-{h * 0.08:.1f} {w * 0.16:.1f},-{h * 0.06:.1f}" '
            f'stroke="{INK}" stroke-width="3" fill="none" stroke-linecap="round"/>'
            f'<circle cx="{w * 0.68:.1f}" cy="{h * 0.065:.1f}" r="{h * 0.045:.1f}" fill="#ffd23f" stroke="#ff7b00" '
            f'stroke-width="2"/>')
    return render(svg(w, h, body))


def bone(w, h):
    lw = 2.2
    # a bone lying at a slant: a shaft with two knobs at each end
    ang = -18
    cx, cy = w / 2, h / 2
    L = w * 0.3
    shaft = (f'<rect x="{cx - L:.1f}" y="{cy - h * 0.12:.1f}" width="{2 * L:.1f}" height="{h * 0.24:.1f}" '
             f'fill="#f4ead2" stroke="{INK}" stroke-width="{lw}"/>')
    knobs = ""
    for sx in (-1, 1):
        for sy in (-1, 1):
            knobs += (f'<circle cx="{cx + sx * L:.1f}" cy="{cy + sy * h * 0.13:.1f}" r="{h * 0.17:.1f}" '
                      f'fill="#f4ead2" stroke="{INK}" stroke-width="{lw}"/>')
    cover = (f'<rect x="{cx - L:.1f}" y="{cy - h * 0.12 + lw / 2:.1f}" width="{2 * L:.1f}" '
             f'height="{h * 0.24 - lw:.1f}" fill="#f4ead2"/>'
             f'<path d="M{cx - L * 0.7:.1f},{cy - h * 0.03:.1f} L{cx + L * 0.5:.1f},{cy - h * 0.03:.1f}" '
             f'stroke="#fffdf5" stroke-width="2.5" stroke-linecap="round"/>')
    body = f'<g transform="rotate({ang} {cx} {cy})">{knobs}{shaft}{cover}</g>'
    return render(svg(w, h, body))


def skull(w, h):
    lw = 2.2
    head = smooth_path([(w * 0.5, h * 0.05), (w * 0.8, h * 0.12), (w * 0.92, h * 0.42), (w * 0.78, h * 0.68),
                        (w * 0.7, h * 0.95), (w * 0.3, h * 0.95), (w * 0.22, h * 0.68), (w * 0.08, h * 0.42),
                        (w * 0.2, h * 0.12)])
    body = (f'<path d="{head}" fill="#efe4c8" stroke="{INK}" stroke-width="{lw}" stroke-linejoin="round"/>'
            f'<ellipse cx="{w * 0.34:.1f}" cy="{h * 0.48:.1f}" rx="{w * 0.11:.1f}" ry="{h * 0.14:.1f}" fill="{INK}"/>'
            f'<ellipse cx="{w * 0.66:.1f}" cy="{h * 0.48:.1f}" rx="{w * 0.11:.1f}" ry="{h * 0.14:.1f}" fill="{INK}"/>'
            f'<path d="M{w * 0.5:.1f},{h * 0.6:.1f} l-{w * 0.05:.1f},{h * 0.12:.1f} h{w * 0.1:.1f} Z" fill="{INK}"/>'
            f'<path d="M{w * 0.36:.1f},{h * 0.8:.1f} v{h * 0.12:.1f} M{w * 0.45:.1f},{h * 0.8:.1f} v{h * 0.13:.1f} '
            f'M{w * 0.55:.1f},{h * 0.8:.1f} v{h * 0.13:.1f} M{w * 0.64:.1f},{h * 0.8:.1f} v{h * 0.12:.1f}" '
            f'stroke="{INK}" stroke-width="1.6"/>'
            f'<ellipse cx="{w * 0.38:.1f}" cy="{h * 0.2:.1f}" rx="{w * 0.12:.1f}" ry="{h * 0.05:.1f}" fill="#fffbea"/>')
    return render(svg(w, h, body))


RENDERED = {}


def make():
    imgs = RENDERED
    s = ITEM_SIZES
    imgs["gold-small.png"] = gold(*s["gold-small.png"], 11)
    imgs["gold-medium.png"] = gold(*s["gold-medium.png"], 12)
    imgs["gold-large.png"] = gold(*s["gold-large.png"], 13)
    imgs["gold-huge.png"] = gold(*s["gold-huge.png"], 14)
    imgs["rock-medium.png"] = rock(*s["rock-medium.png"], 21)
    imgs["rock-large.png"] = rock(*s["rock-large.png"], 22)
    imgs["lucky-bag.png"] = lucky_bag(*s["lucky-bag.png"])
    imgs["diamond.png"] = gem(*s["diamond.png"], "#e9fdff", "#7fe3f7", "#2f9fd0", "#ffffff")
    imgs["red-diamond.png"] = gem(*s["red-diamond.png"], "#ffd6de", "#ff4d6d", "#b0122f", "#ffffff")
    imgs["tnt.png"] = tnt(*s["tnt.png"])
    imgs["bone.png"] = bone(*s["bone.png"])
    imgs["skull.png"] = skull(*s["skull.png"])
    for name, img in imgs.items():
        assert img.size == ITEM_SIZES[name], (name, img.size)
        save_png(img, name)
    return imgs
