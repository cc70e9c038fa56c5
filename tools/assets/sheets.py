"""Packs frames into one power-of-two texture per sheet and writes the XML property list (format 2) that the
sprite-frame cache reads: for each frame its rectangle, offset, rotation flag and source size. Each frame is
trimmed to its drawn part; the offset and source size put it back in place, so a sprite showing it keeps
the frame's full size and draws the trimmed part exactly where it was."""
from PIL import Image

from common import bundle_path, save_png

PAD = 2          # transparent pixels between frames, so linear filtering never pulls in a neighbour
MAX_SIDE = 2048


def shelf(sizes, order, side_w):
    pos = {}
    x = y = PAD
    shelf_h = 0
    for n in order:
        w, h = sizes[n]
        if w + 2 * PAD > side_w:
            return None, 0
        if x + w + PAD > side_w:
            x = PAD
            y += shelf_h + PAD
            shelf_h = 0
        pos[n] = (x, y)
        x += w + PAD
        shelf_h = max(shelf_h, h)
    return pos, y + shelf_h + PAD


def pack(sizes):
    """Shelf packing, tallest frames first, into the smallest power-of-two texture (squarer on a tie).
    Returns (texture w, h, {name: (x, y)})."""
    order = sorted(sizes, key=lambda n: (-sizes[n][1], -sizes[n][0], n))
    best = None
    side_w = 64
    while side_w <= MAX_SIDE:
        pos, height = shelf(sizes, order, side_w)
        if pos is not None:
            side_h = 64
            while side_h < height:
                side_h *= 2
            if side_h <= MAX_SIDE:
                key = (side_w * side_h, abs(side_w - side_h))
                if best is None or key < best[0]:
                    best = (key, side_w, side_h, pos)
        side_w *= 2
    if best is None:
        raise SystemExit("sheets: frames do not fit in a 2048 texture")
    return best[1], best[2], best[3]


def trim(im):
    """The drawn part of a frame and where it lies in the frame: (image, (x, y)). A frame with nothing drawn
    keeps one transparent pixel."""
    box = im.getchannel("A").getbbox()
    if box is None:
        return im.crop((0, 0, 1, 1)), (0, 0)
    return im.crop(box), (box[0], box[1])


def plist(texture, w, h, frames, pos):
    """frames: {name: (trimmed image, (x, y) of the trimmed part in the frame, (frame w, frame h))}."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '    <key>frames</key>', '    <dict>']
    for name in sorted(frames):
        im, (tx, ty), (sw, sh) = frames[name]
        fw, fh = im.size
        x, y = pos[name]
        # From the frame's centre to the trimmed part's centre, y up. A sprite draws the part at this offset
        # plus half the difference of the two sizes, which lands it on its own whole pixels again.
        ox = tx + fw / 2 - sw / 2
        oy = sh / 2 - (ty + fh / 2)
        out += [f'        <key>{name}</key>', '        <dict>',
                '            <key>frame</key>', f'            <string>{{{{{x},{y}}},{{{fw},{fh}}}}}</string>',
                '            <key>offset</key>', f'            <string>{{{ox:g},{oy:g}}}</string>',
                '            <key>rotated</key>', '            <false/>',
                '            <key>sourceColorRect</key>', f'            <string>{{{{{tx},{ty}}},{{{fw},{fh}}}}}</string>',
                '            <key>sourceSize</key>', f'            <string>{{{sw},{sh}}}</string>',
                '        </dict>']
    out += ['    </dict>', '    <key>metadata</key>', '    <dict>',
            '        <key>format</key>', '        <integer>2</integer>',
            '        <key>size</key>', f'        <string>{{{w},{h}}}</string>',
            '        <key>textureFileName</key>', f'        <string>{texture}</string>',
            '    </dict>', '</dict>', '</plist>', '']
    return "\n".join(out)


def make(sheets):
    from common import GALLERY
    for sheet, frames in sheets:
        trimmed = {n: trim(im) + (im.size,) for n, im in frames.items()}
        sizes = {n: t[0].size for n, t in trimmed.items()}
        w, h, pos = pack(sizes)
        tex = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        for n, (im, _, _) in trimmed.items():
            tex.paste(im, pos[n])
        save_png(tex, sheet + ".png", show=False)
        with open(bundle_path(sheet + ".plist"), "w", encoding="utf-8", newline="\n") as f:
            f.write(plist(sheet + ".png", w, h, trimmed, pos))
        for n in sorted(frames):
            GALLERY.append((sheet + ":" + n, frames[n]))
