/*
 * Edits, scrolls and paints a single-line text box. The text stays in the page object, and the
 * engine attached to it holds positions into that text. Edits change text and positions together,
 * while scrolling and hit testing work on the shown string, which has the same length, so one
 * index serves both. Because the text can also be replaced elsewhere, positions are clamped before
 * they are used. DrawEditBox brings the engine's box up to date, scrolls to the caret, and only
 * then paints, since the text area is derived from that box.
 */
#include "render/forms/EditBox.h"

#include "model/KindValues.h"
#include "render/forms/ListBox.h"
#include "render/objects/ObjectDrawers.h"
#include "render/page/ClassicControls.h"
#include "render/page/Compositor.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace qlx {

// ---- settings -------------------------------------------------------------------------------------

SEditBoxSettings SEditBoxSettings::FromObject(const CPageObject& o)
{
    SEditBoxSettings s;
    s.text = o.colour1;
    s.background = o.colour2;
    s.border = o.colour3;
    s.fillBackground = o.panByDragging;
    s.borderType = o.styleValue;
    // A conversion value other than 1 or 2 leaves the input unfiltered.
    switch (EditBoxConversion(o)) {
    case 1: s.filter = EEditFilter::Integer; break;
    case 2: s.filter = EEditFilter::Number; break;
    default: s.filter = EEditFilter::Any; break;
    }
    s.fixedWidth = o.flag1;
    s.password = o.flag3;
    s.clipboard = o.zoomEnabled;
    return s;
}

void SetEditBoxFillBackground(CPageObject& object, bool fill) { object.panByDragging = fill; }
void SetEditBoxPassword(CPageObject& object, bool password) { object.flag3 = password; }

// Skips blanks, takes one sign by hand and converts the longest number that follows: " -12.5abc"
// gives -12.5, while "abc", "--5" and an empty text give 0. The test for a digit or a point also
// keeps out the words "inf" and "nan", which from_chars would accept.
double LeadingDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'
                               || text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0.0;
    const char* begin = text.data() + i;
    const char* end = text.data() + text.size();
    // from_chars takes neither a sign of its own nor hexadecimal, and ignores the locale.
    if (begin == end || !(std::isdigit(uint8_t(*begin)) || *begin == '.'))
        return 0.0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = HUGE_VAL;
    else if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

// ---- engine ---------------------------------------------------------------------------------------

void CEditBoxEngine::Clamp(size_t length)
{
    const int n = int(length);
    // When caret and anchor both lie beyond a shortened text they meet at its end, so the stale
    // selection disappears.
    caret = std::clamp(caret, 0, n);
    anchor = std::clamp(anchor, 0, n);
    firstVisible = std::clamp(firstVisible, 0, n);
}

void CEditBoxEngine::SelectAll(size_t length)
{
    anchor = 0;
    caret = int(length);
    lastAction = EEditAction::End;
}

// Focus, box and minimum width are left alone, so a focused box stays focused when its text is
// replaced.
void CEditBoxEngine::Reset()
{
    caret = anchor = firstVisible = 0;
    lastAction = EEditAction::None;
    selecting = false;
}

// Judges a character without regard to its place, so "5-3" can be typed into an integer box;
// LeadingDecimal then reads 5 from it.
bool CEditBoxEngine::Accepts(EEditFilter filter, char c)
{
    const bool digit = c >= '0' && c <= '9';
    switch (filter) {
    case EEditFilter::Integer: return digit || c == '-';
    case EEditFilter::Number: return digit || c == '-' || c == '.' || c == 'e';
    default: return true;
    }
}

bool CEditBoxEngine::DeleteSelection(std::string& text)
{
    // Must come first, since erase throws when the start lies beyond the text. Insert, Backspace
    // and Delete count on this clamp too, even when there is no selection and the result is false.
    Clamp(text.size());
    if (!HasSelection())
        return false;
    const int start = SelectionStart();
    text.erase(size_t(start), size_t(SelectionEnd() - start));
    caret = anchor = start;
    lastAction = EEditAction::Deletion;
    return true;
}

// With "abcd", anchor 1 and caret 3, inserting "X" gives "aXd" with caret and anchor at 2. The
// last action is not set to an insertion here, so callers set it afterwards.
void CEditBoxEngine::Insert(std::string& text, std::string_view what)
{
    DeleteSelection(text);
    text.insert(size_t(caret), what);
    caret += int(what.size());
    anchor = caret;
}

// A selection is removed as a whole and the character before it stays. Without one, the character
// before the caret goes; at the start of the text nothing changes and the result is false.
bool CEditBoxEngine::Backspace(std::string& text)
{
    if (DeleteSelection(text))
        return true;
    if (caret == 0)
        return false;
    text.erase(size_t(caret - 1), 1);
    anchor = --caret;
    lastAction = EEditAction::Deletion;
    return true;
}

