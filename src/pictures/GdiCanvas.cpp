#include "pictures/GdiCanvas.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <numbers>

namespace qw {
namespace {

constexpr double kPi = std::numbers::pi;
// Larger glyphs only cost time: nothing that big fits into a picture we allow.
constexpr double kMaxFontPixels = 4096;
constexpr size_t kMaxTextChars = 8192;

cairo_matrix_t ToCairo(const GdiAffine& a) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, a.xx, a.yx, a.xy, a.yy, a.x0, a.y0);
    return m;
}

GdiAffine FromCairo(const cairo_matrix_t& m) {
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// first applied, then second.
GdiAffine Then(const GdiAffine& first, const GdiAffine& second) {
    cairo_matrix_t a = ToCairo(first), b = ToCairo(second), r;
    cairo_matrix_multiply(&r, &a, &b);
    return FromCairo(r);
}

bool Usable(const GdiAffine& a) {
    double det = a.xx * a.yy - a.xy * a.yx;
    return std::isfinite(det) && std::isfinite(a.x0) && std::isfinite(a.y0) &&
           std::fabs(det) > 1e-12;
}

void SetColor(cairo_t* cr, GdiColor c) {
    cairo_set_source_rgba(cr, (c >> 16 & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          (c >> 24) / 255.0);
}

std::string ToUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x20 || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
            c = ' ';
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A premultiplied cairo surface holding the raster's pixels; the caller destroys it.
cairo_surface_t* SurfaceFromRaster(const Raster& raster) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, raster.width, raster.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return surface;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < raster.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < raster.width; ++x) {
            uint32_t p = raster.At(x, y), a = p >> 24;
            if (a != 0xFF) {
                auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
                p = a << 24 | pre(p >> 16 & 0xFF) << 16 | pre(p >> 8 & 0xFF) << 8 | pre(p & 0xFF);
            }
            row[x] = p;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// An 8x8 tile of one of the six hatch styles, repeated in output pixels.
cairo_pattern_t* HatchPattern(int hatch, GdiColor color, GdiColor background, bool opaque) {
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(tile);
    if (opaque) {
        SetColor(cr, background);
        cairo_paint(cr);
    }
    SetColor(cr, color);
    cairo_set_line_width(cr, 1);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    bool horizontal = hatch == 0 || hatch == 4, vertical = hatch == 1 || hatch == 4;
    bool forward = hatch == 2 || hatch == 5, backward = hatch == 3 || hatch == 5;
    if (horizontal) {
        cairo_move_to(cr, 0, 3.5);
        cairo_line_to(cr, 8, 3.5);
    }
    if (vertical) {
        cairo_move_to(cr, 3.5, 0);
        cairo_line_to(cr, 3.5, 8);
    }
    if (forward) {
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 8, 8);
    }
    if (backward) {
        cairo_move_to(cr, 0, 8);
        cairo_line_to(cr, 8, 0);
    }
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    return pattern;
}

} // namespace

GdiCanvas::GdiCanvas(int width, int height) : m_width(width), m_height(height) {
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    m_cr = cairo_create(m_surface);
}

GdiCanvas::~GdiCanvas() {
    if (m_path)
        cairo_path_destroy(m_path);
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

void GdiCanvas::SetDeviceResolution(double pixelsPerMmX, double pixelsPerMmY) {
    if (std::isfinite(pixelsPerMmX) && std::isfinite(pixelsPerMmY) && pixelsPerMmX > 0 &&
        pixelsPerMmY > 0) {
        m_pixelsPerMmX = pixelsPerMmX;
        m_pixelsPerMmY = pixelsPerMmY;
    }
}

void GdiCanvas::SetMapMode(int mode) {
    if (mode >= gdi::kText && mode <= gdi::kAnisotropic)
        m_state.mapMode = mode;
}
void GdiCanvas::SetWindowOrg(double x, double y) {
    m_state.windowOrg = {x, y};
}
void GdiCanvas::SetWindowExt(double x, double y) {
    if (x != 0 && y != 0)
        m_state.windowExt = {x, y};
}
void GdiCanvas::SetViewportOrg(double x, double y) {
    m_state.viewportOrg = {x, y};
}
void GdiCanvas::SetViewportExt(double x, double y) {
    if (x != 0 && y != 0)
        m_state.viewportExt = {x, y};
}
void GdiCanvas::OffsetWindowOrg(double dx, double dy) {
    m_state.windowOrg.x += dx;
    m_state.windowOrg.y += dy;
}
void GdiCanvas::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom != 0 && yDenom != 0)
        SetWindowExt(m_state.windowExt.x * xNum / xDenom, m_state.windowExt.y * yNum / yDenom);
}

