// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/MessageDialog.h"

#include "toolkit/Application.h"
#include "toolkit/Drawing.h"
#include "toolkit/Font.h"

#include <algorithm>

namespace qw {

namespace {

// Lays out and runs a modal box. The constructor does the measuring once: it wraps the text, sizes
// the form around it and stores the result in m_layout, relative to the form's top left corner.
// Two child controls then paint from the finished numbers, DialogFace for frame, caption, icon and
// text, and DialogButton for the OK button. Clicks and keys both end the box through
// SetModalResult, which the static Show functions wait for in ShowModal.
constexpr int kTitleHeight = 22;
constexpr int kMargin = 14;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 560;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
const char* kFontName = "Tahoma";
constexpr int kFontHeight = -11;

// Measuring and painting both use this font, so the widths WrapText breaks at are the widths drawn
// later.
std::shared_ptr<FontRenderer> DialogFont() {
    return FontRenderer::For(kFontName, kFontHeight);
}

// Breaks text into lines no wider than the limit: at newlines, then at spaces, then anywhere
// (long paths have no spaces).
std::vector<std::string> WrapText(const std::string& text, const FontRenderer& font) {
    std::vector<std::string> lines;
    size_t start = 0;
    // With <=, empty text still gives one empty line, and text ending in a newline gives a last
    // empty one, so the result has at least one line.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para =
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Text may use CR LF as well as LF; the CR must not be measured or drawn.
        if (!para.empty() && para.back() == '\r')
            para.pop_back();
        // Each pass moves one line from the front of para to lines, until the rest fits.
        while (font.TextWidth(para) > kMaxTextWidth) {
            size_t cut = 0, lastSpace = std::string::npos;
            for (size_t pos = 0; pos < para.size();) {
                size_t next = pos;
                NextCodePoint(para, next);
                // Measures the prefix including the next code point, so cut stays at the end of
                // the longest prefix that fits and does not split a UTF-8 sequence.
                if (font.TextWidth(std::string_view(para).substr(0, next)) > kMaxTextWidth)
                    break;
                if (para[pos] == ' ')
                    lastSpace = pos;
                cut = next;
                pos = next;
            }
            // Even the first character is too wide: at least one byte must go, or the outer loop
            // would not end.
            if (cut == 0)
                cut = 1;
            // The space at the break is dropped: if "ab c" fits but "ab cd" does not, lastSpace is
            // 2, the line is "ab" and "cd" remains. A space at index 0 is no break point, as it
            // would give an empty line.
            if (lastSpace != std::string::npos && lastSpace > 0) {
                lines.push_back(para.substr(0, lastSpace));
                para = para.substr(lastSpace + 1);
            } else {
                lines.push_back(para.substr(0, cut));
                para = para.substr(cut);
            }
        }
        lines.push_back(para);
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

// Works in doubled coordinates so that pixel centres are whole numbers: in a 32 pixel square at 0,
// the centre is 32 and dx runs from -31 to 31, the same on both sides.
void DrawStopIcon(PaintTarget& t, const Rect& r) {
    int cx2 = r.left * 2 + r.Width(), cy2 = r.top * 2 + r.Height(); // doubled centre
    int rad2 = r.Width();                                           // doubled radius
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            int dx = 2 * x + 1 - cx2, dy = 2 * y + 1 - cy2;
            int d = dx * dx + dy * dy;
            if (d > rad2 * rad2)
                continue;
            // The outer 3 doubled units, 1.5 pixels, form the darker rim: for 32 pixels, d above
            // 29 * 29 = 841 and up to 1024.
            uint32_t c = d > (rad2 - 3) * (rad2 - 3) ? 0xFF800000u : 0xFFE02020u;
            // The white cross.
            int ax = std::abs(dx), ay = std::abs(dy);
            // A pixel is near one of the diagonals when ax and ay are almost equal. The second
            // test ends the arms inside the disc, at ax below 18 for 32 pixels.
            if (std::abs(ax - ay) <= 4 && ax < rad2 / 2 + 2)
                c = 0xFFFFFFFFu;
            FillRect(t, Rect::FromSize(x, y, 1, 1), c);
        }
}

// Paints the whole dialog: frame, caption bar, icon and text.
class DialogFace : public TControl {
public:
    DialogFace(TWinControl* parent, const MessageDialog& dialog)
        : TControl(parent), m_dialog(dialog) {}