bool CEditBoxEngine::Delete(std::string& text)
{
    if (DeleteSelection(text))
        return true;
    if (caret >= int(text.size()))
        return false;
    text.erase(size_t(caret), 1);
    anchor = caret;
    lastAction = EEditAction::Deletion;
    return true;
}

void CEditBoxEngine::Home()
{
    caret = anchor = 0;
    lastAction = EEditAction::Home;
}

void CEditBoxEngine::End(size_t length)
{
    caret = anchor = int(length);
    lastAction = EEditAction::End;
}

// The caret moves one step even when a selection is dropped: with anchor 1 and caret 4, a plain
// Left puts both at 3. With extend the anchor stays, and the selection grows or shrinks.
void CEditBoxEngine::Left(bool extend)
{
    if (caret > 0)
        --caret;
    if (!extend)
        anchor = caret;
    lastAction = EEditAction::Left;
}

void CEditBoxEngine::Right(bool extend, size_t length)
{
    if (caret < int(length))
        ++caret;
    if (!extend)
        anchor = caret;
    lastAction = EEditAction::Right;
}

std::string CEditBoxEngine::SelectedText(const std::string& text) const
{
    // Being const, this clamps copies of the selection's ends instead of calling Clamp, so a stale
    // selection cannot make substr throw.
    const int n = int(text.size());
    const int start = std::clamp(SelectionStart(), 0, n);
    const int end = std::clamp(SelectionEnd(), 0, n);
    return text.substr(size_t(start), size_t(end - start));
}

// Grows both ways from a boundary until a blank or an end of the text. In "ab cd", index 3 selects
// "cd" and index 2, just before the blank, selects "ab". Between two blanks the selection is
// empty.
void CEditBoxEngine::SelectWord(const std::string& text, int index)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    int start = std::clamp(index, 0, int(text.size()));
    int end = start;
    while (start > 0 && !blank(text[size_t(start - 1)]))
        --start;
    while (end < int(text.size()) && !blank(text[size_t(end)]))
        ++end;
    anchor = start;
    caret = end;
    lastAction = EEditAction::Right;
}

// The mask keeps the length of the text, so an index found in the shown string is valid in the
// text as well.
std::string CEditBoxEngine::Shown(const std::string& text, bool password)
{
    return password ? std::string(text.size(), '*') : text;
}

// Measures from the first visible character, because drawing starts there. With characters 8
// pixels wide, a text area starting at 10 and 2 characters scrolled out, index 5 lies at 34 and
// index 0 at -6, left of the area.
int CEditBoxEngine::XOf(int index, std::string_view shown, const TWidth& width) const
{
    const int n = int(shown.size());
    index = std::clamp(index, 0, n);
    const int first = std::clamp(firstVisible, 0, n);
    const int left = TextArea().left;
    if (index >= first)
        return AddSaturated(left, width(shown.substr(size_t(first), size_t(index - first))));
    return SubSaturated(left, width(shown.substr(size_t(index), size_t(first - index))));
}

