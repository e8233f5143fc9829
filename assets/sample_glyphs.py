"""Glyph pages of the sample bitmap fonts, for bubo_samples.py: every ".fnt" file of a folder gets
its characters (the ones it lists, plus the digits and the signs the games print) drawn in DejaVu
Sans, white on clear so a label's colour tints them, one cell a character in a single row. The
".fnt" keeps its line height and each character's advance (what the game measures); its glyph
rectangles, page size and character count are rewritten to match the page. FreeType is reached
through ctypes, so no image library is needed; the output is the same on every run of one
FreeType version.
"""
import ctypes
import ctypes.util
import os
import re

import sample_pictures

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# The characters the games' bitmap-font texts hold: scores, counts, times, "x3", "+20", "3/10", "6.00".
CHARS = "0123456789:+-/x.%"


class _Generic(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("finalizer", ctypes.c_void_p)]


class _Bitmap(ctypes.Structure):
    _fields_ = [("rows", ctypes.c_uint), ("width", ctypes.c_uint), ("pitch", ctypes.c_int),
                ("buffer", ctypes.POINTER(ctypes.c_ubyte)), ("num_grays", ctypes.c_ushort),
                ("pixel_mode", ctypes.c_ubyte), ("palette_mode", ctypes.c_ubyte), ("palette", ctypes.c_void_p)]


class _GlyphSlot(ctypes.Structure):
    _fields_ = [("library", ctypes.c_void_p), ("face", ctypes.c_void_p), ("next", ctypes.c_void_p),
                ("glyph_index", ctypes.c_uint), ("generic", _Generic), ("metrics", ctypes.c_long * 8),
                ("linearHoriAdvance", ctypes.c_long), ("linearVertAdvance", ctypes.c_long),
                ("advance", ctypes.c_long * 2), ("format", ctypes.c_uint), ("bitmap", _Bitmap),
                ("bitmap_left", ctypes.c_int), ("bitmap_top", ctypes.c_int)]


class _Face(ctypes.Structure):
    _fields_ = [("num_faces", ctypes.c_long), ("face_index", ctypes.c_long), ("face_flags", ctypes.c_long),
                ("style_flags", ctypes.c_long), ("num_glyphs", ctypes.c_long), ("family_name", ctypes.c_char_p),
                ("style_name", ctypes.c_char_p), ("num_fixed_sizes", ctypes.c_int),
                ("available_sizes", ctypes.c_void_p), ("num_charmaps", ctypes.c_int), ("charmaps", ctypes.c_void_p),
                ("generic", _Generic), ("bbox", ctypes.c_long * 4), ("units_per_EM", ctypes.c_ushort),
                ("ascender", ctypes.c_short), ("descender", ctypes.c_short), ("height", ctypes.c_short),
                ("max_advance_width", ctypes.c_short), ("max_advance_height", ctypes.c_short),
                ("underline_position", ctypes.c_short), ("underline_thickness", ctypes.c_short),
                ("glyph", ctypes.POINTER(_GlyphSlot))]


FT_LOAD_RENDER = 4
FT_PIXEL_MODE_GRAY = 2


class Rasteriser:
    """One FreeType face; glyph(cp, px) -> (left, top, width, rows, alpha bytes, advance px)."""

    def __init__(self, path=FONT):
        name = ctypes.util.find_library("freetype") or "libfreetype.so.6"
        self.ft = ctypes.CDLL(name)
        self.lib = ctypes.c_void_p()
        if self.ft.FT_Init_FreeType(ctypes.byref(self.lib)):
            raise RuntimeError("FreeType does not start")
        self.face = ctypes.POINTER(_Face)()
        if self.ft.FT_New_Face(self.lib, path.encode(), ctypes.c_long(0), ctypes.byref(self.face)):
            raise RuntimeError("cannot read " + path)
        f = self.face.contents
        self.ascent = f.ascender / float(f.ascender - f.descender)

    def glyph(self, cp, px):
        if self.ft.FT_Set_Pixel_Sizes(self.face, ctypes.c_uint(0), ctypes.c_uint(px)):
            raise RuntimeError("size %d" % px)
        if self.ft.FT_Load_Char(self.face, ctypes.c_ulong(cp), ctypes.c_int(FT_LOAD_RENDER)):
            return 0, 0, 0, 0, b"", 0
        g = self.face.contents.glyph.contents
        b = g.bitmap
        data = bytearray()
        if b.pixel_mode == FT_PIXEL_MODE_GRAY:
            for r in range(b.rows):
                row = ctypes.string_at(ctypes.addressof(b.buffer.contents) + r * b.pitch, b.width) if b.width else b""
                data += row
        return g.bitmap_left, g.bitmap_top, b.width, b.rows, bytes(data), g.advance[0] / 64.0


