"""Buttons, boards, the HUD, the claw and the rope."""
from common import FONT_SANS, FONT_SERIF, INK, poly, render, save_png, smooth_path, svg, text

# Button faces: (top colour, bottom colour, rim) for the normal state; pressed is the same face darker,
# pushed down and without its drop shadow, so the two read apart at a glance.
GREEN = ("#8fdc5a", "#3f9a2a", "#235c17")
ORANGE = ("#ffc55a", "#e07b1c", "#8a4310")
RED = ("#ff8a6a", "#c93a25", "#74190e")
BLUE = ("#86d3ff", "#2f7fd1", "#173f75")
GREY = ("#d6d2cb", "#8f8a83", "#57534e")


def shade(c, k):
    c = c.lstrip("#")
    r, g, b = (int(c[i:i + 2], 16) for i in (0, 2, 4))
    return "#%02x%02x%02x" % (int(r * k), int(g * k), int(b * k))


def button_face(w, h, label, face, pressed=False, icon="", font_size=None, radius=None, text_dx=None):
    top, bottom, rim = face
    if pressed:
        top, bottom = shade(top, 0.82), shade(bottom, 0.82)
    r = radius if radius is not None else min(h * 0.32, 34)
    sh = max(4, h * 0.07)
    dy = sh * 0.8 if pressed else 0
    x0, y0, bw, bh = 3, 3 + dy, w - 6, h - 6 - sh
    defs = (f'<linearGradient id="f" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>')
    body = ""
    if not pressed:
        body += f'<rect x="{x0}" y="{y0 + sh}" width="{bw}" height="{bh}" rx="{r}" fill="{INK}" opacity="0.55"/>'
    body += (f'<rect x="{x0}" y="{y0}" width="{bw}" height="{bh}" rx="{r}" fill="url(#f)" stroke="{INK}" '
             f'stroke-width="4"/>'
             f'<rect x="{x0 + 9}" y="{y0 + 7}" width="{bw - 18}" height="{bh * 0.36:.1f}" rx="{r * 0.7:.1f}" '
             f'fill="#ffffff" opacity="{0.18 if pressed else 0.32}"/>'
             f'<rect x="{x0 + 4}" y="{y0 + 4}" width="{bw - 8}" height="{bh - 8}" rx="{max(2, r - 4):.1f}" '
             f'fill="none" stroke="{rim}" stroke-width="2" opacity="0.6"/>')
    fs = font_size or bh * 0.5
    cx = w / 2 + (text_dx if text_dx is not None else (bh * 0.32 if icon else 0))
    body += icon.replace("DY", f"{dy:.1f}")
    if label:
        body += text(cx, y0 + bh / 2 + fs * 0.36, label, fs, "#ffffff", stroke=INK, stroke_w=fs * 0.16)
    return render(svg(w, h, body, defs))


def pair(name_normal, name_selected, w, h, label, face, **kw):
    save_png(button_face(w, h, label, face, **kw), name_normal)
    save_png(button_face(w, h, label, face, pressed=True, **kw), name_selected)


def speaker_icon(x, y, s, on):
    """A speaker with sound waves (on) or a cross (off); x, y is its top-left, s its size."""
    g = (f'<path d="{poly([(x, y + s * 0.35), (x + s * 0.25, y + s * 0.35), (x + s * 0.55, y + s * 0.08), (x + s * 0.55, y + s * 0.92), (x + s * 0.25, y + s * 0.65), (x, y + s * 0.65)])}" '
         f'fill="#fff" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>')
    if on:
        for k in (0.2, 0.36):
            g += (f'<path d="M{x + s * (0.55 + k):.1f},{y + s * (0.5 - k * 1.4):.1f} q{s * k * 0.8:.1f},{s * k * 1.4:.1f} '
                  f'0,{s * k * 2.8:.1f}" fill="none" stroke="#fff" stroke-width="{s * 0.09:.1f}" stroke-linecap="round"/>')
    else:
        g += (f'<path d="M{x + s * 0.68:.1f},{y + s * 0.3:.1f} l{s * 0.32:.1f},{s * 0.4:.1f} m0,-{s * 0.4:.1f} '
              f'l-{s * 0.32:.1f},{s * 0.4:.1f}" stroke="#ff4b3a" stroke-width="{s * 0.13:.1f}" stroke-linecap="round"/>')
    return f'<g transform="translate(0 DY)">{g}</g>'


