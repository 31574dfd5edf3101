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

[[noreturn]] void Fail() {
    throw Exception(kMetafileInvalid);
}

// One record: a size in 16-bit words, a function number, then 16-bit parameters.
struct WmfRecord {
    std::span<const uint8_t> bytes;
    uint16_t function = 0;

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
        uint16_t function = ReadU16(data, position + 4);
        if (function == 0)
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
    if (r.function == 0x0521)
        TextOut(r);
    else if (r.function == 0x0A32)
        ExtTextOut(r);
    // Palettes, escapes, regions and raster-operation modes change nothing we draw.
}

bool WmfPlayer::StateRecord(const WmfRecord& r) {
    GdiCanvas& c = m_canvas;
    switch (r.function) {
    case 0x020B:
        c.SetWindowOrg(r.P(1), r.P(0));
        return true;
    case 0x020C:
        c.SetWindowExt(r.P(1), r.P(0));
        return true;
    case 0x020F:
        c.OffsetWindowOrg(r.P(1), r.P(0));
        return true;
    case 0x0410:
        c.ScaleWindowExt(r.P(3), r.P(2), r.P(1), r.P(0));
        return true;
    case 0x0102:
        c.SetBkMode(r.P(0));
        return true;
    case 0x0106:
        c.SetPolyFillMode(r.P(0));
        return true;
    case 0x012E:
        c.SetTextAlign(uint16_t(r.P(0)));
        return true;
    case 0x0201:
        c.SetBkColor(ColorFromRef(r.U32(0)));
        return true;
    case 0x0209:
        c.SetTextColor(ColorFromRef(r.U32(0)));
        return true;
    case 0x001E:
        c.SaveDC();
        return true;
    case 0x0127:
        if (!c.RestoreDC(r.P(0)))
            Fail();
        return true;
    case 0x0416:
        c.IntersectClipRect(r.Box(0));
        return true;
    case 0x0415:
        c.ExcludeClipRect(r.Box(0));
        return true;
    case 0x0103: // the mapping is the picture's own: window to output
    case 0x020D:
    case 0x020E:
    case 0x0211:
    case 0x0412:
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
    case 0x02FA: // pen: style, width as a point, colour
        Create(GdiPen{uint16_t(r.P(0)), double(r.P(1)), ColorFromRef(r.U32(3))});
        return true;
    case 0x02FC: { // brush: style, colour, hatch
        GdiBrush brush;
        brush.style = uint16_t(r.P(0));
        brush.color = ColorFromRef(r.U32(1));
        brush.hatch = r.P(3);
        Create(brush);
        return true;
    }
    case 0x02FB: { // font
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
    case 0x0142: { // brush from a bitmap: style, colour use, then the bitmap
        GdiBrush brush;
        brush.style = gdi::kBrushDibPatternPt;
        brush.pattern = std::make_shared<const Raster>(
            LooksLikeBitmap16(r)
                ? DecodeBitmap16(r.bytes, 10)
                : DecodeMetafileDib(r.bytes, 10, kDibBitsFollowHeader, uint16_t(r.P(1))));
        Create(brush);
        return true;
    }
    case 0x00F7: // palettes, regions and old-style pattern brushes hold a slot too
    case 0x06FF:
    case 0x01F9:
        Create(std::monostate{});
        return true;
    case 0x012D: {
        uint16_t index = uint16_t(r.P(0));
        if (index >= m_objects.size())
            Fail();
        if (!m_objects[index])
            return true;
        const GdiObject& object = *m_objects[index];
        if (auto* pen = std::get_if<GdiPen>(&object))
            m_canvas.SelectPen(*pen);
        else if (auto* brush = std::get_if<GdiBrush>(&object))
            m_canvas.SelectBrush(*brush);
        else if (auto* font = std::get_if<GdiFont>(&object))
            m_canvas.SelectFont(*font);
        return true;
    }
    case 0x01F0: {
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
    case 0x0214:
        c.MoveTo(r.YX(0));
        return true;
    case 0x0213:
        c.LineTo(r.YX(0));
        return true;
    case 0x0324:
        c.PolyPolygon({r.Points(1, uint16_t(r.P(0)))});
        return true;
    case 0x0325:
        c.Polyline(r.Points(1, uint16_t(r.P(0))));
        return true;
    case 0x0538: {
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
    case 0x041B:
        c.Rectangle(r.Box(0));
        return true;
    case 0x0418:
        c.Ellipse(r.Box(0));
        return true;
    case 0x061C:
        c.RoundRect(r.Box(2), r.P(1), r.P(0));
        return true;
    case 0x0817:
    case 0x081A:
    case 0x0830: {
        auto kind = r.function == 0x081A   ? GdiCanvas::ArcKind::Pie
                    : r.function == 0x0830 ? GdiCanvas::ArcKind::Chord
                                           : GdiCanvas::ArcKind::Open;
        c.Arc(r.Box(4), r.YX(2), r.YX(0), kind);
        return true;
    }
    case 0x041F:
        c.SetPixel(r.YX(2), ColorFromRef(r.U32(0)));
        return true;
    case 0x061D: { // pattern fill: raster operation, height, width, y, x
        uint32_t rop = r.U32(0);
        GdiRect box{double(r.P(5)), double(r.P(4)), double(r.P(5)) + r.P(3),
                    double(r.P(4)) + r.P(2)};
        if (rop == 0x00F00021)
            c.FillRect(box);
        else if (rop == 0x00000042 || rop == 0x00FF0062)
            c.FillRectColor(box, rop == 0x00000042 ? 0xFF000000u : 0xFFFFFFFFu);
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
    bool hasBitmap = r.bytes.size() / 2 != size_t(r.function >> 8) + 3;
    switch (r.function) {
    case 0x0F43: // stretch: rop, colour use, source, destination
        source = rect(3), destination = rect(7), dibParam = 11, colorUse = uint16_t(r.P(2));
        break;
    case 0x0B41: // stretch blit: rop, source, destination
        source = rect(2), destination = rect(6), dibParam = 10;
        break;
    case 0x0940: { // blit: rop, source y, x, then destination height, width, y, x
        destination = rect(4);
        source = {double(r.P(3)), double(r.P(2)), double(r.P(3)) + r.P(5), double(r.P(2)) + r.P(4)};
        dibParam = 8;
        break;
    }
    case 0x0D33: { // to device: colour use, scans, start, source y, x, height, width, y, x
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
        if (r.function == 0x0B41)
            destination = rect(7);
        else if (r.function == 0x0940)
            destination = rect(5);
        uint32_t rop = r.U32(0);
        if (rop == 0x00F00021)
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
    bool hasRect = (options & 0x0006) != 0; // opaque or clipped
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
    bool opaque = (options & 0x0002) != 0, clipped = (options & 0x0004) != 0;
    m_canvas.Text(reference, text, advances, opaque ? &box : nullptr, clipped ? &box : nullptr);
}

struct Bounds {
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    void Add(double x, double y) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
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
        case 0x020B:
            windowOrg = windowOrg.value_or(r.YX(0));
            break;
        case 0x020C:
            windowExt = windowExt.value_or(r.YX(0));
            break;
        case 0x02FB:
            fontHeight = std::max(fontHeight, std::fabs(double(r.P(0))));
            break;
        case 0x0521: {
            size_t count = uint16_t(r.P(0));
            GdiPoint p = r.YX(1 + ((count + 1) & ~size_t(1)) / 2);
            drawn.Add(p.x, p.y);
            drawn.Add(p.x + double(count) * fontHeight * 0.6, p.y + fontHeight);
            break;
        }
        case 0x0324:
        case 0x0325:
            for (const GdiPoint& p : r.Points(1, uint16_t(r.P(0))))
                drawn.Add(p.x, p.y);
            break;
        case 0x041B:
        case 0x0418:
        case 0x0213:
        case 0x0214: {
            GdiRect b = r.function >= 0x0418 ? r.Box(0) : GdiRect{};
            if (r.function >= 0x0418) {
                drawn.Add(b.left, b.top);
                drawn.Add(b.right, b.bottom);
            } else {
                GdiPoint p = r.YX(0);
                drawn.Add(p.x, p.y);
            }
            break;
        }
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
