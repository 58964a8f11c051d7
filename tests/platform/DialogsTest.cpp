/*
 * Checks how message box flags decode into buttons, icon and default answer, and how the headless
 * dialogs answer with no user present. A test queues answers or choices first; each dialog call
 * takes the next one, and an empty queue means the box's default, its time-out result or a cancel.
 * The fixture's sink collects one log line per dialog, so a test can compare what was returned
 * with what was reported. The last two tests call the static parsers for fonts and colours
 * directly.
 */
#include "platform/headless/HeadlessDialogs.h"
#include "platform/headless/HeadlessMessageLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qlx;

namespace {

struct SFlagCase {
    uint32_t flags;
    EMessageBoxButtons buttons;
    EMessageBoxIcon icon;
    int defaultId;
};

TEST(MessageBoxFlags, SelectButtonsIconAndDefault)
{
    // The lowest hex digit picks the buttons, the next the icon and the third the default button.
    // 36 is 0x24: 4 gives Yes/No and 0x20 the question mark. Values outside the known sets, such
    // as buttons 7 or icon 0x50, fall back to OK and no icon.
    const SFlagCase cases[] = {
        {0, EMessageBoxButtons::Ok, EMessageBoxIcon::None, kIdOk},
        {36, EMessageBoxButtons::YesNo, EMessageBoxIcon::Question, kIdYes},   // "Sure?,36,0"
        {0x4 | 0x100, EMessageBoxButtons::YesNo, EMessageBoxIcon::None, kIdNo},
        {0x4 | 0x200, EMessageBoxButtons::YesNo, EMessageBoxIcon::None, kIdYes},   // no third button
        {0x3 | 0x200 | 0x30, EMessageBoxButtons::YesNoCancel, EMessageBoxIcon::Exclamation, kIdCancel},
        {0x2 | 0x10, EMessageBoxButtons::AbortRetryIgnore, EMessageBoxIcon::Stop, kIdAbort},
        {0x5 | 0x40 | 0x100, EMessageBoxButtons::RetryCancel, EMessageBoxIcon::Information, kIdCancel},
        {0x6 | 0x200, EMessageBoxButtons::CancelTryContinue, EMessageBoxIcon::None, kIdContinue},
        {0x7, EMessageBoxButtons::Ok, EMessageBoxIcon::None, kIdOk},
        {0xF | 0x50, EMessageBoxButtons::Ok, EMessageBoxIcon::None, kIdOk},
    };
    for (const SFlagCase& c : cases) {
        SMessageBox box = MessageBoxFromFlags("c", "t", c.flags);
        EXPECT_EQ(box.buttons, c.buttons) << c.flags;
        EXPECT_EQ(box.icon, c.icon) << c.flags;
        EXPECT_EQ(MessageBoxDefaultId(box), c.defaultId) << c.flags;
    }
    // These mode bits lie above the three digits for buttons, icon and default, so they combine
    // freely in one flags word.
    SMessageBox modes = MessageBoxFromFlags("c", "t", 0x1000 | 0x2000 | 0x40000 | 0x80000);
    EXPECT_TRUE(modes.systemModal && modes.taskModal && modes.topMost && modes.rightAligned);
}

struct SDialogsFixture : testing::Test {
    CHeadlessMessageLoop loop;
    // Declared after loop because it takes loop's address: members are built in this order and
    // destroyed in reverse, so the loop outlives the dialogs.
    CHeadlessDialogs dialogs{&loop};
    std::vector<std::string> log;
    void SetUp() override
    {
        // The line arrives as a view, so the sink copies it into a string that the fixture owns.
        dialogs.SetLogSink([this](std::string_view line) { log.emplace_back(line); });
    }
};

TEST_F(SDialogsFixture, MessageBoxesTakeQueuedAnswersThenTheirDefaultAndLogEscapedText)
{
    // One queued answer serves one box. The first call returns 7; the second finds the queue empty
    // and takes the Yes default, logged as 6.
    dialogs.QueueAnswer(7);
    SMessageBox question = MessageBoxFromFlags("Title", "Sure?", 36);
    EXPECT_EQ(dialogs.MessageBox(question), 7);
    EXPECT_EQ(dialogs.MessageBox(question), kIdYes);
    // Tab, line break and backslash are logged as two-character escapes, which keeps every entry
    // on a single line.
    EXPECT_EQ(dialogs.MessageBox(MessageBoxFromFlags("a\tb", "one\ntwo \\ three", 0)), kIdOk);
    EXPECT_EQ(log, (std::vector<std::string>{"message-box Title | Sure? -> 7", "message-box Title | Sure? -> 6",
                                             "message-box a\\tb | one\\ntwo \\\\ three -> 1"}));
    EXPECT_EQ(loop.Now(), 0u);
}

TEST_F(SDialogsFixture, TimeOutWaitsOnTheVirtualClockOnlyWhenNobodyAnswers)
{
    SMessageBox box = MessageBoxFromFlags("T", "x", 1);
    box.timeoutMs = 3000;
    box.timeoutResult = kIdNone;
    // The queued answer is taken at once, so the clock stays at 0. The second call finds none,
    // lets 3000 ms of virtual time pass and returns timeoutResult.
    dialogs.QueueAnswer(kIdCancel);
    EXPECT_EQ(dialogs.MessageBox(box), kIdCancel);
    EXPECT_EQ(loop.Now(), 0u);
    EXPECT_EQ(dialogs.MessageBox(box), kIdNone);
    EXPECT_EQ(loop.Now(), 3000u);
    EXPECT_EQ(log.back(), "message-box T | x -> -1");
}

TEST_F(SDialogsFixture, DialogsTakeChoicesInOrderAndCancelWhenEmpty)
{
    // Each choice is text in the form its dialog reads, and nullopt stands for a cancel. The calls
    // below must keep this order, since any dialog takes whatever is next.
    dialogs.QueueChoice(std::string("C:\\data\\a.txt"));
    dialogs.QueueChoice(std::nullopt);
    dialogs.QueueChoice(std::string("255,0,0"));
    dialogs.QueueChoice(std::string("red"));
    dialogs.QueueChoice(std::string("Arial|BOLDITALIC|12|0|STRIKEUNDER|"));
    dialogs.QueueChoice(std::string("/tmp/out.pdf|2-3"));

    EXPECT_EQ(dialogs.OpenFile({}), std::optional<std::string>("C:\\data\\a.txt"));
    EXPECT_EQ(dialogs.SaveFile({}), std::nullopt);
    // A TColor holds red in its low byte, so 255,0,0 becomes 0x0000FF.
    EXPECT_EQ(dialogs.ChooseColor(0), std::optional<TColor>(0x0000FF));
    EXPECT_EQ(dialogs.ChooseColor(0), std::nullopt);
    std::optional<SLogFont> font = dialogs.ChooseFont(std::nullopt);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->faceName, "Arial");
    // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels; the minus sign marks a character
    // height.
    EXPECT_EQ(font->height, -16);
    EXPECT_EQ(font->weight, kFwBold);
    EXPECT_TRUE(font->italic && font->underline && font->strikeOut);
    SPrintDialog ranged;
    ranged.pageRange = true;
    std::optional<SPrintSetup> print = dialogs.Print(ranged);
    ASSERT_TRUE(print);
    EXPECT_EQ(print->fromPage, 2);
    EXPECT_EQ(print->toPage, 3);
    EXPECT_EQ(print->fileName, "/tmp/out.pdf");
    EXPECT_EQ(dialogs.BrowseForFolder({}), std::nullopt);   // queue empty