def board(w, h, title, colour="#e9c27d", title_size=None):
    """A wooden frame around a parchment panel, with a title plate."""
    defs = ('<linearGradient id="wood" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#b9733a"/>'
            '<stop offset="1" stop-color="#7b4520"/></linearGradient>'
            f'<radialGradient id="parch" cx="0.5" cy="0.45" r="0.7"><stop offset="0" stop-color="#fff3d2"/>'
            f'<stop offset="1" stop-color="{colour}"/></radialGradient>')
    body = (f'<rect x="4" y="12" width="{w - 8}" height="{h - 16}" rx="36" fill="{INK}" opacity="0.5"/>'
            f'<rect x="4" y="4" width="{w - 8}" height="{h - 16}" rx="36" fill="url(#wood)" stroke="{INK}" '
            f'stroke-width="6"/>')
    # wood grain
    for i in range(6):
        yy = 20 + i * (h - 40) / 6
        body += (f'<path d="M30,{yy:.0f} q{w / 4:.0f},-8 {w / 2:.0f},0 t{w / 2 - 60:.0f},0" stroke="#6a3a1a" '
                 f'stroke-width="2" fill="none" opacity="0.35"/>')
    body += (f'<rect x="30" y="30" width="{w - 60}" height="{h - 68}" rx="22" fill="url(#parch)" stroke="{INK}" '
             f'stroke-width="4"/>')
    for (cx, cy) in ((18, 18), (w - 18, 18), (18, h - 30), (w - 18, h - 30)):
        body += f'<circle cx="{cx}" cy="{cy}" r="7" fill="#d9d2c0" stroke="{INK}" stroke-width="2.5"/>'
    if title:
        fs = title_size or 78
        body += text(w / 2, 30 + fs * 1.05, title, fs, "#ffd23f", family=FONT_SERIF, stroke=INK,
                     stroke_w=fs * 0.16)
    return body, defs


def slot(cx, cy, w, h, caption, cap_y):
    return (f'<rect x="{cx - w / 2:.1f}" y="{cy - h / 2:.1f}" width="{w:.1f}" height="{h:.1f}" rx="12" '
            f'fill="#2b1a0e" stroke="{INK}" stroke-width="3"/>'
            f'<rect x="{cx - w / 2 + 4:.1f}" y="{cy - h / 2 + 4:.1f}" width="{w - 8:.1f}" height="8" rx="4" '
            f'fill="#000" opacity="0.35"/>' +
            text(cx, cap_y, caption, 26, "#fff2cc", stroke=INK, stroke_w=5))


def hud_board(w, h, slots, notch_left):
    defs = ('<linearGradient id="wood" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#c27c40"/>'
            '<stop offset="1" stop-color="#7b4520"/></linearGradient>')
    # the board hangs from the top edge: square corners at the top, rounded at the bottom
    r = 30
    if notch_left:
        path = f"M0,0 H{w} V{h - 8} H{r} Q6,{h - 8} 6,{h - 8 - r} V0 Z"
    else:
        path = f"M0,0 H{w - 6} V{h - 8 - r} Q{w - 6},{h - 8} {w - 6 - r},{h - 8} H0 Z"
    body = (f'<path d="{path}" transform="translate(0 6)" fill="{INK}" opacity="0.45"/>'
            f'<path d="{path}" fill="url(#wood)" stroke="{INK}" stroke-width="5"/>')
    for i in range(4):
        yy = 18 + i * 30
        body += f'<path d="M10,{yy} q{w / 3:.0f},-6 {w - 20},2" stroke="#6a3a1a" stroke-width="2" fill="none" opacity="0.3"/>'
    for (cx, cy, sw, caption) in slots:
        body += slot(cx, cy, sw, 56, caption, 48)
    return render(svg(w, h, body, defs))


