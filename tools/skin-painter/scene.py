# SPDX-License-Identifier: GPL-2.0-or-later
"""The whole background, painted layer by layer from the sky forward. The same function paints
the highlight overlays: called with the name of one lit subject it repaints the scene with only
that subject lit, and the overlay is the patch cut from that."""

import layout as L
import foreground
import frame
import player
import reaper
import sky
import spots
import title
import tree
from layer import Layer
from raster import Canvas, color


class Scene:
    """Paints the background; the parts that never light are painted once and reused."""

    def __init__(self):
        self._base = None
        self._grass = None
        self._spikes = None

    def layers(self):
        """The grass and the spikes, shared with the decorations."""
        if self._grass is None:
            self._grass = Layer(L.WIDTH, L.HEIGHT)
            foreground.paint_grass_layer(self._grass)
            self._spikes = Layer(L.WIDTH, L.HEIGHT)
            foreground.paint_spike_layer(self._spikes)
        return self._grass, self._spikes

    def base(self):
        """Everything behind the first subject that can light: sky to the stone console."""
        if self._base is None:
            c = Canvas(L.WIDTH, L.HEIGHT)
            sky.paint_sky(c)
            sky.paint_moon(c)
            sky.paint_mountains(c)
            reaper.paint_headstones(c)
            tree.paint_tree(c)
            tree.paint_dove(c)
            reaper.paint_reaper(c)
            reaper.paint_fence(c)
            sky.paint_ground_mist(c)
            title.paint_title(c)
            frame.paint_console(c)
            title.paint_pedestal(c)
            title.paint_ivy(c)
            frame.paint_recesses(c)
            player.paint_bar(c)
            self._base = c
        return self._base

    def paint(self, lit=None):
        """The background with the subject named `lit` (or none) lit."""
        c = self.base().copy()
        frame.paint_menu_bar(c, lit)
        player.paint_buttons(c, lit)
        spots.paint_grave_marker(c, lit == "about")
        grass, spikes = self.layers()
        keep_out = (L.VIEW_X0, L.VIEW_Y0, L.VIEW_X1, L.VIEW_Y1)
        grass.over(c, keep_out)
        # The title slot darkens whatever grows in front of it, so the title stays readable.
        player.paint_title_channel(c)
        spots.paint_bird(c, lit == "exit")
        foreground.paint_brambles(c, 731, (0, 712, 470, 56), 26)
        foreground.paint_brambles(c, 732, (664, 728, 360, 40), 18)
        foreground.paint_brambles(c, 733, (470, 748, 194, 20), 8)
        spikes.over(c, keep_out)
        # The viewing area is black, whatever was painted near it.
        c.fill_rect(L.VIEW_X0, L.VIEW_Y0, L.VIEW_X1 - L.VIEW_X0 + 1, L.VIEW_Y1 - L.VIEW_Y0 + 1,
                    color(0, 0, 0))
        fx0, fy0, fx1, fy1 = L.LIST_FIELD
        c.fill_rect(fx0, fy0, fx1 - fx0 + 1, fy1 - fy0 + 1, color(*L.LIST_FIELD_RGB))
        return c