def _fields(line):
    return dict(re.findall(r'(\w+)=("[^"]*"|\S+)', line))


def _page_png(w, h, alpha):
    """A palette PNG of white ink whose index is its alpha."""
    palette = {i: (255, 255, 255, i) for i in range(256)}
    return sample_pictures.png_indexed(w, h, palette, [bytes(alpha[y * w:(y + 1) * w]) for y in range(h)])


def glyph_page(fnt_text, raster):
    """(new .fnt text, page PNG bytes, page file name) for the text of one .fnt file; None when
    it has no "common" or "page" line."""
    lines = fnt_text.splitlines()
    common = next((l for l in lines if l.startswith("common ")), None)
    page = next((l for l in lines if l.startswith("page ")), None)
    if not common or not page:
        return None
    line_h = int(float(_fields(common)["lineHeight"]))
    advances = {}
    for l in lines:
        if l.startswith("char "):
            f = _fields(l)
            advances[int(f["id"])] = int(float(f.get("xadvance", "0")))
    cell = max(advances.values()) if advances else line_h // 2
    for c in CHARS:
        advances.setdefault(ord(c), cell)
    # Digits fill about the cell's width and three quarters of the line.
    digit = raster.glyph(ord("0"), 100)[5] / 100.0
    px = max(6, min(int(line_h * 0.75), int(cell / max(digit, 0.3))))
    ids = sorted(advances)
    width = sum(max(1, advances[i]) for i in ids)
    alpha = bytearray(width * line_h)
    baseline = int(round((line_h - px) / 2.0 + px * raster.ascent))
    x0 = 0
    chars = []
    for i in ids:
        w = max(1, advances[i])
        left, top, gw, gh, data, adv = raster.glyph(i, px)
        ox = x0 + int(round((w - adv) / 2.0)) + left
        oy = baseline - top
        for r in range(gh):
            for c in range(gw):
                x, y = ox + c, oy + r
                if x0 <= x < x0 + w and 0 <= y < line_h:
                    alpha[y * width + x] = max(alpha[y * width + x], data[r * gw + c])
        chars.append("char id=%d x=%d y=0 width=%d height=%d xoffset=0 yoffset=0 xadvance=%d page=0 chnl=0"
                     % (i, x0, w, line_h, advances[i]))
        x0 += w
    pf = _fields(page)
    file_name = pf.get("file", '""').strip('"')
    out = []
    for l in lines:
        if l.startswith("common "):
            l = re.sub(r"scaleW=\S+", "scaleW=%d" % width, l)
            l = re.sub(r"scaleH=\S+", "scaleH=%d" % line_h, l)
            out.append(l)
        elif l.startswith("chars "):
            out.append("chars count=%d" % len(chars))
        elif l.startswith("char "):
            continue
        else:
            out.append(l)
        if l.startswith("chars "):
            out += chars
    if not any(l.startswith("chars ") for l in lines):
        out += ["chars count=%d" % len(chars)] + chars
    return "\n".join(out) + "\n", _page_png(width, line_h, alpha), file_name


def paint_font_pages(folder):
    """Every .fnt file under folder gets its glyph page; returns how many were (re)written."""
    if not os.path.exists(FONT):
        print("sample_glyphs: %s is missing (fonts-dejavu-core): font pages left as they are" % FONT)
        return 0
    raster = Rasteriser()
    count = 0
    for root, _, names in sorted(os.walk(folder)):
        for n in sorted(names):
            if not n.endswith(".fnt"):
                continue
            full = os.path.join(root, n)
            with open(full, encoding="utf-8") as f:
                made = glyph_page(f.read(), raster)
            if not made:
                continue
            text, png, page = made
            page_path = os.path.join(root, page)
            old = [open(p, "rb").read() if os.path.exists(p) else None for p in (full, page_path)]
            if old == [text.encode(), png]:
                continue
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
            with open(page_path, "wb") as f:
                f.write(png)
            count += 1
    return count


