// The mouse over the list views and scroll bars of a headless run reaches them where they are
// drawn, as it would reach the real windows, and not the page under them.

#include "platform/headless/HeadlessChildInput.h"
#include "platform/ListViewWindow.h"
#include "platform/ScrollBarWindow.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qlx;

namespace {

SInputEvent Mouse(SInputEvent::EKind kind, int x, int y)
{
    SInputEvent e;
    e.kind = kind;
    e.point = {x, y};
    return e;
}

struct HeadlessChildInputTest : testing::Test {
    CHeadlessListViewFactory lists;
    CHeadlessChildWindowFactory bars;
    CHeadlessChildInput input{lists, bars};

    using K = SInputEvent::EKind;
    bool Press(int x, int y, bool twice = false)
    {
        bool taken = input.Route(Mouse(K::MouseDown, x, y));
        taken &= input.Route(Mouse(K::MouseUp, x, y));
        if (twice) {
            taken &= input.Route(Mouse(K::MouseDoubleClick, x, y));
            taken &= input.Route(Mouse(K::MouseUp, x, y));
        }
        return taken;
    }
};

TEST_F(HeadlessChildInputTest, PressesOnAListSelectTheRowUnderThePointAndADoubleClickIsTheLists)
{
    auto list = std::static_pointer_cast<CHeadlessListView>(lists.CreateListView({100, 50, 200, 150}));
    list->SetRows({{"1.", "one", ""}, {"2.", "two", ""}, {"3.", "three", ""}}, {false, false, false});
    list->SetVisible(true);
    std::vector<std::vector<bool>> reported;
    std::vector<int> doubled;
    list->SetListeners({[&](const std::vector<bool>& s) { reported.push_back(s); }, [&](int row, SPoint) { doubled.push_back(row); }, {}});
    const int h = list->RowHeight();

    EXPECT_TRUE(Press(120, 50 + h + h / 2)) << "row 2";
    EXPECT_EQ(list->Selection(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(Press(120, 50 + h / 2, true)) << "row 1, twice";
    EXPECT_EQ(list->Selection(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(doubled, std::vector<int>{0});
    EXPECT_TRUE(Press(120, 149)) << "below the rows";
    EXPECT_EQ(list->Selection(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(reported.size(), 3u) << "each change is reported once";

    // Beside the list, or while it is hidden, the page has the mouse.
    EXPECT_FALSE(Press(99, 60));
    EXPECT_FALSE(input.Route(Mouse(K::MouseMove, 210, 60)));
    list->SetVisible(false);
    EXPECT_FALSE(Press(120, 60));
}

TEST_F(HeadlessChildInputTest, ABarMovesByItsArrowsTrackAndThumbAndKeepsThePressUntilTheRelease)
{
    // 16 x 116: arrows of 16 at both ends, an 84-pixel track; a range of 300 with a page of 100
    // gives a thumb of 28 with 56 pixels to travel.
    auto bar = std::static_pointer_cast<CHeadlessScrollBar>(bars.CreateScrollBar(false, {300, 20, 316, 136}));
    bar->SetScrollInfo({0, 299, 100, 0});
    bar->SetVisible(true);
    std::vector<int> heard;
    bar->SetScrollListener([&](int position) { heard.push_back(position); });

    EXPECT_TRUE(Press(308, 130));   // the down arrow: a tenth of the page
    EXPECT_TRUE(Press(308, 130));
    EXPECT_TRUE(Press(308, 25));    // the up arrow
    EXPECT_TRUE(Press(308, 110));   // the track below the thumb: a page
    EXPECT_TRUE(Press(308, 110));   // and no further than the last page
    EXPECT_EQ(heard, (std::vector<int>{10, 20, 10, 110, 200}));

    // The thumb, now at the track's end, dragged half way up; the release may come anywhere.
    heard.clear();
    const SScrollBarParts parts = ScrollBarPartsOf(bar->Rect(), false, bar->ScrollInfo());
    ASSERT_EQ(parts.thumb, 28);
    ASSERT_EQ(parts.thumbAt, 56);
    const int grip = 20 + 16 + 56 + 5;
    EXPECT_TRUE(input.Route(Mouse(K::MouseDown, 308, grip)));
    EXPECT_TRUE(input.Route(Mouse(K::MouseMove, 400, grip - 28)));
    EXPECT_TRUE(input.Route(Mouse(K::MouseUp, 400, 5)));
    EXPECT_EQ(heard, std::vector<int>{100});
    EXPECT_FALSE(input.Route(Mouse(K::MouseMove, 400, 5))) << "the drag ended with the release";
}

} // namespace
