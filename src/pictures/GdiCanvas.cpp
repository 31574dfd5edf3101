// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/GdiCanvas.h"

#include "pictures/CairoCalls.h"
#include "pictures/GdiPaint.h"
#include "pictures/GdiText.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <numbers>

namespace qw {
namespace {

// Plays GDI drawing calls onto a cairo image surface. The setters change m_state, which SaveDC and
// RestoreDC copy as a whole, and the drawing methods read it afresh. Lines and closed shapes go
// through BeginShape, which saves the cairo context and applies clip and mapping, then add a path
// in logical units and end with FinishShape, which paints and restores. Between BeginPath and
// EndPath those same methods just add to cairo's path, and PaintPath later paints the copy that
// was kept.
constexpr double kPi = std::numbers::pi;
// Larger glyphs only cost time: nothing that big fits into a picture we allow.
constexpr double kMaxFontPixels = 4096;
// Counted in UTF-32 units: Text cuts the string here and drops the advances that lie beyond the
// cut.
constexpr size_t kMaxTextChars = 8192;

} // namespace

// cairo reports a failed allocation through an error status on the object, not a null pointer, so
// m_surface and m_cr can be passed on and destroyed either way.
GdiCanvas::GdiCanvas(int width, int height) : m_width(width), m_height(height) {
    m_surface = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    m_cr = Cairo().cairo_create(m_surface);
}

GdiCanvas::~GdiCanvas() {
    if (m_path)
        Cairo().cairo_path_destroy(m_path);
    Cairo().cairo_destroy(m_cr);
    Cairo().cairo_surface_destroy(m_surface);
}

// Keeps the previous resolution unless both values are finite and positive, since the metric map
// modes multiply by them.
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
// A zero extent is ignored: LogicalToOutput divides by windowExt, and a zero viewport extent would
// flatten the picture to a line.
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
// Goes through SetWindowExt, so a zero numerator leaves the extent as it was. An extent of 200
// scaled by 3/2 becomes 300.
void GdiCanvas::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom != 0 && yDenom != 0)
        SetWindowExt(m_state.windowExt.x * xNum / xDenom, m_state.windowExt.y * yNum / yDenom);
}

void GdiCanvas::SetWorldTransform(const GdiAffine& affine) {
    if (Usable(affine))
        m_state.world = affine;
}

// Modes 2 and 3 differ in order alone: 2 applies the new transform before the current world
// transform, 3 applies it after. Mode 1 ignores the matrix passed in, and other modes change
// nothing.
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

