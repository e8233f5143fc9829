"""Sample pictures with real pixels, for bubo_samples.py: a flat tint with a darker border, bubbles
as discs in their own colours (specials marked), buttons as rounded panels. PNGs are palette
images whose repeated rows compress to almost nothing; JPEGs are written block by block (each 8x8
block one colour), so no image library is needed. Sizes are exactly the ones asked for.
"""
import colorsys
import os
import struct
import zlib

TRANSPARENT, FILL, BORDER, MARK, SHADE = range(5)

BUBBLE_COLOURS = [  # name parts -> colour
    (("red", "hong"), (226, 52, 48)),
    (("yellow", "huang"), (246, 206, 40)),
    (("blue", "lan", "bule"), (44, 120, 232)),
    (("green", "lv"), (60, 178, 74)),
    (("violet", "purple", "zi"), (150, 70, 200)),
    (("orange", "cheng"), (246, 140, 30)),
]
SPECIALS = ("rainbow", "fire", "lava", "magic", "bomb", "black", "hole", "lighting", "spirite", "add_ball", "addball",
            "haima")
BUTTON_WORDS = ("button", "btn", "start", "close", "exit", "get", "buy", "ok", "cancel", "play", "next", "again",
                "continue", "share", "setting")


def tint_of_row(row):
    """A mid-bright tint that changes from one table row to the next."""
    h = (row * 0.618033988749895) % 1.0
    r, g, b = colorsys.hsv_to_rgb(h, 0.45, 0.85)
    return int(r * 255), int(g * 255), int(b * 255)


def tint_of_name(name):
    h = 2166136261
    for c in os.path.basename(name).encode():
        h = ((h ^ c) * 16777619) & 0xFFFFFFFF
    return tint_of_row(h % 997)


def darker(c, f=0.6):
    return tuple(int(v * f) for v in c)


def bubble_colour(name):
    base = os.path.basename(name).lower()
    for words, colour in BUBBLE_COLOURS:
        if any(w in base for w in words):
            return colour
    return None


def kind_of(name, w, h):
    """'disc', 'panel' or 'flat' for a picture name and size."""
    base = os.path.basename(name).lower()
    squareish = w > 0 and h > 0 and 0.8 <= w / h <= 1.25
    bubbly = any(p in base for p in ("bubble", "ball", "haima", "win_")) or any(s in base for s in SPECIALS[:8])
    if bubbly and squareish and max(w, h) <= 256:
        return "disc"
    if any(b in base for b in BUTTON_WORDS) and max(w, h) <= 400:
        return "panel"
    return "flat"


def look(name, w, h, tint):
    """Palette (index -> RGBA) and a function (x, y) -> index for one picture."""
    kind = kind_of(name, w, h)
    base = os.path.basename(name).lower()
    colour = tint
    if kind == "disc":
        colour = bubble_colour(name) or ((40, 40, 48) if "black" in base or "hole" in base else tint)
    palette = {TRANSPARENT: (0, 0, 0, 0), FILL: colour + (255,), BORDER: darker(colour) + (255,),
               MARK: (255, 255, 255, 255), SHADE: darker(colour, 0.8) + (255,)}
    special = kind == "disc" and any(s in base for s in SPECIALS)
    if kind == "disc":
        cx, cy, r = w / 2.0, h / 2.0, min(w, h) / 2.0 - 0.5
        ring = max(1.0, r / 10.0)

        def at(x, y):
            d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
            if d > r:
                return TRANSPARENT
            if d > r - ring:
                return BORDER
            # a white star-ish cross marks the specials, a small shine marks the plain ones
            if special and (abs(x + 0.5 - cx) < r * 0.15 or abs(y + 0.5 - cy) < r * 0.15) and d < r * 0.6:
                return MARK
            if not special and ((x + 0.5 - cx + r * 0.35) ** 2 + (y + 0.5 - cy + r * 0.35) ** 2) ** 0.5 < r * 0.18:
                return MARK
            return FILL
        return palette, (at, False)
    if kind == "panel":
        rad = min(w, h) * 0.25
        edge = max(1, min(w, h) // 20)

        def at(x, y):
            # distance outside the rounded corners
            dx = max(rad - (x + 0.5), 0, (x + 0.5) - (w - rad))
            dy = max(rad - (y + 0.5), 0, (y + 0.5) - (h - rad))
            d = (dx * dx + dy * dy) ** 0.5
            if d > rad:
                return TRANSPARENT
            if d > rad - edge or (dx == 0 and dy == 0 and (x < edge or y < edge or x >= w - edge or y >= h - edge)):
                return BORDER
            return SHADE if y >= h * 0.55 else FILL
        return palette, (at, False)
    return palette, (None, True)


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_indexed(w, h, palette, rows):
    """A palette PNG; rows are bytes of indices. A row equal to the one above is stored filtered as
    'up' (all zeros), so flat pictures shrink to a few hundred bytes."""
    raw = bytearray()
    prev = None
    for row in rows:
        if row == prev:
            raw += b"\x02" + bytes(len(row))
        else:
            raw += b"\x00" + row
        prev = row
    n = max(palette) + 1
    plte = b"".join(bytes(palette.get(i, (0, 0, 0, 255))[:3]) for i in range(n))
    trns = bytes(palette.get(i, (0, 0, 0, 255))[3] for i in range(n))
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0)) +
            _chunk(b"PLTE", plte) + _chunk(b"tRNS", trns) + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            _chunk(b"IEND", b""))


