// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The drawing state machine that both metafile players drive: the device context of the
// original graphics interface (mapping modes, pens, brushes, fonts, clipping, paths), drawing
// with cairo onto a transparent raster.
#include "pictures/Raster.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct cairo_path cairo_path_t;

namespace qw {

// Values shared by both metafile formats.
namespace gdi {
enum MapMode {
    kText = 1,
    kLoMetric,
    kHiMetric,
    kLoEnglish,
    kHiEnglish,
    kTwips,
    kIsotropic,
    kAnisotropic
};
enum PenStyle {
    kPenSolid = 0,
    kPenDash,
    kPenDot,
    kPenDashDot,
    kPenDashDotDot,
    kPenNull,
    kPenInsideFrame
};
enum BrushStyle {
    kBrushSolid = 0,
    kBrushNull = 1,
    kBrushHatched = 2,
    kBrushPattern = 3,
    kBrushDibPattern = 5,
    kBrushDibPatternPt = 6
};
enum BackgroundMode { kTransparent = 1, kOpaque = 2 };
enum FillMode { kAlternate = 1, kWinding = 2 };
enum TextAlign {
    kAlignUpdateCp = 0x01,
    kAlignRight = 0x02,
    kAlignCenter = 0x06,
    kAlignBottom = 0x08,
    kAlignBaseline = 0x18
};
// The raster operations that ignore the source bitmap and what lies beneath.
enum RasterOp : uint32_t {
    kBlackness = 0x00000042,
    kPatCopy = 0x00F00021,
    kWhiteness = 0x00FF0062
};
} // namespace gdi

struct GdiPoint {
    double x = 0;
    double y = 0;
};

struct GdiRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// 0xAARRGGBB; built from a COLORREF (0x00BBGGRR) with ColorFromRef.
using GdiColor = uint32_t;
inline GdiColor ColorFromRef(uint32_t ref) {
    return 0xFF000000u | (ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF);
}

struct GdiPen {
    int style = gdi::kPenSolid; // low four bits of the pen style; end caps and joins above
    double width = 0;           // logical units; 0 is one pixel wide at any scale
    GdiColor color = 0xFF000000u;
};

struct GdiBrush {
    int style = gdi::kBrushSolid;
    GdiColor color = 0xFFFFFFFFu;
    int hatch = 0;
    std::shared_ptr<const Raster> pattern; // for pattern brushes
};

struct GdiFont {
    double height = -12; // logical units; negative: character height, positive: cell height
    int weight = 400;
    bool italic = false;
    double escapementDegrees = 0; // counter-clockwise
    std::string face;             // UTF-8
};

// An entry of a metafile's object table.
using GdiObject = std::variant<std::monostate, GdiPen, GdiBrush, GdiFont>;

struct GdiAffine {
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0; // cairo's matrix layout
};

class GdiCanvas {
public:
    GdiCanvas(int width, int height);
    ~GdiCanvas();
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    // Device pixels to output pixels (EMF: the reference device to the picture).
    void SetDeviceToOutput(const GdiAffine& affine) { m_deviceToOutput = affine; }
    // Device pixels per millimetre, for the fixed mapping modes.
    void SetDeviceResolution(double pixelsPerMmX, double pixelsPerMmY);

    void SetMapMode(int mode);
    void SetWindowOrg(double x, double y);
    void SetWindowExt(double x, double y);
    void SetViewportOrg(double x, double y);
    void SetViewportExt(double x, double y);
    void OffsetWindowOrg(double dx, double dy);
    void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void SetWorldTransform(const GdiAffine& affine);
    // mode 1: reset, 2: left-multiply, 3: right-multiply (the record's own numbering).
    void ModifyWorldTransform(const GdiAffine& affine, int mode);

    void SaveDC();
    // relative < 0: that many levels back; > 0: the absolute level. False when there is no
    // such saved state.
    bool RestoreDC(int level);

    void SetBkMode(int mode);
    void SetBkColor(GdiColor color);
    void SetTextColor(GdiColor color);
    void SetTextAlign(int align);
    void SetPolyFillMode(int mode);
    void SelectPen(const GdiPen& pen);
    void SelectBrush(const GdiBrush& brush);
    void SelectFont(const GdiFont& font);
    // Selects a table entry by its kind, as both metafile players do; an empty entry changes
    // nothing.
    void SelectObject(const GdiObject& object);

