# SPDX-License-Identifier: GPL-2.0-or-later
"""Writers of the Quartzwell sample magazine: music, pages and pictures made from code."""
