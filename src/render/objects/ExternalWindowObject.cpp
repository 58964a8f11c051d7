// ExternalWindow objects on the page: what shows where no program window covers the object (no
// program yet, one that could not start or showed no window, a desktop that lets no window of
// another program in): the word "Open", centred over the host's place in the button-face colour.
// A real host window shows the page under it, so both look the same.

#include "model/KindValues.h"
#include "render/objects/ObjectDrawers.h"

namespace qlx {

namespace {

constexpr TColor kButtonFaceColour = 0xC0C0C0;

// The font a window's device starts with: the system font.
SLogFont SystemFont()
{
    SLogFont font;
    font.height = 16;
    font.weight = kFwBold;
    font.pitchAndFamily = kFfSwiss | 2;
    font.faceName = "System";
    return font;
}

} // namespace

void DrawExternalWindowPlaceholder(SDrawContext& context, CPageObject& object)
{
    SRect rect = DrawRect(object).Normalized();
    if (ExternalWindowInset(object))
        rect = rect.Inflated(-2, -2);
    CDrawDevice& dc = context.dc;
    dc.SaveState();
    dc.SelectFont(context.compositor.FontFor(SystemFont()));
    dc.SetTextColor(kButtonFaceColour);
    dc.SetBkMode(EBkMode::Transparent);
    dc.DrawText(rect, "Open", kDtCenter | kDtVCenter | kDtSingleLine);
    dc.RestoreState();
}

} // namespace qlx
