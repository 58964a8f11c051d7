#include "model/ObjectKinds.h"

#include "model/PageObject.h"

namespace qlx {

namespace {

struct KindName {
    int32_t kind;
    std::string_view name;
};

constexpr KindName kKindNames[] = {
    {kKindText, "Text"},
    {kKindRectangle, "Rectangle"},
    {kKindBitmap, "Bitmap"},
    {kKindHotSpot, "HotSpot"},
    {kKindBitmapButton, "BitmapButton"},
    {kKindLine, "Line"},
    {kKindCircle, "Circle"},
    {kKindGroup, "Group"},
    {kKindTextButton, "TextButton"},
    {kKindVideo, "Video"},
    {kKindPolygon, "Polygon"},
    {kKindMetafile, "Metafile"},
    {kKindParagraph, "Paragraph"},
    {kKindAnimatedGif, "AnimatedGif"},
    {kKindScript, "Script"},
    {kKindMatrix, "Matrix"},
    {kKindEffect, "Effect"},
    {kKindEditBox, "EditBox"},
    {kKindMci, "MCI"},
    {kKindExternalWindow, "ExternalWindow"},
    {kKindWebBrowser, "WebBrowser"},
    {kKindFlash, "Flash"},
    {kKindTimerObject, "Timer"},
    {kKindListBox, "ListBox"},
};

} // namespace

std::string_view ObjectKindName(int32_t kind)
{
    for (const KindName& entry : kKindNames)
        if (entry.kind == kind)
            return entry.name;
    return {};
}

std::optional<int32_t> ObjectKindFromName(std::string_view name)
{
    for (const KindName& entry : kKindNames)
        if (entry.name == name)
            return entry.kind;
    return std::nullopt;
}

} // namespace qlx
