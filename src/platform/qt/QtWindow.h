#pragma once
// The player's real top-level window. Its frame image is the client area in page pixels: the
// view scale (1 unless chosen) multiplies it from the top-left corner, so a window sized larger
// than the page shows more of the client area around the page, never a larger page. Full screen
// alone fits the page to the screen, with square pixels, centred with black bars where the
// proportions differ. Mouse positions are mapped back to page pixels. Input and paint go through
// the CQtMessageLoop attached to it.

#include "platform/HostWindow.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

class QIcon;
class QTimer;
class QWidget;

namespace qlx {

class CQtMessageLoop;

// The player's icon, drawn at the sizes desktops ask for.
QIcon PlayerIcon();

// Where the frame image lands in the widget.
struct SViewMapping {
    double scale = 1.0;
    QRect target;   // the frame image's rectangle in widget pixels

    // Full screen: the page (the frame is the page's size) as large as fits, centred.
    static SViewMapping Fit(QSize client, SSize page);
    // A window: the frame from the top-left corner, each of its pixels `scale` widget pixels.
    static SViewMapping TopLeft(SSize frame, double scale);
    // A widget point to the page pixel under it (may lie outside the page).
    SPoint ToPage(double x, double y) const;
    // A page rectangle to the widget rectangle that covers it.
    QRect ToWidget(const SRect& page) const;
};

// The frame (page pixels) that covers a widget of the size at the scale; a last column or row
// that the widget shows only in part still belongs to it.
SSize FrameSizeFor(QSize widget, double scale);

class CQtWindow : public IHostWindow {
public:
    CQtWindow();
    ~CQtWindow() override;
    CQtWindow(const CQtWindow&) = delete;
    CQtWindow& operator=(const CQtWindow&) = delete;

    void SetTitle(std::string_view title) override;
    std::string Title() const override { return m_title; }
    void SetStyle(const SWindowStyle& style) override;
    SWindowStyle Style() const override { return m_style; }
    void SetLayer(EWindowLayer layer) override;
    void SetClientSize(SSize pageSize) override;
    // The client area in page pixels (the frame image's size).
    SSize ClientSize() const override { return m_client; }
    void SetViewScale(double scale) override;
    void MoveTo(SPoint topLeft) override;
    SRect WindowRect() const override;
    SSize ScreenSize() const override;
    int ScreenDpiY() const override;
    int ScreenDepth() const override;
    SRect WorkArea() const override;
    void Show(EShowState state) override;
    EShowState ShowState() const override;
    bool IsVisible() const override;
    void SetWindowMask(const CRegion* region) override;
    void SetSeeThrough(bool on) override;
    // See-through: transparent pixels where the desktop composites windows, else the screen copied
    // under the window when see-through was set.
    void PrepareBackground(const CRegion& region) override;
    void SetCursor(const SCursor& cursor) override;
    void CaptureMouse(bool capture) override;
    SPoint CursorScreenPos() const override;
    SPoint ClientToScreen(SPoint point) const override;
    void SetFocus() override;
    QImage& Frame() override { return m_frame; }

    // How the title's bytes become the caption (default Windows-1252).
    void SetTitleDecoder(std::function<QString(std::string_view)> decode) { m_decodeTitle = std::move(decode); }

    QWidget* widget() const;
    SViewMapping Mapping() const;

    // Used by CQtMessageLoop.
    void SetLoop(CQtMessageLoop* loop) { m_loop = loop; }
    CQtMessageLoop* loop() const { return m_loop; }
    void ScheduleRepaint(const SRect& pageRect);
    void RepaintNow(const SRect& pageRect);

private:
    class CClientWidget;
    void ApplyFlags();
    // The page's size at the scale, and the sizing border's limits; at the given place when one is.
    void ApplySize(std::optional<QPoint> clientTopLeft = std::nullopt);
    // Gives the frame the client area's size in page pixels and has it painted again when that
    // changed (after sizing, a scale change, or entering or leaving full screen).
    void UpdateFrame();
    // Re-places the window mask and the widgets over the page when the page's place or scale in
    // the widget changed since they were last told.
    void AnnouncePlacement();
    void ApplyMask();
    void NextCursorFrame();
    QImage::Format FrameFormat() const;
    static bool CompositingDesktop();

    std::unique_ptr<CClientWidget> m_widget;
    CQtMessageLoop* m_loop = nullptr;
    QImage m_frame;
    SSize m_page;
    SSize m_client;   // of the frame
    double m_scale = 1.0;
    SViewMapping m_announced;   // the page's place the widgets over it were last told of
    std::optional<QPoint> m_normalPlace;   // the client area's corner before maximised or full screen
    std::string m_title;
    SWindowStyle m_style;
    EWindowLayer m_layer = EWindowLayer::Normal;
    CRegion m_mask;
    SCursor m_cursor;
    size_t m_cursorFrame = 0;
    QTimer* m_cursorTimer = nullptr;
    std::function<QString(std::string_view)> m_decodeTitle;
    bool m_seeThrough = false;
    bool m_translucent = false;   // see-through by the desktop's compositor
    QImage m_screenCopy;          // see-through without one: the whole screen before the window showed
    QPoint m_screenCopyOrigin;    // where the copy's top-left pixel lies on the desktop
};

} // namespace qlx
