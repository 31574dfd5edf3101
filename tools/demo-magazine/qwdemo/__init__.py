"""Writers of the Quartzwell sample magazine: music, pages and pictures made from code."""