    EXPECT_EQ(log, (std::vector<std::string>{
                       "dialog open -> C:\\\\data\\\\a.txt", "dialog save -> cancel", "dialog color -> 255,0,0",
                       "dialog color -> cancel (unreadable choice red)",
                       "dialog font -> Arial|BOLDITALIC|12|0|STRIKEUNDER|", "dialog print -> /tmp/out.pdf|2-3",
                       "dialog folder -> cancel"}));
}

TEST(FontDescription, ReadsAndWritesTheDescriptionForm)
{
    struct SCase {
        const char* text;
        bool ok;
        int height;
        int weight;
        bool italic;
        const char* written;
    };
    // Style words are read in either letter case, and a left-out last field counts as NONE. The
    // written form is always upper case with a closing bar. 10 points give 13.33 pixels, kept as
    // -13.
    const SCase cases[] = {
        {"Arial|BOLD|12|0|NONE|", true, -16, 700, false, "Arial|BOLD|12|0|NONE|"},
        {"Times New Roman|italic|10|0|underline", true, -13, 400, true, "Times New Roman|ITALIC|10|0|UNDERLINE|"},
        {"Courier New|REGULAR|9|204|", true, -12, 400, false, "Courier New|REGULAR|9|204|NONE|"},
        {"|BOLD|12|0|NONE|", false, 0, 0, false, ""},
        {"Arial|HEAVY|12|0|NONE|", false, 0, 0, false, ""},
        {"Arial|BOLD|x|0|NONE|", false, 0, 0, false, ""},
    };
    for (const SCase& c : cases) {
        std::optional<SLogFont> f = CHeadlessDialogs::ParseFontDescription(c.text);
        ASSERT_EQ(f.has_value(), c.ok) << c.text;
        if (!f)
            continue;
        EXPECT_EQ(f->height, c.height) << c.text;
        EXPECT_EQ(f->weight, c.weight) << c.text;
        EXPECT_EQ(bool(f->italic), c.italic) << c.text;
        EXPECT_EQ(FontDescription(*f), c.written) << c.text;
    }
    SLogFont semibold;
    semibold.faceName = "Arial";
    semibold.height = -16;
    semibold.weight = 600;
    // The form has no word for a weight of 600, so it is written as REGULAR. The height goes back
    // to 16 * 72 / 96 = 12 points.
    EXPECT_EQ(FontDescription(semibold), "Arial|REGULAR|12|0|NONE|");
    semibold.italic = 1;
    EXPECT_EQ(FontDescription(semibold), "Arial|ITALIC|12|0|NONE|");
}

TEST(ColorChoice, AcceptsDecimalTriplesAndHex)
{
    // Blue ends up in the high byte: 255 is FF, 128 is 80 and 0 is 00.
    EXPECT_EQ(CHeadlessDialogs::ParseColor("0,128,255"), std::optional<TColor>(0xFF8000));
    EXPECT_EQ(CHeadlessDialogs::ParseColor(" #102030 "), std::optional<TColor>(0x302010));
    // Refused are a wrong number of parts, values outside 0 to 255, hex of the wrong length and
    // words.
    for (const char* bad : {"", "1,2", "1,2,3,4", "256,0,0", "-1,0,0", "#12345", "a,b,c"})
        EXPECT_EQ(CHeadlessDialogs::ParseColor(bad), std::nullopt) << bad;
}

} // namespace
