// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/EmfDecoder.h"

#include "pictures/ByteOrder.h"
#include "pictures/GdiCanvas.h"
#include "pictures/MetafileDib.h"
#include "pictures/PictureLimits.h"
#include "pictures/UemfCalls.h"
#include "system/Exception.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <uemf.h>
#include <uemf_safe.h>
#include <vector>

namespace qw {
namespace {

// Turns an enhanced metafile into a raster by replaying its drawing records on a canvas. DecodeEmf
// checks the header, derives the output size and the device-to-output scale from it, then hands
// the rest of the data to EmfPlayer. The player walks the records in file order, since each may
// depend on canvas state and on the object table left by earlier ones. Each record is offered to a
// chain of handlers that convert its fields into canvas calls. Malformed data ends the decoding by
// an exception, so a half-drawn picture is not returned.
constexpr size_t kMinHeaderBytes = 88;
constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"

// Being noreturn, it can stand at the end of a bounds check with no return after it, and code
// below the check may rely on the condition.
[[noreturn]] void Fail() {
    throw Exception(kMetafileInvalid);
}

// Copies the fixed part of a record into libUEMF's structure for it. Structures that end in a
// one-element array stand for records that may stop before it: `required` says where.
template <class T> T Fixed(std::span<const uint8_t> record, size_t required = sizeof(T)) {
    // Zeroed first, so that fields beyond the end of a shorter record read as 0 instead of
    // garbage.
    T value{};
    if (record.size() < required)
        Fail();
    // Copies no more than the record holds and no more than T takes: a longer record's variable
    // tail is left for the caller to read by offset.
    std::memcpy(&value, record.data(), std::min(sizeof(T), record.size()));
    return value;
}

GdiRect ToRect(const U_RECTL& r) {
    return {double(r.left), double(r.top), double(r.right), double(r.bottom)};
}
GdiPoint ToPoint(const U_POINTL& p) {
    return {double(p.x), double(p.y)};
}

GdiAffine ToAffine(const U_XFORM& x) {
    return {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
}

// Reads `count` points of 32-bit (wide) or 16-bit coordinates at `offset`.
std::vector<GdiPoint> ReadPoints(std::span<const uint8_t> record, size_t offset, uint64_t count,
                                 bool wide) {
    // The count comes from a 32-bit field and is multiplied in 64 bits, so the product cannot
    // wrap. Checking it against the record before the vector is made also keeps a false count from
    // asking for gigabytes.
    uint64_t pointBytes = wide ? 8 : 4;
    if (!InRange(record, offset, count * pointBytes))
        Fail();
    std::vector<GdiPoint> points(static_cast<size_t>(count));
    for (size_t i = 0; i < count; ++i) {
        size_t at = offset + i * size_t(pointBytes);
        points[i] = wide ? GdiPoint{double(ReadI32(record, at)), double(ReadI32(record, at + 4))}
                         : GdiPoint{double(ReadI16(record, at)), double(ReadI16(record, at + 2))};
    }
    return points;
}

std::u32string ReadText(std::span<const uint8_t> record, size_t offset, uint64_t count, bool wide) {
    if (!InRange(record, offset, count * (wide ? 2 : 1)))
        Fail();
    std::u32string text;
    for (size_t i = 0; i < count; ++i) {
        if (!wide) {
            // An 8-bit character becomes the code point of the same number; no code page is
            // applied.
            text += char32_t(record[offset + i]);
            continue;
        }
        char32_t c = ReadU16(record, offset + 2 * i);
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. A high surrogate with no low one after it, also at the end of the text,
        // is kept as it stands. The text can therefore be shorter than count.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
            char32_t low = ReadU16(record, offset + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        text += c;
    }
    return text;
}

// Replays records on a canvas it does not own. Both the data and the canvas are held by reference,
// so they must outlive the player.
class EmfPlayer {
public:
    EmfPlayer(std::span<const uint8_t> data, GdiCanvas& canvas, size_t handles)
        : m_data(data), m_canvas(canvas), m_objects(handles) {}

    void Play(size_t firstRecord);

private:
    void Record(uint32_t type, std::span<const uint8_t> r);
    // This and the four handlers after it return false only for a record type they do not know. A
    // record they know but cannot read throws instead, so false never means failure.
    bool StateRecord(uint32_t type, std::span<const uint8_t> r);
    bool ObjectRecord(uint32_t type, std::span<const uint8_t> r);
    bool ShapeRecord(uint32_t type, std::span<const uint8_t> r);
    bool PolyRecord(uint32_t type, std::span<const uint8_t> r);
    bool BitmapRecord(uint32_t type, std::span<const uint8_t> r);
    void TextRecord(std::span<const uint8_t> r, bool wide);
    void ClipRegion(std::span<const uint8_t> r);
    void Select(uint32_t index);
    GdiObject& Slot(uint32_t index);
    std::shared_ptr<const Raster> PatternBitmap(std::span<const uint8_t> r, uint32_t offBmi,
                                                uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
                                                uint32_t usage);

    std::span<const uint8_t> m_data;
    GdiCanvas& m_canvas;
    // The file's object table, indexed by handle. Its size is fixed at construction, so references
    // from Slot stay valid; std::monostate marks an empty slot.
    std::vector<GdiObject> m_objects;
};

// Starts at the first record after the header and succeeds only by reaching the end record. Bytes
// after that record are not looked at.
void EmfPlayer::Play(size_t position) {
    while (position < m_data.size()) {
        if (!InRange(m_data, position, 8))
            Fail();
        uint32_t type = ReadU32(m_data, position), size = ReadU32(m_data, position + 4);
        // A size below 8 could not even cover type and size, and 0 would keep the loop in place
        // forever. Multiples of 4 keep the next record aligned for libUEMF's structures.
        if (size < 8 || size % 4 != 0 || !InRange(m_data, position, size))
            Fail();
        std::span<const uint8_t> record = m_data.subspan(position, size);
        // libUEMF is given only a pointer and goes by the size stored in the record, so that size
        // must already have been checked against the data. This check covers the offsets and
        // counts it knows of; the handlers still check the ranges they read themselves.
        if (type < U_EMR_MIN || type > U_EMR_MAX ||
            !Uemf().U_emf_record_safe(reinterpret_cast<const char*>(record.data())))
            Fail();
        if (type == U_EMR_EOF)
            return;
        Record(type, record);
        position += size;
    }
    Fail(); // cut short before its end record
}

// The first handler that knows the type ends the chain. A new record type belongs in just one
// handler, as a second one would never see it.
void EmfPlayer::Record(uint32_t type, std::span<const uint8_t> r) {
    if (StateRecord(type, r) || ObjectRecord(type, r) || ShapeRecord(type, r) ||
        PolyRecord(type, r) || BitmapRecord(type, r))
        return;
    if (type == U_EMR_EXTTEXTOUTW || type == U_EMR_EXTTEXTOUTA)
        TextRecord(r, type == U_EMR_EXTTEXTOUTW);
    else if (type == U_EMR_EXTSELECTCLIPRGN)
        ClipRegion(r);
    // Anything else (palettes, colour management, comments with EMF+ records) draws nothing
    // that a picture needs.
}

// Passes on records that change the drawing state or work on the current path. Coordinates go
// through unscaled: the mapping from window to viewport to device is left to the canvas.
bool EmfPlayer::StateRecord(uint32_t type, std::span<const uint8_t> r) {
    GdiCanvas& c = m_canvas;
    switch (type) {
    case U_EMR_SETWINDOWEXTEX: {
        auto rec = Fixed<U_EMRSETWINDOWEXTEX>(r);
        c.SetWindowExt(rec.szlExtent.cx, rec.szlExtent.cy);
        return true;
    }
    case U_EMR_SETWINDOWORGEX: {
        auto rec = Fixed<U_EMRSETWINDOWORGEX>(r);
        c.SetWindowOrg(rec.ptlOrigin.x, rec.ptlOrigin.y);
        return true;
    }
    case U_EMR_SETVIEWPORTEXTEX: {
        auto rec = Fixed<U_EMRSETVIEWPORTEXTEX>(r);
        c.SetViewportExt(rec.szlExtent.cx, rec.szlExtent.cy);
        return true;
    }
    case U_EMR_SETVIEWPORTORGEX: {
        auto rec = Fixed<U_EMRSETVIEWPORTORGEX>(r);
        c.SetViewportOrg(rec.ptlOrigin.x, rec.ptlOrigin.y);
        return true;
    }
    case U_EMR_SCALEWINDOWEXTEX: {
        auto rec = Fixed<U_EMRSCALEWINDOWEXTEX>(r);
        c.ScaleWindowExt(rec.xNum, rec.xDenom, rec.yNum, rec.yDenom);
        return true;
    }
    case U_EMR_SETMAPMODE:
        c.SetMapMode(int(Fixed<U_EMRSETMAPMODE>(r).iMode));
        return true;
    case U_EMR_SETBKMODE:
        c.SetBkMode(int(Fixed<U_EMRSETBKMODE>(r).iMode));
        return true;
    case U_EMR_SETPOLYFILLMODE:
        c.SetPolyFillMode(int(Fixed<U_EMRSETPOLYFILLMODE>(r).iMode));
        return true;
    case U_EMR_SETTEXTALIGN:
        c.SetTextAlign(int(Fixed<U_EMRSETTEXTALIGN>(r).iMode));
        return true;
    case U_EMR_SETTEXTCOLOR:
        // The colour is the first field after type and size, hence offset 8. It is read as a plain
        // 32-bit number, the form ColorFromRef takes, not through libUEMF's structure.
        c.SetTextColor(ColorFromRef(ReadU32(r, 8)));
        return true;
    case U_EMR_SETBKCOLOR:
        c.SetBkColor(ColorFromRef(ReadU32(r, 8)));
        return true;
    case U_EMR_SAVEDC:
        c.SaveDC();
        return true;
    case U_EMR_RESTOREDC:
        // A restore that the canvas refuses fails the whole picture, as does a refused EndPath
        // below: later records would draw with the wrong state.
        if (!c.RestoreDC(Fixed<U_EMRRESTOREDC>(r).iRelative))
            Fail();
        return true;
    case U_EMR_SETWORLDTRANSFORM:
        c.SetWorldTransform(ToAffine(Fixed<U_EMRSETWORLDTRANSFORM>(r).xform));
        return true;
    case U_EMR_MODIFYWORLDTRANSFORM: {
        auto rec = Fixed<U_EMRMODIFYWORLDTRANSFORM>(r);
        c.ModifyWorldTransform(ToAffine(rec.xform), int(rec.iMode));
        return true;
    }
    case U_EMR_INTERSECTCLIPRECT:
        c.IntersectClipRect(ToRect(Fixed<U_EMRINTERSECTCLIPRECT>(r).rclClip));
        return true;
    case U_EMR_EXCLUDECLIPRECT:
        c.ExcludeClipRect(ToRect(Fixed<U_EMREXCLUDECLIPRECT>(r).rclClip));
        return true;
    case U_EMR_BEGINPATH:
        c.BeginPath();
        return true;
    case U_EMR_ENDPATH:
        if (!c.EndPath())
            Fail();
        return true;
    case U_EMR_ABORTPATH:
        c.AbortPath();
        return true;
    case U_EMR_CLOSEFIGURE:
        c.CloseFigure();
        return true;
    case U_EMR_FILLPATH:
        c.PaintPath(GdiCanvas::PathPaint::Fill);
        return true;
    case U_EMR_STROKEPATH:
        c.PaintPath(GdiCanvas::PathPaint::Stroke);
        return true;
    case U_EMR_STROKEANDFILLPATH:
        c.PaintPath(GdiCanvas::PathPaint::StrokeAndFill);
        return true;
    default:
        return false;
    }
}

// Handle 0 stands for the metafile itself, so with 3 handles in the header only 1 and 2 are
// usable. Creating, selecting and deleting all come through here, which makes this the one bounds
// check on the table.
GdiObject& EmfPlayer::Slot(uint32_t index) {
    if (index == 0 || index >= m_objects.size())
        Fail();
    return m_objects[index];
}

void EmfPlayer::Select(uint32_t index) {
    // The high bit marks a stock object, which has no slot in the table; the low bits are its
    // number. Such a handle must not reach Slot, where it would be out of range.
    if (index & U_STOCK_OBJECT) {
        GdiBrush brush;
        GdiPen pen;
        switch (index & 0x7FFFFFFF) {
        case 0: // white, light grey, grey, dark grey, black brushes
        case 1:
        case 2:
        case 3:
        case 4: {
            static const uint32_t greys[] = {0xFF, 0xC0, 0x80, 0x40, 0x00};
            // Handle 0x80000001 picks 0xC0, and the shifts repeat it in red, green and blue under
            // full alpha: 0xFFC0C0C0.
            uint32_t g = greys[index & 0x7FFFFFFF];
            brush.color = 0xFF000000u | g << 16 | g << 8 | g;
            m_canvas.SelectBrush(brush);
            break;
        }
        case 5:
            brush.style = gdi::kBrushNull;
            m_canvas.SelectBrush(brush);
            break;
        case 6:
            pen.color = 0xFFFFFFFFu;
            m_canvas.SelectPen(pen);
            break;
        case 7:
            // The stock black pen is GdiPen as constructed, so a change to that type's defaults
            // changes this pen too.
            m_canvas.SelectPen(pen);
            break;
        case 8:
            pen.style = gdi::kPenNull;
            m_canvas.SelectPen(pen);
            break;
        // The stock fonts are not told apart: each selects the default font.
        case 10: // the stock fonts
        case 11:
        case 12:
        case 13:
        case 14:
        case 16:
        case 17:
            m_canvas.SelectFont(GdiFont{});
            break;
        // An unknown stock number, or the stock palette (15), leaves the current selection alone
        // and is not an error.
        default:
            break;
        }
        return;
    }
    const GdiObject& object = Slot(index);
    if (std::holds_alternative<std::monostate>(object))
        Fail(); // nothing was created there, or it was deleted
    m_canvas.SelectObject(object);
}

// Offsets count from the start of the record, which is why the whole record is passed on. A bitmap
// that is absent or outside the record gives null, so that a bad pattern costs only its brush;
// BitmapRecord, in contrast, fails on a range error.
std::shared_ptr<const Raster> EmfPlayer::PatternBitmap(std::span<const uint8_t> r, uint32_t offBmi,
                                                       uint32_t cbBmi, uint32_t offBits,
                                                       uint32_t cbBits, uint32_t usage) {
    if (cbBmi == 0 || !InRange(r, offBmi, cbBmi) || !InRange(r, offBits, cbBits))
        return nullptr;
    return std::make_shared<const Raster>(DecodeMetafileDib(r, offBmi, offBits, usage));
}

// Creating an object only fills its slot, replacing what was there; it takes effect when a later
// record selects it.
bool EmfPlayer::ObjectRecord(uint32_t type, std::span<const uint8_t> r) {
    switch (type) {
    case U_EMR_SELECTOBJECT:
        Select(Fixed<U_EMRSELECTOBJECT>(r).ihObject);
        return true;
    case U_EMR_DELETEOBJECT: {
        uint32_t index = Fixed<U_EMRDELETEOBJECT>(r).ihObject;
        // Stock objects cannot be deleted, and a request to do so is ignored. Emptying a slot that
        // is already empty is allowed too.
        if (!(index & U_STOCK_OBJECT))
            Slot(index) = std::monostate{};
        return true;
    }
    case U_EMR_CREATEPEN: {
        auto rec = Fixed<U_EMRCREATEPEN>(r);
        // The width is stored as a point of which only x counts. The colour follows type, size,
        // handle, style and that point: 8 + 4 + 4 + 8 = 24.
        Slot(rec.ihPen) = GdiPen{int(rec.lopn.lopnStyle), double(rec.lopn.lopnWidth.x),
                                 ColorFromRef(ReadU32(r, 24))};
        return true;
    }
    case U_EMR_EXTCREATEPEN: {
        // A pen without custom dashes has no style entries, so its record may stop before the
        // one-element array at the structure's end. Requiring the full size would reject it.
        auto rec = Fixed<U_EMREXTCREATEPEN>(r, sizeof(U_EMREXTCREATEPEN) - sizeof(U_STYLEENTRY));
        int style = int(rec.elp.elpPenStyle);
        // Only a geometric pen has a width of its own; a cosmetic one gets 0. Style 0x00010200 is
        // geometric, and the mask leaves 0x0200, keeping the line style, cap and join bits but not
        // the type bit.
        bool geometric = (style & 0x00010000) != 0;
        Slot(rec.ihPen) = GdiPen{style & 0xFFFF, geometric ? double(rec.elp.elpWidth) : 0,
                                 ColorFromRef(ReadU32(r, 40))};
        return true;
    }
    case U_EMR_CREATEBRUSHINDIRECT: {
        auto rec = Fixed<U_EMRCREATEBRUSHINDIRECT>(r);
        GdiBrush brush;
        brush.style = int(rec.lb.lbStyle);
        // The colour lies behind type and size, handle and brush style: 8 + 4 + 4 = 16.
        brush.color = ColorFromRef(ReadU32(r, 16));
        brush.hatch = int(rec.lb.lbHatch);
        Slot(rec.ihBrush) = brush;
        return true;
    }
    // Both records have the same layout, so one structure reads either.
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
    case U_EMR_CREATEMONOBRUSH: {
        auto rec = Fixed<U_EMRCREATEDIBPATTERNBRUSHPT>(r);
        GdiBrush brush;
        brush.style = gdi::kBrushDibPatternPt;
        brush.pattern =
            PatternBitmap(r, rec.offBmi, rec.cbBmi, rec.offBits, rec.cbBits, rec.iUsage);
        // Without a pattern the brush paints nothing, but its slot is still filled. Left empty, it
        // would make a later select of this handle fail the picture.
        if (!brush.pattern)
            brush.style = gdi::kBrushNull;
        Slot(rec.ihBrush) = brush;
        return true;
    }
    case U_EMR_EXTCREATEFONTINDIRECTW: {
        auto rec = Fixed<U_EMREXTCREATEFONTINDIRECTW>(r);
        const U_LOGFONT& lf = rec.elfw.elfLogFont;
        GdiFont font;
        font.height = lf.lfHeight;
        font.weight = lf.lfWeight;
        font.italic = lf.lfItalic != 0;
        // Stored in tenths of a degree: 900 is text turned by 90 degrees.
        font.escapementDegrees = lf.lfEscapement / 10.0;
        std::u32string face;
        // The name ends at the first zero or at the end of the array, so a name that fills the
        // array needs no terminator.
        for (uint16_t ch : lf.lfFaceName) {
            if (ch == 0)
                break;
            face += char32_t(ch);
        }
        // The face is kept as ASCII, with a question mark for each other 16-bit unit; such a name
        // will not match a font by its real name.
        for (char32_t ch : face)
            font.face += ch < 0x80 ? char(ch) : '?';
        Slot(rec.ihFont) = font;
        return true;
    }
    case U_EMR_CREATEPALETTE:
        // Palettes are not kept, but the handle is still checked and whatever the slot held is
        // dropped. Palettes are selected by a record type of their own, which Record ignores, so
        // the empty slot does no harm there.
        Slot(ReadU32(r, 8)) = std::monostate{};
        return true;
    default:
        return false;
    }
}

// Draws the shapes of fixed size. They use the pen, brush and current position that earlier
// records left in the canvas.
bool EmfPlayer::ShapeRecord(uint32_t type, std::span<const uint8_t> r) {
    GdiCanvas& c = m_canvas;
    switch (type) {
    case U_EMR_MOVETOEX:
        c.MoveTo(ToPoint(Fixed<U_EMRMOVETOEX>(r).ptl));
        return true;
    case U_EMR_LINETO:
        c.LineTo(ToPoint(Fixed<U_EMRLINETO>(r).ptl));
        return true;
    case U_EMR_SETPIXELV: {
        auto rec = Fixed<U_EMRSETPIXELV>(r);
        c.SetPixel(ToPoint(rec.ptlPixel), ColorFromRef(ReadU32(r, 16)));
        return true;
    }
    case U_EMR_RECTANGLE:
        c.Rectangle(ToRect(Fixed<U_EMRRECTANGLE>(r).rclBox));
        return true;
    case U_EMR_ELLIPSE:
        c.Ellipse(ToRect(Fixed<U_EMRELLIPSE>(r).rclBox));
        return true;
    case U_EMR_ROUNDRECT: {
        auto rec = Fixed<U_EMRROUNDRECT>(r);
        c.RoundRect(ToRect(rec.rclBox), rec.szlCorner.cx, rec.szlCorner.cy);
        return true;
    }
    case U_EMR_ARC:
    case U_EMR_ARCTO:
    case U_EMR_CHORD:
    case U_EMR_PIE: {
        // The four arc records share one layout: a box and two points that give the start and end
        // directions.
        auto rec = Fixed<U_EMRARC>(r);
        auto kind = type == U_EMR_PIE     ? GdiCanvas::ArcKind::Pie
                    : type == U_EMR_CHORD ? GdiCanvas::ArcKind::Chord
                                          : GdiCanvas::ArcKind::Open;
        c.Arc(ToRect(rec.rclBox), ToPoint(rec.ptlStart), ToPoint(rec.ptlEnd), kind);
        return true;
    }
    default:
        return false;
    }
}

bool EmfPlayer::PolyRecord(uint32_t type, std::span<const uint8_t> r) {
    GdiCanvas& c = m_canvas;
    // Rests on the numbering of the record types: those with 32-bit points are 2 to 8, their
    // 16-bit twins 85 to 91. It means something only for the types handled below.
    bool wide = type <= U_EMR_POLYPOLYGON;
    switch (type) {
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16: {
        // The points start at 28, after type and size (8), bounds (16) and the count (4). The
        // count must be known to be there before it is read.
        if (r.size() < 28)
            Fail();
        std::vector<GdiPoint> points = ReadPoints(r, 28, ReadU32(r, 24), wide);
        // The 16-bit types follow in the same order as the 32-bit ones, so one subtraction maps
        // them: 86 - 83 = 3, the polygon. The choice below then needs only one set of names.
        uint32_t kind = wide ? type : type - (U_EMR_POLYBEZIER16 - U_EMR_POLYBEZIER);
        // The flag tells PolyBezier to go on from the current position instead of from the first
        // point given.
        if (kind == U_EMR_POLYBEZIER || kind == U_EMR_POLYBEZIERTO)
            c.PolyBezier(points, kind == U_EMR_POLYBEZIERTO);
        else if (kind == U_EMR_POLYGON)
            c.PolyPolygon({points});
        else if (kind == U_EMR_POLYLINE)
            c.Polyline(points);
        else
            c.PolylineTo(points);
        return true;
    }
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16: {
        if (r.size() < 32)
            Fail();
        // Held in 64 bits because polys * 4 would wrap in 32: 0x40000000 groups would come to 0
        // bytes and pass the range check.
        uint64_t polys = ReadU32(r, 24), total = ReadU32(r, 28);
        if (!InRange(r, 32, polys * 4))
            Fail();
        // The points of all groups follow the table of group sizes as one run: with 2 groups they
        // start at 32 + 8 = 40.
        std::vector<GdiPoint> all = ReadPoints(r, size_t(32 + polys * 4), total, wide);
        std::vector<std::vector<GdiPoint>> groups;
        size_t used = 0;
        for (size_t i = 0; i < polys; ++i) {
            uint32_t n = ReadU32(r, 32 + 4 * i);
            // Compared with what is left, as used never exceeds the total and the subtraction
            // cannot go below 0. With 5 points and groups of 3 and 4, the second asks for 4 of the
            // remaining 2 and fails. Points that no group claims are ignored.
            if (n > all.size() - used)
                Fail();
            groups.emplace_back(all.begin() + long(used), all.begin() + long(used + n));
            used += n;
        }
        if (type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16)
            c.PolyPolygon(groups);
        else
            c.PolyPolyline(groups);
        return true;
    }
    default:
        return false;
    }
}

// Brings the different record layouts to one set of rectangles, offsets and codes, so that the
// checks and the drawing after the switch exist once.
bool EmfPlayer::BitmapRecord(uint32_t type, std::span<const uint8_t> r) {
    GdiRect source, destination;
    uint32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0, rop = 0x00CC0020, usage = 0;
    switch (type) {
    case U_EMR_STRETCHDIBITS: {
        auto rec = Fixed<U_EMRSTRETCHDIBITS>(r);
        // The size is widened before it is added, since position plus size can exceed 32 bits:
        // 2147483647 + 1 would overflow. A negative size puts right before left, and the rectangle
        // goes to the canvas that way.
        source = {double(rec.Src.x), double(rec.Src.y), double(rec.Src.x + int64_t(rec.cSrc.x)),
                  double(rec.Src.y + int64_t(rec.cSrc.y))};
        destination = {double(rec.Dest.x), double(rec.Dest.y),
                       double(rec.Dest.x + int64_t(rec.cDest.x)),
                       double(rec.Dest.y + int64_t(rec.cDest.y))};
        offBmi = rec.offBmiSrc, cbBmi = rec.cbBmiSrc, offBits = rec.offBitsSrc;
        cbBits = rec.cbBitsSrc, rop = rec.dwRop, usage = rec.iUsageSrc;
        break;
    }
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT: {
        // A stretch record begins with the same fields as a plain copy and adds the source size at
        // its end, so this structure reads both. A plain copy has no source size: it is not
        // scaled, and the destination's size serves for both.
        auto rec = Fixed<U_EMRBITBLT>(r);
        U_POINTL size = rec.cDest;
        if (type == U_EMR_STRETCHBLT)
            size = Fixed<U_EMRSTRETCHBLT>(r).cSrc;
        source = {double(rec.Src.x), double(rec.Src.y), double(rec.Src.x + int64_t(size.x)),
                  double(rec.Src.y + int64_t(size.y))};
        destination = {double(rec.Dest.x), double(rec.Dest.y),
                       double(rec.Dest.x + int64_t(rec.cDest.x)),
                       double(rec.Dest.y + int64_t(rec.cDest.y))};
        offBmi = rec.offBmiSrc, cbBmi = rec.cbBmiSrc, offBits = rec.offBitsSrc;
        cbBits = rec.cbBitsSrc, rop = rec.dwRop, usage = rec.iUsageSrc;
        break;
    }
    case U_EMR_SETDIBITSTODEVICE: {
        auto rec = Fixed<U_EMRSETDIBITSTODEVICE>(r);
        source = {double(rec.Src.x), double(rec.Src.y), double(rec.Src.x + int64_t(rec.cSrc.x)),
                  double(rec.Src.y + int64_t(rec.cSrc.y))};
        // This record never scales, so the source size is also the destination's. It has no
        // operation field either, and rop keeps its initial value.
        destination = {double(rec.Dest.x), double(rec.Dest.y),
                       double(rec.Dest.x + int64_t(rec.cSrc.x)),
                       double(rec.Dest.y + int64_t(rec.cSrc.y))};
        offBmi = rec.offBmiSrc, cbBmi = rec.cbBmiSrc, offBits = rec.offBitsSrc;
        cbBits = rec.cbBitsSrc, usage = rec.iUsageSrc;
        break;
    }
    default:
        return false;
    }
    if (cbBmi == 0) {
        // Without a source bitmap only the operations that paint a colour or the brush matter.
        m_canvas.FillRectByOp(destination, rop);
        return true;
    }
    // Here a bitmap was promised, so a range outside the record means damaged data and fails the
    // picture.
    if (!InRange(r, offBmi, cbBmi) || !InRange(r, offBits, cbBits))
        Fail();
    Raster bitmap = DecodeMetafileDib(r, offBmi, offBits, usage);
    m_canvas.DrawBitmap(bitmap, source, destination);
    return true;
}

// Reads a record whose fixed part is followed by an optional rectangle, then the offset of the
// advances, with the string and the advances placed by offsets from the record's start. The 8-bit
// and 16-bit forms differ only in the characters.
void EmfPlayer::TextRecord(std::span<const uint8_t> r, bool wide) {
    auto rec = Fixed<U_EMREXTTEXTOUTW>(r);
    const U_EMRTEXT& t = rec.emrtext;
    size_t after = sizeof(U_EMREXTTEXTOUTW);
    GdiRect box;
    // The rectangle is left out of the record altogether when this option is set, which moves the
    // field after it 16 bytes forward. Reading it regardless would take other data for
    // coordinates.
    bool hasRect = (t.fOptions & U_ETO_NO_RECT) == 0;
    if (hasRect) {
        if (!InRange(r, after, 16))
            Fail();
        box = {double(ReadI32(r, after)), double(ReadI32(r, after + 4)),
               double(ReadI32(r, after + 8)), double(ReadI32(r, after + 12))};
        after += 16;
    }
    if (!InRange(r, after, 4))
        Fail();
    uint32_t offDx = ReadU32(r, after);
    if (t.nChars != 0 && t.offString < after + 4)
        Fail(); // the string would overlap the record's fixed fields
    std::u32string text = ReadText(r, t.offString, t.nChars, wide);
    std::vector<double> advances;
    // With this option each character has an x and a y advance, 8 bytes in all; only x is used,
    // and the step skips y.
    uint64_t step = (t.fOptions & U_ETO_PDY) ? 8 : 4;
    // Advances are optional: when they are absent or outside the record the list stays empty and
    // the text is still drawn.
    if (offDx != 0 && InRange(r, offDx, uint64_t(t.nChars) * step))
        for (size_t i = 0; i < t.nChars; ++i)
            advances.push_back(ReadI32(r, offDx + i * size_t(step)));
    // A rectangle without width neither fills nor clips, even when the options ask for it;
    // clipping to it would hide the text.
    bool opaque = hasRect && (t.fOptions & U_ETO_OPAQUE) && box.right > box.left;
    bool clipped = hasRect && (t.fOptions & U_ETO_CLIPPED) && box.right > box.left;
    m_canvas.Text(ToPoint(t.ptlReference), text, advances, opaque ? &box : nullptr,
                  clipped ? &box : nullptr);
}

// Region data starts at offset 16 with a 32-byte header, whose third field is the number of
// rectangles; the rectangles follow at 48, 16 bytes each. They are in device units, so the window
// and viewport mapping must not be applied to them.
void EmfPlayer::ClipRegion(std::span<const uint8_t> r) {
    uint32_t dataBytes = ReadU32(r, 8), mode = ReadU32(r, 12);
    std::vector<GdiRect> rects;
    if (dataBytes >= 32 && InRange(r, 16, dataBytes)) {
        uint64_t count = ReadU32(r, 16 + 8);
        if (!InRange(r, 48, count * 16))
            Fail();
        for (size_t i = 0; i < count; ++i) {
            size_t at = 48 + 16 * i;
            rects.push_back({double(ReadI32(r, at)), double(ReadI32(r, at + 4)),
                             double(ReadI32(r, at + 8)), double(ReadI32(r, at + 12))});
        }
    }
    // Replacing is passed on even with no rectangles, while an intersection without them is
    // skipped and leaves the clip as it was. The other combine modes leave it unchanged too.
    if (mode == U_RGN_COPY)
        m_canvas.ClipDeviceRects(rects, GdiCanvas::ClipCombine::Replace);
    else if (mode == U_RGN_AND && !rects.empty())
        m_canvas.ClipDeviceRects(rects, GdiCanvas::ClipCombine::Intersect);
}

} // namespace

// Tells the format by its first record type and the signature at offset 40. The size test comes
// first so that both reads lie inside the data; passing says nothing yet about the rest of the
// header.
bool LooksLikeEmf(std::span<const uint8_t> data) {
    return data.size() >= kMinHeaderBytes && ReadU32(data, 0) == U_EMR_HEADER &&
           ReadU32(data, 40) == kEmfSignature;
}

Raster DecodeEmf(std::span<const uint8_t> data) {
    if (!LooksLikeEmf(data))
        Fail();
    // Records are read through libUEMF's structures, which want 4-byte alignment.
    std::vector<uint32_t> aligned;
    // The word vector gives the alignment, with the length rounded up: 10 bytes take 3 words. The
    // span keeps the true byte count, so the padding is never read as data. The vector must live
    // until the player is done, as the span now points into it.
    if (reinterpret_cast<uintptr_t>(data.data()) % 4 != 0) {
        aligned.resize((data.size() + 3) / 4);
        std::memcpy(aligned.data(), data.data(), data.size());
        data = {reinterpret_cast<const uint8_t*>(aligned.data()), data.size()};
    }
    uint32_t headerBytes = ReadU32(data, 4);
    // The header's size is checked before libUEMF sees the pointer, for the same reason as in
    // Play.
    if (headerBytes < kMinHeaderBytes || headerBytes % 4 != 0 || headerBytes > data.size() ||
        !Uemf().U_emf_record_safe(reinterpret_cast<const char*>(data.data())))
        Fail();
    U_EMRHEADER header{}; // older headers stop before the last fields
    std::memcpy(&header, data.data(), std::min<size_t>(headerBytes, sizeof header));
    // The description is never used, but one outside the header record marks a damaged file. Its
    // length counts 16-bit units, hence the factor 2, and the 64-bit sum cannot wrap.
    bool describedInside =
        header.nDescription == 0 ||
        (header.offDescription >= kMinHeaderBytes &&
         uint64_t(header.offDescription) + 2 * uint64_t(header.nDescription) <= headerBytes);
    // Extra bytes after the metafile are accepted; fewer than it declares are not. The handle
    // count includes the reserved handle 0, so even a file without objects must have at least 1.
    if (header.nBytes > data.size() || header.nHandles == 0 || !describedInside)
        Fail();
    int64_t frameWidth = int64_t(header.rclFrame.right) - header.rclFrame.left;
    int64_t frameHeight = int64_t(header.rclFrame.bottom) - header.rclFrame.top;
    if (frameWidth <= 0 || frameHeight <= 0)
        Fail();
    // The frame is in hundredths of a millimetre, 2540 to the inch, and the picture gets 96 pixels
    // an inch: a width of 21000 gives 793.7, so 794. A frame of 10 would round to 0 and is raised
    // to 1 pixel.
    int64_t width = std::max<int64_t>(1, std::llround(double(frameWidth) * 96 / 2540));
    int64_t height = std::max<int64_t>(1, std::llround(double(frameHeight) * 96 / 2540));
    // Must come before the canvas is made, which takes its size from these numbers.
    CheckPictureSize(width, height);

    // The records draw in the reference device's pixels; its size in pixels and millimetres
    // gives its resolution, and the frame says which part of it is the picture.
    double ppmmX = 96 / 25.4, ppmmY = 96 / 25.4;
    // All four must be positive, as the millimetres are divisors and a zero resolution would make
    // the scale below infinite. Otherwise the resolution stays at 96 pixels an inch.
    if (header.szlDevice.cx > 0 && header.szlDevice.cy > 0 && header.szlMillimeters.cx > 0 &&
        header.szlMillimeters.cy > 0) {
        ppmmX = double(header.szlDevice.cx) / header.szlMillimeters.cx;
        ppmmY = double(header.szlDevice.cy) / header.szlMillimeters.cy;
        // The micrometre size only refines the millimetre one; some writers put other numbers
        // there.
        auto refines = [](int64_t um, int64_t mm) { return std::abs(um - mm * 1000) <= 1000; };
        // The micrometre fields end at byte 108, so a shorter header does not have them. They
        // count only within 1 mm of the millimetre size: for 320 mm, 320400 is accepted and 1920
        // is not. With 1920 pixels across, the resolution then goes from 6 to about 5.99 pixels a
        // millimetre.
        if (headerBytes >= 108 && refines(header.szlMicrometers.cx, header.szlMillimeters.cx) &&
            refines(header.szlMicrometers.cy, header.szlMillimeters.cy) &&
            header.szlMicrometers.cx > 0 && header.szlMicrometers.cy > 0) {
            ppmmX = double(header.szlDevice.cx) * 1000 / header.szlMicrometers.cx;
            ppmmY = double(header.szlDevice.cy) * 1000 / header.szlMicrometers.cy;
        }
    }
    // Output pixels per device pixel. A frame of 21000 at 6 pixels a millimetre spans 210 * 6 =
    // 1260 device pixels, and 794 / 1260 is about 0.63. Dividing by the rounded width's own span
    // makes the frame fill the raster exactly.
    double sx = double(width) / (double(frameWidth) / 100 * ppmmX);
    double sy = double(height) / (double(frameHeight) / 100 * ppmmY);
    GdiCanvas canvas{int(width), int(height)};
    canvas.SetDeviceResolution(ppmmX, ppmmY);
    // The offsets move the frame's top left corner to the raster's origin. With left at 1000,
    // which is 10 mm or 60 device pixels in the same example, x shifts by about -37.8 output
    // pixels.
    canvas.SetDeviceToOutput({sx, 0, 0, sy, -header.rclFrame.left / 100.0 * ppmmX * sx,
                              -header.rclFrame.top / 100.0 * ppmmY * sy});
    EmfPlayer player(data, canvas, header.nHandles);
    // The header is itself the first record, so playing starts right after it.
    player.Play(headerBytes);
    Raster raster = canvas.TakeRaster();
    // cairo gives no pixels once a record has put its surface into an error state; that is a
    // failed picture, not an empty one.
    if (raster.Empty())
        Fail();
    return raster;
}

} // namespace qw
