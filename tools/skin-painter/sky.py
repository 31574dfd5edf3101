# SPDX-License-Identifier: GPL-2.0-or-later
"""The night behind everything: sky, clouds, stars, the moon and the mountain ranges."""

import numpy as np

from raster import (Mask, blur, clamp01, color, fbm, grain, rng, smoothstep, tint,
                    vertical_gradient)
from layout import HEIGHT, WIDTH

MOON = (930.0, 84.0, 46.0)  # centre x, y and radius


def paint_sky(canvas):
    w, h = WIDTH, HEIGHT
    sky = vertical_gradient(w, h, [
        (0.0, color(8, 11, 19)),
        (0.35, color(17, 23, 35)),
        (0.62, color(33, 42, 56)),
        (0.8, color(38, 46, 58)),
        (1.0, color(22, 26, 33)),
    ])
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    mx, my, mr = MOON
    dist = np.sqrt((xs - mx) ** 2 + (ys - my) ** 2)
    # A wide cold haze around the moon lights the upper right of the sky.
    haze = np.exp(-dist / 260.0) * 0.22 + np.exp(-dist / 90.0) * 0.18
    sky += haze[..., None] * color(150, 170, 190)

    # Clouds: two layers of stretched fractal noise, thin streaks lit by the moon.
    n1 = fbm(w, h, 160, 5, 11)
    n1 = np.asarray(np.repeat(n1[::2, :], 2, axis=0)[:h], dtype=np.float32)
    n2 = fbm(w, h, 64, 4, 12)
    clouds = smoothstep(0.48, 0.78, n1 * 0.75 + n2 * 0.35) * smoothstep(560, 120, ys)
    cloud_lit = 0.35 + 0.65 * np.exp(-dist / 240.0)
    cloud_col = color(62, 72, 88)[None, None, :] * (0.55 + cloud_lit[..., None])
    a = (clouds * 0.55)[..., None]
    sky = sky * (1 - a) + cloud_col * a
    # Dark lower edges of the clouds give them some volume.
    under = clamp01(blur(clouds, 3) - np.roll(blur(clouds, 3), -5, axis=0))
    sky *= (1.0 - under * 0.35)[..., None]
    canvas.rgb[:] = sky + grain(w, h, 13)[..., None] * 0.012

    # Stars where the clouds are thin, fewer near the moon.
    r = rng(14)
    for _ in range(260):
        x, y = r.rand() * w, r.rand() * 430
        if clouds[int(y), int(x)] > 0.3 or dist[int(y), int(x)] < mr * 2.2:
            continue
        b = r.rand() ** 3
        size = 0.5 + b * 1.1
        m = Mask(int(x) - 3, int(y) - 3, 7, 7).ellipse(x, y, size, size).array()
        canvas.add(int(x) - 3, int(y) - 3, m, color(190, 205, 230) * (0.35 + b * 0.9))
        if b > 0.75:
            canvas.add(int(x) - 3, int(y) - 3, blur(m, 1.5) * 0.8, color(120, 140, 190))


def paint_moon(canvas):
    mx, my, mr = MOON
    pad = int(mr * 3)
    x0, y0 = int(mx) - pad, int(my) - pad
    size = pad * 2
    disc = Mask(x0, y0, size, size).ellipse(mx, my, mr, mr).array()
    ys, xs = np.mgrid[0:size, 0:size].astype(np.float32)
    dx, dy = (xs + x0 - mx) / mr, (ys + y0 - my) / mr
    rr = np.sqrt(dx * dx + dy * dy)
    # Maria and craters from noise, limb darkening toward the edge.
    maria = fbm(size, size, 28, 4, 21)
    craters = fbm(size, size, 7, 3, 22)
    body = 0.92 - smoothstep(0.5, 0.7, maria) * 0.28 - (craters - 0.5) * 0.16
    body *= 1.0 - 0.22 * clamp01(rr) ** 3
    body -= 0.12 * clamp01(dx * 0.6 + dy * 0.3 + 0.2)  # a shade on the lower right side
    moon = tint(body, color(120, 128, 130), color(246, 244, 226))
    halo = blur(disc, 10) * 0.55 + blur(disc, 26) * 0.35
    canvas.screen(x0, y0, halo, color(175, 190, 210))
    canvas.paint(x0, y0, disc, moon)


def ridge(width, base, amplitude, roughness, seed):
    """A mountain skyline by midpoint displacement: big peaks carrying ever smaller ones."""
    r = rng(seed)
    n = 1
    while n < width:
        n *= 2
    line = np.zeros(n + 1, dtype=np.float64)
    line[0], line[n] = r.rand(), r.rand()
    step, spread = n, 1.0
    while step > 1:
        half = step // 2
        for i in range(half, n, step):
            line[i] = (line[i - half] + line[i + half]) / 2 + (r.rand() - 0.5) * spread
        step, spread = half, spread * roughness
    line = line[:width]
    line = (line - line.min()) / max(float(line.max() - line.min()), 1e-6)
    return (base - line * amplitude).astype(np.float32)


def paint_mountains(canvas):
    w, h = WIDTH, HEIGHT
    ys = np.arange(h, dtype=np.float32)[:, None]
    ranges = [
        # base line, height, feature size, seed, colour at the top, colour at the foot
        (500.0, 150.0, 0.56, 31, color(46, 56, 70), color(34, 40, 50)),
        (560.0, 130.0, 0.58, 37, color(34, 42, 54), color(22, 27, 34)),
        (625.0, 100.0, 0.6, 41, color(22, 27, 35), color(13, 16, 21)),
    ]
    mx, my, _ = MOON
    for base, amp, rough, seed, top, foot in ranges:
        line = ridge(w, base, amp, rough, seed)
        cover = clamp01(ys - line[None, :] + 0.5)
        depth = clamp01((ys - line[None, :]) / 140.0)
        col = top[None, None, :] * (1 - depth[..., None]) + foot[None, None, :] * depth[..., None]
        # Rock texture and a rim of moonlight along the crest on the slopes facing the moon.
        tex = fbm(w, h, 18, 4, seed + 100) - 0.5
        col = col * (1.0 + tex[..., None] * 0.35)
        # A thin rim of moonlight along the crest, stronger toward the moon.
        near = np.exp(-np.abs(np.arange(w, dtype=np.float32) - mx) / 420.0)[None, :]
        crest = smoothstep(5.0, 0.0, ys - line[None, :]) * (0.25 + 0.75 * near)
        col += (blur(crest, 1.0) * cover)[..., None] * color(60, 72, 90) * 0.25
        canvas.paint(0, 0, cover, col)
        # Mist at the foot of every range.
        mist = np.exp(-np.abs(ys - (base + 20)) / 28.0) * (fbm(w, h, 90, 3, seed + 200) * 0.5)
        canvas.screen(0, 0, np.broadcast_to(mist, (h, w)).astype(np.float32) * 0.35,
                      color(70, 82, 98))


def paint_ground_mist(canvas):
    """Low mist drifting over the graves at both sides, brightest toward the moon."""
    w, h = WIDTH, HEIGHT
    ys = np.arange(h, dtype=np.float32)[:, None]
    band = np.exp(-((ys - 640.0) / 60.0) ** 2)
    wisps = smoothstep(0.42, 0.75, fbm(w, h, 70, 4, 51)) * band
    canvas.screen(0, 0, wisps * 0.22, color(120, 135, 160))
