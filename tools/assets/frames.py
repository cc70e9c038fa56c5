"""Sprite-sheet frames: the miner at his winch (pull, dig, throw, strong), the two mice, the explosion,
the dynamite sticks, the shop's offer icons and the strength badge."""
import math

from PIL import Image

from common import INK, poly, render, rng, smooth_path, svg, text

MINER = 96   # miner frames are square; the game draws them at twice the screen's height scale
# The winch drum sits where the claw hangs: 19 px left of the frame's centre and 23 px above its feet.
DRUM_X, DRUM_Y, DRUM_R = MINER / 2 - 19, MINER - 23, 9


def arm(x0, y0, ang, length, colour="#d9472f"):
    """An arm from the shoulder (x0, y0) at ang degrees (0 = pointing left, positive = up); returns svg and hand."""
    a = math.radians(ang)
    x1, y1 = x0 - length * math.cos(a), y0 - length * math.sin(a)
    s = (f'<line x1="{x0:.1f}" y1="{y0:.1f}" x2="{x1:.1f}" y2="{y1:.1f}" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>'
         f'<line x1="{x0:.1f}" y1="{y0:.1f}" x2="{x1:.1f}" y2="{y1:.1f}" stroke="{colour}" stroke-width="5" stroke-linecap="round"/>'
         f'<circle cx="{x1:.1f}" cy="{y1:.1f}" r="4" fill="#f2c39a" stroke="{INK}" stroke-width="1.6"/>')
    return s, (x1, y1)


