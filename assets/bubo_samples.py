#!/usr/bin/env python3
"""Writes the bubble shooter's small sample files (pictures, sprite sheets, armatures, skeletons,
bitmap fonts, particles, sounds) into assets/bubo/ from the table assets/bubo_samples.txt.

Pictures are header-only PNG/JPEG files: the engine measures images from their headers and never
decodes them, so the sizes in the table are what the game sees. A file that exists already is left
alone (other parts of the game add to the same folder), so the script can be re-run at any time:

    python3 assets/bubo_samples.py
"""
import json
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "bubo")


def png(w, h):
    return b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + struct.pack(">II", w, h) + \
        b"\x08\x06\x00\x00\x00" + b"\x00\x00\x00\x00"


def jpg(w, h):
    sof = b"\xff\xc0" + struct.pack(">HBHHB", 17, 8, h, w, 3) + b"\x01\x22\x00\x02\x11\x01\x03\x11\x01"
    return b"\xff\xd8" + sof + b"\xff\xd9"


def picture(path, w, h):
    return jpg(w, h) if path.lower().endswith((".jpg", ".jpeg")) else png(w, h)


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


def particle_plist():
    keys = [("duration", "real", "-1"), ("particleLifespan", "real", "1"),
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


def entries(table):
    with open(table, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if line:
                yield number, line.split()


def main():
    table = os.path.join(HERE, "bubo_samples.txt")
    files = {}
    for number, e in entries(table):
        kind = e[0]
        try:
            if kind in ("png", "jpg"):
                files[e[1]] = picture(e[1], int(e[2]), int(e[3]))
            elif kind == "sheet":
                plist, image, iw, ih = e[1], e[2], int(e[3]), int(e[4])
                frames = [(f.split(":")[0], size(f.split(":")[1])) for f in e[5:]]
                files[plist] = sheet_plist(image, frames)
                files[image] = picture(image, iw, ih)
            elif kind == "armature":
                config, name, wh = e[1], e[2], e[3]
                opts = dict(o.split("=", 1) for o in e[4:] if "=" in o)
                moves = [o for o in e[4:] if "=" not in o]
                files[config] = armature(name, wh, moves, opts.get("image"), opts.get("sheet"))
                if opts.get("sheet"):
                    files[opts["sheet"]] = sheet_plist(opts["image"], [(name + "_0.png", size(wh))])
                    files[opts["image"]] = picture(opts["image"], *size(wh))
            elif kind == "skeleton":
                json_file, atlas_file, page, wh = e[1], e[2], e[3], e[4]
                files[json_file] = skeleton(wh, e[5:])
                files[atlas_file] = atlas(page, wh)
                files[page] = picture(page, *size(wh))
            elif kind == "fnt":
                files[e[1]] = fnt(e[2], int(e[3]), int(e[4]))
                files[e[2]] = picture(e[2], 512, 64)
            elif kind == "particle":
                files[e[1]] = particle_plist()
            elif kind == "sound":
                files[e[1]] = b"ID3\x03\x00\x00\x00\x00\x00\x00"
            else:
                raise ValueError("unknown kind " + kind)
        except (IndexError, ValueError) as why:
            sys.exit("%s:%d: %s" % (table, number, why))
    written = 0
    for path, data in sorted(files.items()):
        full = os.path.join(OUT, path)
        if os.path.exists(full):
            continue
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
        written += 1
    print("bubo samples: %d written, %d present" % (written, len(files) - written))


if __name__ == "__main__":
    main()
