# SPDX-License-Identifier: GPL-2.0-or-later
"""A transparent layer painted apart from the background, so that the same strokes can be laid
over the scene and also cut out as a key-coloured decoration."""

import numpy as np

from raster import Canvas


class Layer:
    """Premultiplied colour and coverage over the whole screen."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rgb = np.zeros((height, width, 3), dtype=np.float32)
        self.alpha = np.zeros((height, width), dtype=np.float32)

    def _region(self, x, y, w, h):
        return Canvas.region(self, x, y, w, h)

    def paint(self, x, y, alpha, paint, opacity=1.0):
        """Lays paint through a mask, like Canvas.paint, and records the coverage."""
        h, w = alpha.shape
        r = self._region(x, y, w, h)
        if r is None:
            return
        dst, src = r
        a = alpha[src] * opacity
        p = paint if np.ndim(paint) == 1 else paint[src]
        self.rgb[dst] = self.rgb[dst] * (1.0 - a[..., None]) + p * a[..., None]
        self.alpha[dst] = self.alpha[dst] * (1.0 - a) + a

    def over(self, canvas, keep_out=None):
        """Composites the layer onto a canvas, except inside `keep_out` (x0, y0, x1, y1 inclusive)."""
        a = self.alpha.copy()
        c = self.rgb
        if keep_out is not None:
            x0, y0, x1, y1 = keep_out
            a[y0:y1 + 1, x0:x1 + 1] = 0.0
            c = c.copy()
            c[y0:y1 + 1, x0:x1 + 1] = 0.0
        canvas.rgb[:] = canvas.rgb * (1.0 - a[..., None]) + c

    def cut(self, x, y, w, h, key, threshold=0.5):
        """The layer's pixels in a rectangle as opaque colours where it is mostly covered, and
        `key` elsewhere: hard edges, so no pixel is a blend with the key colour."""
        a = self.alpha[y:y + h, x:x + w]
        c = self.rgb[y:y + h, x:x + w]
        solid = a >= threshold
        out = np.empty((h, w, 3), dtype=np.float32)
        out[:] = key
        out[solid] = c[solid] / a[solid][..., None]
        return out, solid
