// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FontFiles.h"

#include <map>

namespace qw {

std::vector<std::string> FontFileCandidates(const std::string& name) {
    // The system's Tahoma-metric face where it has one (fonts-wine); a bare name is a face the
    // portable program carries, which comes first.
    static const std::map<std::string, std::vector<std::string>> kCandidates = {
        {"Tahoma",
         {"tahoma.ttf", "/usr/share/wine/fonts/tahoma.ttf",
          "/usr/share/fonts/truetype/wine/tahoma.ttf"}},
        {"MS Sans Serif", {"tahoma.ttf", "/usr/share/wine/fonts/tahoma.ttf"}},
    };
    std::vector<std::string> paths;
    if (auto it = kCandidates.find(name); it != kCandidates.end())
        paths = it->second;
    paths.push_back("DejaVuSans.ttf");
    paths.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return paths;
}

std::string SystemFontFolder() {
    return "/usr/share/fonts/";
}

} // namespace qw
