// SPDX-License-Identifier: GPL-2.0-or-later
// The picture viewer: a HIRES picture in the fixed 640x473 box Image8, and its full-screen view
// on Panel1.
#include "app/Form1.h"
#include "app/Program.h"
#include "state/MagazineState.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace qw {

namespace {
constexpr int kBoxWidth = 640;
constexpr int kBoxHeight = 473;
constexpr int kBoxLeft = 176;
constexpr int kBoxTop = 176;
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// What of a width x height picture the screen can ever show, so that a picture far larger than
// the screen is not held whole: its middle screenful (the full-screen view, and the box with
// centring on) and its top-left corner down to the screen's edges (the box before centring,
// and the box at the picture's own size after a failed load). A picture no larger than the
// screen, or one whose two parts would meet, is held whole.
std::vector<Rect> ShownParts(int width, int height) {
    const Rect whole = Rect::FromSize(0, 0, width, height);
    if (width <= kScreenWidth && height <= kScreenHeight)
        return {whole};
    // Where a centred image of the screen's size starts in the picture (TImage's centring).
    const Rect middle = Rect::FromSize(-((kScreenWidth - width) / 2),
                                       -((kScreenHeight - height) / 2), kScreenWidth, kScreenHeight)
                            .Intersect(whole);
    const Rect corner =
        Rect::FromSize(0, 0, kScreenWidth - kBoxLeft, kScreenHeight - kBoxTop).Intersect(whole);
    if (!middle.Intersect(corner).Empty())
        return {corner.Union(middle)};
    return {corner, middle};
}

// The pictures the next key is likely to ask for, beside `path` in the open category: the next
// and the previous, or the next two in the direction of `streak` (+1, -1) while a key steps on
// the same way. Wraps as the keys do; never `path` itself.
std::vector<std::string> Neighbours(const TForm1& form, const std::string& path, int streak) {
    const std::string folder = form.DirectoryListBox2.Directory() + "/";
    const std::vector<std::string>& names = form.FileListBox1.Items();
    if (path.compare(0, folder.size(), folder) != 0)
        return {};
    const auto at = std::find(names.begin(), names.end(), path.substr(folder.size()));
    if (at == names.end())
        return {};
    const int count = int(names.size());
    const int index = int(at - names.begin());
    const int steps[2] = {streak != 0 ? streak : 1, streak != 0 ? 2 * streak : -1};
    std::vector<std::string> paths;
    for (int step : steps) {
        const int i = ((index + step) % count + count) % count;
        std::string neighbour = folder + names[size_t(i)];
        if (i != index && std::find(paths.begin(), paths.end(), neighbour) == paths.end())
            paths.push_back(std::move(neighbour));
    }
    return paths;
}

} // namespace

void TForm1::ShowPicture(const std::string& path) {
    const int step = std::exchange(PictureStep, 0);
    const int streak = step != 0 && step == LastPictureStep ? step : 0;
    LastPictureStep = step;
    PicturePrefetch& ahead = PicturesAhead();
    std::vector<std::string> spares = Neighbours(*this, path, streak);
    // Spares for the place left behind are let go before this load needs memory of its own.
    spares.push_back(path);
    ahead.KeepOnly(spares);
    spares.pop_back();
    // A load of its own takes one of the spares' places while it runs: the old picture, the
    // new one and the spares stay within three pictures.
    std::optional<PicturePrefetch::Room> room;
    if (!ahead.Underway(path, PictureUse::Picture, &ShownParts))
        room.emplace(ahead.MakeRoom());
    auto readSpares = [&] {
        for (const std::string& spare : spares)
            ahead.Start(spare, PictureUse::Picture, &ShownParts);
    };

    // With AutoSize back on, a failed load leaves the box at the old picture's own size.
    Image8->SetAutoSize(true);
    Image8->SetStretch(false);
    try {
        // Taken from the spares when it was read ahead and its file is unchanged.
        Image8->Picture().LoadFromFile(path, PictureUse::Picture, &ahead, &ShownParts);
    } catch (...) {
        readSpares(); // the next step goes on from here
        throw;
    }
    readSpares();
    Image8->SetAutoSize(false);
    if (Image8->Width() > kBoxWidth)
        Image8->SetWidth(kBoxWidth);
    if (Image8->Height() > kBoxHeight)
        Image8->SetHeight(kBoxHeight);
    // Centring, once on, is never switched off again.
    if (Image8->Width() < kBoxWidth) {
        Image8->SetWidth(kBoxWidth);
        Image8->SetCenter(true);
    }
    if (Image8->Height() < kBoxHeight) {
        Image8->SetHeight(kBoxHeight);
        Image8->SetCenter(true);
    }
    Image8->SetVisible(true);
}

void TForm1::Image8Click(TObject*) {
    if (Magazine.CurrentSection != SectionHires)
        return;
    Panel1->SetBounds(0, 0, 1024, 768);
    // Image18 gets its own copy: stepping the box behind the view leaves it as it is.
    Image18->Picture().Assign(Image8->Picture());
    Image18->SetBounds(0, 0, 1024, 768);
    Panel1->SetVisible(true);
}

void TForm1::Image18Click(TObject*) {
    Panel1->SetVisible(false);
    // Uncovering the file list repainted it without its red line.
    HighlightSelectedLine();
}

void TForm1::Panel1Click(TObject*) {
    Panel1->SetVisible(false);
}

} // namespace qw