def render_rows(w, h, regions):
    """Rows of palette indices; regions are (x, y, rw, rh, row) where row(ly) gives that picture's
    row ly (top first) as bytes."""
    rows = [bytearray(w) for _ in range(h)]
    for rx, ry, rw, rh, row_of in regions:
        for y in range(max(0, ry), min(h, ry + rh)):
            seg = row_of(y - ry)
            x0, x1 = max(0, rx), min(w, rx + rw)
            rows[y][x0:x1] = seg[x0 - rx:x1 - rx]
    return [bytes(r) for r in rows]


def rows_of(kind_at, w, h, base=0):
    """row(ly) for a picture: flat pictures are built a row at a time, the others pixel by pixel;
    indices are moved up by base (transparent stays 0)."""
    at, flat = kind_at
    table = bytes([0] + [min(255, base + i) for i in range(1, 256)])
    if flat:
        edge = bytes([BORDER]) * w
        mid = bytes([BORDER]) + bytes([FILL]) * max(0, w - 2) + (bytes([BORDER]) if w > 1 else b"")
        edge, mid = edge.translate(table), mid[:w].translate(table)
        return lambda y: edge if y == 0 or y == h - 1 else mid
    cache = {}

    def row(y):
        if y not in cache:
            cache[y] = bytes(at(x, y) for x in range(w)).translate(table)
        return cache[y]
    return row


