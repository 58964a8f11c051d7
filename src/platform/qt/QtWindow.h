#pragma once
// The player's real top-level window. Its client area shows the frame image (the page at its own
// size) scaled to fit with square pixels, centred with black bars when the proportions differ;
// mouse positions are mapped back to page pixels. Input and paint go through the CQtMessageLoop
// attached to it.

#include "platform/HostWindow.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class QIcon;
class QTimer;
class QWidget;

namespace qlx {

class CQtMessageLoop;

// The player's icon, drawn at the sizes desktops ask for.
QIcon PlayerIcon();

// Where the page lands in a client area: the largest scale that fits, centred.
struct SViewMapping {
    double scale = 1.0;
    QRect target;   // the page's rectangle in widget pixels

    static SViewMapping Compute(QSize client, SSize page);
    // A widget point to the page pixel under it (may lie outside the page).
    SPoint ToPage(double x, double y) const;
    // A page rectangle to the widget rectangle that covers it.
    QRect ToWidget(const SRect& page) const;
};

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
    SSize ClientSize() const override { return m_page; }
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
    void ApplySize();
    void ApplyMask();
    void NextCursorFrame();
    QImage::Format FrameFormat() const;
    static bool CompositingDesktop();

    std::unique_ptr<CClientWidget> m_widget;
    CQtMessageLoop* m_loop = nullptr;
    QImage m_frame;
    SSize m_page;
    double m_scale = 1.0;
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
    QImage m_screenCopy;          // see-through without one: the screen behind the window, page-sized
};

} // namespace qlx
