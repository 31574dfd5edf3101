#include "toolkit/Control.h"

#include "toolkit/Application.h"
#include "toolkit/Compositor.h"
#include "toolkit/Drawing.h"
#include "toolkit/Form.h"

namespace qw {

TControl::TControl(TWinControl* parent) : m_parent(parent) {}

TForm* TControl::Form() const {
    const TControl* c = this;
    while (c->m_parent)
        c = c->m_parent;
    return const_cast<TForm*>(dynamic_cast<const TForm*>(c));
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == m_left && top == m_top && width == m_width && height == m_height)
        return;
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
    Application->Compose().Invalidate(screenRect);
}

void TControl::Paint(PaintTarget&) const {}

void TWinControl::SetColor(TColor c) {
    if (c == m_color)
        return;
    m_color = c;
    Invalidate();
}

void TWinControl::Paint(PaintTarget& target) const {
    Rect area = ScreenRect().Intersect(target.clip);
    if (area.Empty())
        return;
    PaintTarget own{target.screen, area};
    FillRect(own, area, ToArgb(m_color));
    for (const auto& child : m_children) {
        if (child->IsWindowed() || !child->Visible())
            continue;
        Rect r = child->ScreenRect().Intersect(area);
        if (r.Empty())
            continue;
        PaintTarget sub{target.screen, r};
        child->Paint(sub);
    }
    for (const auto& child : m_children)
        if (child->IsWindowed() && child->Visible())
            child->Paint(own);
}

TControl* TWinControl::HitTest(Point p) {
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        TControl* c = it->get();
        if (c->IsWindowed() && c->Visible() && c->ScreenRect().Contains(p))
            return static_cast<TWinControl*>(c)->HitTest(p);
    }
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        TControl* c = it->get();
        if (!c->IsWindowed() && c->Visible() && c->ScreenRect().Contains(p))
            return c;
    }
    return this;
}

} // namespace qw