void GdiCanvas::SetWorldTransform(const GdiAffine& affine) {
    if (Usable(affine))
        m_state.world = affine;
}

void GdiCanvas::ModifyWorldTransform(const GdiAffine& affine, int mode) {
    if (mode == 1)
        m_state.world = GdiAffine{};
    else if (mode == 2 && Usable(affine))
        m_state.world = Then(affine, m_state.world);
    else if (mode == 3 && Usable(affine))
        m_state.world = Then(m_state.world, affine);
}

void GdiCanvas::SaveDC() {
    // A hostile file could save without end; past this depth the saves are not kept.
    if (m_saved.size() < 4096)
        m_saved.push_back(m_state);
}

bool GdiCanvas::RestoreDC(int level) {
    size_t depth = m_saved.size();
    size_t target =
        level < 0 ? (size_t(-int64_t(level)) <= depth ? depth - size_t(-int64_t(level)) : depth)
                  : size_t(level) - 1;
    if (level == 0 || target >= depth)
        return false;
    m_state = m_saved[target];
    m_saved.resize(target);
    return true;
}

void GdiCanvas::SetBkMode(int mode) {
    m_state.bkMode = mode;
}
void GdiCanvas::SetBkColor(GdiColor color) {
    m_state.bkColor = color;
}
void GdiCanvas::SetTextColor(GdiColor color) {
    m_state.textColor = color;
}
void GdiCanvas::SetTextAlign(int align) {
    m_state.textAlign = align;
}
void GdiCanvas::SetPolyFillMode(int mode) {
    m_state.fillMode = mode;
}
void GdiCanvas::SelectPen(const GdiPen& pen) {
    m_state.pen = pen;
}
void GdiCanvas::SelectBrush(const GdiBrush& brush) {
    m_state.brush = brush;
}
void GdiCanvas::SelectFont(const GdiFont& font) {
    m_state.font = font;
}

