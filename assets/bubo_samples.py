#!/usr/bin/env python3
"""Writes the bubble shooter's small sample files (pictures, sprite sheets, armatures, skeletons,
bitmap fonts, particles, sounds, tile maps) into assets/bubo/ from the table assets/bubo_samples.txt.

Pictures hold real pixels (sample_pictures.py: a flat tint of the table row with a border, bubbles
as discs in their colours, buttons as rounded panels) at the sizes of the table, which are what
the game measures. Bitmap-font pages hold real glyphs (sample_glyphs.py: the digits and signs the
games print, drawn in DejaVu Sans at the advances the .fnt gives). A file that exists already is left alone (other parts of the game add to the same
folder) unless it is a picture without pixels (header-only or blank), which is painted at its own
size, so the script can be re-run at any time:

    python3 assets/bubo_samples.py
    python3 assets/bubo_samples.py assets/plim_samples.txt assets/plim   # the mini-games' samples
"""
import json
import os
import struct
import sys

import sample_glyphs
import sample_pictures

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "bubo")


def png(w, h):
    return b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + struct.pack(">II", w, h) + \
        b"\x08\x06\x00\x00\x00" + b"\x00\x00\x00\x00"


def picture(path, w, h, row=0, frames=None):
    return sample_pictures.picture(path, w, h, sample_pictures.tint_of_row(row), frames)


def sheet_layout(frames):
    """(name, x, y, w, h) of each frame as the sheet's plist places them."""
    out = []
    x = y = row_h = 0
    for name, (w, h) in frames:
        if x + w > 4096:
            x, y, row_h = 0, y + row_h, 0
        out.append((name, x, y, w, h))
        x += w
        row_h = max(row_h, h)
    return out


def paint_blank_pictures(folder, written, skip):
    """Pictures of the folder that hold no pixels (header-only or blank, from any writer), painted
    at their own size in a tint of their name; returns how many."""
    count = 0
    for root, _, names in os.walk(folder):
        for n in sorted(names):
            full = os.path.join(root, n)
            rel = os.path.relpath(full, folder)
            if not n.lower().endswith((".png", ".jpg", ".jpeg")) or rel in written or rel in skip:
                continue
            with open(full, "rb") as f:
                data = f.read()
            size = sample_pictures.size_of(data)
            if not size or sample_pictures.has_pixels(data):
                continue
            with open(full, "wb") as f:
                f.write(sample_pictures.picture(rel, size[0], size[1], sample_pictures.tint_of_name(rel)))
            count += 1
    return count


def needs_writing(path, full):
    if not os.path.exists(full):
        return True
    if not path.lower().endswith((".png", ".jpg", ".jpeg")):
        return False
    with open(full, "rb") as f:
        return not sample_pictures.has_pixels(f.read())


def sheet_plist(image, frames):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "<dict>", "    <key>frames</key>", "    <dict>"]
    x = y = row_h = 0
    for name, (w, h) in frames:
        if x + w > 4096:
            x, y, row_h = 0, y + row_h, 0
        out += ["        <key>%s</key>" % name, "        <dict>",
                "            <key>frame</key>", "            <string>{{%d,%d},{%d,%d}}</string>" % (x, y, w, h),
                "            <key>offset</key>", "            <string>{0,0}</string>",
                "            <key>rotated</key>", "            <false/>",
                "            <key>sourceSize</key>", "            <string>{%d,%d}</string>" % (w, h),
                "        </dict>"]
        x += w
        row_h = max(row_h, h)
    out += ["    </dict>", "    <key>metadata</key>", "    <dict>",
            "        <key>format</key>", "        <integer>2</integer>",
            "        <key>textureFileName</key>", "        <string>%s</string>" % os.path.basename(image),
            "    </dict>", "</dict>", "</plist>", ""]
    return "\n".join(out).encode()


def particle_plist(duration="-1"):
    keys = [("duration", "real", duration), ("particleLifespan", "real", "1"),
            ("particleLifespanVariance", "real", "0.5"), ("maxParticles", "integer", "30")]
    body = "".join("    <key>%s</key>\n    <%s>%s</%s>\n" % (k, t, v, t) for k, t, v in keys)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n%s</dict>\n</plist>\n'
            % body).encode()


