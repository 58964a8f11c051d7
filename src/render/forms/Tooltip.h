#pragma once
// The tooltip bubble: a small pop-up that shows an object's tooltip text just below the pointer.
// CBubble sizes, places and paints it (one or two lines in the 8-point default face, centred, in
// the tooltip colours of the classic desktop, with a one-pixel border) and hands the picture to the
// platform's pop-up window. The player window owns one bubble; CTooltipTracker decides when it shows.

#include "platform/BubbleWindow.h"
#include "platform/Font.h"
#include "platform/Geometry.h"

#include <QImage>

#include <memory>
#include <string>
#include <string_view>

namespace qlx {

class CCodePage;
class CDrawDevice;

namespace tooltip_colours {
constexpr TColor kBackground = 0xE1FFFF;   // the info background of the classic desktop
constexpr TColor kText = 0x000000;
constexpr TColor kBorder = 0x000000;
} // namespace tooltip_colours

class CBubble {
public:
    // The system border sizes the layout is built from.
    static constexpr int kBorderWidth = 1;
    static constexpr int kBorderHeight = 1;

    // window: the pop-up (null: the bubble never shows); dpiY: the screen's vertical pixels per
    // inch; codePage: how text bytes are drawn (null: Windows-1252; it must outlive the bubble).
    CBubble(IBubbleWindow* window, int dpiY, const CCodePage* codePage = nullptr);
    ~CBubble();
    CBubble(const CBubble&) = delete;
    CBubble& operator=(const CBubble&) = delete;

    // The font of every bubble: 8 points, character set 1, the default face.
    static SLogFont BubbleFont(int dpiY);
    const CFont& Font() const { return m_font; }
    // Text height, external leading and six border heights: the distance of a second line.
    int LineHeight() const;

    // The size the window takes for a text: the text is split at its first line feed into two
    // lines and the line with more characters is measured.
    SSize SizeFor(std::string_view text) const;
    // Where a bubble of `size` goes for the point (x, y) on a desktop of `desktop` size: not above
    // the top, ending one pixel before the bottom and right edges; a negative x centres the bubble
    // on -x.
    static SPoint Place(int x, int y, SSize size, SSize desktop);
    // The picture of the window for a text (border, background and the lines).
    QImage Render(std::string_view text, SSize size) const;

    // Hides the bubble, sets the text and shows it at the point placed as above.
    void Show(int x, int y, std::string_view text, SSize desktop);
    void Hide();
    bool Visible() const { return m_visible; }
    const std::string& Text() const { return m_text; }
    SPoint Position() const { return m_position; }
    SSize Size() const { return m_size; }

private:
    SSize Measure(std::string_view line) const;
    void Split(std::string_view text, std::string_view& first, std::string_view& second, int& count) const;

    IBubbleWindow* m_window = nullptr;
    const CCodePage* m_codePage = nullptr;
    CFont m_font;
    QImage m_measureImage;
    std::unique_ptr<CDrawDevice> m_measure;
    bool m_visible = false;
    std::string m_text;
    SPoint m_position;
    SSize m_size;
};

} // namespace qlx
