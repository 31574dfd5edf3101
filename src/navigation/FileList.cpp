// SPDX-License-Identifier: GPL-2.0-or-later
// The file list: twelve names of the open category in Label2, the red highlight of the chosen
// line, and a press on a name, which plays, pages or shows the file by section.
#include "app/Form1.h"
#include "navigation/ListItems.h"
#include "skin/FileListLayout.h"
#include "skin/PageThumbLayout.h"
#include "state/MagazineState.h"

#include <cstdlib>

namespace qw {

void TForm1::RefreshFileList() {
    MagazineState& m = Magazine;
    if (m.RenderedListTop == m.ListTop)
        return;
    const std::vector<std::string>& files = FileListBox1.Items();
    const int n = int(files.size());
    Label2->SetCaption("");
    Label2->SetAutoSize(true);
    Image20->Hide();
    int last = m.ListTop + kListLines - 1;
    if (last > n - 1)
        last = n - 1;
    if (n > kListLines)
        Image20->Show();
    // Built whole and set once: one measurement instead of one per line.
    std::string caption;
    for (int i = m.ListTop; i <= last; ++i) {
        caption += CaptionLine(ListItem(files, i));
        if (i != last && i < n - 1)
            caption += "\r\n";
    }
    Label2->SetCaption(caption);
    if (Label2->Width() > kListMaxWidth) {
        Label2->SetAutoSize(false);
        Label2->SetWidth(kListMaxWidth);
    }
    if (m.SelectedFile >= 0)
        HighlightSelectedLine();
    Label2->Show();
    m.RenderedListTop = m.ListTop;
}

void TForm1::HighlightSelectedLine() {
    MagazineState& m = Magazine;
    if (m.SelectedFile == NoFileSinceSection)
        return;
    // Wipes an earlier highlight: the recolouring lives only on the screen.
    Label2->Repaint();
    const int p = ListLinePitch(*Label2);
    const int d = m.SelectedFile - m.ListTop;
    if (d >= 14)
        return;
    TCanvas& canvas = Label2->Canvas();
    const int width = Label2->Width();
    // p + 1 rows: the line and the first row of the next one.
    for (int y = p * d; y <= p * d + p; ++y)
        for (int x = 0; x <= width; ++x) {
            TColor c = canvas.Pixel(x, y);
            if (c == CLR_INVALID)
                continue;
            if (GetRValue(c) >= 100 && GetGValue(c) >= 100 && GetBValue(c) >= 100)
                canvas.SetPixel(x, y, clRed);
        }
}

void TForm1::Label2MouseDown(TObject*, TMouseButton, TShiftState, int, int y) {
    MagazineState& m = Magazine;
    const int h = Label2->Font().Height;
    const int p = ListLinePitch(*Label2);
    const int lines = std::abs(Label2->Height() / h);
    for (int i = 0; i <= lines; ++i) {
        if (y < p * i || y > p * i + p - 1)
            continue;
        const int f = m.ListTop + i;
        // The name is read only where each section needs it, so that a line past the end of
        // the list fails at the same step as the list's own index error.
        auto path = [&] {
            return DirectoryListBox2.Directory() + "/" + ListItem(FileListBox1.Items(), f);
        };
        switch (m.CurrentSection) {
        case SectionMusic:
            for (int j = 0; j < m.MusicCount; ++j)
                if (m.MusicItems[size_t(j)].Path == path())
                    m.CurrentTrack = j;
            PlayTrack(m.CurrentTrack);
            break;
        case SectionAscii:
            Image23->Hide();
            // The last three characters, in any letter case; no dot needed.
            if (EndsWithCaseBlind(ListItem(FileListBox1.Items(), f), "png")) {
                Image21->SetTop(kPageThumbAtTop);
                ShowPage(path());
            }
            break;
        case SectionHires:
            Image23->Hide();
            ShowPicture(path());
            break;
        default:
            break;
        }
        m.SelectedFile = f;
        HighlightSelectedLine();
    }
}

} // namespace qw