def claw_body(w, h, part):
    """The claw: a steel housing with two hooked prongs. part is 'closed', 'left' or 'right' (open halves)."""
    steel = ('<linearGradient id="st" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#6f7880"/>'
             '<stop offset="0.45" stop-color="#e4eaee"/><stop offset="1" stop-color="#5c646b"/></linearGradient>')
    lw = 3
    if part == "closed":
        cx = w / 2
        housing = (f'<rect x="{cx - 14}" y="2" width="28" height="20" rx="6" fill="url(#st)" stroke="{INK}" stroke-width="{lw}"/>'
                   f'<circle cx="{cx}" cy="13" r="4" fill="#3d4348"/>')
        prong_l = (f'M{cx - 8},{20} C{cx - 34},{26} {cx - 36},{52} {cx - 12},{h - 4} '
                   f'L{cx - 6},{h - 12} C{cx - 22},{50} {cx - 20},{32} {cx - 2},{24} Z')
        prong_r = (f'M{cx + 8},{20} C{cx + 34},{26} {cx + 36},{52} {cx + 12},{h - 4} '
                   f'L{cx + 6},{h - 12} C{cx + 22},{50} {cx + 20},{32} {cx + 2},{24} Z')
        body = (f'<path d="{prong_l}" fill="url(#st)" stroke="{INK}" stroke-width="{lw}" stroke-linejoin="round"/>'
                f'<path d="{prong_r}" fill="url(#st)" stroke="{INK}" stroke-width="{lw}" stroke-linejoin="round"/>'
                + housing)
        return render(svg(w, h, body, steel))
    # The open left half: half of the housing at its right edge, its prong swung out to the left.
    ex = w - 8   # where the housing's middle sits, 6 px inside the right edge plus the outline
    housing = (f'<rect x="{ex - 14}" y="{h / 2 - 36}" width="22" height="20" rx="6" fill="url(#st)" '
               f'stroke="{INK}" stroke-width="{lw}"/>')
    prong = (f'M{ex - 6},{h / 2 - 20} C{ex - 40},{h / 2 - 22} {w * 0.02 + 4},{h / 2 - 6} {w * 0.12},{h / 2 + 30} '
             f'L{w * 0.26},{h / 2 + 24} C{w * 0.2},{h / 2 + 2} {ex - 34},{h / 2 - 8} {ex - 2},{h / 2 - 10} Z')
    body = f'<path d="{prong}" fill="url(#st)" stroke="{INK}" stroke-width="{lw}" stroke-linejoin="round"/>' + housing
    img = render(svg(w, h, body, steel))
    if part == "right":
        from PIL import Image
        img = img.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    return img


def rope(w, h):
    from PIL import Image, ImageDraw
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([1, 0, w - 2, h], fill=(168, 120, 66, 255))
    d.line([(1, 0), (1, h)], fill=(70, 44, 22, 255))
    d.line([(w - 2, 0), (w - 2, h)], fill=(70, 44, 22, 255))
    # twisted strands: short dark diagonals every few pixels
    for y in range(-w, h, 7):
        d.line([(2, y + w - 3), (w - 3, y)], fill=(110, 72, 36, 255), width=2)
        d.line([(3, y + w - 1), (w - 3, y + 3)], fill=(214, 170, 110, 255), width=1)
    return img


