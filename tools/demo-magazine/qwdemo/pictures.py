# SPDX-License-Identifier: GPL-2.0-or-later
"""Procedural pictures for the HIRES section, and the one icon writer we need."""

import struct

import numpy as np
from PIL import Image, ImageDraw, ImageFilter


def _vertical_gradient(width, height, stops):
    """An RGB float array blending the (position 0..1, colour) stops top to bottom."""
    y = np.linspace(0, 1, height)
    positions = [p for p, _ in stops]
    channels = [np.interp(y, positions, [c[i] for _, c in stops]) for i in range(3)]
    column = np.stack(channels, axis=1)
    return np.repeat(column[:, None, :], width, axis=1)


def _ridge(rng, width, roughness, octaves=7):
    """A 1-D fractal skyline in 0..1 from summed, seeded sine octaves."""
    x = np.linspace(0, 1, width)
    out = np.zeros(width)
    for o in range(octaves):
        freq = 2 ** o * 1.5
        out += np.sin(2 * np.pi * (freq * x + rng.random())) * roughness ** o
    return (out - out.min()) / (out.max() - out.min())


def _stars(rng, img, count, max_y):
    h, w = img.shape[:2]
    ys = (rng.random(count) ** 1.6 * max_y * h).astype(int)
    xs = rng.integers(0, w, count)
    brightness = rng.random(count) ** 3 * 200 + 55
    for x, y, b in zip(xs, ys, brightness):
        img[y, x] = np.maximum(img[y, x], b)
    return img


def moonlit_graveyard(width=1024, height=768, seed=1):
    """Stars, a haloed moon, hills, a bare tree, gravestones and a crow, in fog."""
    rng = np.random.default_rng(seed)
    scale = 2
    w, h = width * scale, height * scale
    sky = _vertical_gradient(w, h, [(0, (6, 8, 26)), (0.55, (28, 26, 66)),
                                    (0.75, (58, 44, 86)), (1, (20, 16, 30))])
    yy, xx = np.mgrid[0:h, 0:w]
    mx, my, mr = 0.72 * w, 0.24 * h, 0.065 * w
    dist = np.hypot(xx - mx, yy - my)
    halo = np.exp(-np.maximum(dist - mr, 0) / (0.12 * w))[..., None]
    sky = sky + halo * np.array([90, 90, 110])
    sky = _stars(rng, sky, 900, 0.6)
    img = Image.fromarray(np.clip(sky, 0, 255).astype(np.uint8))
    draw = ImageDraw.Draw(img)
    draw.ellipse([mx - mr, my - mr, mx + mr, my + mr], fill=(244, 238, 206))
    for _ in range(9):
        cx, cy = mx + rng.uniform(-0.6, 0.6) * mr, my + rng.uniform(-0.6, 0.6) * mr
        r = rng.uniform(0.06, 0.18) * mr
        draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(220, 214, 184))
    far = _ridge(rng, w, 0.55)
    draw.polygon([(0, h)] + [(x, h * (0.58 + 0.1 * far[x])) for x in range(0, w, 4)] +
                 [(w, h)], fill=(32, 26, 52))
    near = _ridge(rng, w, 0.4, 4)
    ground = [(x, h * (0.76 + 0.05 * near[x])) for x in range(0, w, 4)]
    draw.polygon([(0, h)] + ground + [(w, h)], fill=(12, 10, 20))
    _tree(draw, rng, 0.14 * w, h * 0.8, -90, 0.16 * h, 9, scale)
    for n in range(11):
        x = (0.3 + 0.62 * n / 10 + rng.uniform(-0.02, 0.02)) * w
        base = h * (0.8 + 0.1 * rng.random())
        _gravestone(draw, rng, x, base, (0.035 + 0.02 * rng.random()) * w * (0.6 + base / h))
    _crow(draw, 0.58 * w, h * 0.73, 0.03 * w)
    fog = Image.new("L", (w, h), 0)
    fd = ImageDraw.Draw(fog)
    for _ in range(14):
        cy = h * rng.uniform(0.74, 0.95)
        cx = w * rng.random()
        fd.ellipse([cx - 0.3 * w, cy - 0.02 * h, cx + 0.3 * w, cy + 0.02 * h], fill=70)
    fog = fog.filter(ImageFilter.GaussianBlur(30 * scale))
    img = Image.composite(Image.new("RGB", (w, h), (150, 150, 180)), img, fog)
    return img.resize((width, height), Image.LANCZOS)


def _tree(draw, rng, x, y, angle, length, depth, scale):
    if depth == 0 or length < 2:
        return
    end_x = x + length * np.cos(np.radians(angle))
    end_y = y + length * np.sin(np.radians(angle))
    draw.line([(x, y), (end_x, end_y)], fill=(8, 6, 14), width=max(1, int(depth * 1.4 * scale)))
    for turn in (-1, 1):
        _tree(draw, rng, end_x, end_y, angle + turn * rng.uniform(18, 38),
              length * rng.uniform(0.62, 0.78), depth - 1, scale)


