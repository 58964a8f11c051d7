// Forms played by the headless runner from built projects, with the input as event lines: the
// mouse selects in an edit box, the clipboard keys cut and paste, a password box shows stars, and
// a list box filled by its page's start script shows in the screenshot.

#include "support/HeadlessRun.h"

#include "render/forms/EditBox.h"

namespace qlx::e2e {
namespace {

// Builds small projects with edit boxes, a list box or clickable objects, plays each through Run
// with event lines, and checks the resulting variables or the pixels of a screenshot. An edit
// box's text is read back through the variable it is bound to, and a list's selection through a
// script that writes picked$ and rows$. AddEditBox gives the edit boxes the same settings, so that
// two of them can be compared pixel by pixel.
class FormsRun : public HeadlessTest {
protected:
    static CPageObject& AddEditBox(CProjectBuilder& project, std::string_view name, CRect rect, std::string_view var)
    {
        CPageObject& box = project.AddObject(kKindEditBox, name, rect);
        box.clickable = true;
        // The variable that receives the box's text; the tests read it with Text after the run.
        box.actionTarget = std::string(var);
        box.colour1 = 0x000000;
        box.colour2 = 0xFFFFFF;
        box.colour3 = 0x000000;
        box.styleValue = 0;
        box.panByDragging = true;
        box.flag1 = true;   // fixed width
        return box;
    }
    // A file that is absent or unreadable gives a null image, so callers check isNull before
    // reading pixels.
    static QImage Load(const std::string& path) { return QImage(QString::fromStdString(path)); }
};

TEST_F(FormsRun, MouseSelectionAndClipboardKeysEditTheText)
{
    CProjectBuilder project;
    AddEditBox(project, "Name", {10, 10, 300, 34}, "name$");
    // Cut the first word with Shift+Right and paste it at the end.
    const std::string events =
        "click 20 20\ntype hello world\n"
        "key HOME\nkey RIGHT shift\nkey RIGHT shift\nkey RIGHT shift\nkey RIGHT shift\nkey RIGHT shift\n"
        "key X ctrl\nkey END\nkey V ctrl\n";
    SRunResult r = Run(project, events);
    ASSERT_EQ(r.status, 0) << r.err;
    // HOME and five shifted steps select "hello"; the cut leaves " world" and the paste at END
    // adds the word. The leading space shows that the selection stopped after five characters.
    EXPECT_EQ(r.Text("name$"), " worldhello");

    // Dragging from the end back to the start selects the whole text.
    CProjectBuilder second;
    CPageObject& box = AddEditBox(second, "Name", {10, 10, 300, 34}, "name$");
    box.text = "abcdef";
    // The press at x 290 is right of the short text but still inside the box, so the drag starts
    // at the text's end; x 12 is just inside the left edge.
    SRunResult s = Run(second, "down 290 20\nmove 12 20\nup 12 20\ntype Z\n");
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.Text("name$"), "Z") << "the drag selected the whole text and typing replaced it";
}

TEST_F(FormsRun, PasswordBoxShowsStarsButPublishesTheText)
{
    CProjectBuilder project;
    CPageObject& secret = AddEditBox(project, "Secret", {10, 10, 200, 34}, "pw$");
    // The one setting in which the two boxes differ, apart from name, place and variable.
    secret.flag3 = true;
    CPageObject& stars = AddEditBox(project, "Stars", {10, 60, 200, 84}, "st$");
    const std::string shot = Folder() + "/shot.png";
    // The last click lands outside both boxes, so that a caret or focus in the box typed in last
    // does not spoil the comparison.
    SRunResult r = Run(project, "click 20 20\ntype abc\nclick 20 70\ntype ***\nclick 400 400\nscreenshot " + shot + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Text("pw$"), "abc");
    EXPECT_EQ(r.Text("st$"), "***");
    const QImage image = Load(shot);
    ASSERT_FALSE(image.isNull());
    const int h = secret.rect.Height();
    // Three typed letters must look exactly like three real stars in a plain box of the same size.
    EXPECT_EQ(image.copy(10, 10, 190, h), image.copy(10, 60, 190, h));
    (void)stars;
}

TEST_F(FormsRun, ListBoxFilledByTheStartScriptShowsInTheScreenshot)
{
    CProjectBuilder project;
    project.AddObject(kKindListBox, "Songs", {20, 20, 220, 120});
    // The order matters: the selection comes after the sort and counts rows from 1 in sorted
    // order. The sort ignores case, giving apple, Zebra; by character code "Z" would come before
    // "a" and row 2 would be apple.
    SetScript(project.Page().startScript,
              "ListBoxAddItem(\"Songs\",\"STRING:Zebra\")\n"
              "ListBoxAddItem(\"Songs\",\"STRING:apple\")\n"
              "ListBoxSortItems(\"Songs\",\"NAME\")\n"
              "ListBoxParam(\"Songs\",\"background=255,255,0\")\n"
              "ListBoxSelectItem(\"Songs\",\"2\")\n"
              "ListBoxGetSelectedItems(\"Songs\",\"picked$,rows$,|,n\")");
    const std::string shot = Folder() + "/list.png";
    SRunResult r = Run(project, "wait 10\nscreenshot " + shot + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Text("picked$"), "Zebra|");
    EXPECT_EQ(r.Text("rows$"), "2|");
    const QImage image = Load(shot);
    ASSERT_FALSE(image.isNull());
    // Row 1 is not the selected row, so it shows the plain background. The mask drops the alpha
    // byte that QImage puts above the colour.
    EXPECT_EQ(image.pixel(150, 22) & 0xFFFFFF, 0xFFFF00u) << "row 1 on the list's yellow background";
    EXPECT_EQ(image.pixel(150, 115) & 0xFFFFFF, 0xFFFF00u) << "below the rows";
}

TEST_F(FormsRun, ObjectParamsChangeColoursTheScreenshotShows)
{
    CProjectBuilder project;
    CPageObject& ball = project.AddObject(kKindCircle, "Ball", {100, 100, 160, 160});
    // White at the start, so red in the middle of the circle can only come from the script.
    ball.colour1 = 0xFFFFFF;
    CPageObject& button = project.AddObject(kKindHotSpot, "Paint", {10, 10, 60, 40});
    button.clickable = true;
    SetScript(button.scripts[kScriptMain], "SetObjectParam(\"Ball\",\"BGCOLOR=255,0,0\")");
    const std::string shot = Folder() + "/ball.png";
    SRunResult r = Run(project, "click 20 20\nwait 10\nscreenshot " + shot + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const QImage image = Load(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(130, 130) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(FormsRun, AClickOnAListRowSelectsItAndStaysOffThePageBeneath)
{
    CProjectBuilder project;
    // Added before the list and larger than it, so it lies beneath every point of the list.
    CPageObject& under = project.AddObject(kKindHotSpot, "Under", {0, 0, 300, 200});
    under.clickable = true;
    SetScript(under.scripts[kScriptMain], "reached = 1");
    project.AddObject(kKindListBox, "Songs", {20, 20, 220, 120});
    SetScript(project.Page().startScript, "ListBoxAddItem(\"Songs\",\"STRING:one\")\n"
                                          "ListBoxAddItem(\"Songs\",\"STRING:two\")\n"
                                          "ListBoxAddItem(\"Songs\",\"STRING:three\")");
    AddKeyScript(project, "P", "ListBoxGetSelectedItems(\"Songs\",\"picked$,rows$,|,n\")");
    // The first row starts at the list's top.
    SRunResult r = Run(project, "wait 10\nclick 100 25\nkey P\nclick 250 150\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Text("picked$"), "one|");
    // The point 250,150 is outside the list, which ends at 220,120, but still on the object
    // beneath.
    EXPECT_EQ(r.Number("reached"), "1") << "a click beside the list reaches the page";
    // A second run is needed because the first one ends with a click that sets the variable on
    // purpose.
    r = Run(project, "wait 10\nclick 100 25\n");
    EXPECT_EQ(r.Number("reached"), "<unset>") << "the click on the list did not reach the page";
}

} // namespace
} // namespace qlx::e2e
