// The table of the drawers every compositor of the player starts with.

#include "render/objects/ObjectDrawers.h"

#include "model/ObjectKinds.h"
#include "render/forms/EditBox.h"
#include "render/forms/ListBox.h"

namespace qlx {

namespace {

struct SDrawerRow {
    int kind;
    void (*draw)(SDrawContext&, CPageObject&);
};

constexpr SDrawerRow kDrawers[] = {
    {kKindText, DrawTextObject},         {kKindRectangle, DrawRectangleObject},
    {kKindBitmap, DrawBitmapObject},     {kKindBitmapButton, DrawBitmapButton},
    {kKindLine, DrawLineObject},         {kKindCircle, DrawCircleObject},
    {kKindTextButton, DrawTextButton},   {kKindVideo, DrawVideoStill},
    {kKindPolygon, DrawPolygonObject},   {kKindMetafile, DrawMetafileObject},
    {kKindParagraph, DrawParagraph},     {kKindMatrix, DrawMatrix},
    {kKindEditBox, DrawEditBox},         {kKindListBox, DrawListBox},
    {kKindExternalWindow, DrawExternalWindowPlaceholder},
};

} // namespace

void RegisterDrawers(CCompositor& compositor)
{
    for (const SDrawerRow& row : kDrawers)
        compositor.SetDrawer(row.kind, row.draw);
}

} // namespace qlx
