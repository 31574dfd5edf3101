#pragma once
// Loading a picture file ahead of need, on a helper thread, so that its decode overlaps other
// start-up work. The load that later asks for the same file takes the result, unchanged.
#include "pictures/PictureLoader.h"

#include <optional>
#include <string>

namespace qw {

// Starts reading and decoding `path` on a helper thread and keeps the result for the next
// LoadPictureFile of exactly `path` for the same use. One prefetch at a time; a new one
// replaces the old.
void PrefetchPictureFile(const std::string& path, PictureUse use = PictureUse::Picture);

// The prefetched picture of `path`, when one was started, decoded without fault, and the file
// still is the one that was read (same file, size and change times); it is taken, so a second
// call finds nothing. Otherwise nothing, and the caller loads the file itself, which also gives
// any failure its usual message. Waits for a prefetch of `path` that is still running.
std::optional<LoadedPicture> TakePrefetchedPicture(const std::string& path,
                                                   PictureUse use = PictureUse::Picture);

// LoadPictureFile without looking at prefetched pictures.
LoadedPicture ReadPictureFile(const std::string& path, PictureUse use = PictureUse::Picture);

} // namespace qw
