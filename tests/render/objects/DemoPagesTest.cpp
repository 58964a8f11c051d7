// The demo project's pages of the object kinds, read from its description and composed: the
// description stays valid and each page shows what it is meant to show.

#ifdef QLX_KINDS_DEMO

#include "Description.h"
#include "render/page/Compositor.h"

#include "support/DrawingCompositor.h"
#include "support/RenderTestUtil.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

TEST(DemoPages, EveryKindPageComposes)
{
    qxd::CDescription description;
    std::string error;
    ASSERT_TRUE(qxd::ReadDescription(QLX_KINDS_DEMO, description, error)) << error;
    CPageManager& pages = *description.pages;
    const struct {
        const char* page;
        SPoint at;
        TColor colour;
        const char* what;
    } checks[] = {
        {"Texts", {287, 200}, 0xC0C0C0, "the face of the paragraph's up arrow"},
        {"Texts", {24, 148}, 0xDFDFDF, "the 3-D button's light edge"},
        {"Frames", {24, 78}, 0xFFFFFF, "the raised rectangle's outer light edge"},
        {"Frames", {200, 132}, 0xFFFFFF, "the sunken rectangle's outer bottom edge"},
        {"Pictures", {30, 178}, 0xE0E0E0, "a matrix cell with picture 1"},
        {"Pictures", {150, 78}, 0xC0E0C0, "the framed bitmap's frame background"},
    };
    CDrawingCompositor compositor;
    SComposeOptions options;
    options.pageWidth = 480;
    options.pageHeight = 320;
    for (const auto& c : checks) {
        ASSERT_TRUE(pages.GoToPage(c.page, false)) << c.page;
        QImage image = test::Canvas(480, 320, 0);
        CDrawDevice dc(image);
        compositor.ComposePage(dc, pages, options, {0, 0, 480, 320});
        EXPECT_EQ(test::Px(image, c.at.x, c.at.y), c.colour) << c.what;
    }
}

} // namespace
} // namespace qlx

#endif
