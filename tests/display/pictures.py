# SPDX-License-Identifier: GPL-2.0-or-later
"""Content made for the display tests: large pictures that tell on the screen which one is
shown, and a category with more files than the list shows at once."""
import colorsys
import os
import shutil
import tempfile

import numpy as np
from PIL import Image



class BigPictures:
    """Twelve 4000x3000 JPEGs, each one plain colour of its own: slow to decode, cheap to store,
    and known on the screen by the colour inside the picture box. Made once per build folder
    (they take a few seconds) and shared by the cases."""

    SIZE = (4000, 3000)
    COUNT = 12

    def __init__(self, cache):
        self.count = self.COUNT
        self.colours = np.array([[round(255 * c) for c in colorsys.hsv_to_rgb(i / self.COUNT, 0.9,
                                                                            0.85)]
                                 for i in range(self.COUNT)])
        self.folder = os.path.join(cache, f"big-{self.SIZE[0]}x{self.SIZE[1]}-{self.COUNT}")
        if not os.path.isdir(self.folder):
            os.makedirs(cache, exist_ok=True)
            scratch = tempfile.mkdtemp(dir=cache)
            for i, colour in enumerate(self.colours):
                Image.new("RGB", self.SIZE, tuple(int(c) for c in colour)).save(
                    os.path.join(scratch, f"big{i:02d}.jpg"), quality=90)
            try:
                os.rename(scratch, self.folder)  # cases running side by side: the first wins
            except OSError:
                shutil.rmtree(scratch)

    def index(self, pixels):
        """Which picture some pixels inside the box show, or None when none of them."""
        mean = pixels.reshape(-1, 3).mean(axis=0)
        distance = np.abs(self.colours - mean).sum(axis=1)
        best = int(distance.argmin())
        return best if distance[best] < 30 else None


def write_long_category(folder, count):
    os.makedirs(folder)
    for i in range(count):
        with open(os.path.join(folder, f"line{i:02d}.txt"), "w") as f:
            f.write(f"file {i}\n")
