// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Owns the screen image. Components invalidate rectangles; a paint pass recomposes only those,
// off-screen, and presents them together with any direct pixel writes.
#include "system/Platform.h"

#include <functional>
#include <vector>

namespace qw {

class TForm;

class Compositor {
public:
    // `forms` yields the shown top-level windows, bottom first.
    explicit Compositor(std::function<std::vector<TForm*>()> forms);

    void Invalidate(const Rect& screenRect);
    // Recomposes every invalidated rectangle into the screen image now; presents nothing. A
    // small rectangle that composes to the pixels it already had is not presented (an overlay
    // hidden and shown again within one event).
    void ComposePending();
    // Recomposes what is pending and presents everything changed since the last present.
    void Flush(Platform& platform);
    // Presents everything changed since the last present, as one set of rectangles.
    void Present(Platform& platform);
    bool HasChanges() const { return !m_changed.empty(); }
    // Records that pixels were written straight into the screen image.
    void NoteDirectWrite(const Rect& screenRect);
    // Has the next paint pass recompose and present the whole screen, changed or not (a screen
    // just shown has nothing on it yet).
    void PresentWhole();

    // Where the screen image may live: `lender` returns memory lent by the platform
    // (Platform::ScreenMemory), or none, and the image then lives in memory of its own.
    void SetScreenMemory(std::function<LentScreen()> lender) { m_lender = std::move(lender); }

    Framebuffer& Screen() {
        Retarget();
        return m_screen;
    }

    // Counters for tests and benchmarks.
    uint64_t ComposedPixels() const { return m_composedPixels; }
    uint64_t PresentedPixels() const { return m_presentedPixels; }
    uint64_t Presents() const { return m_presents; }

    // Recomposes `rect` now, whether invalidated or not: the step of ComposePending, and what
    // benchmarks time as a whole recomposition.
    void Compose(const Rect& rect);

private:
    static void AddRect(std::vector<Rect>& list, Rect r);
    // Points the screen image at the memory lent now, or at its own. New memory holds nothing of
    // the image: it is composed and presented whole again. True when the memory changed.
    bool Retarget();

    std::function<std::vector<TForm*>()> m_forms;
    std::function<LentScreen()> m_lender;
    uint64_t m_lentGeneration = 0;
    Framebuffer m_screen{kScreenWidth, kScreenHeight, ScreenPixels(ScreenPixels::NoMemory{})};
    std::vector<Rect> m_dirty;      // to recompose
    std::vector<Rect> m_changed;    // to present
    std::vector<uint32_t> m_before; // a small rectangle's pixels before it is recomposed
    uint64_t m_composedPixels = 0;
    uint64_t m_presentedPixels = 0;
    uint64_t m_presents = 0;
};

} // namespace qw
