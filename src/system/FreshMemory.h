// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Memory about to be written for the first time. Each fresh page costs a fault when it is first
// touched, which on virtual machines costs more than writing the page: a screen-sized buffer
// filled page by page takes about 10 ms. Asking the system for the pages at once, and for huge
// pages where it allows them, brings that down to a few milliseconds.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qw {

// Asks for the pages of [begin, begin + bytes), which nothing has touched yet, in one go: huge
// pages over the whole huge pages inside, and every page made writable now. A system that
// refuses either simply leaves the pages to be faulted in as they are touched.
void PrepareFreshMemory(void* begin, size_t bytes);

// `count` pixels of `fill` in memory prepared as above.
std::vector<uint32_t> FreshPixels(size_t count, uint32_t fill);

} // namespace qw