def miner(crank=0.0, lean=0.0, arm_a=None, arm_b=None, prop="", flex=False, mouth="smile"):
    """One frame. crank: winch handle angle in degrees; lean: body tilt; arm_a/arm_b: arm angles (None: on the
    crank handle)."""
    S = MINER
    body = ""
    # winch: two posts, a drum with rope, a crank handle
    body += (f'<path d="M{DRUM_X - 14:.1f},{S - 1} L{DRUM_X - 6:.1f},{DRUM_Y - 4:.1f} L{DRUM_X + 6:.1f},{DRUM_Y - 4:.1f} '
             f'L{DRUM_X + 14:.1f},{S - 1} Z" fill="#9a6233" stroke="{INK}" stroke-width="2"/>'
             f'<circle cx="{DRUM_X:.1f}" cy="{DRUM_Y:.1f}" r="{DRUM_R}" fill="#c98a4b" stroke="{INK}" stroke-width="2"/>')
    for k in range(4):
        a = math.radians(crank * 0.5 + k * 45)
        body += (f'<line x1="{DRUM_X - DRUM_R * math.cos(a):.1f}" y1="{DRUM_Y - DRUM_R * math.sin(a):.1f}" '
                 f'x2="{DRUM_X + DRUM_R * math.cos(a):.1f}" y2="{DRUM_Y + DRUM_R * math.sin(a):.1f}" '
                 f'stroke="#7a4a22" stroke-width="1.5"/>')
    ca = math.radians(crank)
    hx, hy = DRUM_X + 12 * math.cos(ca), DRUM_Y + 12 * math.sin(ca)
    body += (f'<line x1="{DRUM_X:.1f}" y1="{DRUM_Y:.1f}" x2="{hx:.1f}" y2="{hy:.1f}" stroke="{INK}" stroke-width="3"/>'
             f'<circle cx="{hx:.1f}" cy="{hy:.1f}" r="2.6" fill="#e0e0e0" stroke="{INK}" stroke-width="1.4"/>'
             f'<circle cx="{DRUM_X:.1f}" cy="{DRUM_Y:.1f}" r="2.5" fill="#555"/>')
    # the miner, facing left towards his winch
    cx = 64
    g = ""
    g += (f'<rect x="{cx - 10}" y="{S - 22}" width="8" height="20" fill="#2f5d9a" stroke="{INK}" stroke-width="2"/>'
          f'<rect x="{cx + 2}" y="{S - 22}" width="8" height="20" fill="#2f5d9a" stroke="{INK}" stroke-width="2"/>'
          f'<ellipse cx="{cx - 8}" cy="{S - 3}" rx="8" ry="3.5" fill="#4a2c16" stroke="{INK}" stroke-width="1.5"/>'
          f'<ellipse cx="{cx + 6}" cy="{S - 3}" rx="8" ry="3.5" fill="#4a2c16" stroke="{INK}" stroke-width="1.5"/>')
    torso = (f'<path d="M{cx - 14},{S - 20} Q{cx - 16},{S - 50} {cx},{S - 52} Q{cx + 16},{S - 50} {cx + 14},{S - 20} Z" '
             f'fill="#d9472f" stroke="{INK}" stroke-width="2"/>'
             f'<path d="M{cx - 11},{S - 20} L{cx - 9},{S - 38} L{cx + 9},{S - 38} L{cx + 11},{S - 20} Z" fill="#2f5d9a" '
             f'stroke="{INK}" stroke-width="1.8"/>'
             f'<line x1="{cx - 14}" y1="{S - 22}" x2="{cx + 14}" y2="{S - 22}" stroke="#6b3f1f" stroke-width="3"/>')
    head = (f'<circle cx="{cx - 2}" cy="{S - 62}" r="12" fill="#f2c39a" stroke="{INK}" stroke-width="2"/>'
            # white beard
            f'<path d="M{cx - 15},{S - 62} Q{cx - 14},{S - 42} {cx - 2},{S - 44} Q{cx + 8},{S - 46} {cx + 6},{S - 58} '
            f'Q{cx - 4},{S - 54} {cx - 15},{S - 62} Z" fill="#f4f4f4" stroke="{INK}" stroke-width="1.6"/>'
            f'<circle cx="{cx - 8}" cy="{S - 64}" r="1.8" fill="{INK}"/>'
            f'<ellipse cx="{cx - 14}" cy="{S - 59}" rx="3.5" ry="3" fill="#e59a7a" stroke="{INK}" stroke-width="1.2"/>'
            # helmet with lamp
            f'<path d="M{cx - 15},{S - 66} Q{cx - 2},{S - 84} {cx + 11},{S - 66} Z" fill="#f1b82a" stroke="{INK}" stroke-width="2"/>'
            f'<rect x="{cx - 17}" y="{S - 68}" width="30" height="4" rx="2" fill="#d9981a" stroke="{INK}" stroke-width="1.5"/>'
            f'<circle cx="{cx - 12}" cy="{S - 74}" r="3" fill="#fff7b0" stroke="{INK}" stroke-width="1.2"/>')
    if mouth == "open":
        head += f'<ellipse cx="{cx - 9}" cy="{S - 52}" rx="2.5" ry="3" fill="{INK}"/>'
    shoulder = (cx - 2, S - 46)
    a_svg = b_svg = ""
    if flex:
        # both arms up, fists by the helmet
        for sx in (-1, 1):
            ex, ey = cx - 2 + sx * 16, S - 46
            a_svg += (f'<path d="M{cx - 2 + sx * 8},{S - 46} L{ex},{ey} L{ex + sx * 2},{S - 64}" fill="none" stroke="{INK}" '
                      f'stroke-width="9" stroke-linejoin="round" stroke-linecap="round"/>'
                      f'<path d="M{cx - 2 + sx * 8},{S - 46} L{ex},{ey} L{ex + sx * 2},{S - 64}" fill="none" stroke="#d9472f" '
                      f'stroke-width="6" stroke-linejoin="round" stroke-linecap="round"/>'
                      f'<circle cx="{ex + sx * 2}" cy="{S - 66}" r="5" fill="#f2c39a" stroke="{INK}" stroke-width="1.6"/>'
                      f'<ellipse cx="{ex + sx * 1}" cy="{S - 52}" rx="5" ry="4" fill="#e2442b" stroke="{INK}" stroke-width="1.2"/>')
    else:
        if arm_a is None:
            # reach the crank handle
            dx, dy = shoulder[0] - hx, shoulder[1] - hy
            a_svg = (f'<line x1="{shoulder[0]}" y1="{shoulder[1]}" x2="{hx:.1f}" y2="{hy:.1f}" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>'
                     f'<line x1="{shoulder[0]}" y1="{shoulder[1]}" x2="{hx:.1f}" y2="{hy:.1f}" stroke="#d9472f" stroke-width="5" stroke-linecap="round"/>'
                     f'<circle cx="{hx:.1f}" cy="{hy:.1f}" r="4" fill="#f2c39a" stroke="{INK}" stroke-width="1.6"/>')
        else:
            a_svg, hand = arm(shoulder[0], shoulder[1], arm_a, 24)
            a_svg += prop.replace("HX", f"{hand[0]:.1f}").replace("HY", f"{hand[1]:.1f}")
        if arm_b is not None:
            b_svg, _ = arm(shoulder[0] + 6, shoulder[1] + 1, arm_b, 20, "#b83a25")
    g = f'<g transform="rotate({lean} {cx} {S})">{b_svg}{g}{torso}{head}{a_svg}</g>'
    return render(svg(S, S, body + g))


