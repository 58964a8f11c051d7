#pragma once
// Paragraph objects: multi-line text laid out word by word in a box, with a scroll bar the object
// draws and drives itself. The layout state lives with the object (CPageObject::paragraph), is made
// on first draw and kept until the text changes; a change of box size only drops the laid-out lines.
//
// The player window calls the mouse entry points with page coordinates and acts on the response:
// it repaints the object's rectangle, starts timer 200 with the period given (200 ms on an arrow
// press, then 50 ms at each tick while an arrow is held), kills it, or routes further moves to the
// object while it holds the pointer.

#include "model/PageObject.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

inline constexpr uint32_t kParagraphTimerId = 200;

struct SParagraphResponse {
    bool invalidate = false;    // repaint the object's rectangle
    uint32_t startTimer = 0;    // start timer 200 with this period (ms); 0: leave it
    bool killTimer = false;     // kill timer 200
    bool holdsPointer = false;  // the object takes the following moves until the release
};

class CParagraphLayout {
public:
    using TWidth = std::function<int(std::string_view)>;

    // Tab and carriage return become a space, runs of spaces one space, spaces after a tab,
    // carriage return or line feed go; then the text is cut after every space.
    static std::vector<std::string> Words(std::string_view text);

    // Takes the object's text; a changed text rebuilds the words and drops the lines.
    void SetText(std::string_view text);
    // Box from the object's rectangle: the text box leaves 15 pixels for the bar. A new width or
    // height drops the lines.
    void SetBox(const SRect& objectRect);
    // Lays the words out when there are no lines.
    void Layout(const TWidth& width);
    // Visible lines for a line height; clamps the first visible line and decides the bar.
    void Fit(int lineHeight);
    void DropLines() { lines.clear(); }

    // Track length and thumb of the bar (valid when the bar is present).
    int TrackLength() const { return int(boxHeight) - 30; }
    SRect ThumbRect() const;

    // Mouse and timer, object rectangle in page coordinates.
    SParagraphResponse Press(SPoint point, const SRect& objectRect);
    SParagraphResponse Drag(SPoint point, const SRect& objectRect);
    SParagraphResponse Release();
    SParagraphResponse Tick();

    std::string sourceText;
    std::vector<std::string> words;
    std::vector<std::string> lines;
    int boxLeft = 0;
    int boxTop = 0;
    uint16_t boxWidth = 0;
    uint16_t boxHeight = 0;
    int alignment = 0;          // 0 left, 1 centre, 2 right, other left
    int firstLine = 0;
    int visibleCount = 0;
    int lineHeight = 0;
    bool hasText = false;
    bool barPresent = false;
    SRect thumb;
    bool upPressed = false;
    bool downPressed = false;
    bool pageUpPressed = false;
    bool pageDownPressed = false;
    bool dragging = false;

private:
    void AddLine(std::string line, const TWidth& width);
    int LineCount() const { return int(lines.size()); }
    int MaxFirstLine() const { return std::max(0, LineCount() - visibleCount); }
};

// Entry points for the player window; they do nothing (empty response) for other kinds and for a
// Paragraph not yet drawn. A release may also be signalled by negative coordinates.
SParagraphResponse ParagraphMouseDown(CPageObject& object, SPoint point);
SParagraphResponse ParagraphMouseMove(CPageObject& object, SPoint point);
SParagraphResponse ParagraphMouseUp(CPageObject& object);
SParagraphResponse ParagraphTimer(CPageObject& object);
// After a font change: the lines are laid out again at the next draw.
void InvalidateParagraphLayout(CPageObject& object);

} // namespace qlx
