// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/WmfDecoder.h"

#include "pictures/ByteOrder.h"
#include "pictures/GdiCanvas.h"
#include "pictures/MetafileDib.h"
#include "pictures/PictureLimits.h"
#include "system/Exception.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace qw {
namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableBytes = 22;
constexpr size_t kHeaderBytes = 18;
// ExtTextOut options: the rectangle is filled with the background colour, or clips the text.
constexpr uint16_t kTextOpaque = 0x0002;
constexpr uint16_t kTextClipped = 0x0004;

[[noreturn]] void Fail() {
    throw Exception(kMetafileInvalid);
}

// Record functions by name. The high byte of each is the number of parameter words of the
// record's plain form (the bitmap records rely on that to tell a record without its bitmap).
enum class WmfFunction : uint16_t {
    End = 0x0000,
    SaveDC = 0x001E,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetPolyFillMode = 0x0106,
    RestoreDC = 0x0127,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    DibStretchBlt = 0x0B41,
    SetDibToDev = 0x0D33,
    StretchDib = 0x0F43,
};

// One record: a size in 16-bit words, a function number, then 16-bit parameters.
struct WmfRecord {
    std::span<const uint8_t> bytes;
    WmfFunction function = WmfFunction::End;

    size_t ParamCount() const { return (bytes.size() - 6) / 2; }
    int16_t P(size_t i) const {
        if (i >= ParamCount())
            Fail();
        return ReadI16(bytes, 6 + 2 * i);
    }
    uint32_t U32(size_t i) const { return uint16_t(P(i)) | uint32_t(uint16_t(P(i + 1))) << 16; }
    // Points are stored x, y in point lists but y, x in single-point records.
    GdiPoint YX(size_t i) const { return {double(P(i + 1)), double(P(i))}; }
    // Rectangles are stored bottom, right, top, left.
    GdiRect Box(size_t i) const {
        return {double(P(i + 3)), double(P(i + 2)), double(P(i + 1)), double(P(i))};
    }
    std::vector<GdiPoint> Points(size_t first, size_t count) const {
        if (first + 2 * count > ParamCount())
            Fail();
        std::vector<GdiPoint> points(count);
        for (size_t i = 0; i < count; ++i)
            points[i] = {double(P(first + 2 * i)), double(P(first + 2 * i + 1))};
        return points;
    }
    std::u32string Text(size_t byteOffset, size_t count) const {
        if (!InRange(bytes, byteOffset, count))
            Fail();
        std::u32string text;
        for (size_t i = 0; i < count; ++i)
            text += char32_t(bytes[byteOffset + i]);
        return text;
    }
};

// The old device-dependent bitmap of pattern brushes, in its one-bit and true-colour forms.
Raster DecodeBitmap16(std::span<const uint8_t> record, size_t offset) {
    if (!InRange(record, offset, 10))
        Fail();
    int width = ReadI16(record, offset + 2), height = ReadI16(record, offset + 4);
    int rowBytes = ReadI16(record, offset + 6);
    uint8_t planes = record[offset + 8], bits = record[offset + 9];
    // Some writers give a wider row than they store; rows are at least padded to 16 bits.
    int packedRowBytes = (width * bits + 15) / 16 * 2;
    if (height > 0 &&
        !InRange(record, offset + 10, uint64_t(uint16_t(rowBytes)) * uint64_t(height)))
        rowBytes = packedRowBytes;
    // Brush patterns are small tiles; anything larger is not one.
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || planes != 1 ||
        (bits != 1 && bits != 24 && bits != 32) || int64_t(rowBytes) * 8 < int64_t(width) * bits ||
        !InRange(record, offset + 10, uint64_t(rowBytes) * uint64_t(height)))
        Fail();
    Raster raster{width, height};
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = record.data() + offset + 10 + size_t(y) * size_t(rowBytes);
        for (int x = 0; x < width; ++x) {
            if (bits == 1) {
                raster.At(x, y) = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFFFu : 0xFF000000u;
            } else {
                const uint8_t* p = row + size_t(x) * (bits / 8);
                raster.At(x, y) = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
        }
    }
    return raster;
}

