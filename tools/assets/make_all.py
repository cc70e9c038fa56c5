#!/usr/bin/python3
"""Remakes everything in resources/ (the bundle and the engine's glyph strip) from the sources in tools/assets,
deterministically, and writes a contact sheet of every image and frame to build/assets/contact-sheet.png (and
a picture of each level, as the play screen lays it out, to build/assets/levels/)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image, ImageDraw, ImageFont  # noqa: E402

import common  # noqa: E402


def contact_sheet(path):
    thumb = 200
    cols = 10
    entries = common.GALLERY
    rows = (len(entries) + cols - 1) // cols
    cell_h = thumb + 28
    sheet = Image.new("RGB", (cols * thumb, rows * cell_h), (54, 40, 32))
    d = ImageDraw.Draw(sheet)
    font = ImageFont.truetype(common.FONT_FILES[0], 13)
    for i, (name, img) in enumerate(entries):
        x, y = (i % cols) * thumb, (i // cols) * cell_h
        # checkerboard so transparency shows
        for cy in range(0, thumb, 20):
            for cx in range(0, thumb, 20):
                c = (150, 150, 150) if (cx + cy) // 20 % 2 else (190, 190, 190)
                d.rectangle([x + cx, y + cy, x + cx + 19, y + cy + 19], fill=c)
        im = img.copy()
        im.thumbnail((thumb - 8, thumb - 8), Image.LANCZOS)
        sheet.paste(im, (x + (thumb - im.size[0]) // 2, y + (thumb - im.size[1]) // 2), im)
        label = name if len(name) < 34 else "..." + name[-31:]
        d.text((x + 4, y + thumb + 5), label, fill=(255, 236, 190), font=font)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    sheet.save(path, optimize=True)


def main():
    common.check_tools()
    import ads
    import fps_digits
    import frames
    import items
    import levels
    import scenes
    import sheets
    import sounds
    import ui

    items.make()
    ui.make()
    sheet_frames = frames.make()
    scenes.make(sheet_frames[0][1])
    sheets.make(sheet_frames)
    sounds.make()
    ads.make()
    fps_digits.make()   # the engine's own statistics glyphs, under resources/engine
    levels.make(os.path.join(common.BUILD, "levels"), dict(sheet_frames[1][1]))
    out = os.path.join(common.BUILD, "contact-sheet.png")
    contact_sheet(out)
    print(f"assets: {len(common.GALLERY)} images and frames; contact sheet at {out}")


if __name__ == "__main__":
    main()