def mouse(step, diamond=False):
    """A mouse walking to the right; step 0 or 1 moves its legs. The diamond mouse carries a gem."""
    w, h = 64, 44
    fur = "#a89a8c" if not diamond else "#c9a46a"
    legs = ""
    off = (-4, 4) if step == 0 else (4, -4)
    for i, x in enumerate((20, 42)):
        d = off[i]
        legs += f'<line x1="{x}" y1="34" x2="{x + d}" y2="42" stroke="{INK}" stroke-width="3.5" stroke-linecap="round"/>'
    tail_y = 26 + (3 if step else -3)
    body = (legs +
            f'<path d="M10,30 Q-2,{tail_y} 2,{tail_y - 12}" fill="none" stroke="#d98a8a" stroke-width="3" stroke-linecap="round"/>'
            f'<path d="M{poly([(0, 0)])[1:2]}" fill="none"/>'
            f'<ellipse cx="30" cy="28" rx="21" ry="12" fill="{fur}" stroke="{INK}" stroke-width="2.2"/>'
            f'<ellipse cx="49" cy="24" rx="11" ry="9" fill="{fur}" stroke="{INK}" stroke-width="2.2"/>'
            f'<circle cx="44" cy="14" r="7" fill="#f0b4b4" stroke="{INK}" stroke-width="2"/>'
            f'<circle cx="52" cy="21" r="2.2" fill="{INK}"/>'
            f'<circle cx="60" cy="26" r="2.6" fill="#e06a8a" stroke="{INK}" stroke-width="1"/>'
            f'<path d="M56,28 l8,-1 M56,29 l8,3" stroke="{INK}" stroke-width="1"/>')
    if diamond:
        gx, gy = 26, 4
        body += (f'<path d="{poly([(gx - 10, gy + 6), (gx - 5, gy), (gx + 5, gy), (gx + 10, gy + 6), (gx, gy + 18)])}" '
                 f'fill="#7fe3f7" stroke="{INK}" stroke-width="1.8" stroke-linejoin="round"/>'
                 f'<path d="M{gx - 10},{gy + 6} H{gx + 10} M{gx - 3},{gy + 6} L{gx},{gy + 18} L{gx + 3},{gy + 6}" '
                 f'stroke="{INK}" stroke-width="0.8" fill="none"/>'
                 f'<circle cx="{gx - 3}" cy="{gy + 3}" r="1.6" fill="#fff"/>')
    return render(svg(w, h, body))


# The blast is drawn at the size the game shows it (sprites are not scaled). A TNT crate takes everything
# within half the screen's height, 320 pixels on the common 640-pixel phones: its dust cloud grows to that
# reach and still covers it on the last frame, when what it reached is taken away. The dynamite blast at
# the claw plays only frames 2 to 4, a fireball about as wide as the largest nugget on those screens.
BLAST = 680            # every frame's size; the sheet keeps only the drawn part of each
BLAST_REACH = 322      # the shock ring's and the cloud's outer radius once grown
FIREBALL = (60, 88, 104, 122, 140, 168, 188, 182, 150, 0, 0, 0)   # burst radius per frame
RING = (0, 0, 0, 0, 0, 236, 290, 318, 0, 0, 0, 0)                 # shock ring radius (TNT only)
CLOUD = (0, 0, 0, 0, 0, 210, 262, 296, 312, 320, 326, 330)        # dust cloud's outer radius
CLOUD_OPACITY = (0, 0, 0, 0, 0, 0.92, 0.95, 0.95, 0.93, 0.88, 0.8, 0.72)
CLOUD_THIN = (1, 1, 1, 1, 1, 1, 1, 1, 1, 0.93, 0.86, 0.78)      # puffs shrink as the dust settles


def burst_path(c, radius, r, points=18, inner=0.72):
    """A jagged cartoon burst around c: points alternating between the radius and a notch inside it."""
    pts = []
    for i in range(2 * points):
        a = math.pi * i / points + r.uniform(-0.05, 0.05)
        rr = radius * (1.0 if i % 2 == 0 else inner) * r.uniform(0.92, 1.06)
        pts.append((c + rr * math.cos(a), c + rr * math.sin(a)))
    return poly(pts)


