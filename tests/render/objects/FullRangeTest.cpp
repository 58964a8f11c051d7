// Objects whose rectangles and values lie at the ends of the 32-bit range: a project may hold any
// value in any field. Each kind draws what the page shows of it, and the sizes it keeps for itself
// saturate instead of wrapping round to the other end of the range.

#include "render/objects/Matrix.h"
#include "render/objects/Paragraph.h"

#include "support/RenderTestUtil.h"

#include <gtest/gtest.h>

#include <functional>

namespace qlx {
namespace {

using test::Px;

constexpr int kMin = INT32_MIN, kMax = INT32_MAX;
constexpr TColor kBack = 0x123456, kRed = 0x0000FF, kBlack = 0;
// Every coordinate at the far end, and the rectangle reversed: normalised it covers the page, but
// its own left and top are the largest values there are.
constexpr SRect kWhole{kMin, kMin, kMax, kMax};
constexpr SRect kReversed{kMax, kMax, kMin, kMin};

TEST(FullRange, EveryKindDrawsItsVisiblePartWithoutWrapping)
{
    struct SCase {
        const char* name;
        int kind;
        SRect rect;
        std::function<void(CPageObject&)> setUp;
        std::function<void(CPageObject&, const QImage&)> check;
    };
    const SCase cases[] = {
        {"rectangle", kKindRectangle, kWhole, [](CPageObject& o) { o.colour1 = kRed; },
         [](CPageObject&, const QImage& image) { EXPECT_EQ(Px(image, 20, 20), kRed); }},
        {"3-D circle", kKindCircle, kWhole,
         [](CPageObject& o) {
             o.styleValue = 1;
             o.colour1 = kRed;
         },
         [](CPageObject&, const QImage& image) { EXPECT_EQ(Px(image, 20, 20), kRed); }},
        {"line", kKindLine, kWhole, [](CPageObject& o) { o.colour1 = kBlack; },
         [](CPageObject&, const QImage& image) {
             EXPECT_EQ(Px(image, 20, 20), kBlack);
             EXPECT_EQ(Px(image, 30, 20), kBack);
         }},
        // Vertices far below the rectangle's far-left corner: wrapped round they would land on the page.
        {"polygon", kKindPolygon, kWhole,
         [](CPageObject& o) {
             o.colour1 = kRed;
             o.vertices = {{kMin + 10, kMin + 10}, {kMin + 30, kMin + 10}, {kMin + 10, kMin + 30}};
         },
         [](CPageObject&, const QImage& image) { EXPECT_EQ(Px(image, 12, 12), kBack); }},
        {"text", kKindText, kReversed, [](CPageObject& o) { o.text = "one\ntwo"; },
         [](CPageObject& o, const QImage&) { EXPECT_EQ(o.rect, (SRect{kMax, kMax, kMax, kMax})); }},
        {"smooth text", kKindText, kReversed,
         [](CPageObject& o) {
             o.text = "one";
             o.kindValues[0] = 1;
             o.font.height = kMin;
         },
         [](CPageObject& o, const QImage&) { EXPECT_EQ(o.rect, (SRect{kMax, kMax, kMax, kMax})); }},
        {"paragraph", kKindParagraph, kReversed, [](CPageObject& o) { o.text = "a few words"; },
         [](CPageObject& o, const QImage&) {
             ASSERT_TRUE(o.paragraph);
             EXPECT_EQ(o.paragraph->boxWidth, 0);
             EXPECT_EQ(o.paragraph->boxHeight, 0);
         }},
        {"edit box", kKindEditBox, kReversed, [](CPageObject& o) { o.text = "typed"; },
         [](CPageObject& o, const QImage&) { EXPECT_EQ(o.rect.bottom, kMax); }},
        // A grid of 2^62 cells is no grid: it is neither made nor drawn.
        {"matrix", kKindMatrix, {0, 0, 40, 40},
         [](CPageObject& o) {
             o.styleValue = o.countValue = kMax;
             o.value3 = 1;
             o.pictures[0] = test::Solid(10, 10, kRed);
         },
         [](CPageObject& o, const QImage& image) {
             EXPECT_EQ(Px(image, 5, 5), kBack);
             EXPECT_EQ(MatrixGet(o, 1, 1), -1);
             EXPECT_FALSE(MatrixSet(o, 1, 1, 2));
         }},
        // The picture's place is the frame's corner moved by the origin: both at the far left.
        {"bitmap", kKindBitmap, kWhole,
         [](CPageObject& o) {
             o.pictures[0] = test::Solid(4, 4, kRed);
             o.pictureOrigin = {kMin, kMin};
         },
         [](CPageObject&, const QImage& image) { EXPECT_EQ(Px(image, 1, 1), kBack); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPageObject o;
        o.kind = c.kind;
        o.rect = c.rect;
        c.setUp(o);
        const QImage image = test::DrawOne(o, 40, 40, kBack);
        c.check(o, image);
    }
}

} // namespace
} // namespace qlx