// A negative level counts back from the latest save, a positive one names a save counted from 1.
// With three saves, -1 restores index 2 and keeps two, while 1 restores index 0 and drops all
// three. Level 0 or a level out of range returns false and leaves the state alone.
bool GdiCanvas::RestoreDC(int level) {
    size_t depth = m_saved.size();
    // The negation is done in 64 bits because the lowest int has no positive counterpart in 32. A
    // count larger than the stack yields depth, which the test below rejects.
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
// An object that is none of these three kinds leaves the selection unchanged.
void GdiCanvas::SelectObject(const GdiObject& object) {
    if (auto* pen = std::get_if<GdiPen>(&object))
        SelectPen(*pen);
    else if (auto* brush = std::get_if<GdiBrush>(&object))
        SelectBrush(*brush);
    else if (auto* font = std::get_if<GdiFont>(&object))
        SelectFont(*font);
}

// Chains three steps: world transform, page mapping by map mode, then device to output pixels. It
// is worked out anew at each call, so setters need not invalidate anything.
GdiAffine GdiCanvas::LogicalToOutput() const {
    const State& s = m_state;
    double sx = 1, sy = 1;
    switch (s.mapMode) {
    case gdi::kLoMetric:
        // The fixed-unit modes have logical y growing upwards, hence the negative sy. The factors
        // are the unit in millimetres: 0.1, 0.01, a hundredth of an inch (0.254), a thousandth
        // (0.0254) and 1/1440 inch.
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
        // Both axes take the smaller scale but keep their own signs, so a flipped axis stays
        // flipped: 2 and -3 become 2 and -2.
        if (s.mapMode == gdi::kIsotropic) {
            double scale = std::min(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
        break;
    default:
        break;
    }
    // Gives (x - windowOrg) * scale + viewportOrg. With window origin 100, viewport origin 10 and
    // scale 2, x = 150 lands at 300 + (10 - 200) = 110.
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

// Replaces cairo's matrix with the current mapping. A mapping that is not usable is never handed
// to cairo, where a matrix without an inverse would put the context into a lasting error state;
// callers must draw nothing on false.
bool GdiCanvas::ApplyTransform() {
    GdiAffine a = LogicalToOutput();
    if (!Usable(a))
        return false;
    cairo_matrix_t m = ToCairo(a);
    Cairo().cairo_set_matrix(m_cr, &m);
    return true;
}

// Needs the identity matrix, as the polygons are stored in output pixels. Each op narrows the clip
// left by those before it. The current path is lost, so this must run before a shape's path is
// built.
void GdiCanvas::ApplyClip() {
    for (const ClipOp& op : m_state.clip) {
        Cairo().cairo_new_path(m_cr);
        // Under the even-odd rule the whole surface plus the polygon leaves everything but the
        // polygon: points inside it are enclosed twice, the rest once.
        if (op.exclude)
            Cairo().cairo_rectangle(m_cr, 0, 0, m_width, m_height);
        for (const auto& polygon : op.polygons) {
            if (polygon.empty())
                continue;
            Cairo().cairo_move_to(m_cr, polygon[0].x, polygon[0].y);
            for (const GdiPoint& p : polygon)
                Cairo().cairo_line_to(m_cr, p.x, p.y);
            Cairo().cairo_close_path(m_cr);
        }
        Cairo().cairo_set_fill_rule(m_cr, op.exclude ? CAIRO_FILL_RULE_EVEN_ODD
                                                     : CAIRO_FILL_RULE_WINDING);
        Cairo().cairo_clip(m_cr);
    }
    Cairo().cairo_new_path(m_cr);
}

// On true outside a path bracket, a cairo_save is open and the caller must balance it, through
// FinishShape or its own cairo_restore. On false nothing is left open. Inside a bracket there is
// no save and no clip, because ApplyClip would wipe the path being collected.
bool GdiCanvas::BeginShape() {
    if (m_inPath)
        return ApplyTransform();
    Cairo().cairo_save(m_cr);
    Cairo().cairo_identity_matrix(m_cr);
    ApplyClip();
    if (ApplyTransform())
        return true;
    Cairo().cairo_restore(m_cr);
    return false;
}

// Inside a path bracket this does nothing, so the figure stays in cairo's path for EndPath.
// Otherwise the fill comes first, letting the outline lie on top of it.
void GdiCanvas::FinishShape(bool fill, bool stroke) {
    if (m_inPath)
        return;
    if (fill)
        FillWithBrush();
    if (stroke)
        StrokeWithPen();
    Cairo().cairo_new_path(m_cr);
    Cairo().cairo_restore(m_cr);
}

// Leaves the path and the matrix as they were, so that StrokeWithPen can use both afterwards. A
// pattern brush whose tile cannot be made falls back to the brush's plain colour.
void GdiCanvas::FillWithBrush() {
    const GdiBrush& brush = m_state.brush;
    if (brush.style == gdi::kBrushNull)
        return;
    Cairo().cairo_set_fill_rule(m_cr, m_state.fillMode == gdi::kWinding ? CAIRO_FILL_RULE_WINDING
                                                                        : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_matrix_t saved;
    Cairo().cairo_get_matrix(m_cr, &saved);
    Cairo().cairo_identity_matrix(m_cr); // patterns are laid out in output pixels
    cairo_pattern_t* pattern = nullptr;
    if (brush.style == gdi::kBrushHatched) {
        pattern =
            HatchPattern(brush.hatch, brush.color, m_state.bkColor, m_state.bkMode == gdi::kOpaque);
    } else if (brush.pattern && !brush.pattern->Empty()) {
        cairo_surface_t* tile = SurfaceFromRaster(*brush.pattern);
        if (Cairo().cairo_surface_status(tile) == CAIRO_STATUS_SUCCESS) {
            pattern = Cairo().cairo_pattern_create_for_surface(tile);
            Cairo().cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        }
        Cairo().cairo_surface_destroy(tile);
    }
    if (pattern) {
        Cairo().cairo_set_source(m_cr, pattern);
        // cairo_set_source took its own reference, so ours can go before the fill.
        Cairo().cairo_pattern_destroy(pattern);
    } else {
        SetColor(m_cr, brush.color);
    }
    Cairo().cairo_fill_preserve(m_cr);
    Cairo().cairo_set_matrix(m_cr, &saved);
}

// Expects the logical mapping to be set on entry, as the pen width is measured through it. cairo
// keeps path points in device space, so switching to the identity matrix below does not move the
// outline.
void GdiCanvas::StrokeWithPen() {
    const GdiPen& pen = m_state.pen;
    int style = pen.style & 0x0F;
    if (style == gdi::kPenNull)
        return;
    SetColor(m_cr, pen.color);
    int cap = pen.style & 0x0F00, join = pen.style & 0xF000;
    Cairo().cairo_set_line_cap(m_cr, cap == 0x100   ? CAIRO_LINE_CAP_SQUARE
                                     : cap == 0x200 ? CAIRO_LINE_CAP_BUTT
                                                    : CAIRO_LINE_CAP_ROUND);
    Cairo().cairo_set_line_join(m_cr, join == 0x1000   ? CAIRO_LINE_JOIN_BEVEL
                                      : join == 0x2000 ? CAIRO_LINE_JOIN_MITER
                                                       : CAIRO_LINE_JOIN_ROUND);
    cairo_matrix_t saved;
    Cairo().cairo_get_matrix(m_cr, &saved);
    double widthPixels = 1;
    // The width is scaled by the length of a logical x unit and never drops below one pixel: width
    // 10 at scale 0.25 gives 2.5 pixels, width 2 gives 1. Width zero stays at one pixel.
    if (pen.width > 0) {
        double ux = 1, uy = 0;
        Cairo().cairo_user_to_device_distance(m_cr, &ux, &uy);
        widthPixels = std::max(1.0, pen.width * std::hypot(ux, uy));
    }
    // Strokes are drawn in output pixels so that thin pens stay one pixel wide.
    Cairo().cairo_identity_matrix(m_cr);
    // The upper limit keeps a huge pen width from reaching cairo; for a 100 by 50 canvas it is 400
    // pixels.
    Cairo().cairo_set_line_width(m_cr, std::min(widthPixels, 4.0 * std::max(m_width, m_height)));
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
        // Dash lengths are in pen widths, so a dashed pen 2 pixels wide draws 36 on and 12 off.
        // The factor stops at 64 even for wider pens.
        for (int i = 0; i < count; ++i)
            scaled[i] = dashes[i] * std::min(widthPixels, 64.0);
        Cairo().cairo_set_dash(m_cr, scaled, count, 0);
    }
    Cairo().cairo_stroke_preserve(m_cr);
    // Clears the pattern again, or a later solid stroke in the same save would come out dashed.
    Cairo().cairo_set_dash(m_cr, nullptr, 0, 0);
    Cairo().cairo_set_matrix(m_cr, &saved);
}

// An empty list adds nothing; a single point adds just a move, plus the close if asked for. Points
// are taken through whatever matrix is set at the time.
void GdiCanvas::AddPolygonPath(const std::vector<GdiPoint>& points, bool close) {
    if (points.empty())
        return;
    Cairo().cairo_move_to(m_cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        Cairo().cairo_line_to(m_cr, points[i].x, points[i].y);
    if (close)
        Cairo().cairo_close_path(m_cr);
}

// The position is stored in logical units, so a later change of mapping moves it on the output.
void GdiCanvas::MoveTo(GdiPoint p) {
    m_state.current = p;
    if (m_inPath && ApplyTransform())
        Cairo().cairo_move_to(m_cr, p.x, p.y);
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
        // Inside a path bracket the line continues the open figure; a move here would split it in
        // two and spoil a later CloseFigure.
        if (!m_inPath || !Cairo().cairo_has_current_point(m_cr))
            Cairo().cairo_move_to(m_cr, m_state.current.x, m_state.current.y);
        for (const GdiPoint& p : points)
            Cairo().cairo_line_to(m_cr, p.x, p.y);
        FinishShape(false, true);
    }
    // The position advances even when the mapping was unusable and nothing was drawn.
    m_state.current = points.back();
}

// With fromCurrent the curve starts at the current position and all points come in threes;
// otherwise points[0] is the start. Seven points without it make two curves, from i = 1 and i = 4.
// Leftover points that do not fill a triple are ignored.
void GdiCanvas::PolyBezier(const std::vector<GdiPoint>& points, bool fromCurrent) {
    size_t first = fromCurrent ? 0 : 1;
    if (points.size() < first + 3)
        return;
    if (BeginShape()) {
        GdiPoint start = fromCurrent ? m_state.current : points[0];
        if (!m_inPath || !fromCurrent || !Cairo().cairo_has_current_point(m_cr))
            Cairo().cairo_move_to(m_cr, start.x, start.y);
        for (size_t i = first; i + 2 < points.size(); i += 3)
            Cairo().cairo_curve_to(m_cr, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y,
                                   points[i + 2].x, points[i + 2].y);
        FinishShape(false, true);
    }
    // The new position is the end of the last full triple: with 7 points that is 7 / 3 * 3 - 1 =
    // 5, not the stray points[6].
    if (fromCurrent)
        m_state.current = points[first + (points.size() - first) / 3 * 3 - 1];
}

void GdiCanvas::PolyPolygon(const std::vector<std::vector<GdiPoint>>& polygons) {
    if (!BeginShape())
        return;
    // All polygons share one path, so the fill mode decides whether overlaps become holes; filling
    // them one by one would lose that.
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

// Draws part of a unit circle under a scaled matrix. The matrix is restored before any stroke, so
// the pen is not stretched with the ellipse. A box without width or height adds nothing, as
// scaling by zero would be an error in cairo.
void GdiCanvas::AddEllipseArc(const GdiRect& box, double fromRadians, double toRadians,
                              bool negative) {
    double rx = (box.right - box.left) / 2, ry = (box.bottom - box.top) / 2;
    if (rx == 0 || ry == 0)
        return;
    Cairo().cairo_save(m_cr);
    Cairo().cairo_translate(m_cr, box.left + rx, box.top + ry);
    Cairo().cairo_scale(m_cr, rx, ry);
    if (negative)
        Cairo().cairo_arc_negative(m_cr, 0, 0, 1, fromRadians, toRadians);
    else
        Cairo().cairo_arc(m_cr, 0, 0, 1, fromRadians, toRadians);
    Cairo().cairo_restore(m_cr);
}

// The corner sizes are full ellipse diameters, limited to the rectangle's sides. For a 100 by 60
// rectangle with 20 by 20 corners, the top right arc lies in the box from 80,0 to 100,20.
void GdiCanvas::RoundRect(const GdiRect& r, double cornerWidth, double cornerHeight) {
    double w = std::min(std::fabs(cornerWidth), std::fabs(r.right - r.left));
    double h = std::min(std::fabs(cornerHeight), std::fabs(r.bottom - r.top));
    if (w == 0 || h == 0)
        return Rectangle(r);
    if (!BeginShape())
        return;
    double l = std::min(r.left, r.right), t = std::min(r.top, r.bottom);
    double rr = std::max(r.left, r.right), b = std::max(r.top, r.bottom);
    Cairo().cairo_new_sub_path(m_cr);
    // Four quarter turns, starting at the top right; cairo joins each arc to the previous one with
    // a straight line, which forms the sides.
    AddEllipseArc({rr - w, t, rr, t + h}, -kPi / 2, 0, false);
    AddEllipseArc({rr - w, b - h, rr, b}, 0, kPi / 2, false);
    AddEllipseArc({l, b - h, l + w, b}, kPi / 2, kPi, false);
    AddEllipseArc({l, t, l + w, t + h}, kPi, 3 * kPi / 2, false);
    Cairo().cairo_close_path(m_cr);
    FinishShape(true, true);
}

void GdiCanvas::Ellipse(const GdiRect& r) {
    if (!BeginShape())
        return;
    Cairo().cairo_new_sub_path(m_cr);
    AddEllipseArc(r, 0, 2 * kPi, false);
    Cairo().cairo_close_path(m_cr);
    FinishShape(true, true);
}

void GdiCanvas::AddArcPath(const GdiRect& box, GdiPoint start, GdiPoint end, ArcKind kind) {
    double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    double rx = (box.right - box.left) / 2, ry = (box.bottom - box.top) / 2;
    if (rx == 0 || ry == 0)
        return;
    // Dividing by the radii turns the ellipse into a unit circle, so the points need not lie on
    // the curve. In a box from 0,0 to 100,50, the start 100,25 gives angle 0 and the end 50,0
    // gives -pi/2.
    double a0 = std::atan2((start.y - cy) / ry, (start.x - cx) / rx);
    double a1 = std::atan2((end.y - cy) / ry, (end.x - cx) / rx);
    // Arcs run counter-clockwise as seen on the output; with y growing downwards that is the
    // negative direction unless the mapping mirrors the picture.
    GdiAffine a = LogicalToOutput();
    bool mirrored = (a.xx * a.yy - a.xy * a.yx) < 0;
    // Equal start and end angles mean the whole ellipse; without the extra turn the arc would be
    // empty.
    if (a0 == a1)
        a1 += mirrored ? 2 * kPi : -2 * kPi;
    // A pie starts at the centre, so the arc call adds the first radius and closing adds the
    // second. A new sub-path keeps the other kinds from being tied to an earlier point.
    if (kind == ArcKind::Pie)
        Cairo().cairo_move_to(m_cr, cx, cy);
    else
        Cairo().cairo_new_sub_path(m_cr);
    AddEllipseArc(box, a0, a1, !mirrored);
    if (kind != ArcKind::Open)
        Cairo().cairo_close_path(m_cr);
}

void GdiCanvas::Arc(const GdiRect& box, GdiPoint start, GdiPoint end, ArcKind kind) {
    if (!BeginShape())
        return;
    AddArcPath(box, start, end, kind);
    FinishShape(kind != ArcKind::Open, true);
}

void GdiCanvas::SetPixel(GdiPoint p, GdiColor color) {
    GdiPoint o = ToOutput(p);
    Cairo().cairo_save(m_cr);
    Cairo().cairo_identity_matrix(m_cr);
    ApplyClip();
    SetColor(m_cr, color);
    // Covers exactly one output pixel whatever the scale: 10.7, 3.2 fills the square from 10,3 to
    // 11,4.
    Cairo().cairo_rectangle(m_cr, std::floor(o.x), std::floor(o.y), 1, 1);
    Cairo().cairo_fill(m_cr);
    Cairo().cairo_restore(m_cr);
}

// Fills without an outline. The m_inPath test must come before BeginShape, which opens no save
// inside a path bracket, so the restore below would have nothing to match.
void GdiCanvas::FillRect(const GdiRect& r) {
    if (m_inPath || !BeginShape())
        return;
    AddPolygonPath({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}},
                   true);
    FillWithBrush();
    Cairo().cairo_new_path(m_cr);
    Cairo().cairo_restore(m_cr);
}

void GdiCanvas::FillRectColor(const GdiRect& r, GdiColor color) {
    if (m_inPath || r.left == r.right || r.top == r.bottom || !BeginShape())
        return;
    AddPolygonPath({{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}},
                   true);
    SetColor(m_cr, color);
    Cairo().cairo_fill(m_cr);
    Cairo().cairo_restore(m_cr);
}

// Raster operations other than these three draw nothing.
void GdiCanvas::FillRectByOp(const GdiRect& r, uint32_t rop) {
    if (rop == gdi::kPatCopy)
        FillRect(r);
    else if (rop == gdi::kBlackness || rop == gdi::kWhiteness)
        FillRectColor(r, rop == gdi::kBlackness ? 0xFF000000u : 0xFFFFFFFFu);
}

// The sign of the height is dropped and the logical y scale applied: -20 at scale 0.5 gives 10
// pixels. Height 0 gives 12 pixels, as the scale cancels out.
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
    // In this mode the position passed in is ignored, and the current position moves on by the
    // drawn advance at the end.
    if (updateCp)
        reference = s.current;
    GdiAffine a = LogicalToOutput();
    if (!Usable(a))
        return;
    double xScale = std::hypot(a.xx, a.yx);
    GdiTextRun run;
    run.origin = ToOutput(reference);
    run.text = text.substr(0, kMaxTextChars);
    for (size_t i = 0; i < advances.size() && i < run.text.size(); ++i)
        run.advancePixels.push_back(advances[i] * xScale);
    run.font = &s.font;
    run.fontPixels = FontPixels(s.font);
    run.align = s.textAlign;
    // With an opaque rectangle the background is painted by that rectangle, not behind the run as
    // well.
    run.fillBackground = s.bkMode == gdi::kOpaque && !opaqueRect;
    run.backgroundColor = s.bkColor;
    run.color = s.textColor;

    Cairo().cairo_save(m_cr);
    Cairo().cairo_identity_matrix(m_cr);
    ApplyClip();
    if (opaqueRect) {
        FillRectColor(*opaqueRect, s.bkColor);
        Cairo().cairo_identity_matrix(m_cr);
    }
    // Set after the opaque rectangle is filled, so it cuts the text but not that rectangle.
    if (clipRect) {
        AddPolygonPath(OutputCorners(*clipRect), true);
        Cairo().cairo_clip(m_cr);
    }
    double advance = DrawTextRun(m_cr, run);
    Cairo().cairo_restore(m_cr);
    // The advance comes back in output pixels and the position is logical: 50 pixels at scale 2
    // moves it by 25.
    if (updateCp && xScale > 0)
        m_state.current.x += advance / xScale;
}

void GdiCanvas::DrawBitmap(const Raster& bitmap, const GdiRect& source,
                           const GdiRect& destination) {
    double sw = source.right - source.left, sh = source.bottom - source.top;
    double dw = destination.right - destination.left, dh = destination.bottom - destination.top;
    if (bitmap.Empty() || sw == 0 || sh == 0 || dw == 0 || dh == 0 || m_inPath || !BeginShape())
        return;
    cairo_surface_t* surface = SurfaceFromRaster(bitmap);
    if (Cairo().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        Cairo().cairo_surface_destroy(surface);
        // Matches the save made by BeginShape, since this way out does not pass FinishShape.
        Cairo().cairo_restore(m_cr);
        return;
    }
    // These three steps let the rectangle below be given in bitmap pixels. With source 2 to 12 and
    // destination 100 to 300, the scale is 20 and bitmap x = 3 lands at 120. A reversed rectangle
    // gives a negative scale and mirrors the image.
    Cairo().cairo_translate(m_cr, destination.left, destination.top);
    Cairo().cairo_scale(m_cr, dw / sw, dh / sh);
    Cairo().cairo_translate(m_cr, -source.left, -source.top);
    // Our own pattern rather than cairo_get_source: on a context in an error state that call
    // makes a new pattern that nobody frees.
    cairo_pattern_t* pattern = Cairo().cairo_pattern_create_for_surface(surface);
    // Samples beyond the bitmap repeat its edge pixels, so smoothing does not fade the borders
    // into transparency.
    Cairo().cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // Enlarged bitmaps keep sharp pixels, as the original system's default stretching does;
    // reduced ones are smoothed rather than dropping rows.
    double ux = 1, uy = 1;
    Cairo().cairo_user_to_device_distance(m_cr, &ux, &uy);
    bool enlarged = std::fabs(ux) >= 1 && std::fabs(uy) >= 1;
    Cairo().cairo_pattern_set_filter(pattern, enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    Cairo().cairo_set_source(m_cr, pattern);
    Cairo().cairo_pattern_destroy(pattern);
    Cairo().cairo_rectangle(m_cr, source.left, source.top, sw, sh);
    Cairo().cairo_fill(m_cr);
    Cairo().cairo_surface_destroy(surface);
    Cairo().cairo_restore(m_cr);
}

// The corners are converted now, so later mapping changes do not move the clip. Past 256 ops
// further ones are ignored, which bounds the work ApplyClip repeats for each shape.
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
    // Replacing with an empty list ends here with the clip cleared, so drawing is unrestricted
    // again.
    if ((rects.empty() && combine == ClipCombine::Replace) || m_state.clip.size() >= 256)
        return;
    ClipOp op;
    const GdiAffine& d = m_deviceToOutput;
    auto out = [&d](double x, double y) {
        return GdiPoint{d.xx * x + d.xy * y + d.x0, d.yx * x + d.yy * y + d.y0};
    };
    // The rectangles go into a single op; as separate ops they would leave just the area common to
    // all of them. They are in device units, so world and page mapping are left out.
    for (const GdiRect& r : rects)
        op.polygons.push_back({out(r.left, r.top), out(r.right, r.top), out(r.right, r.bottom),
                               out(r.left, r.bottom)});
    m_state.clip.push_back(std::move(op));
}

void GdiCanvas::BeginPath() {
    m_inPath = true;
    Cairo().cairo_new_path(m_cr);
}

// Copies the path under the identity matrix, so its points are in output pixels and later mapping
// changes do not affect it. A path kept from an earlier bracket is replaced.
bool GdiCanvas::EndPath() {
    if (!m_inPath)
        return false;
    m_inPath = false;
    if (m_path)
        Cairo().cairo_path_destroy(m_path);
    Cairo().cairo_identity_matrix(m_cr);
    m_path = Cairo().cairo_copy_path(m_cr);
    Cairo().cairo_new_path(m_cr);
    return true;
}

void GdiCanvas::AbortPath() {
    m_inPath = false;
    Cairo().cairo_new_path(m_cr);
    if (m_path)
        Cairo().cairo_path_destroy(m_path);
    m_path = nullptr;
}

void GdiCanvas::CloseFigure() {
    if (m_inPath && Cairo().cairo_has_current_point(m_cr))
        Cairo().cairo_close_path(m_cr);
}

void GdiCanvas::PaintPath(PathPaint paint) {
    if (!m_path || m_inPath || !ApplyTransform())
        return;
    Cairo().cairo_save(m_cr);
    Cairo().cairo_identity_matrix(m_cr);
    ApplyClip();
    // The copy holds output pixels, so it is appended under the identity matrix; the mapping is
    // set again afterwards for the pen width.
    Cairo().cairo_append_path(m_cr, m_path);
    ApplyTransform();
    if (paint != PathPaint::Stroke)
        FillWithBrush();
    if (paint != PathPaint::Fill)
        StrokeWithPen();
    Cairo().cairo_new_path(m_cr);
    Cairo().cairo_restore(m_cr);
    // Painting uses the path up: a second call finds m_path null and draws nothing.
    AbortPath();
}

Raster GdiCanvas::TakeRaster() {
    return RasterFromSurface(m_surface);
}

} // namespace qw