def size(text):
    w, h = text.split("x")
    return int(w), int(h)


def armature(name, wh, movements, image, sheet):
    w, h = size(wh)
    moves = []
    for m in movements:
        mname, secs, loop = m.split(":")
        moves.append({"name": mname, "duration": float(secs), "loop": loop == "loop"})
    desc = {"kind": "armature", "frameRate": 60,
            "armatures": [{"name": name, "size": [w, h], "anchor": [0.5, 0.5],
                           "bones": [{"name": "Layer1"}], "movements": moves}]}
    if image:
        desc["images"] = [image]
    if sheet:
        desc["sheets"] = [sheet]
    return (json.dumps(desc, indent=1) + "\n").encode()


def skeleton(wh, animations):
    w, h = size(wh)
    anims = []
    for a in animations:
        aname, secs = a.split(":")
        anims.append({"name": aname, "duration": float(secs)})
    desc = {"kind": "skeleton", "size": [w, h], "bones": [{"name": "root", "position": [0, 0]}],
            "slots": [{"name": "body", "bone": "root", "attachment": "body"}], "animations": anims}
    return (json.dumps(desc, indent=1) + "\n").encode()


def atlas(page, wh):
    w, h = size(wh)
    return ("\n%s\nsize: %d,%d\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nbody\n"
            "  rotate: false\n  xy: 0, 0\n  size: %d, %d\n" % (os.path.basename(page), w, h, w, h)).encode()


def fnt(page, line_height, advance):
    lines = ["info face=\"sample\" size=%d" % line_height,
             "common lineHeight=%d base=%d scaleW=512 scaleH=64 pages=1" % (line_height, line_height),
             "page id=0 file=\"%s\"" % os.path.basename(page), "chars count=14"]
    for c in "0123456789:+-/":
        lines.append("char id=%d x=0 y=0 width=%d height=%d xoffset=0 yoffset=0 xadvance=%d page=0"
                     % (ord(c), advance, line_height, advance))
    return ("\n".join(lines) + "\n").encode()


# Tile ids of the candy levels' maps and the colours the game deals for them.
CANDY_IDS = [1, 2, 9, 5, 6]   # blue, green, pink, purple, yellow


