# SPDX-License-Identifier: GPL-2.0-or-later
"""Pixel tools the painter is built from: float canvases, antialiased masks, noise, blur, light.

Everything works on numpy float32 arrays in 0..1. Randomness always comes from a seeded
generator so that every run paints the same pixels.
"""

import numpy as np
from PIL import Image, ImageDraw, ImageFont

SUPERSAMPLE = 4


def rng(seed):
    """A generator of its own for every element, so adding one element never moves another."""
    return np.random.RandomState(seed & 0x7FFFFFFF)


def color(*rgb):
    """An RGB triple from 0..255 integers to 0..1 floats."""
    return np.array(rgb, dtype=np.float32) / 255.0


def clamp01(a):
    return np.clip(a, 0.0, 1.0)


def smoothstep(e0, e1, x):
    t = clamp01((np.asarray(x, dtype=np.float32) - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


class Canvas:
    """An RGB picture being painted, with compositing limited to the touched rectangle."""

    def __init__(self, width, height, fill=(0, 0, 0)):
        self.width = width
        self.height = height
        self.rgb = np.empty((height, width, 3), dtype=np.float32)
        self.rgb[:] = color(*fill)

    def copy(self):
        c = Canvas(self.width, self.height)
        c.rgb = self.rgb.copy()
        return c

    def region(self, x, y, w, h):
        """The clipped slices of a rectangle and the matching slices inside it."""
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.width), min(y + h, self.height)
        if x1 <= x0 or y1 <= y0:
            return None
        return (slice(y0, y1), slice(x0, x1)), (slice(y0 - y, y1 - y), slice(x0 - x, x1 - x))

    def paint(self, x, y, alpha, paint, opacity=1.0):
        """Lays `paint` (a colour, or an array of the mask's size) through `alpha` placed at x,y."""
        h, w = alpha.shape
        r = self.region(x, y, w, h)
        if r is None:
            return
        dst, src = r
        a = (alpha[src] * opacity)[..., None]
        p = paint if np.ndim(paint) == 1 else paint[src]
        self.rgb[dst] = self.rgb[dst] * (1.0 - a) + p * a

    def add(self, x, y, light, tint):
        """Adds light (a glow) of colour `tint` with strength `light` placed at x,y."""
        h, w = light.shape
        r = self.region(x, y, w, h)
        if r is None:
            return
        dst, src = r
        self.rgb[dst] = self.rgb[dst] + light[src][..., None] * tint

    def screen(self, x, y, light, tint):
        """Brightens like a projected light: never overshoots white."""
        h, w = light.shape
        r = self.region(x, y, w, h)
        if r is None:
            return
        dst, src = r
        l = clamp01(light[src][..., None] * tint)
        # Written so that no light leaves a pixel exactly as it was.
        c = self.rgb[dst]
        self.rgb[dst] = c + l * (1.0 - clamp01(c))

    def multiply(self, x, y, factor):
        h, w = factor.shape
        r = self.region(x, y, w, h)
        if r is None:
            return
        dst, src = r
        self.rgb[dst] = self.rgb[dst] * factor[src][..., None]

    def fill_rect(self, x, y, w, h, rgb):
        r = self.region(x, y, w, h)
        if r is not None:
            self.rgb[r[0]] = rgb


def to_bytes(rgb):
    """Rounds to 8-bit: the one place where floats become the pixels that are stored."""
    return np.clip(np.floor(rgb * 255.0 + 0.5), 0, 255).astype(np.uint8)


class Mask:
    """An antialiased coverage mask of a w x h box at x,y, drawn supersampled in box coordinates
    given in canvas pixels (floats allowed)."""

    def __init__(self, x, y, w, h, ss=SUPERSAMPLE):
        self.x, self.y, self.w, self.h, self.ss = x, y, w, h, ss
        self.image = Image.new("L", (w * ss, h * ss), 0)
        self.draw = ImageDraw.Draw(self.image)

    def _pts(self, points):
        s = self.ss
        return [((px - self.x) * s, (py - self.y) * s) for px, py in points]

    def polygon(self, points, value=255):
        self.draw.polygon(self._pts(points), fill=value)
        return self

    def ellipse(self, cx, cy, rx, ry, value=255):
        s = self.ss
        x0, y0 = (cx - rx - self.x) * s, (cy - ry - self.y) * s
        x1, y1 = (cx + rx - self.x) * s, (cy + ry - self.y) * s
        self.draw.ellipse([x0, y0, x1, y1], fill=value)
        return self

    def rect(self, x0, y0, x1, y1, value=255):
        s = self.ss
        self.draw.rectangle(
            [(x0 - self.x) * s, (y0 - self.y) * s, (x1 - self.x) * s - 1, (y1 - self.y) * s - 1],
            fill=value)
        return self

    def line(self, points, width, value=255):
        pts = self._pts(points)
        wpx = max(1, int(round(width * self.ss)))
        self.draw.line(pts, fill=value, width=wpx, joint="curve")
        r = wpx / 2.0
        for px, py in (pts[0], pts[-1]):
            self.draw.ellipse([px - r, py - r, px + r, py + r], fill=value)
        return self

    def stroke(self, points, widths, value=255):
        """A tapering stroke along a polyline: one quad per segment and round joints."""
        pts = self._pts(points)
        s = self.ss
        for i in range(len(pts) - 1):
            (ax, ay), (bx, by) = pts[i], pts[i + 1]
            wa, wb = widths[i] * s / 2.0, widths[i + 1] * s / 2.0
            dx, dy = bx - ax, by - ay
            n = max((dx * dx + dy * dy) ** 0.5, 1e-6)
            nx, ny = -dy / n, dx / n
            self.draw.polygon([(ax + nx * wa, ay + ny * wa), (bx + nx * wb, by + ny * wb),
                               (bx - nx * wb, by - ny * wb), (ax - nx * wa, ay - ny * wa)],
                              fill=value)
            self.draw.ellipse([bx - wb, by - wb, bx + wb, by + wb], fill=value)
        w0 = widths[0] * s / 2.0
        self.draw.ellipse([pts[0][0] - w0, pts[0][1] - w0, pts[0][0] + w0, pts[0][1] + w0],
                          fill=value)
        return self

    def text(self, px, py, string, font_path, size, value=255, anchor="la"):
        font = ImageFont.truetype(font_path, int(round(size * self.ss)))
        self.draw.text(((px - self.x) * self.ss, (py - self.y) * self.ss), string, font=font,
                       fill=value, anchor=anchor)
        return self

    def array(self):
        img = self.image.reduce(self.ss) if self.ss > 1 else self.image
        return np.asarray(img, dtype=np.float32) / 255.0


def box_blur_axis(a, r, axis):
    if r <= 0:
        return a
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    p = np.pad(a, pad, mode="edge")
    c = np.cumsum(p, axis=axis, dtype=np.float64)
    n = a.shape[axis]
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * r + 1)).astype(np.float32)


