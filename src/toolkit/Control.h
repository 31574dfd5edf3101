// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The component model: picture and text components paint onto their parent in creation order;
// windowed components (panels, forms) cover them and clip their own children.
#include "toolkit/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace qw {

class TForm;
class TWinControl;
struct PaintTarget;

class TControl : public TObject {
public:
    // Creates the component as the last child of `parent` (a form or a panel), which owns it.
    explicit TControl(TWinControl* parent);
    ~TControl() override = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetLeft(int v) { SetBounds(v, m_top, m_width, m_height); }
    void SetTop(int v) { SetBounds(m_left, v, m_width, m_height); }
    virtual void SetWidth(int v) { SetBounds(m_left, m_top, v, m_height); }
    virtual void SetHeight(int v) { SetBounds(m_left, m_top, m_width, v); }
    void SetBounds(int left, int top, int width, int height);

    bool Visible() const { return m_visible; }
    void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    TWinControl* Parent() const { return m_parent; }
    TForm* Form() const;

    // Windowed components cover every non-windowed sibling and clip their children.
    virtual bool IsWindowed() const { return false; }
    // True when this and every parent up to a shown form are visible.
    bool Showing() const;
    // The component's rectangle in screen pixels (not clipped by parents).
    Rect ScreenRect() const;
    // What of it can be seen: clipped by every parent.
    Rect VisibleScreenRect() const;
    // Marks the component's visible area for recomposition.
    void Invalidate() const;

    // Paints the component into `target`, within target.clip (screen pixels).
    virtual void Paint(PaintTarget& target) const;
    // True when painting this component fully hides everything beneath it within `screenRect`.
    virtual bool OpaqueCovers(const Rect& screenRect) const {
        (void)screenRect;
        return false;
    }

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    void InvalidateRect(const Rect& screenRect) const;
    // Called after the size changed through SetBounds.
    virtual void BoundsChanged() {}

    TWinControl* m_parent = nullptr;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_visible = true;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TWinControl* parent) : TControl(parent) {}
    bool IsWindowed() const override { return true; }

    TColor Color() const { return m_color; }
    void SetColor(TColor c);

    // Children in creation order.
    const std::vector<std::unique_ptr<TControl>>& Children() const { return m_children; }
    void Paint(PaintTarget& target) const override;
    bool OpaqueCovers(const Rect& screenRect) const override;
    // The topmost visible descendant (or this) under a screen point inside this control.
    TControl* HitTest(Point screen);
    // The stacking order, answered here only: a windowed child lies above every non-windowed
    // one, and children of one kind stack in creation order. Returns the first child, from the
    // top down, for which `pick` is true, or null. Hidden children are offered too.
    template <class Pick> TControl* TopmostChild(Pick&& pick) const {
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
            if ((*it)->IsWindowed() && pick(static_cast<const TControl&>(**it)))
                return it->get();
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
            if (!(*it)->IsWindowed() && pick(static_cast<const TControl&>(**it)))
                return it->get();
        return nullptr;
    }

    template <class T, class... Args> T* Create(Args&&... args) {
        auto owned = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* raw = owned.get();
        m_children.push_back(std::move(owned));
        return raw;
    }

protected:
    TColor m_color = clBtnFace;

private:
    friend class TControl;
    std::vector<std::unique_ptr<TControl>> m_children;
};

} // namespace qw
