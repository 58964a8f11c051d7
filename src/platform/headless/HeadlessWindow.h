#pragma once
// The window of a headless run: it keeps the frame image the page is painted into (for
// screenshots) and records everything asked of it, so tests can check it. The "screen" is
// 1024 x 768 at 96 dpi and 24 bits per pixel, with a panel 40 pixels high along its bottom edge,
// unless told otherwise.

#include "platform/HostWindow.h"

#include <vector>

namespace qlx {

class CHeadlessWindow : public IHostWindow {
public:
    CHeadlessWindow();

    void SetTitle(std::string_view title) override { m_title = std::string(title); }
    std::string Title() const override { return m_title; }
    void SetStyle(const SWindowStyle& style) override { m_style = style; }
    SWindowStyle Style() const override { return m_style; }
    void SetLayer(EWindowLayer layer) override { m_layer = layer; }
    void SetClientSize(SSize pageSize) override;
    SSize ClientSize() const override { return m_clientSize; }
    void SetViewScale(double scale) override { m_scale = scale; }
    void MoveTo(SPoint topLeft) override { m_position = topLeft; }
    SRect WindowRect() const override;
    SSize ScreenSize() const override { return m_screen; }
    int ScreenDpiY() const override { return 96; }
    int ScreenDepth() const override { return m_depth; }
    SRect WorkArea() const override;
    void Show(EShowState state) override { m_show = state; }
    EShowState ShowState() const override { return m_show; }
    bool IsVisible() const override { return m_show != EShowState::Hidden && m_show != EShowState::Minimized; }
    void SetWindowMask(const CRegion* region) override;
    void SetCursor(const SCursor& cursor) override;
    void CaptureMouse(bool capture) override { m_captured = capture; }
    SPoint CursorScreenPos() const override { return m_cursorScreen; }
    SPoint ClientToScreen(SPoint point) const override;
    void SetFocus() override { ++m_focusCount; }
    QImage& Frame() override { return m_frame; }
    void SetSeeThrough(bool on) override { m_seeThrough = on; }
    void PrepareBackground(const CRegion& region) override;

    // For the runner and tests.
    void SetScreenSize(SSize size) { m_screen = size; }
    void SetScreenDepth(int bitsPerPixel) { m_depth = bitsPerPixel; }
    // The height of the panel along the bottom of the screen (0: none).
    void SetPanelHeight(int height) { m_panelHeight = height; }
    // Where the pointer is on the screen; the runner keeps it in step with its mouse events.
    void SetCursorScreenPos(SPoint point) { m_cursorScreen = point; }
    EWindowLayer Layer() const { return m_layer; }
    double ViewScale() const { return m_scale; }
    const CRegion& WindowMask() const { return m_mask; }
    const SCursor& Cursor() const { return m_cursor; }
    // Every change of cursor, in order.
    const std::vector<SCursor>& CursorHistory() const { return m_cursors; }
    bool MouseCaptured() const { return m_captured; }
    int FocusCount() const { return m_focusCount; }
    bool SeeThrough() const { return m_seeThrough; }
    // The stand-in screen behind the window is one colour (0x00RRGGBB, black unless told).
    void SetDesktopColour(uint32_t rgb) { m_desktop = rgb; }

private:
    std::string m_title;
    SWindowStyle m_style;
    EWindowLayer m_layer = EWindowLayer::Normal;
    SSize m_clientSize;
    double m_scale = 1.0;
    SPoint m_position;
    SSize m_screen{1024, 768};
    int m_depth = 24;
    int m_panelHeight = 40;
    EShowState m_show = EShowState::Hidden;
    bool m_seeThrough = false;
    uint32_t m_desktop = 0x000000;
    CRegion m_mask;
    SCursor m_cursor;
    std::vector<SCursor> m_cursors;
    bool m_captured = false;
    SPoint m_cursorScreen;
    int m_focusCount = 0;
    QImage m_frame;
};

} // namespace qlx