// Pattern brushes of style BS_PATTERN are meant to hold the old bitmap, but writers put the
// newer one there as well; its header starts with its own size.
bool LooksLikeBitmap16(const WmfRecord& r) {
    if (uint16_t(r.P(0)) != gdi::kBrushPattern || !InRange(r.bytes, 10, 4))
        return false;
    switch (ReadU32(r.bytes, 10)) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
        return false;
    default:
        return true;
    }
}

// Walks the records after the header; `visit` sees each one until the end record.
template <class Visit>
void ForEachRecord(std::span<const uint8_t> data, size_t start, Visit visit) {
    size_t position = start;
    while (true) {
        if (!InRange(data, position, 6))
            Fail(); // cut short before its end record
        uint64_t bytes = uint64_t(ReadU32(data, position)) * 2;
        auto function = WmfFunction(ReadU16(data, position + 4));
        if (function == WmfFunction::End)
            return;
        if (bytes < 6 || !InRange(data, position, bytes))
            Fail();
        visit(WmfRecord{data.subspan(position, size_t(bytes)), function});
        position += size_t(bytes);
    }
}

class WmfPlayer {
public:
    WmfPlayer(GdiCanvas& canvas, size_t objectCount) : m_canvas(canvas), m_objects(objectCount) {}
    void Record(const WmfRecord& r);

private:
    bool StateRecord(const WmfRecord& r);
    bool ObjectRecord(const WmfRecord& r);
    bool ShapeRecord(const WmfRecord& r);
    bool BitmapRecord(const WmfRecord& r);
    void TextOut(const WmfRecord& r);
    void ExtTextOut(const WmfRecord& r);
    void Create(GdiObject object);

    GdiCanvas& m_canvas;
    std::vector<std::optional<GdiObject>> m_objects; // empty optional: a free slot
};

void WmfPlayer::Record(const WmfRecord& r) {
    if (StateRecord(r) || ObjectRecord(r) || ShapeRecord(r) || BitmapRecord(r))
        return;
    if (r.function == WmfFunction::TextOut)
        TextOut(r);
    else if (r.function == WmfFunction::ExtTextOut)
        ExtTextOut(r);
    // Palettes, escapes, regions and raster-operation modes change nothing we draw.
}

bool WmfPlayer::StateRecord(const WmfRecord& r) {
    GdiCanvas& c = m_canvas;
    switch (r.function) {
    case WmfFunction::SetWindowOrg:
        c.SetWindowOrg(r.P(1), r.P(0));
        return true;
    case WmfFunction::SetWindowExt:
        c.SetWindowExt(r.P(1), r.P(0));
        return true;
    case WmfFunction::OffsetWindowOrg:
        c.OffsetWindowOrg(r.P(1), r.P(0));
        return true;
    case WmfFunction::ScaleWindowExt:
        c.ScaleWindowExt(r.P(3), r.P(2), r.P(1), r.P(0));
        return true;
    case WmfFunction::SetBkMode:
        c.SetBkMode(r.P(0));
        return true;
    case WmfFunction::SetPolyFillMode:
        c.SetPolyFillMode(r.P(0));
        return true;
    case WmfFunction::SetTextAlign:
        c.SetTextAlign(uint16_t(r.P(0)));
        return true;
    case WmfFunction::SetBkColor:
        c.SetBkColor(ColorFromRef(r.U32(0)));
        return true;
    case WmfFunction::SetTextColor:
        c.SetTextColor(ColorFromRef(r.U32(0)));
        return true;
    case WmfFunction::SaveDC:
        c.SaveDC();
        return true;
    case WmfFunction::RestoreDC:
        if (!c.RestoreDC(r.P(0)))
            Fail();
        return true;
    case WmfFunction::IntersectClipRect:
        c.IntersectClipRect(r.Box(0));
        return true;
    case WmfFunction::ExcludeClipRect:
        c.ExcludeClipRect(r.Box(0));
        return true;
    case WmfFunction::SetMapMode: // the mapping is the picture's own: window to output
    case WmfFunction::SetViewportOrg:
    case WmfFunction::SetViewportExt:
    case WmfFunction::OffsetViewportOrg:
    case WmfFunction::ScaleViewportExt:
        return true;
    default:
        return false;
    }
}

void WmfPlayer::Create(GdiObject object) {
    // Each new object takes the lowest free slot; a full table drops it, as the system does.
    for (auto& slot : m_objects)
        if (!slot) {
            slot = std::move(object);
            return;
        }
}