# Faces for the texts painted on sample pictures: Latin from DejaVu Sans, Chinese from the phone's
# fallback font (or another packaged CJK font) when installed.
TEXT_FONTS = [FONT, "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
              "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"]
INK = (40, 36, 48)
INK_LEVELS = 4


class _TextFaces:
    def __init__(self):
        self.faces = [Rasteriser(p) for p in TEXT_FONTS if os.path.exists(p)]

    def glyph(self, cp, px):
        for r in self.faces:
            if r.ft.FT_Get_Char_Index(r.face, ctypes.c_ulong(cp)):
                return r.glyph(cp, px)
        return self.faces[0].glyph(cp, px)


_text_faces = None


def _sector_look(w, h, tint, sectors):
    """A wedge of 1/sectors of a disc, from the picture's centre up to its edge, with a darker
    rim and sides: rotated copies of it make the wheel."""
    import math
    palette = {sample_pictures.TRANSPARENT: (0, 0, 0, 0), sample_pictures.FILL: tint + (255,),
               sample_pictures.BORDER: sample_pictures.darker(tint) + (255,)}
    cx, cy, r = w / 2.0, h / 2.0, min(w, h) / 2.0 - 0.5
    half = math.pi / sectors
    edge = max(1.5, r / 60.0)

    def at(x, y):
        dx, dy = x + 0.5 - cx, cy - (y + 0.5)
        d = math.hypot(dx, dy)
        a = math.atan2(dx, dy)   # 0 straight up
        if d > r or abs(a) > half:
            return sample_pictures.TRANSPARENT
        side = d * math.sin(half - abs(a))   # distance to the nearer side
        return sample_pictures.BORDER if r - d < edge or side < edge else sample_pictures.FILL
    return palette, (at, False)


def labelled_picture(path, w, h, tint, text=None, sectors=0):
    """A sample picture as sample_pictures.picture paints it (or, with sectors, a wheel's wedge),
    with a text in dark ink across its middle as a player reads it on the real art."""
    global _text_faces
    if sectors:
        palette, kind_at = _sector_look(w, h, tint, sectors)
    else:
        palette, kind_at = sample_pictures.look(path, w, h, tint)
    row = sample_pictures.rows_of(kind_at, w, h)
    rows = [bytearray(row(y)) for y in range(h)]
    if text:
        if _text_faces is None:
            _text_faces = _TextFaces()
        cps = [ord(c) for c in text]
        px = max(6, int(min(h * 0.55, w * 0.8 / max(1, len(cps)) / 0.9)))
        glyphs = [_text_faces.glyph(cp, px) for cp in cps]
        width = sum(g[5] for g in glyphs)
        pen = (w - width) / 2.0
        baseline = int(round(h / 2.0 + px * 0.36))
        base_count = max(palette) + 1
        for left, top, gw, gh, data, adv in glyphs:
            ox, oy = int(round(pen)) + left, baseline - top
            for r in range(gh):
                for c in range(gw):
                    x, y = ox + c, oy + r
                    a = data[r * gw + c]
                    if 0 <= x < w and 0 <= y < h and a >= 256 // (INK_LEVELS * 2):
                        level = min(INK_LEVELS, (a * INK_LEVELS + 127) // 255)
                        rows[y][x] = base_count + rows[y][x] * INK_LEVELS + level - 1
            pen += adv
        for under in range(base_count):
            ur, ug, ub, ua = palette.get(under, (0, 0, 0, 0))
            for level in range(1, INK_LEVELS + 1):
                f = level / float(INK_LEVELS)
                if ua == 0:
                    colour = INK + (int(255 * f),)
                else:
                    colour = tuple(int(u + (i - u) * f) for u, i in zip((ur, ug, ub), INK)) + (ua,)
                palette[base_count + under * INK_LEVELS + level - 1] = colour
    return sample_pictures.png_indexed(w, h, palette, [bytes(r) for r in rows])
