// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard: picture stepping while the picture box is shown, then the page viewer's
// accelerating arrow-key scroll (Timer1) and its page keys.
#include "app/Form1.h"
#include "navigation/ListItems.h"
#include "state/MagazineState.h"
#include "viewers/PageMoves.h"

namespace qw {

namespace {

constexpr int kPageKeyPixels = 210;
constexpr int32_t kScrollTowardsEnd = 1;
constexpr int32_t kScrollTowardsTop = 2;

} // namespace

void TForm1::FormKeyDown(TObject*, uint16_t& key, TShiftState) {
    MagazineState& m = Magazine;

    if (Image8->Visible()) {
        const int32_t fileCount = int32_t(FileListBox1.Items().size());
        if (key == VK_UP) {
            m.SelectedFile = m.SelectedFile - 1;
            if (m.SelectedFile < 0)
                m.SelectedFile = fileCount - 1;
        }
        if (key == VK_DOWN) {
            m.SelectedFile = m.SelectedFile + 1;
            if (m.SelectedFile > fileCount - 1)
                m.SelectedFile = 0;
        }
        // Every key reloads, so a file changed on disk shows as it is now. A selection left
        // outside the list (a category opened or emptied behind the box) fails like any other
        // load does.
        const std::string path =
            DirectoryListBox2.Directory() + "/" + ListItem(FileListBox1.Items(), m.SelectedFile);
        PictureStep = key == VK_DOWN ? 1 : key == VK_UP ? -1 : 0;
        ShowPicture(path);
        HighlightSelectedLine();
    }

    if (Panel2->Visible()) {
        // Auto-repeat presses find Timer1 running and keep the speed reached.
        if (key == VK_UP) {
            if (!Timer1.Enabled())
                m.ScrollStep = 0;
            m.ScrollDirection = kScrollTowardsTop;
            Timer1.SetEnabled(true);
        }
        if (key == VK_DOWN) {
            if (!Timer1.Enabled())
                m.ScrollStep = 0;
            m.ScrollDirection = kScrollTowardsEnd;
            Timer1.SetEnabled(true);
        }
    }

    if (Panel2->Visible()) {
        if (key == VK_PRIOR) {
            if (Image19->Visible())
                viewers::MovePageTowardsTop(*this, kPageKeyPixels);
            PageThumbFromTop();
        }
        if (key == VK_NEXT) {
            if (Image19->Visible())
                viewers::MovePageTowardsEnd(*this, kPageKeyPixels);
            PageThumbFromTop();
        }
    }
}

void TForm1::FormKeyUp(TObject*, uint16_t&, TShiftState) {
    Timer1.SetEnabled(false);
}

// Runs on whatever section is open: a scroll under way goes on behind a hidden page until a
// key is released.
void TForm1::Timer1Timer(TObject*) {
    MagazineState& m = Magazine;
    m.ScrollStep = m.ScrollStep + 1;
    if (m.ScrollDirection == kScrollTowardsEnd && Image19->Visible())
        viewers::MovePageTowardsEnd(*this, m.ScrollStep);
    if (m.ScrollDirection == kScrollTowardsTop && Image19->Visible())
        viewers::MovePageTowardsTop(*this, m.ScrollStep);
    PageThumbFromTop();
}

} // namespace qw
