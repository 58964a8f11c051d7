// The object kind numbers, written out here once more and on their own: they are stored in every
// object record, so a constant or a table row that moved to another number would misread every
// stored project while every other test still agreed with it.

#include "model/ObjectKinds.h"
#include "model/PageObject.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

struct SPinnedKind {
    int32_t code;
    int32_t constant;
    const char* name;   // the kind's name in project descriptions
};

constexpr SPinnedKind kPinnedKinds[] = {
    {1, kKindText, "Text"},
    {2, kKindRectangle, "Rectangle"},
    {3, kKindBitmap, "Bitmap"},
    {4, kKindHotSpot, "HotSpot"},
    {5, kKindBitmapButton, "BitmapButton"},
    {6, kKindLine, "Line"},
    {7, kKindCircle, "Circle"},
    {10, kKindGroup, "Group"},
    {11, kKindTextButton, "TextButton"},
    {12, kKindVideo, "Video"},
    {13, kKindPolygon, "Polygon"},
    {14, kKindMetafile, "Metafile"},
    {15, kKindParagraph, "Paragraph"},
    {16, kKindAnimatedGif, "AnimatedGif"},
    {17, kKindScript, "Script"},
    {19, kKindMatrix, "Matrix"},
    {20, kKindEffect, "Effect"},
    {22, kKindEditBox, "EditBox"},
    {23, kKindMci, "MCI"},
    {24, kKindExternalWindow, "ExternalWindow"},
    {25, kKindWebBrowser, "WebBrowser"},
    {27, kKindFlash, "Flash"},
    {28, kKindTimerObject, "Timer"},
    {29, kKindListBox, "ListBox"},
};

TEST(ObjectKinds, EveryKindHasItsPinnedNumberAndName)
{
    for (const SPinnedKind& pinned : kPinnedKinds) {
        SCOPED_TRACE(pinned.name);
        EXPECT_EQ(pinned.constant, pinned.code);
        EXPECT_EQ(ObjectKindName(pinned.code), pinned.name);
        EXPECT_EQ(ObjectKindFromName(pinned.name), pinned.code);
    }
    // Codes that are read and kept without being a kind of their own have no name.
    for (int32_t code : {0, 8, 9, 18, 21, 26, 30, 31, -1}) {
        EXPECT_EQ(ObjectKindName(code), "") << code;
    }
    EXPECT_EQ(ObjectKindFromName("text"), std::nullopt);
}

} // namespace
} // namespace qlx
