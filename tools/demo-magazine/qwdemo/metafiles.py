# SPDX-License-Identifier: GPL-2.0-or-later
"""Vector pictures written record by record as placeable WMF and as EMF.

Both writers offer the same small painter: a pen, a brush, rectangles, ellipses
and polygons; the WMF one also writes text. Pens and brushes are created, selected
and then deleted as soon as the next one is selected, so few objects live at once.
"""

import struct


def _colorref(rgb):
    r, g, b = rgb
    return r | g << 8 | b << 16


class WmfWriter:
    """A placeable Windows metafile in logical units of 1/96 inch (one pixel)."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.records = []
        self.slots = []  # object table: True where an object lives
        self.selected = {}  # kind -> slot
        self.max_objects = 0
        self._record(0x0103, 8)  # SETMAPMODE MM_ANISOTROPIC
        self._record(0x020B, 0, 0)  # SETWINDOWORG y, x
        self._record(0x020C, height, width)  # SETWINDOWEXT y, x
        self._record(0x0102, 1)  # SETBKMODE TRANSPARENT
        self._record(0x0106, 2)  # SETPOLYFILLMODE WINDING

    def _record(self, function, *words, raw=b""):
        params = struct.pack(f"<{len(words)}h", *words) + raw
        if len(params) % 2:
            params += b"\0"
        size_words = 3 + len(params) // 2
        self.records.append(struct.pack("<IH", size_words, function) + params)

    def _create(self, kind, function, raw):
        slot = self.slots.index(False) if False in self.slots else len(self.slots)
        if slot == len(self.slots):
            self.slots.append(True)
        self.slots[slot] = True
        self.max_objects = max(self.max_objects, len(self.slots))
        self._record(function, raw=raw)
        self._record(0x012D, slot)  # SELECTOBJECT
        old = self.selected.get(kind)
        if old is not None:
            self._record(0x01F0, old)  # DELETEOBJECT
            self.slots[old] = False
        self.selected[kind] = slot

    def pen(self, rgb, width=1, style=0):
        """Selects a solid pen (style 5 is no pen at all)."""
        self._create("pen", 0x02FA, struct.pack("<HhhI", style, width, 0, _colorref(rgb)))

    def no_pen(self):
        self.pen((0, 0, 0), 1, 5)

    def fill(self, rgb):
        """Selects a pen and a brush of one colour: a shape with no visible outline
        that renderers skipping pen-less ellipses still draw."""
        self.pen(rgb)
        self.brush(rgb)

    def brush(self, rgb):
        self._create("brush", 0x02FC, struct.pack("<HIH", 0, _colorref(rgb), 0))

    def rect(self, left, top, right, bottom):
        self._record(0x041B, bottom, right, top, left)

    def ellipse(self, left, top, right, bottom):
        self._record(0x0418, bottom, right, top, left)

    def polygon(self, points):
        flat = [len(points)] + [v for p in points for v in p]
        self._record(0x0324, *flat)

    def font(self, height_px, face="Times New Roman", bold=False):
        logfont = struct.pack("<hhhhhBBBBBBBB", -height_px, 0, 0, 0, 700 if bold else 400,
                              0, 0, 0, 0, 0, 0, 2, 18)
        logfont += face.encode("ascii")[:31].ljust(32, b"\0")
        self._create("font", 0x02FB, logfont)

    def text(self, x, y, string, rgb):
        self._record(0x0209, raw=struct.pack("<I", _colorref(rgb)))  # SETTEXTCOLOR
        data = string.encode("latin-1")
        padded = data + (b"\0" if len(data) % 2 else b"")
        self._record(0x0521, len(data), raw=padded + struct.pack("<hh", y, x))

    def to_bytes(self):
        body = b"".join(self.records) + struct.pack("<IH", 3, 0)  # EOF
        max_record = max(len(r) for r in self.records) // 2
        header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2,
                             self.max_objects, max_record, 0)
        placeable = struct.pack("<IhhhhhHI", 0x9AC6CDD7, 0, 0, 0, self.width, self.height,
                                96, 0)
        checksum = 0
        for (word,) in struct.iter_unpack("<H", placeable):
            checksum ^= word
        return placeable + struct.pack("<H", checksum) + header + body


class EmfWriter:
    """An enhanced metafile whose logical units are pixels of a 96 dpi device."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.records = []
        self.selected = {}
        self.free = []
        self.next_handle = 1
        self._record(17, struct.pack("<I", 1))  # SETMAPMODE MM_TEXT
        self._record(18, struct.pack("<I", 1))  # SETBKMODE TRANSPARENT
        self._record(19, struct.pack("<I", 2))  # SETPOLYFILLMODE WINDING

    def _record(self, kind, payload):
        self.records.append(struct.pack("<II", kind, 8 + len(payload)) + payload)

    def _create(self, kind, record_type, payload):
        handle = self.free.pop() if self.free else self.next_handle
        self.next_handle = max(self.next_handle, handle + 1)
        self._record(record_type, struct.pack("<I", handle) + payload)
        self._record(37, struct.pack("<I", handle))  # SELECTOBJECT
        old = self.selected.get(kind)
        if old is not None:
            self._record(40, struct.pack("<I", old))  # DELETEOBJECT
            self.free.append(old)
        self.selected[kind] = handle

    def pen(self, rgb, width=1, style=0):
        self._create("pen", 38, struct.pack("<IiiI", style, width, 0, _colorref(rgb)))

    def no_pen(self):
        self.pen((0, 0, 0), 1, 5)

    def fill(self, rgb):
        """Selects a pen and a brush of one colour: a shape with no visible outline
        that renderers skipping pen-less ellipses still draw."""
        self.pen(rgb)
        self.brush(rgb)

    def brush(self, rgb):
        self._create("brush", 39, struct.pack("<III", 0, _colorref(rgb), 0))

    def rect(self, left, top, right, bottom):
        self._record(43, struct.pack("<iiii", left, top, right, bottom))

    def ellipse(self, left, top, right, bottom):
        self._record(42, struct.pack("<iiii", left, top, right, bottom))

    def polygon(self, points):
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        payload = struct.pack("<iiiiI", min(xs), min(ys), max(xs), max(ys), len(points))
        payload += b"".join(struct.pack("<hh", x, y) for x, y in points)
        self._record(86, payload)  # POLYGON16

    def to_bytes(self):
        eof = struct.pack("<IIIII", 14, 20, 0, 16, 20)
        count = len(self.records) + 2
        size = 108 + sum(len(r) for r in self.records) + len(eof)
        # Frame in 0.01 mm at 96 dpi; the reference device is a 1024x768 screen
        # of 96 dpi, so one logical unit is one pixel.
        frame_w = round(self.width * 2540 / 96)
        frame_h = round(self.height * 2540 / 96)
        header = struct.pack("<II", 1, 108)
        header += struct.pack("<iiii", 0, 0, self.width - 1, self.height - 1)
        header += struct.pack("<iiii", 0, 0, frame_w - 1, frame_h - 1)
        header += struct.pack("<IIIIHHIIIiiii", 0x464D4520, 0x10000, size, count,
                              self.next_handle, 0, 0, 0, 0, 1024, 768, 271, 203)
        # The header's later fields (no pixel format, no OpenGL, device size in
        # micrometres): some readers insist on this full-length header.
        header += struct.pack("<IIIii", 0, 0, 0, 271000, 203000)
        assert len(header) == 108
        return header + b"".join(self.records) + eof
