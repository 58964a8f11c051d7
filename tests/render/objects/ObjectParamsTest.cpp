// SetObjectParam: every key on the kinds it applies to (and some it does not), the position rule
// of "=", colour values, fonts, edit-box settings, script keys and the repaint that follows.

#include "support/FormsFixture.h"

#include "render/objects/ObjectParams.h"

namespace qlx::test {
namespace {

// Collects what params reports, so a test can tell silence from a message. ShowMessage copies the
// text because a string_view need not outlive the call.
class CRecordingSink : public IMessageSink {
public:
    std::vector<std::string> messages;
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
};

class ObjectParamsTest : public FormsFixture {
protected:
    CRecordingSink sink;
    // Built after sink, whose address it takes, so sink has to stay declared first. The 96 fits
    // the heights expected below: 14 * 96 / 72 is 18.67 and gives -19, and 12 gives -16.
    CObjectParams params{runner, 96, &sink};

    // Registration lets script text given to Run reach params. Apply calls params directly and
    // does not go through the dispatcher.
    ObjectParamsTest() { params.RegisterCommands(runner); }

    // Applies a parameter to a fresh object of a kind named "Target"; returns the run's dirty
    // rectangle.
    SRect Apply(CPageObject& object, std::string_view parameter)
    {
        // A fresh rectangle for each call, so an empty result means that this call asked for no
        // repaint.
        SRect dirty;
        // The object is passed by name, so it must already be on the page, and its name must be
        // the only one of its kind there.
        params.SetObjectParam(object.name, parameter, dirty);
        return dirty;
    }
};

enum class EProbe : uint8_t { Colour1, Colour2, Colour3, Style, Fill, Password, Height, Weight, Italic, Underline, Strike, CharSet };

// Widens fields of different types to one integer type, so a single table can check them all. Some
// probes read a field with an unrelated name: Fill reads panByDragging, Password reads flag3.
int64_t Probe(const CPageObject& o, EProbe probe)
{
    switch (probe) {
    case EProbe::Colour1: return o.colour1;
    case EProbe::Colour2: return o.colour2;
    case EProbe::Colour3: return o.colour3;
    case EProbe::Style: return o.styleValue;
    case EProbe::Fill: return o.panByDragging;
    case EProbe::Password: return o.flag3;
    case EProbe::Height: return o.font.height;
    case EProbe::Weight: return o.font.weight;
    case EProbe::Italic: return o.font.italic;
    case EProbe::Underline: return o.font.underline;
    case EProbe::Strike: return o.font.strikeOut;
    case EProbe::CharSet: return o.font.charSet;
    }
    return 0;
}

TEST_F(ObjectParamsTest, KeysChangeTheirPropertyOnTheirKinds)
{
    // These variables serve the rows whose value is a name instead of a literal.
    // "FONTALL=cbk_font" finds CBK_Font, so variable names ignore case while parameter keys do
    // not.
    evaluator.SetText("CBK_SelColor", "10,20,30");
    evaluator.SetText("CBK_Font", "Georgia|ITALIC|10|0|NONE|");
    evaluator.SetNumber("Big", 12);
    evaluator.SetNumber("r", 5);
    struct SCase {
        int32_t kind;
        const char* parameter;
        EProbe probe;
        int64_t expected;
    };
    // Colours are stored with red in the lowest byte, so "10,20,30" becomes 0x1E140A. A component
    // keeps only its low 8 bits (300 - 256 = 44), and one left out counts as 0, as in " r , 8"
    // with r = 5, which gives 0x000805. The "=" is at index 7 in BGCOLOR and at 8 in BGCOLORS,
    // which is enough to send the colour to colour2.
    const SCase cases[] = {
        {kKindCircle, "BGCOLOR=255,0,0", EProbe::Colour1, 0x0000FF},
        {kKindCircle, "BORDERCOLOR=0,0,255", EProbe::Colour2, 0xFF0000},
        {kKindTextButton, "TEXTCOLOR=0,128,0", EProbe::Colour2, 0x008000},
        {kKindTextButton, "TEXTCOLOR=0,128,0", EProbe::Colour1, 0xFFFFFF},   // the face stays
        {kKindRectangle, "BGCOLORS=1,2,3", EProbe::Colour2, 0x030201},       // "=" at 8: border
        {kKindRectangle, "BGCOLOR=300,0,0", EProbe::Colour1, 44},
        {kKindRectangle, "BGCOLOR= r , 8", EProbe::Colour1, 0x000805},
        {kKindRectangle, "BGCOLOR=CBK_SelColor", EProbe::Colour1, 0x1E140A},
        {kKindRectangle, "BGCOLOR=", EProbe::Colour1, 0xFFFFFF},
        {kKindLine, "BGCOLOR=1,2,3", EProbe::Colour1, 0x030201},
        {kKindText, "BGCOLOR=1,2,3", EProbe::Colour1, 0xFFFFFF},              // a Text has no fill
        {kKindText, "TEXTCOLOR=1,2,3", EProbe::Colour1, 0x030201},
        {kKindEditBox, "BGCOLOR=1,2,3", EProbe::Colour2, 0x030201},
        {kKindEditBox, "TEXTCOLOR=1,2,3", EProbe::Colour1, 0x030201},
        {kKindEditBox, "BORDERCOLOR=1,2,3", EProbe::Colour3, 0x030201},
        {kKindEditBox, "BG=true", EProbe::Fill, 1},
        {kKindEditBox, "BG= 1,0", EProbe::Fill, 1},
        {kKindEditBox, "BG=yes", EProbe::Fill, 0},
        {kKindEditBox, "PASSWORD=TRUE", EProbe::Password, 1},
        {kKindEditBox, "PASSWORD=yes", EProbe::Password, 0},
        {kKindCircle, "BORDERTYPE=sunken", EProbe::Style, 2},
        {kKindEditBox, "BORDERTYPE=Windows", EProbe::Style, 1},
        {kKindPolygon, "BORDERTYPE=none", EProbe::Style, 3},
        {kKindRectangle, "BORDERTYPE=bevel", EProbe::Style, 5},                // unknown: unchanged
        {kKindText, "BORDERTYPE=LINE", EProbe::Style, 5},                      // not a shape
        {kKindText, "FONTSTYLE=bold", EProbe::Weight, 700},
        {kKindText, "fontstyle=BOLD", EProbe::Weight, 400},                    // keys are case-exact
        {kKindText, "FONTSTYLE=BOLDITALIC", EProbe::Italic, 1},
        {kKindText, "FONTSIZE=14", EProbe::Height, -19},
        {kKindText, "FONTSIZE=Big", EProbe::Height, -16},
        {kKindParagraph, "FONTEFFECT=strikeunder", EProbe::Strike, 1},
        {kKindEditBox, "FONTEFFECT=UNDERLINE", EProbe::Underline, 1},
        {kKindText, "FONTSCRIPT=204", EProbe::CharSet, 204},
        {kKindText, "FONTALL=cbk_font", EProbe::Height, -13},
        {kKindText, "FONTALL=cbk_font", EProbe::Italic, 1},
        {kKindText, "FONTX=BOLD", EProbe::Weight, 400},
        {kKindRectangle, "FONTSTYLE=BOLD", EProbe::Weight, 400},              // shapes have no font
        {kKindTextButton, "FONTSTYLE=BOLD", EProbe::Style, 1},                 // draws with its own font
    };
    for (const SCase& c : cases) {
        // Leaves a single "Target" for the lookup by name and gives every row an object that no
        // earlier row has changed.
        page->objects.clear();
        CPageObject& o = Add(c.kind, "Target", {10, 20, 60, 50});
        // 5 is none of the styles the rows set (1, 2 and 3), so finding it afterwards proves that
        // the key left the style alone.
        o.styleValue = 5;
        // Starts as true so that "PASSWORD=yes" is seen to clear the flag, not merely to leave it
        // unset.
        o.flag3 = true;
        SRect dirty = Apply(o, c.parameter);
        EXPECT_EQ(Probe(o, c.probe), c.expected) << c.parameter << " on kind " << c.kind;
        // The repaint is the object's rectangle grown by 1 on each side. It is expected in every
        // row, including those whose key changes nothing.
        EXPECT_EQ(dirty, (SRect{9, 19, 61, 51})) << c.parameter;
    }
}

TEST_F(ObjectParamsTest, FontAllSetsEveryField)
{
    CPageObject& text = Add(kKindText, "Target", {10, 20, 60, 50});
    // The fields are face, style, size, character set and effect, separated by bars.
    Apply(text, "FONTALL=Courier New|BOLD|14|0|UNDERLINE");
    EXPECT_EQ(text.font.faceName, "Courier New");
    EXPECT_EQ(text.font.weight, 700);
    EXPECT_EQ(text.font.height, -19);
    EXPECT_EQ(text.font.charSet, 0);
    EXPECT_EQ(text.font.underline, 1);
    EXPECT_EQ(text.font.strikeOut, 0);
    EXPECT_EQ(text.font.italic, 0);

    // A face name is cut to 31 characters, the most a Windows LOGFONT holds beside its terminating
    // zero.
    Apply(text, "FONTNAME=" + std::string(40, 'F'));
    EXPECT_EQ(text.font.faceName, std::string(31, 'F'));
    Apply(text, "FONTALL=Arial");   // missing fields change nothing
    EXPECT_EQ(text.font.faceName, "Arial");
    EXPECT_EQ(text.font.weight, 700);
}

TEST_F(ObjectParamsTest, ScriptKeysCompileTheValue)
{
    CPageObject& picture = Add(kKindBitmap, "Pic", {0, 0, 40, 40});
    EXPECT_TRUE(Apply(picture, "MOUSEUPSCRIPT:0=Hidden(\"A\")").IsEmpty()) << "script keys repaint nothing";
    EXPECT_TRUE(sink.messages.empty()) << "\":0\" hides the parser's messages";
    EXPECT_TRUE(picture.clickable);
    EXPECT_FALSE(picture.scripts[kScriptMain].Empty());

    Apply(picture, "MOUSEUPSCRIPT=Hidden(\"A\")");
    EXPECT_FALSE(sink.messages.empty());

    // The value has an "=" of its own, so only the first one may end the key. Running the script
    // then shows that "hit=1" arrived whole.
    Apply(picture, "MOUSEUPSCRIPT:1=hit=1");
    picture.scripts[kScriptMain].ownerName = "Pic";
    runner.RunScript(picture.scripts[kScriptMain]);
    EXPECT_EQ(Number("hit"), 1.0);

    CPageObject& spot = Add(kKindHotSpot, "Spot", {0, 0, 40, 40});
    Apply(spot, "MOUSEDOWNSCRIPT:0=");
    EXPECT_FALSE(spot.clickable) << "an empty script leaves the flag as it was";
    // On a hot spot this key fills the mouse-down slot and leaves the main one empty, whereas
    // MOUSEUPSCRIPT on the picture above filled the main slot.
    Apply(spot, "MOUSEDOWNSCRIPT:0=down=1");
    EXPECT_TRUE(spot.clickable);
    EXPECT_FALSE(spot.scripts[kScriptMouseDown].Empty());
    EXPECT_TRUE(spot.scripts[kScriptMain].Empty());

    CPageObject& script = Add(kKindScript, "Code", {0, 0, 16, 16});
    // A Script object stores its code in the main slot too, but does not become clickable through
    // it.
    Apply(script, "SCRIPT:0=ran=1");
    EXPECT_FALSE(script.clickable);
    EXPECT_FALSE(script.scripts[kScriptMain].Empty());

    // Other kinds have no script keys: the text is no key at all, and the object is repainted.
    CPageObject& para = Add(kKindParagraph, "Para", {0, 0, 40, 40});
    EXPECT_FALSE(Apply(para, "MOUSEUPSCRIPT:0=x=1").IsEmpty());
    EXPECT_TRUE(para.scripts[kScriptMain].Empty());
}

TEST_F(ObjectParamsTest, ThroughTheDispatcherWithSubstitutedArguments)
{
    CPageObject& ball = Add(kKindCircle, "Ball", {10, 10, 30, 30});
    // The quoted arguments of the command name these variables, and their contents must replace
    // the names before the object is looked up.
    evaluator.SetText("who$", "Ball");
    evaluator.SetText("how$", "BGCOLOR=0,255,0");
    EXPECT_TRUE(Run("SetObjectParam(\"who$\",\"how$\")"));
    EXPECT_EQ(ball.colour1, 0x00FF00u);
    // Deals with what the first command left due before the next repaint is examined.
    loop.HandleDue();
    EXPECT_TRUE(Run("SetObjectParam(\"Ball\",\"no equals sign\")"));
    // The object starts at 10, so the region starts at 10 - 1 - 2 = 7 and covers pixel 8. Growth
    // by 1 alone would start at 9 and miss it.
    EXPECT_TRUE(loop.InvalidRegion().Intersects({8, 8, 9, 9})) << "repainted by 1 + 2 pixels beyond the object";
    // An unknown object and an empty parameter are both ignored: the script still succeeds and the
    // colour stays.
    EXPECT_TRUE(Run("SetObjectParam(\"Nobody\",\"BGCOLOR=1,1,1\")\nSetObjectParam(\"Ball\",\"\")"));
    EXPECT_EQ(ball.colour1, 0x00FF00u);
}

TEST_F(ObjectParamsTest, ListBoxTakesColoursAndFontIntoItsWindow)
{
    CListBoxController lists(ListServices());
    CPageObject& list = Add(kKindListBox, "List", {10, 10, 110, 110});
    Apply(list, "FONTNAME=Courier New");
    EXPECT_EQ(ListBoxOf(list).font.faceName, "Arial") << "no window, no font change";

    lists.CreateWindow(list);
    // The cast is unchecked and relies on the fixture's list services creating headless views. The
    // window exists only after CreateWindow.
    auto& view = *static_cast<CHeadlessListView*>(ListBoxOf(list).Window());
    const int repaints = view.Repaints();
    Apply(list, "BGCOLOR=0,0,128");
    Apply(list, "TEXTCOLOR=255,255,0");
    Apply(list, "FONTALL=Courier New|BOLD|9");
    EXPECT_EQ(view.Colours().background, MakeColor(0, 0, 128));
    EXPECT_EQ(view.Colours().text, MakeColor(255, 255, 0));
    EXPECT_EQ(view.Font().faceName, "Courier New");
    EXPECT_EQ(view.Font().weight, 700);
    // 9 * 96 / 72 = 12, negative like the other font heights.
    EXPECT_EQ(view.Font().height, -12);
    EXPECT_GT(view.Repaints(), repaints);
    EXPECT_EQ(list.font.faceName, "Arial") << "the list keeps a font record of its own";
}

} // namespace
} // namespace qlx::test