def _gravestone(draw, rng, x, base, size):
    kind = rng.integers(3)
    dark, rim = (26, 24, 38), (88, 86, 112)
    if kind == 0:  # rounded headstone
        draw.rectangle([x - size / 2, base - size * 1.1, x + size / 2, base], fill=dark)
        draw.ellipse([x - size / 2, base - size * 1.6, x + size / 2, base - size * 0.6],
                     fill=dark)
        draw.arc([x - size / 2, base - size * 1.6, x + size / 2, base - size * 0.6],
                 -80, 0, fill=rim, width=3)
    elif kind == 1:  # cross
        t = size * 0.22
        draw.rectangle([x - t, base - size * 1.8, x + t, base], fill=dark)
        draw.rectangle([x - size * 0.55, base - size * 1.4, x + size * 0.55,
                        base - size * 1.4 + 2 * t], fill=dark)
        draw.line([(x + t, base - size * 1.8), (x + t, base)], fill=rim, width=2)
    else:  # leaning slab
        lean = rng.uniform(-0.25, 0.25) * size
        draw.polygon([(x - size / 2, base), (x + size / 2, base),
                      (x + size / 2 + lean, base - size * 1.3),
                      (x - size / 2 + lean, base - size * 1.3)], fill=dark)


def _crow(draw, x, y, s):
    body = [(x, y), (x + 0.9 * s, y - 0.3 * s), (x + 1.3 * s, y - 0.5 * s),
            (x + 1.6 * s, y - 0.45 * s), (x + 1.3 * s, y - 0.3 * s), (x + 1.1 * s, y + 0.2 * s),
            (x + 0.5 * s, y + 0.5 * s), (x - 0.6 * s, y + 0.6 * s)]
    draw.polygon(body, fill=(0, 0, 0))
    draw.line([(x + 0.5 * s, y + 0.5 * s), (x + 0.5 * s, y + 0.9 * s)], fill=(0, 0, 0), width=3)


def mountains(width=700, height=300, seed=2):
    """A dusk panorama: ridges that pale with distance under a setting sun."""
    rng = np.random.default_rng(seed)
    sky = _vertical_gradient(width, height, [(0, (40, 30, 80)), (0.45, (200, 90, 90)),
                                             (0.7, (250, 190, 110)), (1, (255, 220, 150))])
    yy, xx = np.mgrid[0:height, 0:width]
    sun = np.hypot(xx - 0.35 * width, yy - 0.38 * height)
    sky += np.exp(-sun / 40.0)[..., None] * np.array([60, 50, 20])
    sky[sun < 22] = (255, 240, 200)
    img = sky
    layers = [(0.45, (150, 90, 120)), (0.55, (110, 60, 100)), (0.66, (70, 40, 80)),
              (0.78, (40, 24, 50)), (0.9, (18, 10, 24))]
    for n, (level, colour) in enumerate(layers):
        ridge = _ridge(rng, width, 0.5 + 0.04 * n)
        top = (level - 0.25 * ridge + 0.1) * height
        mask = yy >= top[None, :]
        img[mask] = colour
    return Image.fromarray(np.clip(img, 0, 255).astype(np.uint8))


def aurora(width=1024, height=768, seed=3):
    """Green and violet curtains over a dark lake with their reflection."""
    rng = np.random.default_rng(seed)
    horizon = int(height * 0.66)
    sky = _vertical_gradient(width, horizon, [(0, (2, 4, 16)), (1, (10, 24, 40))])
    sky = _stars(rng, sky, 500, 1.0)
    x = np.arange(width)
    curtain = np.zeros((horizon, width))
    for k in range(4):
        centre = horizon * (0.25 + 0.12 * k) + 40 * np.sin(x / (90 + 30 * k) + rng.random() * 6)
        rays = 0.6 + 0.4 * np.sin(x / (7 + 2 * k) + rng.random() * 6) ** 2
        y = np.arange(horizon)[:, None]
        above = np.exp(-np.maximum(centre[None, :] - y, 0) / (60 + 20 * k))
        below = np.exp(-np.maximum(y - centre[None, :], 0) / 8)
        curtain += above * below * rays[None, :] * (0.7 - 0.15 * k)
    # Violet at the curtains' tops, green below.
    red = np.interp(np.arange(horizon), [0, horizon * 0.35], [170, 30])[:, None]
    colour = np.stack([red, np.full((horizon, 1), 230), np.full((horizon, 1), 150)], axis=2)
    sky = sky + curtain[..., None] * colour * 0.9
    ridge = _ridge(rng, width, 0.45)
    tops = (horizon - 20 - 60 * ridge).astype(int)
    for c in range(width):
        sky[tops[c]:, c] = (4, 6, 10)
    water = sky[::-1][: height - horizon] * 0.45
    ripple = (np.sin(np.arange(height - horizon) ** 1.3 / 3.0) * 0.15 + 0.85)[:, None, None]
    img = np.concatenate([sky, water * ripple], axis=0)
    return Image.fromarray(np.clip(img, 0, 255).astype(np.uint8))


