// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/Compositor.h"

#include "toolkit/Drawing.h"
#include "toolkit/Form.h"

#include <algorithm>

namespace qw {

namespace {
constexpr size_t kMaxRects = 24;
// The largest rectangle whose recomposition is compared with what it replaced (a quarter of the
// screen).
constexpr int64_t kCompareArea = int64_t(kScreenWidth) * kScreenHeight / 4;
const Rect kScreenRect{0, 0, kScreenWidth, kScreenHeight};

int64_t Area(const Rect& r) {
    return r.Empty() ? 0 : int64_t(r.Width()) * r.Height();
}
} // namespace

Compositor::Compositor(std::function<std::vector<TForm*>()> forms) : m_forms(std::move(forms)) {}

void Compositor::AddRect(std::vector<Rect>& list, Rect r) {
    r = r.Intersect(kScreenRect);
    if (r.Empty())
        return;
    // Merge with a rectangle it overlaps when the union wastes little; keeps hover changes
    // (two neighbouring overlays) as one small rectangle.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < list.size(); ++i) {
            Rect u = list[i].Union(r);
            if (!list[i].Intersect(r).Empty() || Area(u) <= Area(list[i]) + Area(r) + 256) {
                r = u;
                list.erase(list.begin() + long(i));
                merged = true;
                break;
            }
        }
    }
    list.push_back(r);
    if (list.size() > kMaxRects) {
        Rect all;
        for (const Rect& x : list)
            all = all.Union(x);
        list.assign(1, all);
    }
}

void Compositor::Invalidate(const Rect& screenRect) {
    AddRect(m_dirty, screenRect);
}

void Compositor::NoteDirectWrite(const Rect& screenRect) {
    AddRect(m_changed, screenRect);
}

void Compositor::Compose(const Rect& rect) {
    Retarget();
    Rect r = rect.Intersect(kScreenRect);
    if (r.Empty())
        return;
    PaintTarget target{m_screen, r};
    std::vector<TForm*> forms = m_forms();
    // Windows wholly hidden here by a later one are not painted, nor the desktop.
    size_t first = 0;
    bool covered = false;
    for (size_t i = forms.size(); i-- > 0;)
        if (forms[i]->OpaqueCovers(r)) {
            first = i;
            covered = true;
            break;
        }
    if (!covered)
        FillRect(target, r, 0xFF000000u); // the desktop behind every window
    forms.erase(forms.begin(), forms.begin() + long(first));
    for (TForm* form : forms) {
        Rect fr = form->ScreenRect().Intersect(r);
        if (fr.Empty())
            continue;
        PaintTarget sub{m_screen, fr};
        form->Paint(sub);
    }
    m_composedPixels += uint64_t(Area(r));
}

void Compositor::ComposePending() {
    Retarget();
    std::vector<Rect> dirty;
    dirty.swap(m_dirty);
    for (const Rect& r : dirty) {
        // Presenting costs far more than comparing: a rectangle of a few words' size is kept
        // back when its pixels come out as they were.
        const bool small = Area(r) <= kCompareArea;
        if (small) {
            m_before.clear();
            for (int y = r.top; y < r.bottom; ++y) {
                const uint32_t* row = &m_screen.pixels[size_t(y) * m_screen.width + r.left];
                m_before.insert(m_before.end(), row, row + r.Width());
            }
        }
        Compose(r);
        if (small) {
            bool same = true;
            const uint32_t* before = m_before.data();
            for (int y = r.top; y < r.bottom && same; ++y, before += r.Width())
                same = std::equal(before, before + r.Width(),
                                  &m_screen.pixels[size_t(y) * m_screen.width + r.left]);
            if (same)
                continue;
        }
        AddRect(m_changed, r);
    }
}

void Compositor::PresentWhole() {
    Invalidate(kScreenRect);
    AddRect(m_changed, kScreenRect);
}

void Compositor::Flush(Platform& platform) {
    ComposePending();
    Present(platform);
}

bool Compositor::Retarget() {
    const LentScreen lent = m_lender ? m_lender() : LentScreen{};
    ScreenPixels& pixels = m_screen.pixels;
    if (lent.pixels ? pixels.Borrowed() && pixels.data() == lent.pixels &&
                          m_lentGeneration == lent.generation
                    : pixels.HasMemory() && !pixels.Borrowed())
        return false;
    if (lent.pixels) {
        pixels.Borrow(lent.pixels);
        m_lentGeneration = lent.generation;
    } else {
        pixels.Own();
    }
    PresentWhole();
    return true;
}

void Compositor::Present(Platform& platform) {
    if (Retarget())
        ComposePending();
    if (m_changed.empty())
        return;
    platform.Present(m_screen, m_changed);
    for (const Rect& r : m_changed)
        m_presentedPixels += uint64_t(Area(r));
    ++m_presents;
    m_changed.clear();
}

} // namespace qw