def make():
    # the HUD boards: slots line up with where the play screen puts its labels. The money and the goal grow
    # past five digits in a long run, so both slots take six digits at the largest font the board meets
    # (28 pixels on a 640-pixel screen, 47 at the board's own size).
    save_png(hud_board(420, 150, [(98, 92, 168, "MONEY"), (276, 92, 168, "GOAL")], True), "left-board.png")
    save_png(hud_board(360, 150, [(170, 92, 96, "LEVEL"), (288, 92, 104, "TIME")], False), "right-board.png")

    pause_icon = ('<g transform="translate(0 DY)"><rect x="27" y="22" width="13" height="36" rx="4" fill="#fff" '
                  f'stroke="{INK}" stroke-width="3"/><rect x="50" y="22" width="13" height="36" rx="4" fill="#fff" '
                  f'stroke="{INK}" stroke-width="3"/></g>')
    pair("pause-button.png", "pause-button-selected.png", 90, 90, "", ORANGE, icon=pause_icon, radius=40)

    icon_on = speaker_icon(34, 25, 52, True)
    icon_off = speaker_icon(34, 25, 52, False)
    pair("sound-checked.png", "sound-checked-selected.png", 360, 110, "SOUND ON", GREEN, icon=icon_on, font_size=46)
    pair("sound-uncheck.png", "sound-uncheck-selected.png", 360, 110, "SOUND OFF", GREY, icon=icon_off, font_size=46)
    pair("quit-button.png", "quit-button-selected.png", 360, 110, "QUIT", RED)
    pair("next-level-button.png", "next-level-button-selected.png", 360, 110, "NEXT LEVEL", GREEN)
    save_png(button_face(360, 110, "NEXT LEVEL", GREY), "next-level-button-disabled.png")
    pair("close-button.png", "close-button-selected.png", 216, 110, "CLOSE", ORANGE)
    pair("play-button.png", "play-button-selected.png", 540, 250, "PLAY", GREEN, font_size=130, radius=60)
    pair("options-button.png", "options-button-selected.png", 420, 170, "OPTIONS", ORANGE, font_size=80, radius=46)
    pair("high-score.png", "high-score-selected.png", 360, 110, "HIGH SCORES", BLUE)
    pair("shareFb-button.png", "shareFb-button-selected.png", 360, 110, "SHARE", BLUE)
    pair("rate-game.png", "rate-game-selected.png", 360, 110, "RATE GAME", ORANGE)
    pair("back-button.png", "back-button-selected.png", 216, 110, "BACK", ORANGE)
    arrow = ('<g transform="translate(0 DY)"><path d="M236,40 L286,66 L236,92 Z" fill="#fff" stroke="#3b2414" '
             'stroke-width="4" stroke-linejoin="round"/></g>')
    pair("next-level.png", "next-level-selected.png", 320, 140, "NEXT", GREEN, icon=arrow, font_size=70, text_dx=-28)

    # Panels: buttons sit 384 px left of the centre, 20 px right of it, and the close/back button in the
    # middle at the bottom; the boards leave room for them under the title.
    body, defs = board(900, 600, "PAUSED")
    save_png(render(svg(900, 600, body, defs)), "pause-board.png")
    body, defs = board(900, 600, "OPTIONS")
    save_png(render(svg(900, 600, body, defs)), "option-view.png")
    # The goal screen writes the goal in yellow, slightly below the board's middle (at 334 of its 560, 110
    # to 135 high): a dark plaque there keeps it readable on the light parchment.
    body, defs = board(900, 560, "YOUR GOAL", title_size=92)
    body += (f'<rect x="170" y="262" width="560" height="148" rx="22" fill="#2b1a0e" stroke="{INK}" '
             f'stroke-width="5"/>'
             f'<rect x="178" y="268" width="544" height="12" rx="6" fill="#000" opacity="0.35"/>')
    body += text(450, 466, "Dig up at least this much!", 40, "#7a4a1c", family=FONT_SANS)
    save_png(render(svg(900, 560, body, defs)), "next-goal-board.png")
    body, defs = board(900, 560, "WELL DONE!", title_size=110)
    body += text(450, 300, "Level cleared", 70, "#5a8f1e", stroke="#fff3d2", stroke_w=8)
    body += text(450, 400, "Off to the shop...", 46, "#7a4a1c")
    save_png(render(svg(900, 560, body, defs)), "next-level-board.png")
    body, defs = board(900, 560, "GAME OVER", colour="#d9b08a", title_size=110)
    body += text(450, 300, "The goal was missed", 60, "#a0301f", stroke="#fff3d2", stroke_w=8)
    body += text(450, 400, "Better luck next time!", 46, "#7a4a1c")
    save_png(render(svg(900, 560, body, defs)), "game-over-board.png")

    save_png(claw_body(80, 71, "closed"), "hook2.png")
    save_png(claw_body(58, 84, "left"), "left-hook.png")
    save_png(claw_body(58, 84, "right"), "right-hook.png")
    save_png(rope(10, 2048), "rope2.png", show=False)
