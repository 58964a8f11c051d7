#pragma once
// A drawing device over a 32-bit image, with the semantics of the original platform's device
// contexts: the colours are 0x00BBGGRR, rectangles exclude their right and bottom edge, a line does
// not draw its end pixel, polygons fill by the alternate rule, text is drawn without anti-aliasing
// at a reference point chosen by the text alignment, and pictures are copied 1:1, stretched or
// with a key colour.
//
// The target image is QImage::Format_RGB32 (bytes B, G, R, x in memory, rows top to bottom). The
// device draws into it directly and costs next to nothing to create, so a new one can be made per
// paint. All coordinates are page coordinates; SetOrigin says which page point is the image's
// pixel (0,0) (for an image that holds only part of the page). Drawing outside the image or the
// clip region is cut off.

#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/Region.h"

#include <QImage>
#include <QRegion>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QPainter;

namespace qlx {

class CCodePage;

// Windows-1252, the default code page of projects (used when a device is given no code page).
QString DecodeWindows1252(std::string_view bytes);

enum class EPenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Null };
enum class EBkMode : uint8_t { Transparent = 1, Opaque = 2 };

// Text reference point (values of the original text-align flags). Horizontal and vertical parts
// are combined with |.
enum ETextAlign : uint32_t {
    kTaLeft = 0, kTaRight = 2, kTaCenter = 6,
    kTaTop = 0, kTaBottom = 8, kTaBaseline = 24,
};

// Formats of DrawText (values of the original flags).
enum EDrawTextFormat : uint32_t {
    kDtLeft = 0x0, kDtCenter = 0x1, kDtRight = 0x2,
    kDtTop = 0x0, kDtVCenter = 0x4, kDtBottom = 0x8,   // vertical placement applies to single lines
    kDtWordBreak = 0x10, kDtSingleLine = 0x20, kDtExpandTabs = 0x40, kDtNoClip = 0x100,
    kDtCalcRect = 0x400, kDtNoPrefix = 0x800,
};

// Kinds and states of the classic 3-D controls drawn by DrawFrameControl.
enum class EFrameControl : uint8_t { ButtonPush, ScrollUp, ScrollDown, ScrollLeft, ScrollRight };
enum EFrameState : uint32_t { kFcsPushed = 0x200, kFcsFlat = 0x4000, kFcsMono = 0x8000, kFcsInactive = 0x100 };

enum class EPixelFormat : uint8_t {
    Rgb24,    // 3 bytes R, G, B per pixel: the pictures of projects
    Bgrx32,   // 4 bytes B, G, R, x per pixel: image buffers and QImage::Format_RGB32
};

// A read-only picture in memory. Project pictures are Rgb(...) (top to bottom, no row padding);
// the 32-bit image buffers of the renderer are Bgrx(...) and may be stored bottom-up.
struct SBitmapView {
    const uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;         // bytes from one stored row to the next
    EPixelFormat format = EPixelFormat::Rgb24;
    bool bottomUp = false;  // the first stored row is the bottom row

    bool IsValid() const { return bits && width > 0 && height > 0; }
    static SBitmapView Rgb(const uint8_t* rgb, int width, int height)
    {
        return {rgb, width, height, width * 3, EPixelFormat::Rgb24, false};
    }
    static SBitmapView Bgrx(const uint8_t* bits, int width, int height, bool bottomUp)
    {
        return {bits, width, height, width * 4, EPixelFormat::Bgrx32, bottomUp};
    }
    // An RGB32/ARGB32 image (the image must outlive the view).
    static SBitmapView FromImage(const QImage& image);
};

// A writable 32-bit B, G, R, x buffer (for captures).
struct SMutableBitmapView {
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool bottomUp = false;
};

