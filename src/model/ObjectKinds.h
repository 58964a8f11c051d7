#pragma once
// The object kinds: the code stored in each object record, the kind's name (logs, the project
// tool, messages) and whether the compositor draws it into the page. The player's drawers are
// checked against the drawn column.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qlx {

enum EObjectKind : int32_t {
    kKindText = 1,
    kKindRectangle = 2,
    kKindBitmap = 3,
    kKindHotSpot = 4,
    kKindBitmapButton = 5,
    kKindLine = 6,
    kKindCircle = 7,
    kKindGroup = 10,
    kKindTextButton = 11,
    kKindVideo = 12,
    kKindPolygon = 13,
    kKindMetafile = 14,
    kKindParagraph = 15,
    kKindAnimatedGif = 16,
    kKindScript = 17,
    kKindMatrix = 19,
    kKindEffect = 20,
    kKindEditBox = 22,
    kKindMci = 23,
    kKindExternalWindow = 24,
    kKindWebBrowser = 25,
    kKindFlash = 27,
    kKindTimerObject = 28,
    kKindListBox = 29,
    // Not a kind of its own (no name, nothing drawn): objects of later versions outlined by their
    // picture, which are hit and re-fitted like pictures.
    kKindPictureShape = 30,
};

struct SObjectKindInfo {
    int32_t code;
    std::string_view name;
    bool drawn;   // the compositor has a drawer for it
};

inline constexpr std::array<SObjectKindInfo, 24> kObjectKindTable{{
    {kKindText, "Text", true},
    {kKindRectangle, "Rectangle", true},
    {kKindBitmap, "Bitmap", true},
    {kKindHotSpot, "HotSpot", false},
    {kKindBitmapButton, "BitmapButton", true},
    {kKindLine, "Line", true},
    {kKindCircle, "Circle", true},
    {kKindGroup, "Group", false},
    {kKindTextButton, "TextButton", true},
    {kKindVideo, "Video", true},                    // its still picture
    {kKindPolygon, "Polygon", true},
    {kKindMetafile, "Metafile", true},
    {kKindParagraph, "Paragraph", true},
    {kKindAnimatedGif, "AnimatedGif", true},
    {kKindScript, "Script", false},
    {kKindMatrix, "Matrix", true},
    {kKindEffect, "Effect", true},
    {kKindEditBox, "EditBox", true},
    {kKindMci, "MCI", false},
    {kKindExternalWindow, "ExternalWindow", true},  // its placeholder while no program shows
    {kKindWebBrowser, "WebBrowser", false},
    {kKindFlash, "Flash", false},
    {kKindTimerObject, "Timer", false},
    // A list view is a window of its own; where the window has no picture (headless runs) the
    // drawer paints the list into the page as the window would show it.
    {kKindListBox, "ListBox", true},
}};

// The table row of a kind code, or null for codes that are not a kind of their own.
const SObjectKindInfo* ObjectKindInfo(int32_t kind);
// "Text", "TextButton", ...; empty for codes without a kind name.
std::string_view ObjectKindName(int32_t kind);
// The code of a kind name (exact case), or nullopt.
std::optional<int32_t> ObjectKindFromName(std::string_view name);

} // namespace qlx
