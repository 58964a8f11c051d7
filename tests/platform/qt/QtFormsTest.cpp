// The real list view and bubble widgets on the offscreen platform: what they show, where, and what
// they report back.

#include "platform/qt/QtListView.h"
#include "platform/qt/QtScrollBar.h"
#include "platform/qt/QtTooltip.h"
#include "platform/qt/QtWindow.h"

#include <QApplication>
#include <QScrollBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace qlx::test {
namespace {

// The window is shown at a scale of 2 before a test places its widgets, so that the expected
// widget sizes are twice the page sizes.
struct QtFormsTest : testing::Test {
    CQtWindow window;
    void SetUp() override
    {
        window.SetViewScale(2.0);
        window.SetClientSize({200, 150});
        window.Show(EShowState::Normal);
        QApplication::processEvents();
    }
};

TEST_F(QtFormsTest, ListViewShowsRowsScaledWithThePage)
{
    CQtListView list(window, {10, 20, 110, 70}, CCodePage());
    auto* tree = static_cast<QTreeWidget*>(list.Widget());
    EXPECT_FALSE(tree->isVisible()) << "hidden until shown";
    list.SetVisible(true);
    EXPECT_EQ(tree->geometry(), window.Mapping().ToWidget({10, 20, 110, 70}));
    EXPECT_EQ(tree->geometry().width(), 200);

    std::vector<bool> reported;
    SListViewListeners listeners;
    // The listener gets the whole selection, one flag for each row, and not just the row that
    // changed. Row 1 was selected from code, so selecting row 0 on the widget reports both as
    // true.
    listeners.selectionChanged = [&](const std::vector<bool>& s) { reported = s; };
    list.SetListeners(listeners);
    list.SetRows({{"1.", "Caf\xe9", "3:10"}, {"2.", "Two", ""}}, {false, true});
    EXPECT_EQ(list.RowTexts(0), (std::vector<QString>{"1.", QString::fromUtf8("Caf\u00e9"), "3:10"}));
    EXPECT_TRUE(tree->topLevelItem(1)->isSelected());
    EXPECT_TRUE(reported.empty()) << "a selection set from code is not reported";
    tree->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(reported, (std::vector<bool>{true, true}));

    list.SetColumns(false, true);
    EXPECT_TRUE(tree->isColumnHidden(0));
    EXPECT_FALSE(tree->isColumnHidden(2));
    // These colours have red in the low byte: the first, 0x0000FF, becomes the red background and
    // the third, 0xFF0000, the blue of selected rows.
    list.SetColours({0x0000FF, 0x00FF00, 0xFF0000});
    EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(tree->palette().color(QPalette::Highlight), QColor(0, 0, 255));

    list.SetWindowRegion(CRegion(SRect{0, 0, 50, 50}));
    EXPECT_EQ(tree->mask(), QRegion(0, 0, 100, 100)) << "the region is scaled with the page";
    // No region at all takes the mask away again and leaves the whole widget showing, unlike an
    // empty region.
    list.SetWindowRegion(std::nullopt);
    EXPECT_TRUE(tree->mask().isEmpty());
}

TEST_F(QtFormsTest, ScrollBarIsPlacedWithThePageAndReportsOnlyTheUsersMoves)
{
    CQtChildWindowFactory factory(window);
    EXPECT_GE(factory.ScrollBarSize(), 8);
    std::shared_ptr<IScrollBarWindow> made = factory.CreateScrollBar(true, {10, 100, 110, 116});
    ASSERT_TRUE(made);
    auto& bar = static_cast<CQtScrollBar&>(*made);
    QScrollBar* widget = bar.Widget();
    EXPECT_EQ(widget->orientation(), Qt::Horizontal);
    EXPECT_FALSE(bar.IsVisible()) << "hidden until shown";
    bar.SetVisible(true);
    EXPECT_EQ(widget->geometry(), window.Mapping().ToWidget({10, 100, 110, 116}));

    std::vector<int> heard;
    bar.SetScrollListener([&](int position) { heard.push_back(position); });
    // The range counts the page as part of it, while Qt's maximum is the last position of the
    // thumb: 99 - 100 + 1 = 0.
    bar.SetScrollInfo({-100, 99, 100, -100});
    EXPECT_EQ(widget->minimum(), -100);
    EXPECT_EQ(widget->maximum(), 0) << "the thumb stops at maximum - page + 1";
    EXPECT_EQ(widget->pageStep(), 100);
    EXPECT_TRUE(heard.empty()) << "a position set from code is not reported";
    // Stands for the user's click on the track: one page on from -100 is 0, which is also the end
    // of the range.
    widget->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(heard, (std::vector<int>{0}));
    EXPECT_EQ(bar.ScrollInfo().position, 0);

    bar.SetWindowRegion(CRegion(SRect{0, 0, 50, 16}));
    EXPECT_EQ(widget->mask(), QRegion(0, 0, 100, 32)) << "the region is scaled with the page";
}

TEST_F(QtFormsTest, ChildWidgetsFollowAScaleChangeOfAMaximisedWindow)
{
    // A maximised window keeps its size when the scale changes: no resize tells the widgets over
    // the page that the page moved under them.
    CQtListView list(window, {10, 20, 110, 70}, CCodePage());
    CQtScrollBar bar(window, false, {120, 20, 136, 120});
    list.SetVisible(true);
    bar.SetVisible(true);
    list.SetWindowRegion(CRegion(SRect{0, 0, 50, 50}));
    window.Show(EShowState::Maximized);
    QApplication::processEvents();
    // In a window of normal size a new scale could change the size as well, and the resize would
    // move the widgets, which would hide what is tested here.
    ASSERT_EQ(window.ShowState(), EShowState::Maximized);
    auto* tree = static_cast<QWidget*>(list.Widget());
    for (const double scale : {1.0, 3.0}) {
        SCOPED_TRACE(scale);
        // Taken before the scale changes, so that the check below proves no resize helped. Scales
        // on both sides of the fixture's 2 make the widgets shrink once and grow once.
        const QSize size = window.widget()->size();
        window.SetViewScale(scale);
        QApplication::processEvents();
        ASSERT_EQ(window.widget()->size(), size);
        EXPECT_EQ(window.Mapping().scale, scale);
        EXPECT_EQ(tree->geometry(), window.Mapping().ToWidget({10, 20, 110, 70}));
        EXPECT_EQ(bar.Widget()->geometry(), window.Mapping().ToWidget({120, 20, 136, 120}));
        // The region was set once, at scale 2, and has to be worked out again from its page size:
        // 50 gives 50 at scale 1 and 150 at scale 3.
        EXPECT_EQ(tree->mask(), QRegion(0, 0, int(50 * scale), int(50 * scale))) << "the region is scaled too";
    }
}

TEST_F(QtFormsTest, TheWindowHasAnIcon)
{
    EXPECT_FALSE(window.widget()->windowIcon().isNull());
    // An icon can be there and still have no picture to give, so one is asked for at a concrete
    // size.
    EXPECT_FALSE(window.widget()->windowIcon().pixmap(32, 32).isNull());
}

TEST_F(QtFormsTest, BubbleIsAPopUpAtTheGivenPlace)
{
    CQtBubbleWindow bubble(window.widget());
    QImage picture(40, 16, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    // Place and size are taken as they are: the picture of 40 x 16 stays that size although the
    // window's scale is 2. Whoever shows a bubble has to do any scaling beforehand.
    bubble.Show({30, 40}, picture);
    ASSERT_TRUE(bubble.IsVisible());
    EXPECT_EQ(bubble.Widget()->geometry(), QRect(30, 40, 40, 16));
    EXPECT_TRUE(bubble.Widget()->windowFlags() & Qt::ToolTip);
    bubble.Hide();
    EXPECT_FALSE(bubble.IsVisible());
}

} // namespace
} // namespace qlx::test
