// SPDX-License-Identifier: GPL-2.0-or-later
// The section menu: the three menu words open a section, whose categories are drawn as rows of
// 16x16 glyph cells into Image23; a press on a row opens that category in the file list.
#include "app/Form1.h"
#include "app/Program.h"
#include "navigation/ListItems.h"
#include "skin/FileListLayout.h"
#include "skin/HitSpots.h"
#include "skin/PageThumbLayout.h"
#include "state/MagazineState.h"
#include "toolkit/Font.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace qw {

namespace {

constexpr int kCell = 16;     // glyph cells are 16x16
constexpr int kRowPitch = 32; // a row of cells, then 16 black rows
// The viewing area right and below of the menu's corner at 192, 192: columns to 851, rows to 697.
constexpr int kMaxMenuWidth = 660;
constexpr int kViewingAreaHeight = 506;

// The name's code points; an ill-formed byte counts as one character of its own.
std::vector<char32_t> Characters(std::string_view name) {
    std::vector<char32_t> chars;
    for (size_t pos = 0; pos < name.size();)
        chars.push_back(NextCodePoint(name, pos));
    return chars;
}

// Upper-cases a to z only; every other character stays as it is.
char32_t UpperLetter(char32_t c) {
    return c >= U'a' && c <= U'z' ? c - (U'a' - U'A') : c;
}

// The strip's left edge for character c: A is at 0. Characters outside A to Z land outside the
// strip and copy nothing, so their cells stay black. Code points end at U+10FFFF, so this fits.
int GlyphLeft(char32_t c) {
    return (int(c) - 65) * kCell;
}

} // namespace

int TForm1::CategoryMenuHeight(int width, int count) const {
    const int full = kRowPitch * count;
    // What lies below the viewing area and must keep its presses and stay in sight: the exit
    // spot, the title line, the player buttons and the repeat spot.
    const Rect controls[] = {HitRect(*Image9, 1),  HitRect(*Label3, 0),  HitRect(*Image10, 1),
                             HitRect(*Image11, 1), HitRect(*Image12, 1), HitRect(*Image13, 1),
                             HitRect(*Image14, 1), HitRect(*Image15, 1)};
    auto fits = [&](int height) {
        if (height <= kViewingAreaHeight)
            return true;
        const Rect menu = Rect::FromSize(Image23->Left(), Image23->Top(), width, height);
        if (menu.bottom > kScreenHeight)
            return false;
        return std::none_of(std::begin(controls), std::end(controls),
                            [&](const Rect& c) { return !menu.Intersect(c).Empty(); });
    };
    if (fits(full))
        return full;
    // Rows go on below the viewing area while they stay on the screen and clear of those
    // controls; the last row needs only its glyph rows and the black row under them.
    int rows = count;
    while (rows > 0 && !fits(kRowPitch * (rows - 1) + kCell + 1))
        --rows;
    return std::max(rows > 0 ? kRowPitch * (rows - 1) + kCell + 1 : 0,
                    std::min(full, kViewingAreaHeight));
}

void TForm1::OpenSection(const std::string& folder, int section) {
    MagazineState& m = Magazine;
    DirectoryListBox1.SetDirectory(ProgramFolder() + folder);
    Image21->SetTop(kPageThumbAtTop);
    Image8->Hide();
    PicturesAhead().Clear(); // the box's spares go with it
    Panel2->Hide();
    Label2->Hide();
    m.CurrentSection = section;
    m.SelectedFile = NoFileSinceSection;

    const std::vector<std::string>& items = DirectoryListBox1.Items();
    const size_t first = size_t(DirectoryListBox1.ItemIndex() + 1);
    int count = 0;
    int longest = 0;
    for (size_t n = first; n < items.size(); ++n) {
        ++count;
        int length = int(Characters(items[n]).size());
        if (length > longest)
            longest = length;
    }

    // A long name would lie over the file list and its thumb and take their presses; a long list
    // of categories goes on below the viewing area only where it leaves the player bar alone.
    const int width = std::min(kCell * longest, kMaxMenuWidth);
    const int height = CategoryMenuHeight(width, count);
    Image23->SetWidth(width);
    Image23->SetHeight(height);
    Image23->Picture().SetRaster(Raster(width, height, 0xFF000000u), PictureFormat::Bitmap);

    int y = 0;
    for (size_t n = first; n < items.size() && y < height; ++n) {
        std::vector<char32_t> chars = Characters(items[n]);
        for (size_t k = 0; k < chars.size(); ++k)
            BitBlt(Image23->Canvas(), kCell * int(k), y, kCell, kCell, Image22->Canvas(),
                   GlyphLeft(UpperLetter(chars[k])), 0, SRCCOPY);
        y += kRowPitch;
    }
    Image23->Show();
}

void TForm1::Image2Click(TObject*) {
    OpenSection("MAG/ASCII/", SectionAscii);
}

void TForm1::Image3Click(TObject*) {
    OpenSection("MAG/MUSIC/", SectionMusic);
}

void TForm1::Image4Click(TObject*) {
    OpenSection("MAG/HIRES/", SectionHires);
}

void TForm1::DecorationMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x,
                                 int y) {
    // The decorations are painted over the menu's lower corners, but the rows beneath them are
    // still the menu's: a press there goes on to the menu.
    const auto* decoration = static_cast<const TControl*>(sender);
    const Point at{decoration->Left() + x, decoration->Top() + y};
    if (Image23->Visible() && HitRect(*Image23, 0).Contains(at))
        Image23MouseDown(Image23, button, shift, at.x - Image23->Left(), at.y - Image23->Top());
}

void TForm1::Image23MouseDown(TObject*, TMouseButton, TShiftState, int, int y) {
    MagazineState& m = Magazine;
    const int h = Image23->Height();
    // Even bands of 16 rows are the rows of names, each with the first black row under it.
    for (int i = 0; i <= h / kCell; ++i) {
        if (i % 2 != 0 || y < kCell * i || y > kCell * i + kCell)
            continue;
        const int k = i / 2;
        DirectoryListBox2.SetDirectory(
            DirectoryListBox1.Directory() + "/" +
            ListItem(DirectoryListBox1.Items(), DirectoryListBox1.ItemIndex() + 1 + k));
        FileListBox1.ApplyFilePath(DirectoryListBox2.Directory());
        PicturesAhead().Clear(); // spares of the category left
        m.RenderedListTop = -1;
        m.SelectedFile = NoFileSinceCategory;
        m.ListTop = 0;
        Image24->SetTop(kListThumbTop);
        RefreshFileList();
    }
}

} // namespace qw