bool WmfPlayer::ObjectRecord(const WmfRecord& r) {
    switch (r.function) {
    case WmfFunction::CreatePenIndirect: // pen: style, width as a point, colour
        Create(GdiPen{uint16_t(r.P(0)), double(r.P(1)), ColorFromRef(r.U32(3))});
        return true;
    case WmfFunction::CreateBrushIndirect: { // brush: style, colour, hatch
        GdiBrush brush;
        brush.style = uint16_t(r.P(0));
        brush.color = ColorFromRef(r.U32(1));
        brush.hatch = r.P(3);
        Create(brush);
        return true;
    }
    case WmfFunction::CreateFontIndirect: { // font
        GdiFont font;
        font.height = r.P(0);
        font.escapementDegrees = r.P(2) / 10.0;
        font.weight = r.P(4);
        font.italic = (r.P(5) & 0xFF) != 0;
        for (size_t at = 6 + 18; at < r.bytes.size() && r.bytes[at] != 0 && font.face.size() < 32;
             ++at)
            font.face += r.bytes[at] < 0x80 ? char(r.bytes[at]) : '?';
        Create(font);
        return true;
    }
    case WmfFunction::DibCreatePatternBrush: { // brush from a bitmap: style, colour use, then the
                                               // bitmap
        GdiBrush brush;
        brush.style = gdi::kBrushDibPatternPt;
        brush.pattern = std::make_shared<const Raster>(
            LooksLikeBitmap16(r)
                ? DecodeBitmap16(r.bytes, 10)
                : DecodeMetafileDib(r.bytes, 10, kDibBitsFollowHeader, uint16_t(r.P(1))));
        Create(brush);
        return true;
    }
    case WmfFunction::CreatePalette: // palettes, regions and old-style pattern brushes hold a slot
                                     // too
    case WmfFunction::CreateRegion:
    case WmfFunction::CreatePatternBrush:
        Create(std::monostate{});
        return true;
    case WmfFunction::SelectObject: {
        uint16_t index = uint16_t(r.P(0));
        if (index >= m_objects.size())
            Fail();
        if (m_objects[index])
            m_canvas.SelectObject(*m_objects[index]);
        return true;
    }
    case WmfFunction::DeleteObject: {
        uint16_t index = uint16_t(r.P(0));
        if (index >= m_objects.size())
            Fail();
        m_objects[index].reset();
        return true;
    }
    default:
        return false;
    }
}

bool WmfPlayer::ShapeRecord(const WmfRecord& r) {
    GdiCanvas& c = m_canvas;
    switch (r.function) {
    case WmfFunction::MoveTo:
        c.MoveTo(r.YX(0));
        return true;
    case WmfFunction::LineTo:
        c.LineTo(r.YX(0));
        return true;
    case WmfFunction::Polygon:
        c.PolyPolygon({r.Points(1, uint16_t(r.P(0)))});
        return true;
    case WmfFunction::Polyline:
        c.Polyline(r.Points(1, uint16_t(r.P(0))));
        return true;
    case WmfFunction::PolyPolygon: {
        size_t polygons = uint16_t(r.P(0)), next = 1 + polygons;
        std::vector<std::vector<GdiPoint>> all;
        for (size_t i = 0; i < polygons; ++i) {
            size_t count = uint16_t(r.P(1 + i));
            all.push_back(r.Points(next, count));
            next += 2 * count;
        }
        c.PolyPolygon(all);
        return true;
    }
    case WmfFunction::Rectangle:
        c.Rectangle(r.Box(0));
        return true;
    case WmfFunction::Ellipse:
        c.Ellipse(r.Box(0));
        return true;
    case WmfFunction::RoundRect:
        c.RoundRect(r.Box(2), r.P(1), r.P(0));
        return true;
    case WmfFunction::Arc:
    case WmfFunction::Pie:
    case WmfFunction::Chord: {
        auto kind = r.function == WmfFunction::Pie     ? GdiCanvas::ArcKind::Pie
                    : r.function == WmfFunction::Chord ? GdiCanvas::ArcKind::Chord
                                                       : GdiCanvas::ArcKind::Open;
        c.Arc(r.Box(4), r.YX(2), r.YX(0), kind);
        return true;
    }
    case WmfFunction::SetPixel:
        c.SetPixel(r.YX(2), ColorFromRef(r.U32(0)));
        return true;
    case WmfFunction::PatBlt: { // pattern fill: raster operation, height, width, y, x
        uint32_t rop = r.U32(0);
        GdiRect box{double(r.P(5)), double(r.P(4)), double(r.P(5)) + r.P(3),
                    double(r.P(4)) + r.P(2)};
        c.FillRectByOp(box, rop);
        return true;
    }
    default:
        return false;
    }
}