def mandelbrot(width=2000, height=1500, iterations=96):
    """The whole set, smoothly coloured from deep blue through gold."""
    x = np.linspace(-2.35, 0.85, width)
    y = np.linspace(-1.2, 1.2, height)
    c = x[None, :] + 1j * y[:, None]
    z = np.zeros_like(c)
    escaped = np.full(c.shape, float(iterations))
    active = np.ones(c.shape, dtype=bool)
    for n in range(iterations):
        z[active] = z[active] ** 2 + c[active]
        out = active & (np.abs(z) > 4)
        escaped[out] = n + 1 - np.log2(np.log2(np.abs(z[out])))
        active &= ~out
    t = np.sqrt(np.clip(escaped / iterations, 0, 1))
    return _palette_image(t, inside=~np.isfinite(escaped) | (escaped >= iterations))


def julia(width=320, height=240, seed_c=-0.8 + 0.156j, iterations=120):
    x = np.linspace(-1.6, 1.6, width)
    y = np.linspace(-1.2, 1.2, height)
    z = x[None, :] + 1j * y[:, None]
    escaped = np.full(z.shape, float(iterations))
    active = np.ones(z.shape, dtype=bool)
    for n in range(iterations):
        z[active] = z[active] ** 2 + seed_c
        out = active & (np.abs(z) > 4)
        escaped[out] = n + 1 - np.log2(np.log2(np.abs(z[out])))
        active &= ~out
    return _palette_image(np.clip(escaped / 40, 0, 1), inside=escaped >= iterations)


def _palette_image(t, inside):
    stops = [(0, (0, 4, 30)), (0.3, (20, 60, 160)), (0.6, (240, 240, 255)),
             (0.8, (255, 180, 40)), (1, (120, 20, 0))]
    positions = [p for p, _ in stops]
    rgb = np.stack([np.interp(t, positions, [s[1][i] for s in stops]) for i in range(3)], -1)
    rgb[inside] = 0
    return Image.fromarray(rgb.astype(np.uint8))


def plasma(width=640, height=480):
    """A demo-style plasma in 256 palette entries (saved as an 8-bit bitmap)."""
    yy, xx = np.mgrid[0:height, 0:width].astype(float)
    v = (np.sin(xx / 37) + np.sin(yy / 23) + np.sin((xx + yy) / 41) +
         np.sin(np.hypot(xx - width / 2, yy - height / 2) / 19))
    index = ((v + 4) / 8 * 255).astype(np.uint8)
    img = Image.fromarray(index, "P")
    k = np.arange(256) / 256 * 2 * np.pi
    palette = np.stack([128 + 127 * np.sin(k * 2), 128 + 127 * np.sin(k * 2 + 2.1),
                        128 + 127 * np.sin(k * 3 + 4.2)], axis=1)
    img.putpalette(palette.astype(np.uint8).flatten().tolist())
    return img


def quartz_icon(size=64):
    """A violet crystal cluster on a transparent ground, as RGBA."""
    s = 4
    img = Image.new("RGBA", (size * s, size * s), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    u = size * s / 64
    crystals = [(32, 60, 9, 46, (170, 120, 230)), (20, 60, 6, 32, (140, 100, 210)),
                (45, 60, 7, 36, (190, 150, 240))]
    for cx, base, half, tall, colour in crystals:
        tip = base - tall
        left = [(cx - half, base), (cx - half, tip + half), (cx, tip), (cx, base)]
        right = [(cx, base), (cx, tip), (cx + half, tip + half), (cx + half, base)]
        light = tuple(min(255, c + 50) for c in colour)
        draw.polygon([(x * u, y * u) for x, y in left], fill=colour + (255,))
        draw.polygon([(x * u, y * u) for x, y in right], fill=light + (255,))
        draw.line([(cx * u, tip * u), (cx * u, base * u)], fill=(250, 240, 255, 255),
                  width=int(u))
    return img.resize((size, size), Image.LANCZOS)


def ico_bytes(rgba):
    """An icon file with one 32-bit BGRA image and its AND mask (no embedded PNG)."""
    w, h = rgba.size
    pixels = np.asarray(rgba, dtype=np.uint8)[::-1]  # rows bottom-up
    xor = pixels[..., [2, 1, 0, 3]].tobytes()
    transparent = (pixels[..., 3] == 0).astype(np.uint8)
    row_bytes = ((w + 31) // 32) * 4
    mask = np.packbits(transparent, axis=1)
    mask = np.pad(mask, ((0, 0), (0, row_bytes - mask.shape[1]))).tobytes()
    info = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, len(xor) + len(mask),
                       0, 0, 0, 0)
    image = info + xor + mask
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(image), 22)
    return struct.pack("<HHH", 0, 1, 1) + entry + image