    void Paint(PaintTarget& t) const override {
        Rect self = ScreenRect();
        const auto& L = m_dialog.GetLayout();
        FillRect(t, self, 0xFFECE9D8u);
        // Light top and left edges, then dark bottom and right ones; the dark edges come last and
        // so take the two corners they share with the light ones.
        FillRect(t, {self.left, self.top, self.right, self.top + 1}, 0xFFFFFFFFu);
        FillRect(t, {self.left, self.top, self.left + 1, self.bottom}, 0xFFFFFFFFu);
        FillRect(t, {self.left, self.bottom - 1, self.right, self.bottom}, 0xFF404040u);
        FillRect(t, {self.right - 1, self.top, self.right, self.bottom}, 0xFF404040u);
        Rect bar{self.left + 2, self.top + 2, self.right - 2, self.top + kTitleHeight};
        FillRect(t, bar, 0xFF0A246Au);
        auto font = DialogFont();
        int ty = bar.top + (bar.Height() - font->LineHeight()) / 2;
        auto bold = FontRenderer::For(kFontName, kFontHeight);
        bold->DrawLine(t, m_dialog.Caption, {bar.left + 6, ty}, bar, clWhite);
        if (m_dialog.DialogIcon() == MessageDialog::Icon::Stop)
            DrawStopIcon(t, L.iconRect.Offset(self.left, self.top));
        // The layout is relative to the form, so the screen position of the face is added when
        // painting.
        int y = self.top + L.textRect.top;
        for (const std::string& line : L.lines) {
            font->DrawLine(t, line, {self.left + L.textRect.left, y}, self, clBlack);
            y += font->LineHeight();
        }
    }

private:
    // A reference, not a copy: caption and layout are read at every paint, so the dialog must
    // outlive its face.
    const MessageDialog& m_dialog;
};

class DialogButton : public TControl {
public:
    DialogButton(TWinControl* parent, std::string caption)
        : TControl(parent), m_caption(std::move(caption)) {}

    void Paint(PaintTarget& t) const override {
        Rect r = ScreenRect();
        FillRect(t, r, 0xFF000000u);
        // Inset by one pixel, which leaves the black fill showing as the border.
        FillRect(t, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, 0xFFF4F3EEu);
        auto font = DialogFont();
        int w = font->TextWidth(m_caption);
        font->DrawLine(
            t, m_caption,
            {r.left + (r.Width() - w) / 2, r.top + (r.Height() - font->LineHeight()) / 2}, r,
            clBlack);
    }

private:
    std::string m_caption;
};

} // namespace

MessageDialog::MessageDialog(const std::string& caption, const std::string& text, Icon icon)
    : m_text(text), m_icon(icon) {
    Caption = caption;
    Position = TPosition::poScreenCenter;
    auto font = DialogFont();
    m_layout.lines = WrapText(text, *font);
    int textWidth = 0;
    for (const std::string& l : m_layout.lines)
        textWidth = std::max(textWidth, font->TextWidth(l));
    int textHeight = int(m_layout.lines.size()) * font->LineHeight();
    // Text starts at 14, or at 14 + 32 + 14 = 60 beside the icon.
    int left = kMargin + (icon == Icon::Stop ? kIconSize + kMargin : 0);
    int bodyTop = kTitleHeight + kMargin;
    // The taller of text and icon sets the body height, and shorter text is centred against the
    // icon: 14 pixels of text start (32 - 14) / 2 = 9 below bodyTop.
    int bodyHeight = std::max(textHeight, icon == Icon::Stop ? kIconSize : 0);
    m_layout.iconRect = Rect::FromSize(kMargin, bodyTop, kIconSize, kIconSize);
    m_layout.textRect =
        Rect::FromSize(left, bodyTop + (bodyHeight - textHeight) / 2, textWidth, textHeight);
    // The caption is not wrapped, so a long one widens the box. With the icon and 200 pixels of
    // text the width is 60 + 200 + 14 = 274, if the caption needs no more.
    m_layout.width = std::max({left + textWidth + kMargin, kButtonWidth + 2 * kMargin,
                               font->TextWidth(caption) + 40, 160});
    m_layout.height = bodyTop + bodyHeight + kMargin + kButtonHeight + kMargin;
    m_layout.buttonRect =
        Rect::FromSize((m_layout.width - kButtonWidth) / 2,
                       m_layout.height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
    SetBounds(0, 0, m_layout.width, m_layout.height);
    // The face covers the whole form, so it is created before the button that lies on it.
    auto* face = Create<DialogFace>(*this);
    face->SetBounds(0, 0, m_layout.width, m_layout.height);
    auto* button = Create<DialogButton>(std::string("OK"));
    button->SetBounds(m_layout.buttonRect.left, m_layout.buttonRect.top, kButtonWidth,
                      kButtonHeight);
    button->OnClick = [this](TObject*) { SetModalResult(mrOk); };
    m_button = button;
    // Escape gives mrCancel where the button gives mrOk; ShowError and ShowPlain ignore the
    // difference.
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key == VK_RETURN || key == VK_SPACE || key == VK_ESCAPE)
            SetModalResult(key == VK_ESCAPE ? mrCancel : mrOk);
    };
}

Rect MessageDialog::OkButtonRect() const {
    return m_button->ScreenRect();
}

void MessageDialog::ShowError(const std::string& caption, const std::string& text) {
    MessageDialog dialog(caption, text, Icon::Stop);
    dialog.ShowModal();
}

void MessageDialog::ShowPlain(const std::string& caption, const std::string& text) {
    MessageDialog dialog(caption, text, Icon::None);
    dialog.ShowModal();
}

// Before the application object exists the caption is empty.
void ShowMessage(const std::string& text) {
    MessageDialog::ShowPlain(Application ? Application->Title : std::string(), text);
}

} // namespace qw
