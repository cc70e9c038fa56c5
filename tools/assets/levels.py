"""The level files: level1.txt to level30.txt, one buried thing a line ("kind,x,y" on the 672 x 448 grid).

Each level is generated from a fixed seed and kept only if it passes every rule below on every screen the
game lays out for; the C++ test tests/resources checks the committed files against the same rules."""
import math
import random

from common import bundle_path

LEVELS = 30
GRID_W, GRID_H = 672, 448

# kind name -> (value counted for the field, image or frame size at 1920 x 1080)
KINDS = {
    "vangnho": (50, (49, 44)),
    "vangvua": (100, (87, 80)),
    "vanglon": (250, (171, 158)),
    "vangsieulon": (500, (239, 220)),
    "danho": (11, (91, 72)),
    "dalon": (20, (136, 112)),
    "tuimayman": (1, (78, 110)),      # a bag pays 1 to 800 or nothing; count its least
    "kimcuong": (600, (49, 44)),
    "kimcuong2": (900, (52, 46)),
    "mouse1": (2, (64, 44)),
    "mouse2": (602, (64, 44)),
    "tnt": (0, (115, 142)),
    "xuongnho": (7, (79, 54)),
    "xuonglon": (20, (74, 54)),
}
MICE = {"mouse1", "mouse2"}
MOUSE_SCALE = 1.44
CLAW = (80, 71)
STRIP_BOTTOM = 224      # the surface strip covers this much of a 1080-high screen
SCREENS = [(1024, 768), (2048, 1536), (960, 640), (1136, 640), (1334, 750), (1920, 1080), (2208, 1242),
           (2436, 1125)]
REST_MARGIN = 1.15      # keep at least this factor clear of the resting claw's reach
SWING = 75.0


def goal(level):
    g = 650
    if 2 <= level <= 200:
        for n in range(2, level + 1):
            g += 270 * n + 5
    return g


def needed(level):
    """Money a level must add: its goal less the previous level's goal (money carries over)."""
    return goal(level) - (goal(level - 1) if level > 1 else 0)


def tablet_or_32(w, h):
    return w in (1024, 2048, 768, 1536) or w / h == 1.5


def to_screen(x, y, w, h):
    return 0.08 * w + 0.84 * w * x / GRID_W, 0.16 * h + 0.84 * h * (GRID_H - y) / GRID_H


def visual(kind, w, h):
    iw, ih = KINDS[kind][1]
    k = h / 1080 * (MOUSE_SCALE if kind in MICE else 1)
    return iw * k, ih * k


def content(kind, w, h):
    iw, ih = KINDS[kind][1]
    if kind in MICE:
        return iw, ih        # a mouse's content size is its frame's, unscaled
    return iw * w / 1920, ih * w / 1920


def item_problems(item, earlier, screens=SCREENS):
    """What is wrong with one item placed after the earlier ones, on every screen."""
    out = []
    kind, x, y = item
    for (w, h) in screens:
        ox, oy = 0.5 * w, 0.85 * h
        cw, ch = CLAW[0] * w / 1920, CLAW[1] * w / 1920
        reach = h if tablet_or_32(w, h) else 1.1 * h
        px, py = to_screen(x, y, w, h)
        vw, vh = visual(kind, w, h)
        iw, ih = content(kind, w, h)
        radius = (cw + ch + iw + ih) / 4
        where = f"{kind} at {x},{y} on {w}x{h}"
        if kind in MICE:
            # the walk spans a quarter of the width either side; all of it must stay on screen
            if px - 0.25 * w - vw / 2 < 0 or px + 0.25 * w + vw / 2 > w:
                out.append(f"{where}: walks off screen")
            near = math.hypot(max(0.0, abs(ox - px) - 0.25 * w), oy - py)
        else:
            near = math.hypot(ox - px, oy - py)
        if near < radius * REST_MARGIN:
            out.append(f"{where}: within reach of the resting claw")
        if px - vw / 2 < 0 or px + vw / 2 > w or py - vh / 2 < 0:
            out.append(f"{where}: off screen")
        if py + vh / 2 > h - STRIP_BOTTOM * h / 1080:
            out.append(f"{where}: above ground")
        dist = math.hypot(ox - px, oy - py)
        angle = math.degrees(math.atan2(abs(px - ox), oy - py))
        if dist > reach + radius or angle > SWING:
            out.append(f"{where}: out of the claw's reach")
        for j, (k2, x2, y2) in enumerate(earlier):
            qx, qy = to_screen(x2, y2, w, h)
            qw, qh = visual(k2, w, h)
            if abs(px - qx) < (vw + qw) / 2 and abs(py - qy) < (vh + qh) / 2:
                out.append(f"{where}: overlaps item {j + 1}")
    return out


def problems(level_items, screens=SCREENS):
    """Every rule a level breaks, as text (empty when it is fine), and the field's value."""
    out = []
    for i, item in enumerate(level_items):
        out += item_problems(item, level_items[:i], screens)
    value = sum(KINDS[k][0] for k, _, _ in level_items)
    return out, value


