// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/Control.h"

#include "toolkit/Application.h"
#include "toolkit/Compositor.h"
#include "toolkit/Drawing.h"
#include "toolkit/Form.h"

namespace qw {

// Keeps the geometry and visibility of a tree of controls, and paints and hit-tests it. Positions
// are relative to the parent and are summed up the chain into screen rectangles. Changes of
// bounds, visibility or colour invalidate the affected area with the compositor, whose later pass
// calls Paint. A windowed control paints its background and non-windowed children where no
// windowed child lies, then its windowed children, in the stacking order that TopmostChild also
// answers.
TControl::TControl(TWinControl* parent) : m_parent(parent) {}

TForm* TControl::Form() const {
    // The root of the parent chain is the form; the result is null when that root is not a TForm.
    const TControl* c = this;
    while (c->m_parent)
        c = c->m_parent;
    return const_cast<TForm*>(dynamic_cast<const TForm*>(c));
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == m_left && top == m_top && width == m_width && height == m_height)
        return;
    // Must run before the fields change, to repaint the area being left; the second call covers
    // the new one.
    Invalidate();
    bool resized = width != m_width || height != m_height;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    Invalidate();
    if (resized)
        BoundsChanged();
}

void TControl::SetVisible(bool v) {
    if (v == m_visible)
        return;
    Invalidate(); // the area it covered, while it still shows
    m_visible = v;
    // Counts when showing: InvalidateRect ignores a control that is not Showing, so the call above
    // did nothing.
    Invalidate();
    if (Application)
        Application->ControlVisibilityChanged(this);
}

bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->m_parent)
        if (!c->m_visible)
            return false;
    return true;
}

Rect TControl::ScreenRect() const {
    // A control at (5, 5) in a panel at (20, 30) on a form at (100, 100) starts at (125, 135).
    int x = m_left, y = m_top;
    for (const TControl* p = m_parent; p; p = p->m_parent) {
        x += p->m_left;
        y += p->m_top;
    }
    return Rect::FromSize(x, y, m_width, m_height);
}

Rect TControl::VisibleScreenRect() const {
    Rect r = ScreenRect();
    for (const TControl* p = m_parent; p; p = p->m_parent)
        r = r.Intersect(p->ScreenRect());
    return r;
}

void TControl::Invalidate() const {
    InvalidateRect(VisibleScreenRect());
}

void TControl::InvalidateRect(const Rect& screenRect) const {
    if (!Application || screenRect.Empty() || !Showing())
        return;
    Application->GetCompositor().Invalidate(screenRect);
}

void TControl::Paint(PaintTarget&) const {}

void TWinControl::SetColor(TColor c) {
    if (c == m_color)
        return;
    m_color = c;
    Invalidate();
}

namespace {

// The parts of `a` outside `b` (up to four rectangles).
void Subtract(const Rect& a, const Rect& b, std::vector<Rect>& out) {
    // The bands above and below take the full width, the side pieces only the rows between, so no
    // pieces overlap. Taking {2, 3, 6, 7} from {0, 0, 10, 10} leaves 30 + 30 + 8 + 16 = 84 pixels.
    Rect i = a.Intersect(b);
    if (i.Empty()) {
        out.push_back(a);
        return;
    }
    if (a.top < i.top)
        out.push_back({a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom)
        out.push_back({a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left)
        out.push_back({a.left, i.top, i.left, i.bottom});
    if (i.right < a.right)
        out.push_back({i.right, i.top, a.right, i.bottom});
}

} // namespace

bool TWinControl::OpaqueCovers(const Rect& screenRect) const {
    // A windowed control paints its whole rectangle (its colour, then its children).
    return m_visible && ScreenRect().Intersect(screenRect) == screenRect;
}

void TWinControl::Paint(PaintTarget& target) const {
    Rect area = ScreenRect().Intersect(target.clip);
    if (area.Empty())
        return;
    // Picture and text children show only where no windowed child covers them.
    std::vector<Rect> region{area};
    for (const auto& child : m_children) {
        if (!child->IsWindowed() || !child->Visible())
            continue;
        std::vector<Rect> rest;
        for (const Rect& r : region)
            Subtract(r, child->ScreenRect(), rest);
        region.swap(rest);
    }
    for (const Rect& r : region) {
        // Start from the topmost child that hides everything beneath it here.
        const TControl* cover = TopmostChild(
            [&](const TControl& c) { return !c.IsWindowed() && c.Visible() && c.OpaqueCovers(r); });
        PaintTarget own{target.screen, r};
        if (!cover)
            FillRect(own, r, ToArgb(m_color));
        // Children created before the cover are skipped, as it would hide them; without a cover,
        // painting starts at the first child.
        bool reached = cover == nullptr;
        for (const auto& owned : m_children) {
            const TControl* child = owned.get();
            reached = reached || child == cover;
            if (!reached || child->IsWindowed() || !child->Visible())
                continue;
            Rect cr = child->ScreenRect().Intersect(r);
            if (cr.Empty())
                continue;
            PaintTarget sub{target.screen, cr};
            child->Paint(sub);
        }
    }
    // Windowed children come last, in creation order, so later ones paint over earlier ones where
    // they overlap.
    PaintTarget own{target.screen, area};
    for (const auto& child : m_children)
        if (child->IsWindowed() && child->Visible())
            child->Paint(own);
}

TControl* TWinControl::HitTest(Point p) {
    TControl* top =
        TopmostChild([&](const TControl& c) { return c.Visible() && c.ScreenRect().Contains(p); });
    if (!top)
        return this;
    // A windowed hit is searched in turn, so the deepest control under the point is returned.
    return top->IsWindowed() ? static_cast<TWinControl*>(top)->HitTest(p) : top;
}

} // namespace qw