bool WmfPlayer::BitmapRecord(const WmfRecord& r) {
    // Parameter layouts, after the raster operation: the source and destination rectangles as
    // (height, width, y, x) groups, and where the bitmap's info header starts.
    GdiRect source, destination;
    size_t dibParam = 0;
    uint32_t colorUse = 0;
    auto rect = [&r](size_t i) {
        return GdiRect{double(r.P(i + 3)), double(r.P(i + 2)), double(r.P(i + 3)) + r.P(i + 1),
                       double(r.P(i + 2)) + r.P(i)};
    };
    // A record exactly as long as its function's high byte says carries no bitmap.
    bool hasBitmap = r.bytes.size() / 2 != size_t(uint16_t(r.function) >> 8) + 3;
    switch (r.function) {
    case WmfFunction::StretchDib: // stretch: rop, colour use, source, destination
        source = rect(3), destination = rect(7), dibParam = 11, colorUse = uint16_t(r.P(2));
        break;
    case WmfFunction::DibStretchBlt: // stretch blit: rop, source, destination
        source = rect(2), destination = rect(6), dibParam = 10;
        break;
    case WmfFunction::DibBitBlt: { // blit: rop, source y, x, then destination height, width, y, x
        destination = rect(4);
        source = {double(r.P(3)), double(r.P(2)), double(r.P(3)) + r.P(5), double(r.P(2)) + r.P(4)};
        dibParam = 8;
        break;
    }
    case WmfFunction::SetDibToDev: { // to device: colour use, scans, start, source y, x, height,
                                     // width, y, x
        destination = {double(r.P(8)), double(r.P(7)), double(r.P(8)) + r.P(6),
                       double(r.P(7)) + r.P(5)};
        source = {double(r.P(4)), double(r.P(3)), double(r.P(4)) + r.P(6), double(r.P(3)) + r.P(5)};
        dibParam = 9;
        colorUse = uint16_t(r.P(0));
        hasBitmap = true;
        break;
    }
    default:
        return false;
    }
    if (!hasBitmap) {
        // These layouts keep a reserved word where the bitmap would have been described.
        if (r.function == WmfFunction::DibStretchBlt)
            destination = rect(7);
        else if (r.function == WmfFunction::DibBitBlt)
            destination = rect(5);
        uint32_t rop = r.U32(0);
        if (rop == gdi::kPatCopy)
            m_canvas.FillRect(destination);
        return true;
    }
    Raster bitmap = DecodeMetafileDib(r.bytes, 6 + 2 * dibParam, kDibBitsFollowHeader, colorUse);
    m_canvas.DrawBitmap(bitmap, source, destination);
    return true;
}

void WmfPlayer::TextOut(const WmfRecord& r) {
    size_t count = uint16_t(r.P(0));
    size_t padded = (count + 1) & ~size_t(1);
    std::u32string text = r.Text(8, count);
    size_t after = 1 + padded / 2;
    m_canvas.Text(r.YX(after), text, {}, nullptr, nullptr);
}

void WmfPlayer::ExtTextOut(const WmfRecord& r) {
    GdiPoint reference = r.YX(0);
    size_t count = uint16_t(r.P(2));
    uint16_t options = uint16_t(r.P(3));
    bool hasRect = (options & (kTextOpaque | kTextClipped)) != 0;
    size_t textParam = hasRect ? 8 : 4;
    GdiRect box;
    if (hasRect)
        box = {double(r.P(4)), double(r.P(5)), double(r.P(6)), double(r.P(7))};
    std::u32string text = r.Text(6 + 2 * textParam, count);
    std::vector<double> advances;
    size_t dxParam = textParam + (count + 1) / 2;
    if (dxParam + count <= r.ParamCount())
        for (size_t i = 0; i < count; ++i)
            advances.push_back(r.P(dxParam + i));
    bool opaque = (options & kTextOpaque) != 0, clipped = (options & kTextClipped) != 0;
    m_canvas.Text(reference, text, advances, opaque ? &box : nullptr, clipped ? &box : nullptr);
}

