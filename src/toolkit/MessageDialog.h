// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Modal message boxes: the error box of the failure convention (stop icon) and the plain
// dialog (no icon). Both are centred on the screen, captioned with the application title, and
// have one OK button; Enter, Space and Escape close them too.
#include "toolkit/Form.h"

#include <string>
#include <vector>

namespace qw {

class MessageDialog : public TForm {
public:
    enum class Icon { None, Stop };

    MessageDialog(const std::string& caption, const std::string& text, Icon icon);

    // Show a dialog modally; they return when the reader has closed it.
    static void ShowError(const std::string& caption, const std::string& text);
    static void ShowPlain(const std::string& caption, const std::string& text);

    const std::string& Text() const { return m_text; }
    Icon DialogIcon() const { return m_icon; }
    // The OK button in screen pixels.
    Rect OkButtonRect() const;

    struct Layout {
        std::vector<std::string> lines;
        int width = 0;
        int height = 0;
        Rect textRect;
        Rect iconRect;
        Rect buttonRect;
    };
    const Layout& GetLayout() const { return m_layout; }

private:
    std::string m_text;
    Icon m_icon;
    Layout m_layout;
    TControl* m_button = nullptr;
};

// The plain message dialog with the application's title as caption.
void ShowMessage(const std::string& text);

} // namespace qw