GdiAffine GdiCanvas::LogicalToOutput() const {
    const State& s = m_state;
    double sx = 1, sy = 1;
    switch (s.mapMode) {
    case gdi::kLoMetric:
        sx = m_pixelsPerMmX * 0.1, sy = -m_pixelsPerMmY * 0.1;
        break;
    case gdi::kHiMetric:
        sx = m_pixelsPerMmX * 0.01, sy = -m_pixelsPerMmY * 0.01;
        break;
    case gdi::kLoEnglish:
        sx = m_pixelsPerMmX * 0.254, sy = -m_pixelsPerMmY * 0.254;
        break;
    case gdi::kHiEnglish:
        sx = m_pixelsPerMmX * 0.0254, sy = -m_pixelsPerMmY * 0.0254;
        break;
    case gdi::kTwips:
        sx = m_pixelsPerMmX * 25.4 / 1440, sy = -m_pixelsPerMmY * 25.4 / 1440;
        break;
    case gdi::kIsotropic:
    case gdi::kAnisotropic:
        sx = s.viewportExt.x / s.windowExt.x;
        sy = s.viewportExt.y / s.windowExt.y;
        if (s.mapMode == gdi::kIsotropic) {
            double scale = std::min(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
        break;
    default:
        break;
    }
    GdiAffine page{
        sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx, s.viewportOrg.y - s.windowOrg.y * sy};
    return Then(Then(s.world, page), m_deviceToOutput);
}

GdiPoint GdiCanvas::ToOutput(GdiPoint p) const {
    GdiAffine a = LogicalToOutput();
    return {a.xx * p.x + a.xy * p.y + a.x0, a.yx * p.x + a.yy * p.y + a.y0};
}

std::vector<GdiPoint> GdiCanvas::OutputCorners(const GdiRect& r) const {
    return {ToOutput({r.left, r.top}), ToOutput({r.right, r.top}), ToOutput({r.right, r.bottom}),
            ToOutput({r.left, r.bottom})};
}

bool GdiCanvas::ApplyTransform() {
    GdiAffine a = LogicalToOutput();
    if (!Usable(a))
        return false;
    cairo_matrix_t m = ToCairo(a);
    cairo_set_matrix(m_cr, &m);
    return true;
}

void GdiCanvas::ApplyClip() {
    for (const ClipOp& op : m_state.clip) {
        cairo_new_path(m_cr);
        if (op.exclude)
            cairo_rectangle(m_cr, 0, 0, m_width, m_height);
        for (const auto& polygon : op.polygons) {
            if (polygon.empty())
                continue;
            cairo_move_to(m_cr, polygon[0].x, polygon[0].y);
            for (const GdiPoint& p : polygon)
                cairo_line_to(m_cr, p.x, p.y);
            cairo_close_path(m_cr);
        }
        cairo_set_fill_rule(m_cr, op.exclude ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_clip(m_cr);
    }
    cairo_new_path(m_cr);
}

bool GdiCanvas::BeginShape() {
    if (m_inPath)
        return ApplyTransform();
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    ApplyClip();
    if (ApplyTransform())
        return true;
    cairo_restore(m_cr);
    return false;
}

void GdiCanvas::FinishShape(bool fill, bool stroke) {
    if (m_inPath)
        return;
    if (fill)
        FillWithBrush();
    if (stroke)
        StrokeWithPen();
    cairo_new_path(m_cr);
    cairo_restore(m_cr);
}

void GdiCanvas::FillWithBrush() {
    const GdiBrush& brush = m_state.brush;
    if (brush.style == gdi::kBrushNull)
        return;
    cairo_set_fill_rule(m_cr, m_state.fillMode == gdi::kWinding ? CAIRO_FILL_RULE_WINDING
                                                                : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_matrix_t saved;
    cairo_get_matrix(m_cr, &saved);
    cairo_identity_matrix(m_cr); // patterns are laid out in output pixels
    cairo_pattern_t* pattern = nullptr;
    if (brush.style == gdi::kBrushHatched) {
        pattern =
            HatchPattern(brush.hatch, brush.color, m_state.bkColor, m_state.bkMode == gdi::kOpaque);
    } else if (brush.pattern && !brush.pattern->Empty()) {
        cairo_surface_t* tile = SurfaceFromRaster(*brush.pattern);
        if (cairo_surface_status(tile) == CAIRO_STATUS_SUCCESS) {
            pattern = cairo_pattern_create_for_surface(tile);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        }
        cairo_surface_destroy(tile);
    }
    if (pattern) {
        cairo_set_source(m_cr, pattern);
        cairo_pattern_destroy(pattern);
    } else {
        SetColor(m_cr, brush.color);
    }
    cairo_fill_preserve(m_cr);
    cairo_set_matrix(m_cr, &saved);
}

void GdiCanvas::StrokeWithPen() {
    const GdiPen& pen = m_state.pen;
    int style = pen.style & 0x0F;
    if (style == gdi::kPenNull)
        return;
    SetColor(m_cr, pen.color);
    int cap = pen.style & 0x0F00, join = pen.style & 0xF000;
    cairo_set_line_cap(m_cr, cap == 0x100   ? CAIRO_LINE_CAP_SQUARE
                             : cap == 0x200 ? CAIRO_LINE_CAP_BUTT
                                            : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr, join == 0x1000   ? CAIRO_LINE_JOIN_BEVEL
                              : join == 0x2000 ? CAIRO_LINE_JOIN_MITER
                                               : CAIRO_LINE_JOIN_ROUND);
    cairo_matrix_t saved;
    cairo_get_matrix(m_cr, &saved);
    double widthPixels = 1;
    if (pen.width > 0) {
        double ux = 1, uy = 0;
        cairo_user_to_device_distance(m_cr, &ux, &uy);
        widthPixels = std::max(1.0, pen.width * std::hypot(ux, uy));
    }
    // Strokes are drawn in output pixels so that thin pens stay one pixel wide.
    cairo_identity_matrix(m_cr);
    cairo_set_line_width(m_cr, std::min(widthPixels, 4.0 * std::max(m_width, m_height)));
    static const double kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6},
                        kDashDotDot[] = {9, 3, 3, 3, 3, 3};
    const double* dashes = nullptr;
    int count = 0;
    switch (style) {
    case gdi::kPenDash:
        dashes = kDash, count = 2;
        break;
    case gdi::kPenDot:
        dashes = kDot, count = 2;
        break;
    case gdi::kPenDashDot:
        dashes = kDashDot, count = 4;
        break;
    case gdi::kPenDashDotDot:
        dashes = kDashDotDot, count = 6;
        break;
    default:
        break;
    }
    if (dashes) {
        double scaled[6];
        for (int i = 0; i < count; ++i)
            scaled[i] = dashes[i] * std::min(widthPixels, 64.0);
        cairo_set_dash(m_cr, scaled, count, 0);
    }
    cairo_stroke_preserve(m_cr);
    cairo_set_dash(m_cr, nullptr, 0, 0);
    cairo_set_matrix(m_cr, &saved);
}

void GdiCanvas::AddPolygonPath(const std::vector<GdiPoint>& points, bool close) {
    if (points.empty())
        return;
    cairo_move_to(m_cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(m_cr, points[i].x, points[i].y);
    if (close)
        cairo_close_path(m_cr);
}

void GdiCanvas::MoveTo(GdiPoint p) {
    m_state.current = p;
    if (m_inPath && ApplyTransform())
        cairo_move_to(m_cr, p.x, p.y);
}

void GdiCanvas::LineTo(GdiPoint p) {
    PolylineTo({p});
}

void GdiCanvas::Polyline(const std::vector<GdiPoint>& points) {
    if (points.size() < 2 || !BeginShape())
        return;
    AddPolygonPath(points, false);
    FinishShape(false, true);
}

void GdiCanvas::PolylineTo(const std::vector<GdiPoint>& points) {
    if (points.empty())
        return;
    if (BeginShape()) {
        if (!m_inPath || !cairo_has_current_point(m_cr))
            cairo_move_to(m_cr, m_state.current.x, m_state.current.y);
        for (const GdiPoint& p : points)
            cairo_line_to(m_cr, p.x, p.y);
        FinishShape(false, true);
    }
    m_state.current = points.back();
}

void GdiCanvas::PolyBezier(const std::vector<GdiPoint>& points, bool fromCurrent) {
    size_t first = fromCurrent ? 0 : 1;
    if (points.size() < first + 3)
        return;
    if (BeginShape()) {
        GdiPoint start = fromCurrent ? m_state.current : points[0];
        if (!m_inPath || !fromCurrent || !cairo_has_current_point(m_cr))
            cairo_move_to(m_cr, start.x, start.y);
        for (size_t i = first; i + 2 < points.size(); i += 3)
            cairo_curve_to(m_cr, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y,
                           points[i + 2].x, points[i + 2].y);
        FinishShape(false, true);
    }
    if (fromCurrent)
        m_state.current = points[first + (points.size() - first) / 3 * 3 - 1];
}

void GdiCanvas::PolyPolygon(const std::vector<std::vector<GdiPoint>>& polygons) {
    if (!BeginShape())
        return;
    for (const auto& polygon : polygons)
        AddPolygonPath(polygon, true);
    FinishShape(true, true);
}

void GdiCanvas::PolyPolyline(const std::vector<std::vector<GdiPoint>>& lines) {
    if (!BeginShape())
        return;
    for (const auto& line : lines)
        AddPolygonPath(line, false);
    FinishShape(false, true);
}

void GdiCanvas::Rectangle(const GdiRect& r) {
    if (!BeginShape())
        return;
    AddPolygonPath({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}},
                   true);
    FinishShape(true, true);
}

void GdiCanvas::AddEllipseArc(const GdiRect& box, double fromRadians, double toRadians,
                              bool negative) {
    double rx = (box.right - box.left) / 2, ry = (box.bottom - box.top) / 2;
    if (rx == 0 || ry == 0)
        return;
    cairo_save(m_cr);
    cairo_translate(m_cr, box.left + rx, box.top + ry);
    cairo_scale(m_cr, rx, ry);
    if (negative)
        cairo_arc_negative(m_cr, 0, 0, 1, fromRadians, toRadians);
    else
        cairo_arc(m_cr, 0, 0, 1, fromRadians, toRadians);
    cairo_restore(m_cr);
}

void GdiCanvas::RoundRect(const GdiRect& r, double cornerWidth, double cornerHeight) {
    double w = std::min(std::fabs(cornerWidth), std::fabs(r.right - r.left));
    double h = std::min(std::fabs(cornerHeight), std::fabs(r.bottom - r.top));
    if (w == 0 || h == 0)
        return Rectangle(r);
    if (!BeginShape())
        return;
    double l = std::min(r.left, r.right), t = std::min(r.top, r.bottom);
    double rr = std::max(r.left, r.right), b = std::max(r.top, r.bottom);
    cairo_new_sub_path(m_cr);
    AddEllipseArc({rr - w, t, rr, t + h}, -kPi / 2, 0, false);
    AddEllipseArc({rr - w, b - h, rr, b}, 0, kPi / 2, false);
    AddEllipseArc({l, b - h, l + w, b}, kPi / 2, kPi, false);
    AddEllipseArc({l, t, l + w, t + h}, kPi, 3 * kPi / 2, false);
    cairo_close_path(m_cr);
    FinishShape(true, true);
}

void GdiCanvas::Ellipse(const GdiRect& r) {
    if (!BeginShape())
        return;
    cairo_new_sub_path(m_cr);
    AddEllipseArc(r, 0, 2 * kPi, false);
    cairo_close_path(m_cr);
    FinishShape(true, true);
}

void GdiCanvas::AddArcPath(const GdiRect& box, GdiPoint start, GdiPoint end, ArcKind kind) {
    double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    double rx = (box.right - box.left) / 2, ry = (box.bottom - box.top) / 2;
    if (rx == 0 || ry == 0)
        return;
    double a0 = std::atan2((start.y - cy) / ry, (start.x - cx) / rx);
    double a1 = std::atan2((end.y - cy) / ry, (end.x - cx) / rx);
    // Arcs run counter-clockwise as seen on the output; with y growing downwards that is the
    // negative direction unless the mapping mirrors the picture.
    GdiAffine a = LogicalToOutput();
    bool mirrored = (a.xx * a.yy - a.xy * a.yx) < 0;
    if (a0 == a1)
        a1 += mirrored ? 2 * kPi : -2 * kPi;
    if (kind == ArcKind::Pie)
        cairo_move_to(m_cr, cx, cy);
    else
        cairo_new_sub_path(m_cr);
    AddEllipseArc(box, a0, a1, !mirrored);
    if (kind != ArcKind::Open)
        cairo_close_path(m_cr);
}

void GdiCanvas::Arc(const GdiRect& box, GdiPoint start, GdiPoint end, ArcKind kind) {
    if (!BeginShape())
        return;
    AddArcPath(box, start, end, kind);
    FinishShape(kind != ArcKind::Open, true);
}

void GdiCanvas::SetPixel(GdiPoint p, GdiColor color) {
    GdiPoint o = ToOutput(p);
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    ApplyClip();
    SetColor(m_cr, color);
    cairo_rectangle(m_cr, std::floor(o.x), std::floor(o.y), 1, 1);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void GdiCanvas::FillRect(const GdiRect& r) {
    if (m_inPath || !BeginShape())
        return;
    AddPolygonPath({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}},
                   true);
    FillWithBrush();
    cairo_new_path(m_cr);
    cairo_restore(m_cr);
}

void GdiCanvas::FillRectColor(const GdiRect& r, GdiColor color) {
    if (m_inPath || r.left == r.right || r.top == r.bottom || !BeginShape())
        return;
    AddPolygonPath({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}},
                   true);
    SetColor(m_cr, color);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

double GdiCanvas::FontPixels(const GdiFont& font) const {
    GdiAffine a = LogicalToOutput();
    double scale = std::hypot(a.xy, a.yy);
    double height = font.height == 0 ? 12 / std::max(scale, 1e-9) : std::fabs(font.height);
    return std::min(height * scale, kMaxFontPixels);
}

void GdiCanvas::Text(GdiPoint reference, const std::u32string& text,
                     const std::vector<double>& advances, const GdiRect* opaqueRect,
                     const GdiRect* clipRect) {
    if (m_inPath)
        return;
    const State& s = m_state;
    bool updateCp = (s.textAlign & gdi::kAlignUpdateCp) != 0;
    if (updateCp)
        reference = s.current;
    GdiAffine a = LogicalToOutput();
    if (!Usable(a))
        return;
    std::u32string shown = text.substr(0, kMaxTextChars);
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    ApplyClip();
    if (opaqueRect) {
        FillRectColor(*opaqueRect, s.bkColor);
        cairo_identity_matrix(m_cr);
    }
    if (clipRect) {
        auto corners = OutputCorners(*clipRect);
        AddPolygonPath(corners, true);
        cairo_clip(m_cr);
    }
    const GdiFont& font = s.font;
    cairo_select_font_face(m_cr, font.face.empty() ? "sans-serif" : font.face.c_str(),
                           font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           font.weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    double pixels = FontPixels(font);
    cairo_set_font_size(m_cr, pixels);
    cairo_font_extents_t fe;
    cairo_font_extents(m_cr, &fe);
    if (font.height > 0 && fe.ascent + fe.descent > 0) {
        // A positive height is the whole cell; the em is that much smaller.
        pixels *= pixels / (fe.ascent + fe.descent);
        cairo_set_font_size(m_cr, pixels);
        cairo_font_extents(m_cr, &fe);
    }
    std::string utf8 = ToUtf8(shown);
    double xScale = std::hypot(a.xx, a.yx);
    double total = 0;
    if (!advances.empty()) {
        for (size_t i = 0; i < shown.size() && i < advances.size(); ++i)
            total += advances[i] * xScale;
    } else {
        cairo_text_extents_t te;
        cairo_text_extents(m_cr, utf8.c_str(), &te);
        total = te.x_advance;
    }
    GdiPoint origin = ToOutput(reference);
    cairo_translate(m_cr, origin.x, origin.y);
    cairo_rotate(m_cr, -font.escapementDegrees * kPi / 180);
    int horizontal = s.textAlign & gdi::kAlignCenter, vertical = s.textAlign & gdi::kAlignBaseline;
    double x0 = horizontal == gdi::kAlignCenter  ? -total / 2
                : horizontal == gdi::kAlignRight ? -total
                                                 : 0;
    double y0 = vertical == gdi::kAlignBaseline ? 0
                : vertical == gdi::kAlignBottom ? -fe.descent
                                                : fe.ascent;
    if (s.bkMode == gdi::kOpaque && !opaqueRect) {
        SetColor(m_cr, s.bkColor);
        cairo_rectangle(m_cr, x0, y0 - fe.ascent, total, fe.ascent + fe.descent);
        cairo_fill(m_cr);
    }
    SetColor(m_cr, s.textColor);
    if (!advances.empty()) {
        double x = x0;
        for (size_t i = 0; i < shown.size(); ++i) {
            cairo_move_to(m_cr, x, y0);
            cairo_show_text(m_cr, ToUtf8(shown.substr(i, 1)).c_str());
            if (i < advances.size())
                x += advances[i] * xScale;
        }
    } else {
        cairo_move_to(m_cr, x0, y0);
        cairo_show_text(m_cr, utf8.c_str());
    }
    cairo_new_path(m_cr);
    cairo_restore(m_cr);
    if (updateCp && xScale > 0)
        m_state.current.x += total / xScale;
}

void GdiCanvas::DrawBitmap(const Raster& bitmap, const GdiRect& source,
                           const GdiRect& destination) {
    double sw = source.right - source.left, sh = source.bottom - source.top;
    double dw = destination.right - destination.left, dh = destination.bottom - destination.top;
    if (bitmap.Empty() || sw == 0 || sh == 0 || dw == 0 || dh == 0 || m_inPath || !BeginShape())
        return;
    cairo_surface_t* surface = SurfaceFromRaster(bitmap);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        cairo_restore(m_cr);
        return;
    }
    cairo_translate(m_cr, destination.left, destination.top);
    cairo_scale(m_cr, dw / sw, dh / sh);
    cairo_translate(m_cr, -source.left, -source.top);
    cairo_set_source_surface(m_cr, surface, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(m_cr, source.left, source.top, sw, sh);
    cairo_fill(m_cr);
    cairo_surface_destroy(surface);
    cairo_restore(m_cr);
}

void GdiCanvas::IntersectClipRect(const GdiRect& r) {
    if (m_state.clip.size() < 256)
        m_state.clip.push_back({false, {OutputCorners(r)}});
}

void GdiCanvas::ExcludeClipRect(const GdiRect& r) {
    if (m_state.clip.size() < 256)
        m_state.clip.push_back({true, {OutputCorners(r)}});
}

void GdiCanvas::ClipDeviceRects(const std::vector<GdiRect>& rects, ClipCombine combine) {
    if (combine == ClipCombine::Replace)
        m_state.clip.clear();
    if ((rects.empty() && combine == ClipCombine::Replace) || m_state.clip.size() >= 256)
        return;
    ClipOp op;
    const GdiAffine& d = m_deviceToOutput;
    auto out = [&d](double x, double y) {
        return GdiPoint{d.xx * x + d.xy * y + d.x0, d.yx * x + d.yy * y + d.y0};
    };
    for (const GdiRect& r : rects)
        op.polygons.push_back({out(r.left, r.top), out(r.right, r.top), out(r.right, r.bottom),
                               out(r.left, r.bottom)});
    m_state.clip.push_back(std::move(op));
}

void GdiCanvas::BeginPath() {
    m_inPath = true;
    cairo_new_path(m_cr);
}

bool GdiCanvas::EndPath() {
    if (!m_inPath)
        return false;
    m_inPath = false;
    if (m_path)
        cairo_path_destroy(m_path);
    cairo_identity_matrix(m_cr);
    m_path = cairo_copy_path(m_cr);
    cairo_new_path(m_cr);
    return true;
}

void GdiCanvas::AbortPath() {
    m_inPath = false;
    cairo_new_path(m_cr);
    if (m_path)
        cairo_path_destroy(m_path);
    m_path = nullptr;
}

void GdiCanvas::CloseFigure() {
    if (m_inPath && cairo_has_current_point(m_cr))
        cairo_close_path(m_cr);
}

void GdiCanvas::FillPath() {
    if (!m_path || m_inPath || !ApplyTransform())
        return;
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    ApplyClip();
    cairo_append_path(m_cr, m_path);
    ApplyTransform();
    FillWithBrush();
    cairo_new_path(m_cr);
    cairo_restore(m_cr);
    AbortPath();
}

void GdiCanvas::StrokePath() {
    if (!m_path || m_inPath || !ApplyTransform())
        return;
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    ApplyClip();
    cairo_append_path(m_cr, m_path);
    ApplyTransform();
    StrokeWithPen();
    cairo_new_path(m_cr);
    cairo_restore(m_cr);
    AbortPath();
}

void GdiCanvas::StrokeAndFillPath() {
    if (!m_path || m_inPath || !ApplyTransform())
        return;
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    ApplyClip();
    cairo_append_path(m_cr, m_path);
    ApplyTransform();
    FillWithBrush();
    StrokeWithPen();
    cairo_new_path(m_cr);
    cairo_restore(m_cr);
    AbortPath();
}

Raster GdiCanvas::TakeRaster() {
    Raster raster{m_width, m_height, 0};
    cairo_surface_flush(m_surface);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
        return raster;
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    for (int y = 0; y < m_height; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < m_width; ++x) {
            uint32_t p = row[x], a = p >> 24;
            if (a != 0 && a != 0xFF) {
                auto straight = [a](uint32_t v) { return std::min(255u, (v * 255 + a / 2) / a); };
                p = a << 24 | straight(p >> 16 & 0xFF) << 16 | straight(p >> 8 & 0xFF) << 8 |
                    straight(p & 0xFF);
            }
            raster.At(x, y) = p;
            raster.hasAlpha |= a != 0xFF;
        }
    }
    return raster;
}

} // namespace qw