def blur(a, radius):
    """Near-Gaussian blur: three box passes along each axis, edges extended."""
    if radius <= 0:
        return a.astype(np.float32)
    r = max(1, int(round(radius / 1.7)))
    out = a.astype(np.float32)
    for _ in range(3):
        out = box_blur_axis(out, r, 0)
        out = box_blur_axis(out, r, 1)
    return out


def value_noise(w, h, cell, seed):
    """Smooth noise in 0..1: random values on a grid of `cell` pixels, bicubically filled."""
    gw, gh = int(np.ceil(w / cell)) + 3, int(np.ceil(h / cell)) + 3
    grid = rng(seed).rand(gh, gw).astype(np.float32)
    img = Image.fromarray(grid, "F").resize((gw * cell, gh * cell), Image.BICUBIC)
    a = np.asarray(img, dtype=np.float32)[cell:cell + h, cell:cell + w]
    return a


def fbm(w, h, cell, octaves, seed, gain=0.5):
    """Fractal noise around 0.5: octaves of value noise, each half the size and `gain` as loud."""
    total = np.zeros((h, w), dtype=np.float32)
    amp, norm = 1.0, 0.0
    for i in range(octaves):
        c = max(1, int(cell / (2 ** i)))
        total += amp * value_noise(w, h, c, seed * 31 + i * 7919)
        norm += amp
        amp *= gain
    return total / norm


def grain(w, h, seed):
    """Fine per-pixel grain around 0, for the rough look of stone and paint."""
    return (rng(seed).rand(h, w).astype(np.float32) - 0.5)


def relief(height, light=(0.6, -0.8), strength=1.0):
    """Light on a height field: positive where a slope faces the light (default: upper right)."""
    gy, gx = np.gradient(height.astype(np.float32))
    lx, ly = light
    return -(gx * lx + gy * ly) * strength


def bevel(alpha, radius, light=(0.6, -0.8), strength=4.0):
    """Rounded-edge shading of a flat mask: the blurred mask as a height field, lit."""
    h = blur(alpha, radius)
    return relief(h, light, strength * radius) * alpha


def dilate(alpha, r):
    """Grows a mask by r pixels (square neighbourhood)."""
    out = alpha.copy()
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            out = np.maximum(out, shift(alpha, dx, dy))
    return out


def shift(a, dx, dy):
    """Moves an array by whole pixels, filling with zeros."""
    out = np.zeros_like(a)
    h, w = a.shape[:2]
    xs0, xs1 = max(0, -dx), min(w, w - dx)
    ys0, ys1 = max(0, -dy), min(h, h - dy)
    if xs1 > xs0 and ys1 > ys0:
        out[ys0 + dy:ys1 + dy, xs0 + dx:xs1 + dx] = a[ys0:ys1, xs0:xs1]
    return out


def vertical_gradient(w, h, stops):
    """An h x w x 3 gradient through (position 0..1, colour) stops, top to bottom."""
    t = np.linspace(0.0, 1.0, h, dtype=np.float32)
    out = np.zeros((h, 3), dtype=np.float32)
    for c in range(3):
        out[:, c] = np.interp(t, [s[0] for s in stops], [s[1][c] for s in stops])
    return np.repeat(out[:, None, :], w, axis=1)


def tint(values, dark, light):
    """Maps a 0..1 field onto a colour ramp from `dark` to `light`."""
    v = clamp01(values)[..., None]
    return dark + (light - dark) * v


def bezier(points, steps):
    """Points along a Bezier curve of any degree."""
    pts = np.array(points, dtype=np.float64)
    out = []
    for i in range(steps + 1):
        t = i / steps
        p = pts.copy()
        while len(p) > 1:
            p = p[:-1] * (1 - t) + p[1:] * t
        out.append((float(p[0][0]), float(p[0][1])))
    return out