struct Bounds {
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    void Add(GdiPoint p) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    bool Empty() const { return left > right || top > bottom; }
};

// Without a placeable header the size comes from the window the file sets or, failing that,
// from what it draws (text is guessed from its font height).
GdiRect FindBounds(std::span<const uint8_t> data, size_t start) {
    std::optional<GdiPoint> windowOrg, windowExt;
    Bounds drawn;
    double fontHeight = 12;
    ForEachRecord(data, start, [&](const WmfRecord& r) {
        switch (r.function) {
        case WmfFunction::SetWindowOrg:
            windowOrg = windowOrg.value_or(r.YX(0));
            break;
        case WmfFunction::SetWindowExt:
            windowExt = windowExt.value_or(r.YX(0));
            break;
        case WmfFunction::CreateFontIndirect:
            fontHeight = std::max(fontHeight, std::fabs(double(r.P(0))));
            break;
        case WmfFunction::TextOut: {
            size_t count = uint16_t(r.P(0));
            GdiPoint p = r.YX(1 + ((count + 1) & ~size_t(1)) / 2);
            drawn.Add(p);
            drawn.Add({p.x + double(count) * fontHeight * 0.6, p.y + fontHeight});
            break;
        }
        case WmfFunction::Polygon:
        case WmfFunction::Polyline:
            for (const GdiPoint& p : r.Points(1, uint16_t(r.P(0))))
                drawn.Add(p);
            break;
        case WmfFunction::Rectangle:
        case WmfFunction::Ellipse: {
            GdiRect b = r.Box(0);
            drawn.Add({b.left, b.top});
            drawn.Add({b.right, b.bottom});
            break;
        }
        case WmfFunction::LineTo:
        case WmfFunction::MoveTo:
            drawn.Add(r.YX(0));
            break;
        default:
            break;
        }
    });
    if (windowExt && windowExt->x != 0 && windowExt->y != 0) {
        GdiPoint org = windowOrg.value_or(GdiPoint{});
        return {org.x, org.y, org.x + windowExt->x, org.y + windowExt->y};
    }
    if (drawn.Empty())
        Fail();
    return {drawn.left, drawn.top, drawn.right, drawn.bottom};
}

} // namespace

Raster DecodeWmf(std::span<const uint8_t> data) {
    size_t start = 0;
    GdiRect window;
    double unitsPerInch = 96;
    bool placeable = data.size() >= kPlaceableBytes && ReadU32(data, 0) == kPlaceableKey;
    if (placeable) {
        window = {double(ReadI16(data, 6)), double(ReadI16(data, 8)), double(ReadI16(data, 10)),
                  double(ReadI16(data, 12))};
        unitsPerInch = ReadU16(data, 14);
        start = kPlaceableBytes;
    }
    if (!InRange(data, start, kHeaderBytes))
        Fail();
    uint16_t type = ReadU16(data, start), headerWords = ReadU16(data, start + 2);
    uint16_t version = ReadU16(data, start + 4), objects = ReadU16(data, start + 10);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        Fail();
    start += kHeaderBytes;
    if (!placeable)
        window = FindBounds(data, start);
    double widthUnits = std::fabs(window.right - window.left);
    double heightUnits = std::fabs(window.bottom - window.top);
    if (unitsPerInch == 0 || widthUnits == 0 || heightUnits == 0)
        Fail();
    int64_t width = std::max<int64_t>(1, std::llround(widthUnits * 96 / unitsPerInch));
    int64_t height = std::max<int64_t>(1, std::llround(heightUnits * 96 / unitsPerInch));
    CheckPictureSize(width, height);

    GdiCanvas canvas{int(width), int(height)};
    canvas.SetMapMode(gdi::kAnisotropic);
    canvas.SetWindowOrg(std::min(window.left, window.right), std::min(window.top, window.bottom));
    canvas.SetWindowExt(widthUnits, heightUnits);
    canvas.SetViewportExt(double(width), double(height));
    WmfPlayer player(canvas, objects);
    ForEachRecord(data, start, [&](const WmfRecord& r) { player.Record(r); });
    Raster raster = canvas.TakeRaster();
    // cairo gives no pixels once a record has put its surface into an error state; that is a
    // failed picture, not an empty one.
    if (raster.Empty())
        Fail();
    return raster;
}

} // namespace qw
