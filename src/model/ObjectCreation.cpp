/*
 * Builds page objects for run-time commands by adding a blank object of the right kind to the page
 * and then filling in its rectangle, colours, text and flags. Every function starts in Create,
 * which settles the name and appends the object, so the object is already on the page while its
 * fields are being set. The page owns the result; the returned reference stays usable until that
 * object is deleted.
 */
#include "model/ObjectCreation.h"

#include "model/Page.h"
#include "model/PageObject.h"

#include <algorithm>

namespace qlx {

namespace {

// An empty name falls back to the default word, and a name already taken gets a number: with
// "Circle" on the page, the next unnamed circle becomes "Circle1". The rectangle starts empty for
// the caller to fill.
CPageObject& Create(CPage& page, std::string_view name, std::string_view defaultWord, int32_t kind)
{
    ++page.objectCounter;
    return page.AddObject(kind, page.MakeUniqueName(name.empty() ? defaultWord : name), {});
}

// A shape that has only a rectangle and a colour (circles and rectangles).
CPageObject& CreateShape(CPage& page, std::string_view name, std::string_view defaultWord, int32_t kind, CRect rect,
                         uint32_t colour)
{
    CPageObject& object = Create(page, name, defaultWord, kind);
    object.rect = rect;
    object.colour1 = colour;
    return object;
}

} // namespace

CPageObject& CreateCircle(CPage& page, std::string_view name, CRect rect, uint32_t colour)
{
    return CreateShape(page, name, "Circle", kKindCircle, rect, colour);
}

CPageObject& CreateHotSpot(CPage& page, std::string_view name, CRect rect)
{
    CPageObject& object = Create(page, name, "HotSpot", kKindHotSpot);
    object.rect = rect;
    object.clickable = true;
    return object;
}

CPageObject& CreateLine(CPage& page, std::string_view name, CPoint from, CPoint to, uint32_t colour)
{
    CPageObject& object = Create(page, name, "Line", kKindLine);
    // From (10, 50) to (30, 20) only swapY is true, so countValue becomes 1 and the rectangle is
    // 10, 20, 31, 51. Swapping both ends gives the same result.
    const bool swapX = from.x > to.x;
    const bool swapY = from.y > to.y;
    object.rect.left = std::min(from.x, to.x);
    // Right and bottom are exclusive, so one is added to keep the end point inside; a horizontal
    // or vertical line still gets a rectangle one pixel thick.
    object.rect.right = std::max(from.x, to.x) + 1;
    object.rect.top = std::min(from.y, to.y);
    object.rect.bottom = std::max(from.y, to.y) + 1;
    // A line that rises from left to right is drawn from the bottom-left corner.
    object.countValue = swapX != swapY ? 1 : 0;
    object.colour1 = colour;
    return object;
}

CPageObject& CreateParagraph(CPage& page, std::string_view name, CRect rect, std::string_view text)
{
    CPageObject& object = Create(page, name, "Paragraph", kKindParagraph);
    object.rect = rect;
    object.text = std::string(text);
    object.colour1 = 0;
    return object;
}

CPageObject& CreateRectangle(CPage& page, std::string_view name, CRect rect, uint32_t colour)
{
    return CreateShape(page, name, "Rectangle", kKindRectangle, rect, colour);
}

CPageObject& CreateScript(CPage& page, std::string_view name, CPoint at)
{
    CPageObject& object = Create(page, name, "Script", kKindScript);
    object.text = "Any comments here";
    object.rect = {at.x, at.y, at.x + 16, at.y + 16};
    object.clickable = false;
    object.hidden = false;
    object.flag1 = false;
    return object;
}

CPageObject& CreateText(CPage& page, std::string_view name, CPoint at, std::string_view text,
                        const TextMeasureFunction& measure)
{
    CPageObject& object = Create(page, name, "Text", kKindText);
    object.text = std::string(text);
    object.clickable = false;
    object.colour1 = 0;
    object.colour2 = 0x80;
    object.colour3 = 0xC0;
    // Measured after the text is set, with the font a new object starts with.
    const CSize size = measure ? measure(object.font, object.text) : CSize{};
    object.rect = {at.x, at.y, at.x + size.cx, at.y + size.cy};
    return object;
}

CPageObject& CreateTextButton(CPage& page, std::string_view name, CPoint at, std::string_view text)
{
    CPageObject& object = Create(page, name, "TextBTN", kKindTextButton);
    object.text = std::string(text);
    object.clickable = true;
    object.rect = {at.x, at.y, at.x + 80, at.y + 25};
    object.colour1 = 0xC0C0C0;
    object.colour2 = 0;
    object.colour3 = 0x800000;
    object.hoverTextColour = 0xFFFFFF;
    return object;
}

} // namespace qlx
