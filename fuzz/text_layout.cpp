// SPDX-License-Identifier: GPL-2.0-or-later
// A line of text from untrusted bytes (a file name, a track title): invalid UTF-8, runs of marks,
// bidi controls, scripts mixed at every character. It is measured and drawn; the width must be
// the same on every measure and the drawing must stay inside the rectangle it is given.
#include "toolkit/Font.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) // longer than any name or title the labels show
        return 0;
    static qw::Framebuffer screen;
    static const auto font = qw::FontRenderer::For("Tahoma", -11);
    constexpr uint32_t kGround = 0xFF303030u;
    std::fill(screen.pixels.begin(), screen.pixels.end(), kGround);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int width = font->TextWidth(text);
    if (width < 0)
        std::abort();
    const qw::Rect bounds = qw::Rect::FromSize(300, 300, 115, 13);
    qw::PaintTarget target{screen, {0, 0, screen.width, screen.height}};
    font->DrawLine(target, text, {300, 300}, bounds, qw::RGB(194, 194, 194));
    for (int y = 280; y < 330; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (screen.At(x, y) != kGround && !bounds.Contains({x, y}))
                std::abort();
    if (font->TextWidth(text) != width)
        std::abort();
    return 0;
}
