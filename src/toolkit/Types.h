// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Small value types shared by the toolkit's components and the handlers that use them.
#include "system/Geometry.h"
#include "system/Platform.h"
#include "system/VirtualKeys.h"

#include <cstdint>
#include <functional>

namespace qw {

// Gives components and handlers one vocabulary: a common base for event senders, colours,
// enumerations and callback signatures. Colours exist in two byte orders, TColor with red lowest
// and screen pixels with blue lowest, so a value must pass through ToArgb or FromArgb when it
// changes sides. Callbacks that take a key, a close action or a handled flag take it by reference,
// so the handler can answer through it.
class TObject {
public:
    virtual ~TObject() = default;
};

// Colours as the handlers write them: 0x00BBGGRR.
using TColor = int32_t;
// Components must be 0 to 255, as nothing masks them. RGB(236, 233, 216) is 0x00D8E9EC.
constexpr TColor RGB(int r, int g, int b) {
    return TColor(r | (g << 8) | (b << 16));
}
constexpr int GetRValue(TColor c) {
    return c & 0xFF;
}
constexpr int GetGValue(TColor c) {
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(TColor c) {
    return (c >> 16) & 0xFF;
}
constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clRed = RGB(255, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clBtnFace = RGB(236, 233, 216);
constexpr TColor clWindowText = RGB(0, 0, 0);
// All bits set, so no RGB of valid components equals it. Test for it before converting: ToArgb
// would turn it into opaque white.
constexpr TColor CLR_INVALID = -1; // what a pixel read outside a surface gives

// Screen pixels are 0xAARRGGBB.
constexpr uint32_t ToArgb(TColor c) {
    // Alpha is always opaque: clBtnFace, 0x00D8E9EC, becomes 0xFFECE9D8.
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) |
           uint32_t(GetBValue(c));
}
// Drops alpha, so converting back with ToArgb gives an opaque pixel.
constexpr TColor FromArgb(uint32_t p) {
    return RGB(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
}

using TShiftState = unsigned; // ShiftFlags bits
using TMouseButton = MouseButton;
constexpr MouseButton mbLeft = MouseButton::Left;
constexpr MouseButton mbRight = MouseButton::Right;
constexpr MouseButton mbMiddle = MouseButton::Middle;

using TNotifyEvent = std::function<void(TObject* sender)>;
using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = std::function<void(TObject* sender, uint16_t& key, TShiftState shift)>;
using TMouseWheelUpDownEvent =
    std::function<void(TObject* sender, TShiftState shift, Point mousePos, bool& handled)>;
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TBorderStyle { bsNone, bsSingle };
enum class TPosition { poDesigned, poScreenCenter };

} // namespace qw