def dust_cloud(c, outer, r, opacity, thin=1.0, rise=0.0):
    """A billowing cloud of puffs reaching about `outer`: the puffs are drawn outlined, then filled again on
    top, so that only the cloud's silhouette keeps its ink line. Thinning shrinks the puffs in place, so gaps
    open while the rim still spans the reach; the body rises, and a dense middle hides what lies under the
    blast."""
    puffs = []
    ring_n = 18
    for i in range(ring_n):                      # the rim
        a = 2 * math.pi * i / ring_n + r.uniform(-0.12, 0.12)
        pr = outer * r.uniform(0.24, 0.3)
        d = outer - pr * 0.95
        puffs.append((c + d * math.cos(a), c + d * math.sin(a), pr * thin, r.uniform(0.9, 1.05)))
    for i in range(8):                           # the body
        a = 2 * math.pi * i / 8 + r.uniform(-0.3, 0.3)
        d = outer * r.uniform(0.3, 0.45)
        puffs.append((c + d * math.cos(a), c + d * math.sin(a) - rise, outer * r.uniform(0.3, 0.36) * thin,
                      r.uniform(0.9, 1.05)))
    puffs.append((c, c - rise, outer * 0.42 * thin, 1.0))

    def tone(k):
        return "#%02x%02x%02x" % (int(0xa0 * k), int(0x8d * k), int(0x78 * k))

    ink = "".join(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{pr + 4:.1f}" fill="{INK}"/>' for x, y, pr, _ in puffs)
    fill = "".join(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{pr:.1f}" fill="{tone(k)}"/>' for x, y, pr, k in puffs)
    # light tops on each puff, so the cloud reads as round
    light = "".join(f'<circle cx="{x - pr * 0.22:.1f}" cy="{y - pr * 0.28:.1f}" r="{pr * 0.62:.1f}" '
                    f'fill="#c9b8a0"/>' for x, y, pr, _ in puffs)
    defs = ('<radialGradient id="core"><stop offset="0" stop-color="#8f7d69" stop-opacity="0.95"/>'
            '<stop offset="0.55" stop-color="#9a8772" stop-opacity="0.8"/>'
            '<stop offset="1" stop-color="#a08d78" stop-opacity="0"/></radialGradient>')
    core = f'<circle cx="{c}" cy="{c - rise:.1f}" r="{outer * 0.62:.1f}" fill="url(#core)"/>'
    return defs, f'<g opacity="{opacity:.2f}">{ink}{fill}{light}</g>{core}'


def explosion(k):
    """Frame k of 12: a flash, a fireball with flying rubble, then (TNT only) a shock ring and a dust cloud
    that spreads to the blast's reach."""
    r = rng(500 + k)
    c = BLAST / 2
    body = defs = ""
    if CLOUD[k]:
        defs, cloud = dust_cloud(c, CLOUD[k], rng(900), CLOUD_OPACITY[k], CLOUD_THIN[k], 3.0 * max(0, k - 7))
        body += cloud
    if RING[k]:
        fade = 1.0 - (k - 5) * 0.3
        body += (f'<circle cx="{c}" cy="{c}" r="{RING[k]}" fill="none" stroke="{INK}" stroke-width="16" '
                 f'opacity="{0.5 * fade:.2f}"/>'
                 f'<circle cx="{c}" cy="{c}" r="{RING[k]}" fill="none" stroke="#fff1c9" stroke-width="9" '
                 f'opacity="{0.9 * fade:.2f}"/>')
    R = FIREBALL[k]
    if R:
        fade = 1.0 if k < 7 else (0.85 if k == 7 else 0.6)
        hot = k < 6
        body += (f'<g opacity="{fade:.2f}">'
                 f'<path d="{burst_path(c, R, r)}" fill="{"#ff7b1c" if hot else "#e8531c"}" stroke="{INK}" '
                 f'stroke-width="5" stroke-linejoin="round"/>'
                 f'<path d="{burst_path(c, R * 0.72, r, points=12, inner=0.8)}" fill="{"#ffc22e" if hot else "#ff9a2e"}"/>'
                 f'<circle cx="{c}" cy="{c}" r="{R * (0.42 if hot else 0.3):.1f}" fill="#fff6c8"/></g>')
    if 1 <= k <= 8:
        # rubble thrown out of the hole: it leaves the fireball and flies to the edge of the reach
        rr = rng(77)
        for i in range(16):
            a = rr.uniform(0, 2 * math.pi)
            speed = rr.uniform(0.75, 1.0)
            d = (FIREBALL[1] + (BLAST_REACH - FIREBALL[1]) * (k - 1) / 7) * speed
            sz = rr.uniform(9, 16)
            col = "#6b4326" if i % 3 else "#8f8a83"
            x, y = c + d * math.cos(a), c + d * math.sin(a) + 6 * (k - 1) ** 1.3
            body += (f'<rect x="{x - sz / 2:.1f}" y="{y - sz / 2:.1f}" width="{sz:.1f}" height="{sz * 0.8:.1f}" '
                     f'rx="2" fill="{col}" stroke="{INK}" stroke-width="2.5" '
                     f'transform="rotate({rr.uniform(0, 90) + 40 * k:.0f} {x:.1f} {y:.1f})"/>')
    if 5 <= k <= 9:
        # embers in the smoke
        for i in range(10):
            a = r.uniform(0, 2 * math.pi)
            d = CLOUD[k] * r.uniform(0.2, 0.85)
            body += (f'<circle cx="{c + d * math.cos(a):.1f}" cy="{c + d * math.sin(a):.1f}" '
                     f'r="{r.uniform(3, 6):.1f}" fill="#ffb43a" opacity="{1.0 - (k - 5) * 0.2:.2f}"/>')
    return render(svg(BLAST, BLAST, body, defs))


def stick(lit):
    w, h = 40, 116
    body = (f'<rect x="8" y="24" width="24" height="88" rx="6" fill="#d9342b" stroke="{INK}" stroke-width="3"/>'
            f'<rect x="12" y="28" width="6" height="80" rx="3" fill="#ff8a7a" opacity="0.8"/>'
            f'<rect x="6" y="44" width="28" height="8" fill="#f7e6b5" stroke="{INK}" stroke-width="2"/>'
            f'<rect x="6" y="84" width="28" height="8" fill="#f7e6b5" stroke="{INK}" stroke-width="2"/>'
            f'<path d="M20,24 Q20,12 28,8" fill="none" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>')
    if lit:
        body += (f'<circle cx="29" cy="8" r="7" fill="#ffd23f" stroke="#ff7b00" stroke-width="2"/>'
                 f'<path d="M29,0 L31,6 L38,8 L31,10 L29,16 L27,10 L20,8 L27,6 Z" fill="#fff"/>')
    return render(svg(w, h, body))


def icon_drink():
    w, h = 84, 104
    body = (f'<path d="M30,6 H54 V26 Q74,36 74,60 V92 Q74,100 66,100 H18 Q10,100 10,92 V60 Q10,36 30,26 Z" '
            f'fill="#7ed957" stroke="{INK}" stroke-width="3.5"/>'
            f'<path d="M14,58 H70 V92 Q70,96 66,96 H18 Q14,96 14,92 Z" fill="#3f9a2a"/>'
            f'<rect x="28" y="2" width="28" height="10" rx="3" fill="#8a5a2b" stroke="{INK}" stroke-width="3"/>'
            f'<rect x="18" y="50" width="48" height="30" rx="5" fill="#fff3d2" stroke="{INK}" stroke-width="2.5"/>'
            # flexed arm on the label
            f'<path d="M28,72 Q30,58 40,60 Q44,54 50,58 Q56,62 52,70 Q46,76 28,72 Z" fill="#e2442b" stroke="{INK}" stroke-width="2"/>'
            f'<path d="M22,34 Q24,28 30,28" stroke="#fff" stroke-width="4" fill="none" stroke-linecap="round" opacity="0.8"/>')
    return render(svg(w, h, body))


def icon_clover():
    w, h = 84, 100
    body = f'<path d="M42,58 Q48,80 40,98" fill="none" stroke="#2e7d1f" stroke-width="6" stroke-linecap="round"/>'
    for ang in (0, 90, 180, 270):
        body += (f'<g transform="rotate({ang + 45} 42 44)"><path d="M42,44 C30,36 24,16 34,10 C40,6 42,14 42,16 '
                 f'C42,14 44,6 50,10 C60,16 54,36 42,44 Z" fill="#5cc93a" stroke="{INK}" stroke-width="3"/></g>')
    body += f'<circle cx="42" cy="44" r="5" fill="#3f9a2a" stroke="{INK}" stroke-width="2"/>'
    return render(svg(w, h, body))


def icon_rockbook():
    w, h = 96, 96
    body = (f'<path d="M6,22 L48,14 L90,22 L90,88 L48,80 L6,88 Z" fill="#7a4a26" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>'
            f'<path d="M12,24 L48,18 L48,76 L12,82 Z" fill="#fff3d2" stroke="{INK}" stroke-width="2.5"/>'
            f'<path d="M84,24 L48,18 L48,76 L84,82 Z" fill="#fff3d2" stroke="{INK}" stroke-width="2.5"/>'
            f'<path d="M18,34 L42,30 M18,42 L42,38 M18,50 L42,46 M18,58 L36,55" stroke="#a08060" stroke-width="2"/>'
            f'<path d="{smooth_path([(58, 44), (66, 32), (78, 34), (82, 48), (74, 60), (60, 58)], tension=0.6)}" '
            f'fill="#8f8a83" stroke="{INK}" stroke-width="2.5"/>'
            f'<path d="M64,40 Q70,34 76,38" stroke="#cfcac2" stroke-width="2.5" fill="none" stroke-linecap="round"/>'
            + text(70, 74, "x3", 16, "#c0392b"))
    return render(svg(w, h, body))


def icon_polish():
    w, h = 88, 100
    body = (f'<rect x="12" y="40" width="64" height="56" rx="10" fill="#8fd3ff" stroke="{INK}" stroke-width="3.5"/>'
            f'<rect x="8" y="30" width="72" height="16" rx="5" fill="#c0392b" stroke="{INK}" stroke-width="3"/>'
            f'<rect x="20" y="54" width="48" height="30" rx="5" fill="#fff" stroke="{INK}" stroke-width="2"/>'
            f'<path d="{poly([(32, 62), (38, 57), (50, 57), (56, 62), (44, 78)])}" fill="#7fe3f7" stroke="{INK}" stroke-width="2"/>'
            f'<path d="M60,4 L64,16 L76,20 L64,24 L60,36 L56,24 L44,20 L56,16 Z" fill="#fff6a8" stroke="{INK}" stroke-width="2"/>'
            f'<path d="M18,46 Q20,70 18,88" stroke="#fff" stroke-width="4" fill="none" opacity="0.6" stroke-linecap="round"/>')
    return render(svg(w, h, body))


def strength_badge():
    w, h = 150, 84
    body = (f'<rect x="4" y="8" width="142" height="70" rx="34" fill="#e2442b" stroke="{INK}" stroke-width="4"/>'
            f'<path d="M22,56 Q24,30 40,32 Q46,22 56,28 Q64,34 58,46 Q50,56 22,56 Z" fill="#f2c39a" stroke="{INK}" stroke-width="3"/>'
            + text(100, 56, "POWER!", 30, "#fff", stroke=INK, stroke_w=6))
    return render(svg(w, h, body))


def make():
    """Returns the frames of each sheet: (sheet name, {frame name: image})."""
    m = {}
    for i in range(15):
        crank = i * 360 / 15
        m[f"miner-pull-{i}.png"] = miner(crank=crank, lean=-3 * math.sin(math.radians(crank)))
    # dig: he throws the release lever forward, then comes back
    for i, (a, lean) in enumerate(((60, 2), (20, -6), (-15, -10), (20, -4))):
        m[f"miner-dig-{i}.png"] = miner(arm_a=a, lean=lean, arm_b=-30, mouth="open" if i == 2 else "smile")
    stick_prop = ('<g transform="rotate(-30 HX HY)"><rect x="HX" y="HY" width="6" height="18" rx="2" fill="#d9342b" '
                  f'stroke="{INK}" stroke-width="1.5" transform="translate(-3 -16)"/></g>')
    for i, (a, lean) in enumerate(((-60, 4), (-100, 8), (-150, 4), (60, -8), (20, -10))):
        m[f"miner-throw-{i}.png"] = miner(arm_a=a, lean=lean, arm_b=-20, prop=stick_prop if i < 3 else "",
                                          mouth="open" if i >= 3 else "smile")
    m["miner-strong-0.png"] = miner(flex=True, mouth="smile")
    m["miner-strong-1.png"] = miner(flex=True, lean=-4, mouth="open")
    m["Stick.png"] = stick(False)
    m["Stick_Selected.png"] = stick(True)
    m["MinerStrength.png"] = icon_drink()
    m["CloverBonus.png"] = icon_clover()
    m["RockBonus.png"] = icon_rockbook()
    m["DiamondBonus.png"] = icon_polish()
    m["strength.png"] = strength_badge()
    s2 = {}
    for i in range(2):
        s2[f"Pet_Move_{i}.png"] = mouse(i)
        s2[f"Pet_Diamond_Move_{i}.png"] = mouse(i, diamond=True)
    for k in range(12):
        s2[f"MinNo-{k}.png"] = explosion(k)
    return [("PVSpriteSheet", m), ("PVSpriteSheet2", s2)]
