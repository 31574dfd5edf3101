// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A magazine folder full of files that a reader's disk could hold but no tool of ours made:
// damaged, empty, mislabelled, unreadable and oddly named files and named pipes in every
// section, unreadable and self-linked category folders, a folder of
// tens of thousands of files, and the broken files of the public corpus when it is present.
#include "support/Files.h"

#include <map>
#include <string>
#include <vector>

namespace qw::testing {

// Expected-message values besides exact texts: some failure message; a failure message or none.
inline const std::string kAnyFailure = "*";
inline const std::string kMayFail = "?";

struct HostileOptions {
    // Files in the ASCII category "Many" (0 leaves the category out).
    int manyFiles = 50000;
    // The public corpus folder; its bad/ and questionable/ files go into "Corpus" categories.
    // Empty or missing: no corpus categories.
    std::string corpusDir;
};

// What was written, for the tests that browse it.
struct HostileMagazine {
    // Message expected when a file is opened, by section folder ("ASCII", "HIRES", "MUSIC")
    // and file name: the exact text, "" for none, kAnyFailure or kMayFail. A name absent from
    // the table (a corpus file) counts as kMayFail.
    std::map<std::string, std::map<std::string, std::string>> expected;
    // Files deleted after their folder was listed and before they are opened.
    std::vector<std::string> vanishing;
    // Parts that could not be made here, each with the reason (printed by the tests).
    std::vector<std::string> skipped;
    // How many corpus files were copied in (0 without the corpus).
    int corpusFiles = 0;
};

// Writes quartzwell.png and MAG/ with MUSIC, ASCII and HIRES categories into `dir`.
HostileMagazine WriteHostileMagazine(const TempDir& dir, const HostileOptions& options = {});

// Deletes the files listed in `vanishing` that lie in `folder` (a full path, no trailing "/").
void DeleteVanishingFiles(const HostileMagazine& magazine, const std::string& folder);

// True when `text` is one of the messages the program shows for a picture or page that cannot
// be opened, or the file list's index error, with the closing full stop where it belongs.
bool IsKnownFailureMessage(const std::string& text);

// A sample-like magazine: an INFO page, three music categories of small modules, ASCII pages
// of several heights and HIRES pictures in every format the loader takes.
void WriteSampleLikeMagazine(const TempDir& dir);

} // namespace qw::testing