def jpeg_blocks(w, h, block_colour):
    """A baseline JPEG in which every 8x8 block is one colour: only DC terms, quantiser 1, so each
    block keeps its colour exactly; block_colour(bx, by) -> (r, g, b)."""
    def ycc(c):
        r, g, b = c
        return (0.299 * r + 0.587 * g + 0.114 * b,
                128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
                128 + 0.5 * r - 0.418688 * g - 0.081312 * b)
    # DC codes: a change of 0 costs one bit; categories 1..11 five bits each. AC: only end-of-block.
    dc_bits = [1, 0, 0, 0, 11] + [0] * 11
    dc_vals = list(range(12))
    dc_code = {0: (0, 1)}
    for i, s in enumerate(range(1, 12)):
        dc_code[s] = (16 + i, 5)
    out = bytearray()
    acc, nacc = 0, 0

    def put(code, length):
        nonlocal acc, nacc
        acc = (acc << length) | code
        nacc += length
        while nacc >= 8:
            nacc -= 8
            byte = (acc >> nacc) & 0xFF
            out.append(byte)
            if byte == 0xFF:
                out.append(0)
        acc &= (1 << nacc) - 1

    pred = [0, 0, 0]
    bw, bh = (w + 7) // 8, (h + 7) // 8
    cache = {}
    for by in range(bh):
        for bx in range(bw):
            c = block_colour(bx, by)
            if c not in cache:
                cache[c] = [int(round(8 * (v - 128))) for v in ycc(c)]
            for k, dc in enumerate(cache[c]):
                dc = max(-1023, min(1023, dc))
                diff = dc - pred[k]
                pred[k] = dc
                s = abs(diff).bit_length()
                put(*dc_code[s])
                if s:
                    put(diff if diff > 0 else diff + (1 << s) - 1, s)
                put(0, 1)  # end of block
    if nacc:
        put((1 << (8 - nacc)) - 1, 8 - nacc)

    def segment(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data
    dqt = segment(0xDB, b"\x00" + b"\x01" * 64)
    sof = segment(0xC0, struct.pack(">BHHB", 8, h, w, 3) + b"\x01\x11\x00\x02\x11\x00\x03\x11\x00")
    dht = segment(0xC4, b"\x00" + bytes(dc_bits) + bytes(dc_vals) + b"\x10" + bytes([1] + [0] * 15) + b"\x00")
    sos = segment(0xDA, b"\x03\x01\x00\x02\x00\x03\x00\x00\x3f\x00")
    return b"\xff\xd8" + dqt + sof + dht + sos + bytes(out) + b"\xff\xd9"


def picture(path, w, h, tint, frames=None):
    """The bytes of a picture; frames (name, x, y, fw, fh) paint a sprite sheet frame by frame."""
    regions = frames or [(os.path.basename(path), 0, 0, w, h)]
    if path.lower().endswith((".jpg", ".jpeg")):
        # one colour per block: borders are the outer blocks of each frame
        boxes = []
        for i, (name, x, y, fw, fh) in enumerate(regions):
            t = tint if len(regions) == 1 else tint_of_row(hash_row(name, i))
            boxes.append((x // 8, y // 8, max(1, fw // 8), max(1, fh // 8), t))

        def block(bx, by):
            for x0, y0, bw, bh, t in boxes:
                if x0 <= bx < x0 + bw and y0 <= by < y0 + bh:
                    edge = bx in (x0, x0 + bw - 1) or by in (y0, y0 + bh - 1)
                    return darker(t) if edge else t
            return (0, 0, 0)
        return jpeg_blocks(w, h, block)
    palette = {TRANSPARENT: (0, 0, 0, 0)}
    drawn = []
    if len(regions) > 50:
        # very large sheets take one look for the whole picture
        regions = [(os.path.basename(path), 0, 0, w, h)]
    for i, (name, x, y, fw, fh) in enumerate(regions):
        t = tint if len(regions) == 1 else tint_of_row(hash_row(name, i))
        pal, kind_at = look(name, fw, fh, t)
        base = i * 4   # each frame its own four colours
        for k, v in pal.items():
            if k != TRANSPARENT:
                palette[base + k] = v
        drawn.append((x, y, fw, fh, rows_of(kind_at, fw, fh, base)))
    return png_indexed(w, h, palette, render_rows(w, h, drawn))


def hash_row(name, i):
    h = 0
    for c in name.encode():
        h = (h * 31 + c) & 0xFFFF
    return h + i


def has_pixels(data):
    """Whether a picture file holds image data that shows something: header-only files and PNGs
    whose pixels are all transparent zeros do not."""
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        idat = bytearray()
        pos = 8
        while pos + 8 <= len(data):
            n, kind = struct.unpack(">I4s", data[pos:pos + 8])
            if kind == b"IDAT":
                idat += data[pos + 8:pos + 8 + n]
            pos += 12 + n
        if not idat:
            return False
        try:
            raw = zlib.decompress(bytes(idat))
        except zlib.error:
            return False
        return any(raw)
    if data[:2] == b"\xff\xd8":
        return b"\xff\xda" in data
    return True


def size_of(data):
    """(w, h) from a PNG or JPEG header, or None."""
    if data[:8] == b"\x89PNG\r\n\x1a\n" and len(data) >= 24:
        return struct.unpack(">II", data[16:24])
    if data[:2] == b"\xff\xd8":
        pos = 2
        while pos + 4 <= len(data) and data[pos] == 0xFF:
            marker = data[pos + 1]
            n = struct.unpack(">H", data[pos + 2:pos + 4])[0]
            if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC) and pos + 9 <= len(data):
                h, w = struct.unpack(">HH", data[pos + 5:pos + 9])
                return w, h
            pos += 2 + n
    return None
