// Moving and restacking objects: the MoveTo path and its timing in virtual time, the rectangles
// the commands invalidate, groups and windows that follow, and the orders ReorderObject makes.

#include "support/MotionHarness.h"

#include "render/objects/BitmapObject.h"
#include "render/pixels/PictureOps.h"

namespace qlx::test {
namespace {

std::vector<int> PathX(int from, int to, int steps, EMoveToMode mode)
{
    std::vector<int> xs;
    for (int i = 1; i <= steps; ++i)
        xs.push_back(MoveToPoint({from, 0}, {to, 0}, i, steps, mode).x);
    return xs;
}

TEST(MoveToPath, VisitsTheTruncatedCurve)
{
    struct SCase {
        int from, to, steps;
        EMoveToMode mode;
        std::vector<int> xs;
    };
    const SCase cases[] = {
        {0, 40, 4, EMoveToMode::Linear, {10, 20, 30, 40}},
        // t = 1.53, 2.82, 3.69, 4: truncated to the linear steps.
        {0, 40, 4, EMoveToMode::EaseTo, {10, 20, 30, 40}},
        {0, 80, 8, EMoveToMode::EaseTo, {10, 30, 40, 50, 60, 70, 70, 80}},
        {0, 80, 8, EMoveToMode::EaseFrom, {0, 0, 10, 20, 30, 40, 60, 80}},
        // Positions are truncated toward zero, also on the way back.
        {10, 0, 3, EMoveToMode::Linear, {6, 3, 0}},
        {0, -10, 3, EMoveToMode::Linear, {-3, -6, -10}},
        {5, 500, 1, EMoveToMode::Linear, {500}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(PathX(c.from, c.to, c.steps, c.mode), c.xs) << c.from << "->" << c.to << " in " << c.steps;
}

TEST(MoveToPath, ModeWords)
{
    EXPECT_EQ(MoveToModeOf(" easyto "), EMoveToMode::EaseTo);
    EXPECT_EQ(MoveToModeOf("EasyFrom"), EMoveToMode::EaseFrom);
    EXPECT_EQ(MoveToModeOf("EASY"), EMoveToMode::Linear);
    EXPECT_EQ(MoveToModeOf(""), EMoveToMode::Linear);
}

class MotionFixture : public ::testing::Test {
protected:
    CMotionHarness h;

    std::vector<SRect> InvalidatedRects() const
    {
        std::vector<SRect> rects;
        for (const auto& i : h.invalidated)
            rects.push_back(i.rect);
        return rects;
    }
};

// Each step invalidates the whole path so far after its 6 ms wait; the final exact move and the end
// of the run follow.
TEST_F(MotionFixture, MoveToInvalidatesThePathStepByStepInVirtualTime)
{
    CPageObject& box = h.Add(h.One(), kKindRectangle, "Box", {0, 20, 10, 30});
    ASSERT_TRUE(h.Run("MoveTo(\"Box\",\"100, 20, 4\")\n"));
    EXPECT_EQ(box.rect, (SRect{100, 20, 110, 30}));
    EXPECT_EQ(h.loop.Now(), 24u);
    const std::vector<SRect> expected = {{-1, 19, 36, 31}, {-1, 19, 61, 31}, {-1, 19, 86, 31},
                                         {-1, 19, 111, 31}, {-1, 19, 111, 31}, {-2, 18, 112, 32}};
    EXPECT_EQ(InvalidatedRects(), expected);
    std::vector<uint64_t> times;
    for (const auto& i : h.invalidated)
        times.push_back(i.time);
    EXPECT_EQ(times, (std::vector<uint64_t>{6, 12, 18, 24, 24, 24}));
}

TEST_F(MotionFixture, MoveToStepsAndFields)
{
    struct SCase {
        const char* parameter;
        SRect end;
        uint64_t elapsed;
    };
    const SCase cases[] = {
        {"300, 40", {300, 40, 310, 50}, 600},       // 100 steps by default
        {"300, 40, 0", {300, 40, 310, 50}, 600},    // and for 0
        {"7, 8, 1", {7, 8, 17, 18}, 6},             // one step jumps there
        {"n, n * 2, n / 10, easyfrom", {50, 100, 60, 110}, 30},
        {"300", {0, 0, 10, 10}, 0},                 // fewer than two fields: nothing
    };
    for (const SCase& c : cases) {
        CMotionHarness local;
        CPageObject& box = local.Add(local.One(), kKindRectangle, "Box", {0, 0, 10, 10});
        local.evaluator.SetNumber("n", 50);
        local.Run(std::string("MoveTo(\"Box\",\"") + c.parameter + "\")\n");
        EXPECT_EQ(box.rect, c.end) << c.parameter;
        EXPECT_EQ(local.loop.Now(), c.elapsed) << c.parameter;
    }
}

// Messages, paints and timers are handled between the steps.
TEST_F(MotionFixture, MoveToPumpsBetweenSteps)
{
    CPageObject& box = h.Add(h.One(), kKindRectangle, "Box", {0, 0, 10, 10});
    h.loop.SetTimer(500, 10);
    int seenAt13 = -1, paintsAt13 = -1;
    h.loop.ScheduleAction(13, [&] {
        seenAt13 = box.rect.left;
        paintsAt13 = h.paints;
    });
    ASSERT_TRUE(h.Run("MoveTo(\"Box\",\"100, 0, 4\")\n"));
    // Steps are made at 0, 6, 12 and 18 ms; the paints of the first two invalidations came before.
    EXPECT_EQ(seenAt13, 75);
    EXPECT_EQ(paintsAt13, 2);
    EXPECT_EQ(h.timerTicks, (std::vector<uint32_t>{500, 500}));
}

TEST_F(MotionFixture, MoveToStopsTheScriptWhenThePlayerQuits)
{
    CPageObject& box = h.Add(h.One(), kKindRectangle, "Box", {0, 0, 10, 10});
    h.loop.ScheduleAction(8, [&] { h.loop.RequestQuit(); });
    EXPECT_FALSE(h.Run("MoveTo(\"Box\",\"100, 0, 4\")\nAfter = 1\n"));
    EXPECT_EQ(box.rect.left, 50);
    double after = 0;
    EXPECT_FALSE(h.evaluator.GetNumber("After", after));
}

// A page change during the move does not end it (only the end of the application does).
TEST_F(MotionFixture, MoveToGoesOnOverAPageChange)
{
    CPageObject& box = h.Add(h.One(), kKindRectangle, "Box", {0, 0, 10, 10});
    h.loop.ScheduleAction(8, [&] { h.ChangePage(kPageNext, {}); });
    EXPECT_TRUE(h.Run("MoveTo(\"Box\",\"100, 0, 4\")\nAfter = 1\n"));
    EXPECT_EQ(box.rect.left, 100);
}

TEST_F(MotionFixture, MoveToEndsWhenAHandlerDeletesTheObject)
{
    CPageObject& box = h.Add(h.One(), kKindRectangle, "Box", {0, 0, 10, 10});
    h.loop.ScheduleAction(8, [&] { h.One().DeleteObject(&box); });
    EXPECT_TRUE(h.Run("MoveTo(\"Box\",\"100, 0, 4\")\nAfter = 1\n"));
    EXPECT_TRUE(h.One().objects.empty());
    double after = 0;
    EXPECT_TRUE(h.evaluator.GetNumber("After", after));
    EXPECT_EQ(h.loop.Now(), 12u);
}

TEST_F(MotionFixture, MoveObjectFieldsAndDirtyRectangle)
{
    struct SCase {
        const char* parameter;
        SRect end;
        SRect invalidated;   // old and new rectangles inflated by 1, then 1 more at the run's end
    };
    const SCase cases[] = {
        {"50, 60", {50, 60, 70, 70}, {8, 18, 72, 72}},
        {"50, 60, 5, 5", {50, 60, 55, 65}, {8, 18, 57, 67}},
        {"x + 1, 2 * x", {6, 10, 26, 20}, {4, 8, 32, 32}},
        {"50, 60, 5", {10, 20, 30, 30}, {}},
        {"50", {10, 20, 30, 30}, {}},
        {"1, 2, 3, 4, 5", {10, 20, 30, 30}, {}},
    };
    for (const SCase& c : cases) {
        CMotionHarness local;
        CPageObject& box = local.Add(local.One(), kKindRectangle, "Box", {10, 20, 30, 30});
        local.evaluator.SetNumber("x", 5);
        local.Run(std::string("MoveObject(\"Box\",\"") + c.parameter + "\")\n");
        EXPECT_EQ(box.rect, c.end) << c.parameter;
        if (c.invalidated.IsEmpty()) {
            EXPECT_TRUE(local.invalidated.empty()) << c.parameter;
        } else {
            ASSERT_EQ(local.invalidated.size(), 1u) << c.parameter;
            EXPECT_EQ(local.invalidated[0].rect, c.invalidated) << c.parameter;
        }
    }
}

// A Group takes its members along by the same distance (nested groups too, and a group that lists
// itself does not recurse); width and height of a Group are ignored.
TEST_F(MotionFixture, GroupsMoveTheirMembers)
{
    CPageObject& a = h.Add(h.One(), kKindRectangle, "A", {10, 10, 20, 20});
    CPageObject& b = h.Add(h.One(), kKindText, "B", {30, 5, 40, 15});
    CPageObject& inner = h.Add(h.One(), kKindGroup, "Inner", {30, 5, 40, 15});
    inner.stringList = {"b"};
    CPageObject& group = h.Add(h.One(), kKindGroup, "G", {10, 5, 40, 20});
    group.stringList = {"A", "Inner", "G"};
    h.Run("MoveObject(\"G\",\"110, 105, 1, 1\")\n");
    EXPECT_EQ(group.rect, (SRect{110, 105, 140, 120}));
    EXPECT_EQ(a.rect, (SRect{110, 110, 120, 120}));
    EXPECT_EQ(inner.rect, (SRect{130, 105, 140, 115}));
    EXPECT_EQ(b.rect, (SRect{130, 105, 140, 115}));
    h.Run("MoveTo(\"G\",\"10, 5, 2\")\n");
    EXPECT_EQ(a.rect, (SRect{10, 10, 20, 20}));
    EXPECT_EQ(b.rect, (SRect{30, 5, 40, 15}));
}

// Windows follow the object: the child window of every kind that owns one, and the scroll bars of a
// Bitmap (moved as they are when the picture is not re-fitted).
TEST_F(MotionFixture, WindowsFollowTheObject)
{
    for (int32_t kind : {kKindVideo, kKindExternalWindow, kKindWebBrowser, kKindFlash, kKindListBox}) {
        CMotionHarness local;
        CPageObject& o = local.Add(local.One(), kind, "W", {0, 0, 40, 30});
        auto window = std::make_shared<CRecordingChildWindow>(o.rect);
        o.childWindow = window;
        local.Run("MoveObject(\"W\",\"5, 6\")\n");
        EXPECT_EQ(window->Rect(), (SRect{5, 6, 45, 36})) << kind;
    }
    CPageObject& bitmap = h.Add(h.One(), kKindBitmap, "Pic", {0, 0, 40, 30});
    auto bar = std::make_shared<CRecordingChildWindow>(SRect{0, 30, 40, 46}, EChildWindowKind::HorizontalScrollBar);
    bitmap.scrollBars[0] = bar;
    h.Run("MoveObject(\"Pic\",\"100, 50\")\n");
    EXPECT_EQ(bar->Rect(), (SRect{100, 80, 140, 96}));
    // The old rectangle counts with its bar.
    EXPECT_EQ(h.invalidated.back().rect, (SRect{-2, -2, 142, 98}));
}

// Resizing a Bitmap re-fits its picture to the new frame; a move alone keeps the display picture.
TEST_F(MotionFixture, ResizeRefitsThePicture)
{
    CPageObject& pic = h.Add(h.One(), kKindBitmap, "Pic", {0, 0, 8, 6});
    pic.pictures[0].width = 4;
    pic.pictures[0].height = 3;
    pic.pictures[0].rgb.assign(4 * 3 * 3, 200);
    h.Run("MoveObject(\"Pic\",\"10, 10\")\n");
    EXPECT_FALSE(PicturePresent(pic.pictures[1]));
    h.Run("MoveObject(\"Pic\",\"10, 10, 20, 12\")\n");
    EXPECT_EQ(pic.pictures[1].width, 20);
    EXPECT_EQ(pic.pictures[1].height, 12);
    EXPECT_EQ(pic.styleValue, 1);
}

TEST(ReorderObject, Orders)
{
    struct SCase {
        const char* name;
        const char* how;
        std::string order;
    };
    const SCase cases[] = {
        {"B", "FRONT", "ACDB"},   {"C", "back", "CABD"},      {"B", "Forward", "ACBD"},
        {"D", "FORWARD", "ABCD"}, {"C", "BACKWARD", "ACBD"},  {"A", "BACKWARD", "ABCD"},
        {"A", " front ", "BCDA"}, {"B", "TOP", "ABCD"},       {"X", "FRONT", "ABCD"},
    };
    for (const SCase& c : cases) {
        CPage page;
        for (const char* n : {"A", "B", "C", "D"}) {
            auto o = std::make_unique<CPageObject>();
            o->name = n;
            page.AddObject(std::move(o));
        }
        if (std::optional<EReorder> how = ReorderOf(c.how))
            ReorderObject(page, c.name, *how);
        std::string order;
        for (const auto& o : page.objects)
            order += o->name;
        EXPECT_EQ(order, c.order) << c.name << " " << c.how;
    }
}

// A Group moving forward or backward takes each member one place the same way.
TEST(ReorderObject, GroupsStepTheirMembers)
{
    CPage page;
    for (const char* n : {"A", "G", "B", "C"}) {
        auto o = std::make_unique<CPageObject>();
        o->name = n;
        page.AddObject(std::move(o));
    }
    page.objects[1]->kind = kKindGroup;
    page.objects[1]->stringList = {"a", "G"};
    ReorderObject(page, "G", EReorder::Forward);
    std::string order;
    for (const auto& o : page.objects)
        order += o->name;
    EXPECT_EQ(order, "BAGC");
}

TEST_F(MotionFixture, ReorderCommandWorksOnTheCurrentPageList)
{
    h.Add(h.One(), kKindRectangle, "Low", {0, 0, 10, 10});
    CPageObject& high = h.Add(h.One(), kKindRectangle, "High", {5, 5, 15, 15});
    h.pages.masterPage = std::make_unique<CPage>();
    h.pages.masterPage->name = "Master Page 000";
    h.Add(*h.pages.masterPage, kKindRectangle, "M1", {0, 0, 1, 1});
    h.Add(*h.pages.masterPage, kKindRectangle, "M2", {0, 0, 1, 1});
    h.Run("ReorderObject(\"High\",\"BACK\")\nReorderObject(\"Master Page::M2\",\"BACK\")\n");
    EXPECT_EQ(h.One().objects[0].get(), &high);
    EXPECT_EQ(h.pages.masterPage->objects[0]->name, "M1");
    ASSERT_EQ(h.invalidated.size(), 1u);
    EXPECT_EQ(h.invalidated[0].rect, (SRect{-1, -1, 16, 16}));
}

} // namespace
} // namespace qlx::test
