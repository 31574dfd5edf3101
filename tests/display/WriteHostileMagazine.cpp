// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the hostile magazine of the headless tests into a new folder, for the real-display
// tests' random input run.
//
//   qw_hostile_magazine FOLDER [MANY_FILES [CORPUS_DIR]]
//
// FOLDER must not exist yet and must lie on the file system of the temporary folder ($TMPDIR).
// MANY_FILES: how many files the ASCII category "Many" gets (default 50000).
#include "support/HostileMagazine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qw_hostile_magazine FOLDER [MANY_FILES [CORPUS_DIR]]\n");
        return 2;
    }
    qw::testing::HostileOptions options;
    if (argc > 2)
        options.manyFiles = std::atoi(argv[2]);
    if (argc > 3)
        options.corpusDir = argv[3];
    qw::testing::TempDir dir;
    qw::testing::HostileMagazine magazine = qw::testing::WriteHostileMagazine(dir, options);
    for (const std::string& reason : magazine.skipped)
        std::printf("left out: %s\n", reason.c_str());
    // The temporary folder removes itself; the magazine moves out of it first.
    std::error_code ec;
    std::filesystem::rename(dir.Path(), argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "cannot move the magazine to %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    return 0;
}