class CDrawDevice {
public:
    // `target` must be Format_RGB32 (ARGB32 is accepted; the alpha byte is then set to 255 where
    // the device draws). The image must outlive the device.
    explicit CDrawDevice(QImage& target);
    ~CDrawDevice();
    CDrawDevice(const CDrawDevice&) = delete;
    CDrawDevice& operator=(const CDrawDevice&) = delete;

    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }

    // The page point that lands on the image's pixel (0,0). Clip regions set afterwards and all
    // drawing use page coordinates.
    void SetOrigin(SPoint pageOrigin);
    SPoint Origin() const { return m_state.origin; }

    // Drawing state (like objects selected into a device context).
    void SetPen(TColor color, int width = 1, EPenStyle style = EPenStyle::Solid);
    void SetNullPen() { SetPen(0, 1, EPenStyle::Null); }
    void SetBrush(TColor color);
    void SetNullBrush();
    void SetTextColor(TColor color) { m_state.textColor = color; }
    void SetBkColor(TColor color) { m_state.bkColor = color; }
    void SetBkMode(EBkMode mode) { m_state.bkMode = mode; }
    void SetTextAlign(uint32_t align) { m_state.textAlign = align; }
    uint32_t TextAlign() const { return m_state.textAlign; }
    void SelectFont(const CFont& font);
    const CFont& Font() const;
    // The code page project text is in (it must outlive the device); nullptr: Windows-1252.
    void SetCodePage(const CCodePage* codePage) { m_codePage = codePage; }

    // Saves pen, brush, colours, modes, font, clip and origin; RestoreState brings back the last
    // saved state (nothing when none is saved).
    void SaveState();
    void RestoreState();

    // Clipping, page coordinates. Without a clip the whole image is drawable.
    void SetClipRect(const SRect& rect);
    void SetClipRegion(const CRegion& region);
    void IntersectClipRect(const SRect& rect);
    void IntersectClipRegion(const CRegion& region);
    void ExcludeClipRect(const SRect& rect);
    void ResetClip();
    // Bounding box of what can be drawn now (clip within the image), page coordinates.
    SRect ClipBox() const;
    bool RectVisible(const SRect& rect) const;

    // Shapes. Pen and brush are those set above.
    void FillRect(const SRect& rect, TColor color);
    void FillRegion(const CRegion& region, TColor color);
    // A one-pixel border just inside the rectangle.
    void FrameRect(const SRect& rect, TColor color);
    // Border with the pen (inside the rectangle: the last column and row are right-1, bottom-1),
    // inside with the brush.
    void Rectangle(const SRect& rect);
    // The dotted focus rectangle (exclusive-or of alternate pixels, so drawing it twice removes it).
    void DrawFocusRect(const SRect& rect);
    // Lines with the pen from the current position; the end pixel is not drawn, and the current
    // position moves to the end point.
    void MoveTo(SPoint point) { m_position = point; }
    SPoint CurrentPosition() const { return m_position; }
    void LineTo(SPoint point);
    void Line(SPoint from, SPoint to) { MoveTo(from); LineTo(to); }
    void Polyline(const std::vector<SPoint>& points);
    // The ellipse inscribed in the rectangle: outline with the pen, inside with the brush.
    void Ellipse(const SRect& rect);
    // A closed polygon: inside with the brush (by `mode`), outline with the pen.
    void Polygon(const std::vector<SPoint>& points, EFillMode mode = EFillMode::Alternate);
    // A rectangle with corners rounded by an ellipse of the given size.
    void RoundRect(const SRect& rect, int ellipseWidth, int ellipseHeight);
    void SetPixel(SPoint point, TColor color);
    // The colour at a point, or nothing outside the image.
    std::optional<TColor> GetPixel(SPoint point) const;
    // The classic 3-D push button and scroll arrows (light from the top-left); states from
    // EFrameState.
    void DrawFrameControl(const SRect& rect, EFrameControl kind, uint32_t state);

    // Text. `text` is bytes in the project's code page (see SetCodePage). The reference point
    // (x, y) is placed by the text alignment: left/centre/right of the text's advance width and
    // top/baseline/bottom of the font's cell. In opaque mode the cell is filled with the
    // background colour first. The font's escapement turns the line around the reference point.
    void TextOut(int x, int y, std::string_view text);
    void TextOut(int x, int y, const QString& text);
    // Advance width and cell height of one line of text in the selected font.
    SSize TextExtent(std::string_view text) const;
    SSize TextExtent(const QString& text) const;
    // Text formatted in a rectangle (EDrawTextFormat). Returns the height of the text; with
    // kDtCalcRect nothing is drawn and `calcRect` (if given) receives the rectangle it needs.
    int DrawText(const SRect& rect, std::string_view text, uint32_t format, SRect* calcRect = nullptr);

    // Pictures, placed with their top-left corner at (x, y).
    void Blit(int x, int y, const SBitmapView& source);
    // The source rectangle (whole picture when not given) scaled to `destination` by nearest
    // pixel, as a plain stretched copy did.
    void StretchBlit(const SRect& destination, const SBitmapView& source, std::optional<SRect> sourceRect = {});
    // 1:1, leaving the pixels whose colour equals `key` untouched.
    void BlitKeyed(int x, int y, const SBitmapView& source, TColor key);
    // Copies the pixels of a 32-bit picture (top-down) whose fourth byte is not zero: the pixels a
    // drawing set on a picture that was all zero bytes before.
    void BlitSetPixels(int x, int y, const SBitmapView& source);
    // Copies a page area of the device into `destination` (same width and height as the area).
    // Pixels outside the image come out black. Returns false when the sizes do not agree.
    bool Capture(const SRect& area, const SMutableBitmapView& destination) const;
    // The same into a new RGB32 image of the area's size.
    QImage Capture(const SRect& area) const;