int CEditBoxEngine::IndexAt(int x, std::string_view shown, const TWidth& width) const
{
    int best = std::clamp(firstVisible, 0, int(shown.size()));
    int64_t bestDistance = std::abs(int64_t(XOf(best, shown, width)) - x);
    // Boundaries scrolled out on the left are tried too, so a drag past the left edge can reach
    // them. On a tie the earlier candidate stays, beginning with the first visible character.
    for (int i = 0; i <= int(shown.size()); ++i) {
        const int64_t distance = std::abs(int64_t(XOf(i, shown, width)) - x);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Take characters 8 pixels wide and an area of 40. With 10 characters and the caret at the end,
// the first loop raises the first visible character to 5. If the text is then cut to 7 characters,
// the second loop lowers it to 2, where the remaining 5 just fit. That loop cannot hide the caret,
// since it moves only while the whole tail of the text fits.
void CEditBoxEngine::ScrollToCaret(std::string_view shown, const TWidth& width)
{
    const int n = int(shown.size());
    const int available = std::max(0, TextArea().Width());
    caret = std::clamp(caret, 0, n);
    firstVisible = std::clamp(firstVisible, 0, n);
    if (lastAction == EEditAction::Home || caret < firstVisible)
        firstVisible = caret;
    while (firstVisible < caret && width(shown.substr(size_t(firstVisible), size_t(caret - firstVisible))) > available)
        ++firstVisible;
    // After a deletion or a jump to the end, text scrolled out on the left comes back as far as the
    // rest of the text leaves room.
    while (firstVisible > 0 && width(shown.substr(size_t(firstVisible - 1))) <= available)
        --firstVisible;
}

CEditBoxEngine& EditBoxEngine(CPageObject& object)
{
    if (!object.editBox) {
        object.editBox = std::make_shared<CEditBoxEngine>();
        object.editBox->minimumWidth = object.rect.Normalized().Width();
        object.editBox->box = object.rect.Offset(object.drawOffset.x, object.drawOffset.y);
    }
    return *object.editBox;
}

int EditBoxWidthFor(const CEditBoxEngine& engine, std::string_view shown, const CEditBoxEngine::TWidth& width)
{
    // Border and inner margin on both sides, and a pixel for the caret behind the last character.
    return std::max(engine.minimumWidth, AddSaturated(width(shown), 9));
}

// ---- drawing --------------------------------------------------------------------------------------

namespace {

// Reads the pixels back, inverts their colours and writes them again. Limiting the area to the
// clip box keeps the capture to what may be painted.
void InvertRect(CDrawDevice& dc, const SRect& rect)
{
    const SRect area = SRect::Intersect(rect, dc.ClipBox());
    if (area.IsEmpty())
        return;
    QImage pixels = dc.Capture(area);
    pixels.invertPixels(QImage::InvertRgb);
    dc.Blit(area.left, area.top, SBitmapView::FromImage(pixels));
}

} // namespace

void DrawEditBox(SDrawContext& ctx, CPageObject& o)
{
    CDrawDevice& dc = ctx.dc;
    CEditBoxEngine& e = EditBoxEngine(o);
    const SEditBoxSettings s = SEditBoxSettings::FromObject(o);
    const CEditBoxEngine::TWidth width = [&](std::string_view t) { return ctx.compositor.MeasureText(o.font, t).cx; };

    // An empty text is measured as "*", so that an empty box still gets the height of a line.
    const int textHeight = ctx.compositor.MeasureText(o.font, o.text.empty() ? std::string_view("*") : o.text).cy;
    o.rect.bottom = AddSaturated(o.rect.top, textHeight + 2);
    e.box = DrawRect(o);
    e.Clamp(o.text.size());
    const SRect box = e.box;
    // The box may lie anywhere in the 32-bit range: its inner edges saturate.
    const int lastColumn = SubSaturated(box.right, 1), lastRow = SubSaturated(box.bottom, 1);

    dc.SaveState();
    if (s.fillBackground)
        dc.FillRect(box, s.background);
    switch (EEditBorder(s.borderType)) {
    case EEditBorder::Line:
        dc.SetPen(s.border);
        dc.Polyline({{box.left, lastRow}, {box.left, box.top}, {lastColumn, box.top}, {lastColumn, lastRow},
                     {box.left, lastRow}});
        break;
    case EEditBorder::Raised:
    case EEditBorder::Sunken:
        DrawBevel(dc, SRect{box.left, box.top, lastColumn, lastRow}, s.borderType == 1);
        break;
    default:
        break;
    }

    const std::string shown = CEditBoxEngine::Shown(o.text, s.password);
    // Needs the box assigned above, because the room for the text comes from it. It also has to
    // run before the visible part is cut out below.
    e.ScrollToCaret(shown, width);
    const SRect area = e.TextArea();
    dc.IntersectClipRect(area);
    dc.SelectFont(ctx.compositor.FontFor(o.font));
    dc.SetTextColor(s.text);
    dc.SetBkMode(EBkMode::Transparent);
    dc.SetTextAlign(kTaLeft | kTaTop);
    const std::string_view visible = std::string_view(shown).substr(size_t(std::clamp(e.firstVisible, 0, int(shown.size()))));
    // Centres the text by its measured height. If the area has 14 rows and the text 16, it starts
    // one row above the area and the clip cuts it.
    dc.TextOut(area.left, SaturateToInt(area.top + (int64_t(area.bottom) - area.top - textHeight) / 2), visible);
    if (e.focused) {
        // Caret and selection are one inverted rectangle. Without a selection both positions are
        // equal, and the extra pixel on the right leaves a bar one pixel wide, the caret.
        const int xc = e.XOf(e.caret, shown, width);
        const int xa = e.XOf(e.anchor, shown, width);
        InvertRect(dc, SRect{std::min(xc, xa), AddSaturated(box.top, 2), AddSaturated(std::max(xc, xa), 1),
                             SubSaturated(box.bottom, 2)});
    }
    dc.RestoreState();

    // Set after painting, so the new width shows at the next paint. A shorter text lets the box
    // shrink again, down to its minimum width.
    if (!s.fixedWidth)
        o.rect.right = AddSaturated(o.rect.left, EditBoxWidthFor(e, shown, width));
}

} // namespace qlx
