// SPDX-License-Identifier: GPL-2.0-or-later
// Build-time helper: decodes one built-in PNG with the program's own decoder and writes its
// pixels as they lie in memory, so that start-up copies the skin instead of inflating it.
//   qw_asset_pack IN.png OUT.raw
// The output's layout is in DecodedFormat.h.
#include "assets/DecodedFormat.h"
#include "pictures/PictureLoader.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qw_asset_pack IN.png OUT.raw\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        qw::Raster raster = qw::DecodePicture(bytes, qw::PictureFormat::Png).raster;
        const uint32_t header[qw::assets::kDecodedHeaderWords] = {
            qw::assets::kDecodedMagic, uint32_t(raster.width), uint32_t(raster.height),
            raster.hasAlpha ? qw::assets::kDecodedHasAlpha : 0u};
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(reinterpret_cast<const char*>(raster.pixels.data()),
                  std::streamsize(raster.pixels.size() * sizeof(uint32_t)));
        if (!out) {
            std::fprintf(stderr, "qw_asset_pack: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qw_asset_pack: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