private:
    struct SState {
        TColor penColor = 0;
        int penWidth = 1;
        EPenStyle penStyle = EPenStyle::Solid;
        TColor brushColor = 0xFFFFFF;
        bool nullBrush = false;
        TColor textColor = 0;
        TColor bkColor = 0xFFFFFF;
        EBkMode bkMode = EBkMode::Opaque;
        uint32_t textAlign = kTaLeft | kTaTop;
        std::shared_ptr<const CFont> font;
        std::optional<QRegion> clip;   // image pixel coordinates
        SPoint origin;
    };

    // A page rectangle in image coordinates, cut to just beyond the image: nothing outside it can
    // be drawn, and the rectangle's page coordinates may be anywhere in the 32-bit range.
    QRect ImageRect(const SRect& pageRect) const;
    // The page box shapes are cut to before they are drawn: the clip box with room for a pen of
    // the current width (and its round caps) on every side, so that the cut edges never show.
    SRect ShapeReach() const;
    // Ellipses and rounded rectangles far larger than the device, row by row over what it shows.
    void RoundedShapeBySpans(const SRect& rect, double cornerWidth, double cornerHeight);
    QPainter& Painter();   // begun on first use, set up with the current clip
    // The painter with the pen for the outline and the brush for the inside (ellipses, rounded
    // rectangles).
    QPainter& OutlinedShapePainter();
    void ApplyClipToPainter();
    void UpdateClipRects();
    // Solid or styled thin line, the end pixel left out; cut to the shape reach first.
    void ThinLine(SPoint from, SPoint to);
    void WalkThinLine(SPoint from, SPoint to);
    void WideLine(SPoint from, SPoint to);
    void PutPixel(int ix, int iy, uint32_t pixel);   // image coordinates, checks the clip
    bool PixelVisible(int ix, int iy) const;

    QImage& m_image;
    std::unique_ptr<QPainter> m_painter;
    SState m_state;
    std::vector<SState> m_saved;
    SPoint m_position;
    std::vector<QRect> m_clipRects;   // effective clip (clip within the image), image coordinates
    QRect m_clipBounds;
    uint32_t m_styleCounter = 0;      // position in the dash pattern, carried along a polyline
    QString Decode(std::string_view bytes) const;

    const CCodePage* m_codePage = nullptr;
};

} // namespace qlx
