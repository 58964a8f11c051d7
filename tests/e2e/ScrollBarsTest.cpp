// The scroll bars of a Bitmap in the played page: whatever hides, moves, re-fits or deletes the
// Bitmap repaints where its bars were and where they are now, so the screenshot never keeps a bar
// that is gone or misses one that came. Each case runs with a bar window and with a bar painted
// with the picture (panning locked: the player makes no window then).

#include "support/HeadlessRun.h"

#include <QImage>

#include <memory>

namespace qlx::e2e {
namespace {

constexpr SRect kFrame{20, 20, 120, 120};
constexpr SRect kBar{20, 120, 120, 136};   // the horizontal bar under the frame, 16 high

QImage Crop(const QImage& shot, const SRect& r)
{
    return shot.copy(r.left, r.top, r.Width(), r.Height()).convertToFormat(QImage::Format_RGB32);
}

bool AllWhite(const QImage& shot, const SRect& r)
{
    const QImage part = Crop(shot, r);
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            if ((part.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu)
                return false;
    return true;
}

class ScrollBarsTest : public HeadlessTest {
protected:
    // A white page with the Bitmap "Pic" whose picture is wider than its frame: one bar below it.
    CPageObject& NewProject(bool locked)
    {
        project = std::make_unique<CProjectBuilder>();
        project->settings.pageWidth = 260;
        project->settings.pageHeight = 200;
        project->Page().backgroundColour = 0xFFFFFF;
        CPageObject& pic = project->AddObject(kKindBitmap, "Pic", kFrame);
        pic.pictures[0] = SolidPicture(200, 100, 0x0000FF);
        pic.fitToFrame = false;
        pic.panningLock = locked;
        return pic;
    }

    // Plays the events between a screenshot before and one after them.
    void Play(std::string_view events)
    {
        const std::string first = Folder() + "/before.png", last = Folder() + "/after.png";
        SRunResult r = Run(*project, "wait 50\nscreenshot " + first + "\n" + std::string(events) + "wait 50\n",
                           {"--screenshot", last});
        EXPECT_EQ(r.status, 0) << r.err;
        before = QImage(QString::fromStdString(first));
        after = QImage(QString::fromStdString(last));
        ASSERT_FALSE(before.isNull());
        ASSERT_FALSE(after.isNull());
    }

    std::unique_ptr<CProjectBuilder> project;
    QImage before, after;
};

TEST_F(ScrollBarsTest, HidingDeletingOrRefittingTakesTheBarOffThePage)
{
    struct SCase {
        const char* what;
        const char* script;   // run on key K
        const char* events = "key K\n";
        bool pictureStays = false;
    } cases[] = {
        {"Hide", "Hide(\"Pic\")"},
        {"Invert", "Invert(\"Pic\")"},
        {"Hide of its Group", "Hide(\"G\")"},
        {"DeleteObject", "DeleteObject(\"Pic\")"},
        {"MoveObject to the picture's size", "MoveObject(\"Pic\", \"20, 20, 200, 100\")", "key K\n", true},
        // The hot spot's hover target: hidden while the pointer is over it, faded out after it.
        {"pointer over the hot spot", "", "move 200 20\n"},
        {"fade after the hot spot", "", "move 200 20\nmove 250 190\nwait 1000\n"},
    };
    for (const bool locked : {false, true}) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (locked ? ", painted bar" : ", bar window"));
            NewProject(locked);
            project->AddObject(kKindGroup, "G", kFrame).stringList = {"Pic"};
            CPageObject& spot = project->AddObject(kKindHotSpot, "Spot", {180, 0, 260, 40});
            spot.clickable = true;
            spot.hoverTarget = "Pic";
            spot.hoverAction = std::string_view(c.what).starts_with("fade") ? 1 : 3;
            AddKeyScript(*project, "K", c.script);
            ASSERT_NO_FATAL_FAILURE(Play(c.events));
            EXPECT_FALSE(AllWhite(before, kBar)) << "the bar shows at first";
            EXPECT_EQ(AllWhite(after, kFrame), !c.pictureStays);
            EXPECT_TRUE(AllWhite(after, kBar));
        }
    }
}

TEST_F(ScrollBarsTest, ShowingOrMovingTheBitmapBringsItsBarAlong)
{
    constexpr SRect kMovedBar = kBar.Offset(100, 40);
    struct SCase {
        const char* what;
        const char* script;
        bool hidden = false;   // hidden at start
        SRect bar = kBar;      // where the bar is in the end
    } cases[] = {
        {"Show", "Show(\"Pic\")", true},
        {"MoveTo", "MoveTo(\"Pic\", \"120, 60, 1\")", false, kMovedBar},
        {"MoveTo in steps", "MoveTo(\"Pic\", \"120, 60, 4\")", false, kMovedBar},
        {"MoveObject", "MoveObject(\"Pic\", \"120, 60\")", false, kMovedBar},
        {"MoveTo of its Group", "MoveTo(\"G\", \"120, 60, 1\")", false, kMovedBar},
    };
    for (const bool locked : {false, true}) {
        // The bar as a page that starts with it shows it.
        NewProject(locked);
        ASSERT_NO_FATAL_FAILURE(Play(""));
        const QImage bar = Crop(before, kBar);
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (locked ? ", painted bar" : ", bar window"));
            CPageObject& pic = NewProject(locked);
            pic.hidden = pic.hiddenAtStart = c.hidden;
            project->AddObject(kKindGroup, "G", kFrame).stringList = {"Pic"};
            AddKeyScript(*project, "K", c.script);
            ASSERT_NO_FATAL_FAILURE(Play("key K\n"));
            EXPECT_EQ(Crop(after, c.bar), bar);
            if (c.bar != kBar) {
                EXPECT_TRUE(AllWhite(after, {20, 20, 120, 136})) << "nothing stays at the old place";
            }
        }
    }
}

} // namespace
} // namespace qlx::e2e
