// Objects that the renderer carries but the window drives: edit boxes take the keyboard after a
// click, deleted objects go once the script that deleted them has ended, tooltips show after the
// pointer rests, texts set by commands are painted at the size they take.

#include "support/HeadlessRun.h"

namespace qlx::e2e {
namespace {

class ObjectsTest : public HeadlessTest {};

TEST_F(ObjectsTest, TypedTextReachesTheClickedEditBoxAndItsVariable)
{
    CProjectBuilder project;
    CPageObject& box = project.AddObject(kKindEditBox, "Name", {10, 10, 200, 34});
    box.clickable = true;
    box.actionTarget = "name$";
    CPageObject& other = project.AddObject(kKindEditBox, "Other", {10, 50, 200, 74});
    other.clickable = true;
    other.actionTarget = "other$";
    SRunResult r = Run(project, "click 20 20\ntype Bob\nkey TAB\ntype x\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Text("name$"), "Bob");
    EXPECT_EQ(r.Text("other$"), "x") << "Tab moved the keyboard to the next box";
}

TEST_F(ObjectsTest, DeletedObjectGoesAfterTheRunningScript)
{
    CProjectBuilder project;
    project.AddObject(kKindRectangle, "Box", {10, 10, 50, 50});
    SetScript(project.Page().startScript, "DeleteObject(\"Box\")\nDeleteObject(\"Box\")\nduring = objectwidth(Box)");
    CPageObject& probe = project.AddObject(kKindScript, "Probe", {0, 0, 16, 16});
    probe.flag1 = true;
    probe.hoverTarget = "P";
    SetScript(probe.scripts[kScriptMain], "after = objectwidth(Box)");
    SRunResult r = Run(project, "key P\n");
    EXPECT_EQ(r.Number("during"), "40");
    EXPECT_EQ(r.Number("after"), "0");
}

TEST_F(ObjectsTest, TooltipShowsAfterThePointerRests)
{
    CProjectBuilder project;
    CPageObject& button = project.AddObject(kKindHotSpot, "Help", {10, 10, 60, 40});
    button.clickable = true;
    button.hasTooltip = true;
    button.tooltipText = "Opens the help";
    const std::string early = Folder() + "/early.png";
    const std::string late = Folder() + "/late.png";
    SRunResult r = Run(project, "move 20 20\nwait 100\nscreenshot " + early + "\nwait 600\nscreenshot " + late + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    QImage before(QString::fromStdString(early));
    QImage after(QString::fromStdString(late));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    // The bubble shows below the pointer in the tooltip colour, and only after the rest.
    auto bubblePixels = [](const QImage& image) {
        int count = 0;
        for (int y = 20; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFE1u;
        return count;
    };
    EXPECT_EQ(bubblePixels(before), 0);
    EXPECT_GT(bubblePixels(after), 100);
}

TEST_F(ObjectsTest, ATextSetByACommandIsPaintedWholeAtTheSizeItTakes)
{
    // An auto-sized Text keeps its authored rectangle until it is first drawn with a text: here
    // a 1 x 1 box, so the repaint each command asks for covers hardly any of the text it sets.
    // The page must end up as it looks when the text was there from the start.
    const std::string text = "Set by a command";
    auto project = [&](std::string_view startText, bool hidden, std::string_view script) {
        CProjectBuilder p;
        p.settings.pageWidth = 240;
        p.settings.pageHeight = 60;
        p.Page().backgroundColour = 0xFFFFFF;
        CPageObject& label = p.AddObject(kKindText, "Label", {10, 10, 11, 11});
        label.text = std::string(startText);
        label.colour1 = 0x000000;
        label.font.height = -20;
        label.hidden = label.hiddenAtStart = hidden;
        AddKeyScript(p, "D", script);
        return p;
    };
    const std::string expected = Folder() + "/expected.png";
    ASSERT_EQ(Run(project(text, false, ""), "wait 100\nkey D\nwait 50\n", {"--screenshot", expected}).status, 0);
    const QImage reference(QString::fromStdString(expected));
    ASSERT_FALSE(reference.isNull());

    struct SCase {
        const char* command;
        std::string startText;
        bool hidden;
        std::string script;
    };
    const SCase cases[] = {
        {"DisplayValue", "", false, "t$ = '" + text + "'\nDisplayValue(\"Label\", \"t$\")"},
        {"LoadText", "", false, "LoadText(\"Label\", \"STRING:" + text + "\")"},
        {"Show", text, true, "Show(\"Label\")"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string shot = Folder() + "/" + c.command + ".png";
        const SRunResult r = Run(project(c.startText, c.hidden, c.script), "wait 100\nkey D\nwait 50\n", {"--screenshot", shot});
        ASSERT_EQ(r.status, 0) << r.err;
        const QImage seen(QString::fromStdString(shot));
        ASSERT_EQ(seen.size(), reference.size());
        int wrong = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                wrong += seen.pixel(x, y) != reference.pixel(x, y);
        EXPECT_EQ(wrong, 0) << "pixels that differ from the text drawn at the start";
    }
}

} // namespace
} // namespace qlx::e2e
