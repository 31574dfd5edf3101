#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Paints every skin picture of Quartzwell and writes them to src/assets/.

    /usr/bin/python3 tools/skin-painter/paint_skin.py [output folder]

Needs Debian's python3-pil and python3-numpy and the fonts named in the modules. The output is
the same on every run; it is committed, so the build never runs this.
"""

import os
import sys

import numpy as np
from PIL import Image

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import about  # noqa: E402
import layout as L  # noqa: E402
import pieces  # noqa: E402
from raster import to_bytes  # noqa: E402
from scene import Scene  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "src", "assets"))


def near_magenta(pixels):
    """Pixels that are not the key colour but close enough to look like it."""
    p = pixels.astype(int)
    dist = np.abs(p[..., 0] - 255) + p[..., 1] + np.abs(p[..., 2] - 255)
    return (dist > 0) & (dist < 160)


def check_overlay(name, rect, background, lit):
    """The overlay must be the background patch but for its lit subject: nothing may change
    outside its rectangle, and something must change inside."""
    x, y, w, h = rect
    outside = np.ones(background.shape[:2], dtype=bool)
    outside[y:y + h, x:x + w] = False
    changed = np.any(background != lit, axis=-1)
    if np.any(changed & outside):
        ys, xs = np.nonzero(changed & outside)
        raise SystemExit(f"{name}: lighting leaks outside the overlay, e.g. at {xs[0]},{ys[0]}")
    ys, xs = np.nonzero(changed)
    if len(xs) == 0:
        raise SystemExit(f"{name}: nothing lit")
    return xs.min(), ys.min(), xs.max(), ys.max(), len(xs)


def check_decoration_fits(name, layer, rect):
    """What the layer paints over the viewing area must lie inside the decoration, or it would
    end in a hard edge where the decoration ends."""
    x, y, w, h = rect
    a = layer.alpha[L.VIEW_Y0:L.VIEW_Y1 + 1, L.VIEW_X0:L.VIEW_X1 + 1].copy()
    a[y - L.VIEW_Y0:y - L.VIEW_Y0 + h, x - L.VIEW_X0:x - L.VIEW_X0 + w] = 0.0
    if a.max() > 0.5 / 255.0:
        ys, xs = np.nonzero(a > 0.5 / 255.0)
        raise SystemExit(f"{name}: the layer spills over the viewing area at "
                         f"{xs[0] + L.VIEW_X0},{ys[0] + L.VIEW_Y0}")


# The desktop's hicolor sizes besides the program's own 32x32 icon.png.
ICON_SIZES = (48, 64, 128, 256)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUT
    os.makedirs(out, exist_ok=True)

    def save(name, pixels):
        os.makedirs(os.path.dirname(os.path.join(out, name)), exist_ok=True)
        Image.fromarray(pixels, "RGB").save(os.path.join(out, name), optimize=True)

    scene = Scene()
    background = to_bytes(scene.paint().rgb)
    save("background.png", background)
    for name, rect, subject in L.OVERLAYS:
        lit = to_bytes(scene.paint(subject).rgb)
        x0, y0, x1, y1, count = check_overlay(name, rect, background, lit)
        x, y, w, h = rect
        save(name, lit[y:y + h, x:x + w])
        print(f"{name:22s} {w}x{h} at {x},{y}: lit {x1 - x0 + 1}x{y1 - y0 + 1} at {x0},{y0} "
              f"({count} pixels)")

    grass, spikes = scene.layers()
    for name, layer, rect in (("decor_left.png", grass, L.DECOR_LEFT),
                              ("decor_right.png", spikes, L.DECOR_RIGHT)):
        check_decoration_fits(name, layer, rect)
        pixels, solid = pieces.cut_decoration(layer, rect)
        if np.any(near_magenta(pixels)):
            raise SystemExit(f"{name}: near-magenta pixels")
        save(name, pixels)
        print(f"{name:22s} {rect[2]}x{rect[3]}: {int(solid.sum())} drawn pixels")

    save("thumb.png", to_bytes(pieces.paint_thumb()))
    save("more_marker.png", to_bytes(pieces.paint_more_marker()))
    save("glyphs.png", pieces.paint_glyph_strip())
    save("about.png", to_bytes(about.paint_about()))
    save("icon.png", to_bytes(about.paint_icon()))
    # The desktop's icon sizes, kept out of the program (the build embeds only src/assets/*.png).
    for size in ICON_SIZES:
        save(f"icons/{size}/quartzwell.png", to_bytes(about.paint_icon(size)))
    print("written to", out)


if __name__ == "__main__":
    main()