    void MoveTo(GdiPoint p);
    void LineTo(GdiPoint p);
    // Polyline draws; PolylineTo starts at the current position and moves it to the end.
    void Polyline(const std::vector<GdiPoint>& points);
    void PolylineTo(const std::vector<GdiPoint>& points);
    // Cubic Bézier runs: start point then three points per segment (or three each for "To").
    void PolyBezier(const std::vector<GdiPoint>& points, bool fromCurrent);
    void PolyPolygon(const std::vector<std::vector<GdiPoint>>& polygons);
    void PolyPolyline(const std::vector<std::vector<GdiPoint>>& lines);
    void Rectangle(const GdiRect& r);
    void RoundRect(const GdiRect& r, double cornerWidth, double cornerHeight);
    void Ellipse(const GdiRect& r);
    enum class ArcKind { Open, Chord, Pie };
    void Arc(const GdiRect& box, GdiPoint start, GdiPoint end, ArcKind kind);
    void SetPixel(GdiPoint p, GdiColor color);
    // Fills a rectangle with the brush, or a plain colour (the raster operations that ignore
    // source and destination).
    void FillRect(const GdiRect& r);
    void FillRectColor(const GdiRect& r, GdiColor color);
    // A raster operation without a source: the brush for kPatCopy, black or white for
    // kBlackness and kWhiteness; every other operation draws nothing.
    void FillRectByOp(const GdiRect& r, uint32_t rop);

    // Draws text at the reference point by the text alignment. `advances` (logical units), when
    // not empty, places each character; `opaqueRect` is filled with the background colour.
    void Text(GdiPoint reference, const std::u32string& text, const std::vector<double>& advances,
              const GdiRect* opaqueRect, const GdiRect* clipRect);

    // Draws the part `source` (in bitmap pixels) of a bitmap scaled into `destination`.
    void DrawBitmap(const Raster& bitmap, const GdiRect& source, const GdiRect& destination);

    void IntersectClipRect(const GdiRect& r);
    void ExcludeClipRect(const GdiRect& r);
    // Replaces the clip by the union of rectangles in device units (EMF regions), or narrows the
    // clip to them; replacing by nothing removes the clip.
    enum class ClipCombine { Replace, Intersect };
    void ClipDeviceRects(const std::vector<GdiRect>& rects, ClipCombine combine);

    void BeginPath();
    // False when no path was begun.
    bool EndPath();
    void AbortPath();
    void CloseFigure();
    // Paints the ended path with the brush, the pen, or both (the brush first), then forgets
    // it. Nothing happens while a path is still being recorded.
    enum class PathPaint { Fill, Stroke, StrokeAndFill };
    void PaintPath(PathPaint paint);

    // Finishes drawing and returns straight-alpha pixels (transparent where nothing was drawn).
    Raster TakeRaster();

private:
    struct ClipOp {
        bool exclude = false;
        std::vector<std::vector<GdiPoint>> polygons; // in output pixels
    };
    struct State {
        int mapMode = gdi::kText;
        GdiPoint windowOrg, viewportOrg;
        GdiPoint windowExt{1, 1}, viewportExt{1, 1};
        GdiAffine world;
        int bkMode = gdi::kOpaque;
        GdiColor bkColor = 0xFFFFFFFFu;
        GdiColor textColor = 0xFF000000u;
        int textAlign = 0;
        int fillMode = gdi::kAlternate;
        GdiPen pen;
        GdiBrush brush;
        GdiFont font;
        GdiPoint current;
        std::vector<ClipOp> clip;
    };

    GdiAffine LogicalToOutput() const;
    GdiPoint ToOutput(GdiPoint p) const;
    double FontPixels(const GdiFont& font) const;
    bool ApplyTransform();
    void ApplyClip();
    bool BeginShape();
    void FinishShape(bool fill, bool stroke);
    void FillWithBrush();
    void StrokeWithPen();
    void AddPolygonPath(const std::vector<GdiPoint>& points, bool close);
    void AddEllipseArc(const GdiRect& box, double fromRadians, double toRadians, bool negative);
    void AddArcPath(const GdiRect& box, GdiPoint start, GdiPoint end, ArcKind kind);
    std::vector<GdiPoint> OutputCorners(const GdiRect& r) const;

    int m_width;
    int m_height;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    GdiAffine m_deviceToOutput;
    double m_pixelsPerMmX = 96 / 25.4;
    double m_pixelsPerMmY = 96 / 25.4;
    State m_state;
    std::vector<State> m_saved;
    bool m_inPath = false;
    cairo_path_t* m_path = nullptr; // the last completed path bracket, in output pixels
};

} // namespace qw
