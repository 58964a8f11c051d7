// Edit boxes driven through the message loop as a user would: typing, filters, edit keys, Tab,
// selection with the mouse, the clipboard, password mode, publishing, and how the box is drawn.

#include "support/FormsFixture.h"

#include "platform/VirtualKeys.h"

namespace qlx::test {
namespace {

// Checks edit boxes from input event to result. Type, Key and Mouse build events and pass them to
// Deliver, which puts them through the fixture's loop to a CFormsInput tied to one controller and
// one page. The tests then read the object's text, its engine's caret and anchor, and the script
// variables the box publishes to. Several tests set caret and anchor directly, after focusing the
// box, to start from an exact selection. The drawing tests look at pixels of a painted frame, and
// LeadingDecimal is tested on its own without the fixture.
class EditBoxTest : public FormsFixture {
protected:
    // Has to be declared before input, because members are built in declaration order and input is
    // constructed from this controller.
    CEditBoxController edit{EditServices()};
    CFormsInput input{edit, *page};

    EditBoxTest() { loop.SetHandler(&input); }

    static SInputEvent Event(SInputEvent::EKind kind)
    {
        SInputEvent event;
        event.kind = kind;
        return event;
    }
    // Injects one event and runs the due work at once, so the caller can check the effect on its
    // next line.
    void Deliver(SInputEvent event)
    {
        loop.InjectInput(event);
        loop.HandleDue();
    }
    // Sends one Char event per code point and no key events, which keeps character input apart
    // from the edit keys.
    void Type(std::u32string_view text)
    {
        for (char32_t c : text) {
            SInputEvent event = Event(SInputEvent::EKind::Char);
            event.character = c;
            Deliver(event);
        }
    }
    // Sends a press and a release with the same modifiers but no Char event, so Ctrl+C arrives as
    // the key 'C' with kStateControl and not as a typed character.
    void Key(int vk, uint32_t modifiers = 0)
    {
        for (auto kind : {SInputEvent::EKind::KeyDown, SInputEvent::EKind::KeyUp}) {
            SInputEvent event = Event(kind);
            event.virtualKey = vk;
            event.modifiers = modifiers;
            Deliver(event);
        }
    }
    void Mouse(SInputEvent::EKind kind, SPoint point, uint32_t modifiers = 0)
    {
        SInputEvent event = Event(kind);
        event.point = point;
        event.modifiers = modifiers;
        Deliver(event);
    }
    // Measures in the box's own font, so expected positions follow the font's widths instead of
    // fixed pixel counts.
    int Width(const CPageObject& box, std::string_view text) { return compositor.MeasureText(box.font, text).cx; }
    // The page x of the caret place before character i of the box's text (nothing scrolled).
    int CaretX(const CPageObject& box, size_t i) { return box.rect.left + 2 + Width(box, box.text.substr(0, i)); }
    CEditBoxEngine& Engine(CPageObject& box) { return EditBoxEngine(box); }
    // A Script object whose script counts the changes it is told of and copies the text.
    CPageObject& AddCounter(CPageObject& box)
    {
        CPageObject& counter = Add(kKindScript, "Changed", {0, 0, 16, 16});
        // n counts the runs and seen$ keeps what Entry$ held during the last one. If the box's
        // actionTarget is Entry$, a matching seen$ shows that the variable was written before the
        // script ran.
        CScriptParser::Compile(counter.scripts[kScriptMain], "n=n+1\nseen$=Entry$", false, nullptr);
        // Ties the box to the script object by name, so this must equal the name given to Add
        // above.
        box.thirdName = "Changed";
        return counter;
    }
};

TEST_F(EditBoxTest, TypedCharactersPassTheFilterAndReachTheVariables)
{
    struct SCase {
        int filter;
        std::u32string typed;
        std::string text;
        double number;   // -7: the numeric variable is left alone
    };
    // The number comes from the filtered text, not from the keys typed: "1a2.-3e" under filter 1
    // leaves "12-3", and its leading number 12 goes to Value. With filter 0 the text is published
    // but no number is.
    const SCase cases[] = {
        {0, U"a1.-\x08z", "a1.-z", -7.0},     // any text; a control character is swallowed
        {1, U"1a2.-3e", "12-3", 12.0},        // integer: digits and "-" anywhere
        {2, U"-1.5e2x,", "-1.5e2", -150.0},   // number: digits, "-", "." and "e"
        {0, U"\u00e9\u20ac", "\xe9\x80", -7.0},   // Windows-1252 bytes
    };
    for (const SCase& c : cases) {
        page->objects.clear();
        evaluator.SetText("Entry$", "");
        // The value -7 comes from none of the typed texts, so finding it afterwards proves that
        // the box did not write the variable.
        evaluator.SetNumber("Value", -7);
        CPageObject& box = AddEditBox("Box", {20, 20, 220, 44});
        box.kindValues[2] = c.filter;
        // The variable named by actionTarget receives the text, the one named by actionParameters
        // the number.
        box.actionTarget = "Entry$";
        box.actionParameters = "Value";
        edit.Focus(box, false);
        Type(c.typed);
        EXPECT_EQ(box.text, c.text) << c.text;
        EXPECT_EQ(Text("Entry$"), c.text);
        EXPECT_EQ(Number("Value"), c.number) << c.text;
    }
}

TEST_F(EditBoxTest, EditKeysMoveTheCaretAndDeletionsPublish)
{
    struct SStroke {
        int vk;
        uint32_t modifiers;
    };
    struct SCase {
        const char* name;
        std::string text;
        // The caret is the end that moves and the anchor the end that stays. Equal values mean
        // that nothing is selected, and the caret may lie on either side of the anchor.
        int caret, anchor;
        std::vector<SStroke> keys;
        std::string after;
        int caretAfter, anchorAfter;
        int published;
    };
    // Without Shift a move starts at the caret and drops the selection: from caret 3 and anchor 1,
    // Left gives 2 and 2 rather than jumping to the selection's edge. In the Shift case the caret
    // goes 1, 2, 3 and the third press has no effect at the end of the text. A deletion that
    // removes nothing publishes nothing, and removing a whole selection publishes once.
    const SCase cases[] = {
        {"backspace at the start", "abc", 0, 0, {{kVkBack, 0}}, "abc", 0, 0, 0},
        {"delete at the end", "abc", 3, 3, {{kVkDelete, 0}}, "abc", 3, 3, 0},
        {"backspace", "abc", 2, 2, {{kVkBack, 0}}, "ac", 1, 1, 1},
        {"delete", "abcdef", 2, 2, {{kVkDelete, 0}}, "abdef", 2, 2, 1},
        {"backspace on a selection", "abcdef", 4, 1, {{kVkBack, 0}}, "aef", 1, 1, 1},
        {"delete on a selection", "abcdef", 1, 4, {{kVkDelete, 0}}, "aef", 1, 1, 1},
        {"shift extends", "abc", 1, 1, {{kVkRight, kStateShift}, {kVkRight, kStateShift}, {kVkRight, kStateShift}}, "abc", 3, 1, 0},
        {"left collapses", "abc", 3, 1, {{kVkLeft, 0}}, "abc", 2, 2, 0},
        {"home", "abc", 2, 1, {{kVkHome, 0}}, "abc", 0, 0, 0},
        {"end", "abc", 0, 2, {{kVkEnd, 0}}, "abc", 3, 3, 0},
    };
    for (const SCase& c : cases) {
        page->objects.clear();
        evaluator.SetNumber("n", 0);
        CPageObject& box = AddEditBox("Box", {20, 20, 220, 44}, c.text);
        box.actionTarget = "Entry$";
        AddCounter(box);
        edit.Focus(box, false);
        // Set after Focus, so that focusing cannot disturb the starting selection.
        Engine(box).caret = c.caret;
        Engine(box).anchor = c.anchor;
        for (const SStroke& k : c.keys)
            Key(k.vk, k.modifiers);
        EXPECT_EQ(box.text, c.after) << c.name;
        EXPECT_EQ(Engine(box).caret, c.caretAfter) << c.name;
        EXPECT_EQ(Engine(box).anchor, c.anchorAfter) << c.name;
        EXPECT_EQ(Number("n"), c.published) << c.name;
        // seen$ is not reset between cases, so it means something only where the script ran in
        // this case.
        if (c.published) {
            EXPECT_EQ(Text("seen$"), c.after) << c.name;
        }
    }
}

TEST_F(EditBoxTest, TabMovesTheFocusThroughTheVisibleBoxesInPageOrder)
{
    CPageObject& first = AddEditBox("First", {20, 20, 220, 44}, "one");
    CPageObject& hidden = AddEditBox("Hidden", {20, 60, 220, 84}, "two");
    CPageObject& third = AddEditBox("Third", {20, 100, 220, 124}, "three");
    hidden.hidden = true;

    // With no box focused, Tab starts at the first one. Arriving by Tab selects the whole text, so
    // the anchor is 0 and the caret is at the length, 3 for "one".
    Key(kVkTab);
    EXPECT_EQ(edit.Focused(), &first);
    EXPECT_EQ(Engine(first).anchor, 0);
    EXPECT_EQ(Engine(first).caret, 3);
    Key(kVkTab);
    EXPECT_EQ(edit.Focused(), &third);
    EXPECT_FALSE(Engine(first).focused);
    EXPECT_EQ(Engine(third).caret, 5);
    // Tab wraps from the last box to the first.
    Key(kVkTab);
    EXPECT_EQ(edit.Focused(), &first);
    Key(kVkEscape);
    EXPECT_EQ(edit.Focused(), nullptr);
}

TEST_F(EditBoxTest, DraggingWithTheButtonHeldSelects)
{
    CPageObject& box = AddEditBox("Box", {20, 20, 300, 44}, "hello world");
    // Painting fits the box's height to its text, so it comes before the points are aimed at the
    // box.
    Paint();
    const int y = 30;
    // One pixel right of a caret place still gives that place, and the move below tests one pixel
    // left. A press without Shift puts caret and anchor together.
    Mouse(SInputEvent::EKind::MouseDown, {CaretX(box, 2) + 1, y});
    EXPECT_TRUE(Engine(box).focused);
    EXPECT_EQ(Engine(box).caret, 2);
    EXPECT_EQ(Engine(box).anchor, 2);
    Mouse(SInputEvent::EKind::MouseMove, {CaretX(box, 7) - 1, y});
    EXPECT_EQ(Engine(box).anchor, 2);
    EXPECT_EQ(Engine(box).caret, 7);
    Mouse(SInputEvent::EKind::MouseUp, {CaretX(box, 7), y});
    Mouse(SInputEvent::EKind::MouseMove, {CaretX(box, 10), y});
    EXPECT_EQ(Engine(box).caret, 7) << "a move after the release selects nothing";

    // Shift and a press extend the selection from its anchor.
    Mouse(SInputEvent::EKind::MouseDown, {CaretX(box, 9), y}, kStateShift);
    Mouse(SInputEvent::EKind::MouseUp, {CaretX(box, 9), y});
    EXPECT_EQ(Engine(box).anchor, 2);
    EXPECT_EQ(Engine(box).caret, 9);

    // The point lies before character 8, the "r" of "world", and the selection grows to the word's
    // two ends, 6 and 11.
    Mouse(SInputEvent::EKind::MouseDoubleClick, {CaretX(box, 8), y});
    EXPECT_EQ(Engine(box).SelectedText(box.text), "world");

    Mouse(SInputEvent::EKind::MouseDown, {500, 300});
    EXPECT_FALSE(Engine(box).focused) << "a press elsewhere unfocuses the box";
}

TEST_F(EditBoxTest, ClipboardRoundTrip)
{
    CPageObject& box = AddEditBox("Box", {20, 20, 300, 44}, "hello world");
    box.actionTarget = "Entry$";
    edit.Focus(box, false);
    Engine(box).anchor = 6;
    Engine(box).caret = 11;
    Key('C', kStateControl);
    EXPECT_EQ(clipboard.GetText(), "world");

    clipboard.SetText("abc");
    // Selects "hello", so the paste has to replace it: "hello world" becomes "abc world" with the
    // caret after the three pasted characters.
    Engine(box).anchor = 0;
    Engine(box).caret = 5;
    Key('V', kStateControl);
    EXPECT_EQ(box.text, "abc world");
    EXPECT_EQ(Engine(box).caret, 3);
    EXPECT_FALSE(Engine(box).HasSelection());
    EXPECT_EQ(Text("Entry$"), "abc world");

    Engine(box).anchor = 3;
    Engine(box).caret = 9;
    Key('X', kStateControl);
    EXPECT_EQ(clipboard.GetText(), " world");
    EXPECT_EQ(box.text, "abc");
    EXPECT_EQ(Text("Entry$"), "abc");

    // A clipboard another program holds keeps the text in the box.
    clipboard.SetAvailable(false);
    Engine(box).SelectAll(box.text.size());
    // Cutting deletes the text only if the clipboard took it, otherwise the user would lose it.
    Key('X', kStateControl);
    EXPECT_EQ(box.text, "abc");
    clipboard.SetAvailable(true);

    // Without the clipboard flag nothing goes either way.
    box.zoomEnabled = false;
    // All of "abc" is still selected here. A working copy would therefore change the clipboard,
    // and a working paste would replace the box's text, so both checks can fail.
    Key('C', kStateControl);
    Key('V', kStateControl);
    EXPECT_EQ(clipboard.GetText(), " world");
    EXPECT_EQ(box.text, "abc");
}

TEST_F(EditBoxTest, PasswordBoxShowsStarsAndKeepsItsTextOffTheClipboard)
{
    CPageObject& secret = AddEditBox("Secret", {20, 20, 200, 44}, "abc");
    CPageObject& stars = AddEditBox("Stars", {20, 100, 200, 124}, "***");
    // flag3 turns on password mode, and the second box shows real stars for comparison.
    secret.flag3 = true;
    secret.flag1 = stars.flag1 = true;   // fixed width: both boxes keep the same size
    const QImage frame = Paint();
    const QImage a = frame.copy(20, 20, 180, secret.rect.Height());
    const QImage b = frame.copy(20, 100, 180, stars.rect.Height());
    EXPECT_EQ(a, b) << "one star per character, drawn like typed stars";

    clipboard.SetText("keep");
    // Passing true selects the whole text. Copy and cut therefore have something to refuse, and
    // the "d" typed below replaces "abc" instead of joining it.
    edit.Focus(secret, true);
    Key('C', kStateControl);
    Key('X', kStateControl);
    EXPECT_EQ(clipboard.GetText(), "keep");
    EXPECT_EQ(secret.text, "abc");
    Type(U"d");
    EXPECT_EQ(secret.text, "d");
}

TEST_F(EditBoxTest, DrawingFollowsBorderTypeAndFocus)
{
    struct SCase {
        int border;
        TColor topLeft;
        TColor bottomRight;
    };
    const SCase cases[] = {
        {0, 0x0000FF, 0x0000FF},   // a line in the border colour, inside the right and bottom edges
        {1, 0xFFFFFF, 0x404040},   // raised
        {2, 0x808080, 0xFFFFFF},   // sunken
        {3, 0x00FF00, 0x00FF00},   // none: the background shows
    };
    for (const SCase& c : cases) {
        page->objects.clear();
        CPageObject& box = AddEditBox("Box", {20, 20, 200, 44}, "x");
        // The fixed width keeps the right edge where the test put it, so the corner pixels do not
        // depend on the text.
        box.flag1 = true;
        box.styleValue = c.border;
        box.colour2 = 0x00FF00;
        box.colour3 = 0x0000FF;
        const QImage frame = Paint();
        const SRect r = box.rect;
        EXPECT_EQ(PixelAt(frame, r.left, r.top), c.topLeft) << c.border;
        EXPECT_EQ(PixelAt(frame, r.right - 1, r.bottom - 1), c.bottomRight) << c.border;
        // The right and bottom of a rectangle lie just outside it, so this pixel must still be the
        // white page.
        EXPECT_EQ(PixelAt(frame, r.right, r.bottom), 0xFFFFFFu) << c.border;
        EXPECT_EQ(r.Height(), compositor.MeasureText(box.font, "x").cy + 2) << "the box fits its text";
    }

    // The caret of a focused box is an inverted column at the text's start.
    CPageObject& box = *page->objects.front();
    // The box is the one left by the last case, with no border and a green background. Emptying it
    // keeps glyphs out of the column where the caret is drawn.
    box.text.clear();
    const int midY = box.rect.top + box.rect.Height() / 2;
    EXPECT_EQ(PixelAt(Paint(), box.rect.left + 2, midY), 0x00FF00u);
    edit.Focus(box, false);
    Engine(box).caret = Engine(box).anchor = 0;
    // Inverting the background 0x00FF00 gives 0xFF00FF.
    EXPECT_EQ(PixelAt(Paint(), box.rect.left + 2, midY), 0xFF00FFu);
}

TEST_F(EditBoxTest, GrowingBoxStopsShortOfTheWindowEdge)
{
    CPageObject& box = AddEditBox("Box", {500, 20, 540, 44});
    edit.Focus(box, false);
    // The box widens while typing until it nears the edge, and further characters are then
    // refused. That is why the text ends up with fewer than 20 characters.
    Type(U"wwwwwwwwwwwwwwwwwwww");
    Paint();
    EXPECT_GT(box.text.size(), 0u);
    EXPECT_LT(box.text.size(), 20u);
    EXPECT_GT(box.rect.right, 540);
    EXPECT_LE(box.rect.right, 630);

    // A fixed-width box keeps its size and scrolls the caret into view.
    CPageObject& fixed = AddEditBox("Fixed", {20, 60, 80, 84});
    fixed.flag1 = true;
    edit.Focus(fixed, false);
    Type(U"0123456789abcdefghij");
    Paint();
    EXPECT_EQ(fixed.text, "0123456789abcdefghij");
    EXPECT_EQ(fixed.rect.right, 80);
    const CEditBoxEngine& e = Engine(fixed);
    EXPECT_GT(e.firstVisible, 0);
    // Compares the caret's x, measured with the same font, with the right edge of the text area,
    // so the caret must be visible after scrolling.
    EXPECT_LE(e.XOf(e.caret, fixed.text, [&](std::string_view t) { return Width(fixed, t); }), e.TextArea().right);
    Key(kVkHome);
    Paint();
    EXPECT_EQ(Engine(fixed).firstVisible, 0);
}

TEST_F(EditBoxTest, TextSetFromOutsideDropsTheEditingStateAndPublishes)
{
    CPageObject& box = AddEditBox("Box", {20, 20, 200, 44}, "hello");
    // The integer filter applies to typing and not to SetText: "42abc" is stored and published
    // whole, while the number takes the leading 42.
    box.kindValues[2] = 1;
    box.actionTarget = "Entry$";
    box.actionParameters = "Value";
    AddCounter(box);
    // Starts with everything selected, so that the reset of caret and anchor to 0 is visible.
    edit.Focus(box, true);
    edit.SetText(box, "42abc");
    EXPECT_EQ(Engine(box).caret, 0);
    EXPECT_EQ(Engine(box).anchor, 0);
    EXPECT_EQ(Text("Entry$"), "42abc");
    EXPECT_EQ(Number("Value"), 42.0);
    EXPECT_EQ(Number("n"), 0.0) << "only the variables follow, no script runs";

    // Assigning the field publishes nothing by itself, so PublishPage has to carry the new text to
    // the variables.
    box.text = "7";
    edit.PublishPage(*page);
    EXPECT_EQ(Number("Value"), 7.0);
}

TEST(LeadingDecimal, ReadsTheLeadingNumberOnly)
{
    // Reading stops where the number can no longer continue, such as at the second "-" part of
    // "12-3". An exponent without digits is left off, so "1e" is 1, and text with no digits to
    // start from gives 0.
    const std::pair<const char*, double> cases[] = {
        {"12-3", 12.0}, {"-1.5e2x", -150.0}, {"  .5", 0.5}, {"-", 0.0}, {"e5", 0.0}, {"", 0.0}, {"1e", 1.0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(LeadingDecimal(text), value) << text;
}

} // namespace
} // namespace qlx::test
