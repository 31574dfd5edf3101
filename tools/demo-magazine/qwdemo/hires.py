# SPDX-License-Identifier: GPL-2.0-or-later
"""The HIRES section: every picture format the magazine reads, in sizes above and
below its 640x473 picture box, and one file that cannot be read."""

import io

from . import pictures
from .metafiles import EmfWriter, WmfWriter
from .vectorart import castle, night_lake


def _encoded(image, fmt, **options):
    out = io.BytesIO()
    image.save(out, fmt, **options)
    return out.getvalue()


def _broken_jpeg():
    """A JPEG start-of-image and a few header bytes, then the file simply stops."""
    good = _encoded(pictures.julia(64, 48), "JPEG", quality=80)
    return good[:150] + bytes((i * 37 + 11) % 256 for i in range(90))


def files():
    """Returns {category: {file name: bytes}}."""
    wmf = WmfWriter(600, 400)
    castle(wmf)
    emf = EmfWriter(800, 600)
    night_lake(emf)
    return {
        "Fractals": {
            "mandelbrot.jpg": _encoded(pictures.mandelbrot(), "JPEG", quality=86,
                                       progressive=True, optimize=True),
            "julia.png": _encoded(pictures.julia(), "PNG", optimize=True),
            "plasma.bmp": _encoded(pictures.plasma(), "BMP"),
            "broken.jpg": _broken_jpeg(),
        },
        "landscapes": {
            "graveyard.jpg": _encoded(pictures.moonlit_graveyard(), "JPEG", quality=90),
            "Aurora.png": _encoded(pictures.aurora(), "PNG", optimize=True),
            "dusk.bmp": _encoded(pictures.mountains(), "BMP"),
            "castle.wmf": wmf.to_bytes(),
            "nightlake.emf": emf.to_bytes(),
            "quartz.ico": pictures.ico_bytes(pictures.quartz_icon(64)),
        },
    }
