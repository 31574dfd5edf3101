// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Everything the magazine remembers from one event to the next: one record of program-wide
// variables, read and written directly by the main window's handlers.
#include <cstdint>
#include <string>
#include <vector>

namespace qw {

class TForm1;
class TForm2;

// Section codes: the values of CurrentSection.
constexpr int32_t SectionNone = 0;
constexpr int32_t SectionMusic = 1;
constexpr int32_t SectionAscii = 2;
constexpr int32_t SectionHires = 3;
constexpr int32_t SectionInfo = 4;

// SelectedFile values that mean "nothing highlighted".
constexpr int32_t NoFileSinceSection = 666;
constexpr int32_t NoFileSinceCategory = -1;

// One playlist entry.
struct TMusicItem {
    std::string Category; // the category folder's name, as listed
    std::string Path;     // the category folder, "/", the file name
    friend bool operator==(const TMusicItem&, const TMusicItem&) = default;
};

struct MagazineState {
    TForm1* Form1 = nullptr;
    TForm2* Form2 = nullptr;
    int32_t SavedScreenWidth = 0;
    int32_t SavedScreenHeight = 0;
    int32_t SavedRefreshRate = 0;
    int32_t CurrentSection = SectionNone;
    int32_t ListTop = 0;
    int32_t RenderedListTop = 0;
    int32_t SelectedFile = 0;
    uint32_t MusicHandle = 0;
    uint32_t StreamHandle = 0;
    bool IsStream = false;
    std::vector<TMusicItem> MusicItems;
    int32_t MusicCount = 0;
    int32_t CurrentTrack = 0;
    bool AutoAdvance = false;
    uint32_t TrackLengthMs = 0;
    uint32_t TrackStartTick = 0;
    bool Paused = false;
    bool RepeatTrack = false;
    int32_t ScrollDirection = 0;
    int32_t ScrollStep = 0;
    bool PageThumbDragging = false;
    int32_t PageThumbGrabY = 0;
    bool ListThumbDragging = false;
    int32_t ListThumbGrabY = 0;

    // The one compound change: the playlist and its count grow together.
    void AppendMusicItem(TMusicItem item) {
        MusicItems.push_back(std::move(item));
        MusicCount = int32_t(MusicItems.size());
    }
};

// The record for the whole run; program entry starts it afresh.
extern MagazineState Magazine;

} // namespace qw
