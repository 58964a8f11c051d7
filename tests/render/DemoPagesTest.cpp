// The demo pages of the object kinds (kinds-demo.yaml) read as a project description and composed:
// the description stays valid and every page shows what it is meant to show.

#ifdef QLX_KINDS_DEMO

#include "Description.h"
#include "render/Compositor.h"

#include "RenderTestUtil.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

TEST(DemoPages, EveryKindPageComposes)
{
    qxd::CDescription description;
    std::string error;
    ASSERT_TRUE(qxd::ReadDescription(QLX_KINDS_DEMO, description, error)) << error;
    CPageManager& pages = *description.pages;
    ASSERT_EQ(pages.pages.size(), 3u);
    const struct {
        size_t page;
        SPoint at;
        TColor colour;
        const char* what;
    } checks[] = {
        {0, {287, 172}, 0xC0C0C0, "the face of the paragraph's up arrow"},
        {0, {24, 120}, 0xDFDFDF, "the 3-D button's light edge"},
        {1, {24, 50}, 0xFFFFFF, "the raised rectangle's outer light edge"},
        {1, {200, 104}, 0xFFFFFF, "the sunken rectangle's outer bottom edge"},
        {2, {30, 150}, 0xE0E0E0, "a matrix cell with picture 1"},
        {2, {150, 50}, 0xC0E0C0, "the framed bitmap's frame background"},
    };
    CCompositor compositor;
    SComposeOptions options;
    options.pageWidth = 480;
    options.pageHeight = 320;
    for (const auto& c : checks) {
        pages.SetCurrentPage(pages.pages[c.page].get());
        QImage image = test::Canvas(480, 320, 0);
        CDrawDevice dc(image);
        compositor.ComposePage(dc, pages, options, {0, 0, 480, 320});
        EXPECT_EQ(test::Px(image, c.at.x, c.at.y), c.colour) << c.what;
    }
}

} // namespace
} // namespace qlx

#endif