# What each level is made of: list of (kind, count). Values rise with the money each level must add; rocks,
# bones, TNT and mice come in as the levels go on, and the valuable things move deeper.
def recipe(level, r):
    need = 2 * needed(level)
    parts = []
    rocks = min(2 + level // 3, 10)
    parts += [("danho", rocks // 2 + 1), ("dalon", rocks - rocks // 2)]
    if level >= 3:
        parts.append(("xuongnho", 1 + level % 2))
        parts.append(("xuonglon", 1))
    if level >= 2:
        parts.append(("tuimayman", 1 + level // 10))
    if level >= 4:
        parts.append(("tnt", min(1 + level // 8, 3)))
    if level >= 3:
        parts.append(("mouse1", 1 + level // 12))
    if level >= 8:
        parts.append(("mouse2", 1 + level // 16))
    value = sum(KINDS[k][0] * n for k, n in parts)
    # the valuables, most precious last, until the field holds comfortably more than twice what is needed
    if level <= 3:
        pool = ["vangnho", "vangvua", "vanglon", "vangsieulon"]
    elif level <= 10:
        pool = ["vangnho", "vangvua", "vanglon", "vangsieulon", "kimcuong"]
    else:
        pool = ["vangvua", "vanglon", "vangsieulon", "kimcuong", "kimcuong2"]
    counts = {k: 0 for k in pool}
    target = int(need * 1.08)
    while value < target:
        k = r.choice(pool)
        # huge gold takes a lot of room; keep a few at most
        if k == "vangsieulon" and counts[k] >= 3:
            continue
        if k == "vanglon" and counts[k] >= 4:
            continue
        counts[k] += 1
        value += KINDS[k][0]
    parts += [(k, n) for k, n in counts.items() if n]
    return parts


def place(level, parts, r):
    items = []
    order = []
    for k, n in parts:
        order += [k] * n
    # big and valuable things first, so they get room; deeper for the precious ones
    order.sort(key=lambda k: -(KINDS[k][1][0] * KINDS[k][1][1]))
    for kind in order:
        value = KINDS[kind][0]
        for attempt in range(4000):
            if kind in MICE:
                x = r.randint(170, 500)
            else:
                x = r.randint(10, 662)
            depth_bias = min(1.0, value / 900) * min(1.0, level / 12)
            lo = 130 + int(150 * depth_bias)
            y = r.randint(min(lo, 400), 440)
            if not item_problems((kind, x, y), items):
                items = items + [(kind, x, y)]
                break
        else:
            return None
    # file order: top to bottom, left to right, so the files read like the field
    items.sort(key=lambda t: (t[2], t[1]))
    return items


def make_level(level):
    for sub in range(50):
        r = random.Random(level * 1000 + sub)
        parts = recipe(level, r)
        items = place(level, parts, r)
        if items:
            errs, value = problems(items)
            if not errs and value >= 2 * needed(level):
                return items
    raise SystemExit(f"levels: could not lay out level {level}")


IMAGES = {"vangnho": "gold-small.png", "vangvua": "gold-medium.png", "vanglon": "gold-large.png",
          "vangsieulon": "gold-huge.png", "danho": "rock-medium.png", "dalon": "rock-large.png",
          "tuimayman": "lucky-bag.png", "kimcuong": "diamond.png", "kimcuong2": "red-diamond.png", "tnt": "tnt.png",
          "xuongnho": "bone.png", "xuonglon": "skull.png"}


def make(preview_dir=None, frames=None):
    """Writes the level files; with preview_dir, also a picture of each level on a 1920 x 1080 screen."""
    import os
    from PIL import Image
    for level in range(1, LEVELS + 1):
        items = make_level(level)
        with open(bundle_path(f"level{level}.txt"), "w", encoding="ascii", newline="\n") as f:
            f.write("".join(f"{k},{x},{y}\n" for k, x, y in items))
        if preview_dir:
            images = {k: Image.open(bundle_path(v)).convert("RGBA") for k, v in IMAGES.items()}
            images["mouse1"] = frames["Pet_Move_0.png"]
            images["mouse2"] = frames["Pet_Diamond_Move_0.png"]
            bg = Image.open(bundle_path(f"bg{level % 10}.jpg")).convert("RGBA")
            top = Image.open(bundle_path(f"bg{level % 10}-top.jpg")).convert("RGBA")
            os.makedirs(preview_dir, exist_ok=True)
            shot = preview(level, items, images, bg, top).convert("RGB").resize((960, 540), Image.LANCZOS)
            shot.save(os.path.join(preview_dir, f"level{level}.png"))


def preview(level, items, images, bg, top, w=1920, h=1080):
    """The level as the play screen lays it out on a w x h screen (for looking at, not for the bundle)."""
    from PIL import Image
    k = h / 1080
    scr = Image.new("RGBA", (w, h))
    b = bg.resize((int(bg.size[0] * k), int(bg.size[1] * k)))
    scr.alpha_composite(b, ((w - b.size[0]) // 2, (h - b.size[1]) // 2))
    t = top.resize((int(top.size[0] * k), int(top.size[1] * k)))
    scr.alpha_composite(t, (0, 0))
    for kind, x, y in items:
        px, py = to_screen(x, y, w, h)
        im = images[kind]
        vw, vh = visual(kind, w, h)
        im = im.resize((max(1, int(vw)), max(1, int(vh))))
        scr.alpha_composite(im, (int(px - vw / 2), int(h - py - vh / 2)))
    return scr
