// The object kind numbers, written out here once more and on their own: they are stored in every
// object record, so a constant or a table row that moved to another number would misread every
// stored project while every other test still agreed with it. The drawn column is pinned with
// them: the player's drawers are checked against it, so it must not follow a wrong drawer.

#include "model/ObjectKinds.h"
#include "model/PageObject.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

struct SPinnedKind {
    int32_t code;
    int32_t constant;
    const char* name;   // the kind's name in project descriptions
    bool drawn;         // drawn into the page
};

constexpr SPinnedKind kPinnedKinds[] = {
    {1, kKindText, "Text", true},
    {2, kKindRectangle, "Rectangle", true},
    {3, kKindBitmap, "Bitmap", true},
    {4, kKindHotSpot, "HotSpot", false},
    {5, kKindBitmapButton, "BitmapButton", true},
    {6, kKindLine, "Line", true},
    {7, kKindCircle, "Circle", true},
    {10, kKindGroup, "Group", false},
    {11, kKindTextButton, "TextButton", true},
    {12, kKindVideo, "Video", true},   // its still picture
    {13, kKindPolygon, "Polygon", true},
    {14, kKindMetafile, "Metafile", true},
    {15, kKindParagraph, "Paragraph", true},
    {16, kKindAnimatedGif, "AnimatedGif", true},
    {17, kKindScript, "Script", false},
    {19, kKindMatrix, "Matrix", true},
    {20, kKindEffect, "Effect", true},
    {22, kKindEditBox, "EditBox", true},
    {23, kKindMci, "MCI", false},
    {24, kKindExternalWindow, "ExternalWindow", true},   // its placeholder
    {25, kKindWebBrowser, "WebBrowser", false},
    {27, kKindFlash, "Flash", false},
    {28, kKindTimerObject, "Timer", false},
    {29, kKindListBox, "ListBox", true},   // where its window has no picture of its own
};

TEST(ObjectKinds, EveryKindHasItsPinnedNumberNameAndDrawing)
{
    ASSERT_EQ(std::size(kPinnedKinds), kObjectKindTable.size());
    for (const SPinnedKind& pinned : kPinnedKinds) {
        SCOPED_TRACE(pinned.name);
        EXPECT_EQ(pinned.constant, pinned.code);
        EXPECT_EQ(ObjectKindName(pinned.code), pinned.name);
        EXPECT_EQ(ObjectKindFromName(pinned.name), pinned.code);
        const SObjectKindInfo* row = ObjectKindInfo(pinned.code);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->drawn, pinned.drawn);
    }
    // Codes that are read and kept without being a kind of their own have no name.
    for (int32_t code : {0, 8, 9, 18, 21, 26, 30, 31, -1}) {
        EXPECT_EQ(ObjectKindName(code), "") << code;
        EXPECT_EQ(ObjectKindInfo(code), nullptr) << code;
    }
    EXPECT_EQ(kKindPictureShape, 30);
    EXPECT_EQ(ObjectKindFromName("text"), std::nullopt);
}

} // namespace
} // namespace qlx