def candy_level(level):
    """The 10 x 10 tile ids of a candy level, row by row from the map's top row. Level 1 is two
    rows of pink over two of blue: one tap on each clears it. Later levels fill more rows with
    more colours (a small fixed generator, so every run writes the same maps) and leave a few holes
    under coloured tiles."""
    rows = [[0] * 10 for _ in range(10)]
    if level == 1:
        for y in (6, 7):
            rows[y] = [9] * 10
        for y in (8, 9):
            rows[y] = [1] * 10
        return rows
    state = level * 2654435761 % 4294967296
    def draw(n):
        nonlocal state
        state = (state * 1103515245 + 12345) % 2147483648
        return (state >> 8) % n
    filled = min(10, 4 + level // 12)
    colours = min(5, 2 + level // 15)
    for y in range(10 - filled, 10):
        for x in range(10):
            rows[y][x] = CANDY_IDS[draw(colours)]
            if level > 20 and y < 9 and draw(40) == 0:
                rows[y][x] = 3   # a hole: no candy here
    return rows


def tmx(rows):
    body = ",\n".join(",".join(str(v) for v in row) for row in rows)
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<map version=\"1.0\" orientation=\"orthogonal\" width=\"10\" height=\"10\" tilewidth=\"64\" tileheight=\"64\">\n"
            " <tileset firstgid=\"1\" name=\"candy\" tilewidth=\"64\" tileheight=\"64\"/>\n"
            " <layer name=\"layer 1\" width=\"10\" height=\"10\">\n"
            "  <data encoding=\"csv\">\n" + body + "\n  </data>\n </layer>\n</map>\n").encode()


def entries(table):
    with open(table, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if line:
                yield number, line.split()


def main():
    # Another game's samples: its table and folder, e.g. assets/plim_samples.txt assets/plim.
    global OUT
    table = os.path.join(HERE, "bubo_samples.txt")
    if len(sys.argv) == 3:
        table, OUT = sys.argv[1], sys.argv[2]
    elif len(sys.argv) != 1:
        sys.exit("usage: bubo_samples.py [TABLE FOLDER]")
    files = {}
    font_pages = set()
    always = set()
    for number, e in entries(table):
        kind = e[0]
        try:
            if kind in ("png", "jpg"):
                # text=T: the text a player reads on the real art; sectors=N: one wedge of a wheel
                # of N. Such pictures are painted again on every run.
                opts = dict(o.split("=", 1) for o in e[4:] if "=" in o)
                if "text" in opts or "sectors" in opts:
                    files[e[1]] = sample_glyphs.labelled_picture(
                        e[1], int(e[2]), int(e[3]), sample_pictures.tint_of_row(number), opts.get("text"),
                        int(opts.get("sectors", "0")))
                    always.add(e[1])
                else:
                    files[e[1]] = picture(e[1], int(e[2]), int(e[3]), number)
            elif kind == "sheet":
                plist, image, iw, ih = e[1], e[2], int(e[3]), int(e[4])
                frames = [(f.split(":")[0], size(f.split(":")[1])) for f in e[5:]]
                files[plist] = sheet_plist(image, frames)
                files[image] = picture(image, iw, ih, number, sheet_layout(frames))
            elif kind == "armature":
                config, name, wh = e[1], e[2], e[3]
                opts = dict(o.split("=", 1) for o in e[4:] if "=" in o)
                moves = [o for o in e[4:] if "=" not in o]
                files[config] = armature(name, wh, moves, opts.get("image"), opts.get("sheet"))
                if opts.get("sheet"):
                    files[opts["sheet"]] = sheet_plist(opts["image"], [(name + "_0.png", size(wh))])
                    files[opts["image"]] = picture(opts["image"], *size(wh), number)
            elif kind == "skeleton":
                json_file, atlas_file, page, wh = e[1], e[2], e[3], e[4]
                files[json_file] = skeleton(wh, e[5:])
                files[atlas_file] = atlas(page, wh)
                files[page] = picture(page, *size(wh), number)
            elif kind == "fnt":
                files[e[1]] = fnt(e[2], int(e[3]), int(e[4]))
                files[e[2]] = png(512, 64)
                font_pages.add(e[2])
            elif kind == "particle":
                # "duration=S" makes an emission that ends (endless by default)
                extra = dict(a.split("=", 1) for a in e[2:] if "=" in a)
                files[e[1]] = particle_plist(extra.get("duration", "-1"))
            elif kind == "sound":
                files[e[1]] = b"ID3\x03\x00\x00\x00\x00\x00\x00"
            elif kind == "tmx":
                # tmx PATTERN FIRST LAST: the candy levels' maps, PATTERN printed with each level
                for level in range(int(e[2]), int(e[3]) + 1):
                    files[e[1] % level] = tmx(candy_level(level))
            else:
                raise ValueError("unknown kind " + kind)
        except (IndexError, ValueError) as why:
            sys.exit("%s:%d: %s" % (table, number, why))
    written = 0
    for path, data in sorted(files.items()):
        full = os.path.join(OUT, path)
        if path in always:
            if os.path.exists(full) and open(full, "rb").read() == data:
                continue
        elif not needs_writing(path, full) or (path in font_pages and os.path.exists(full)):
            continue
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
        written += 1
    print("%s: %d written, %d present" % (os.path.basename(table), written, len(files) - written))
    pages = sample_glyphs.paint_font_pages(OUT)
    if pages:
        print("%s: %d bitmap-font pages drawn" % (os.path.basename(OUT), pages))
    painted = paint_blank_pictures(OUT, files, font_pages)
    if painted:
        print("%s: %d pictures without pixels painted" % (os.path.basename(OUT), painted))


if __name__ == "__main__":
    main()
