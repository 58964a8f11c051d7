/*
 * Checks the variables that the script runtime publishes under reserved names: the clock, the
 * shown page, the program name, results, errors and the command line. One test calls the static
 * clock formatter directly, and the others publish through the fixture's runner. They then read
 * the value back as an evaluator variable, as the text of a page object bearing the variable's
 * name, or both. Objects are added before the publish call that is to fill them.
 */
#include "FakeScriptHost.h"

#include "script/SystemVariables.h"

#include <string>

namespace qlx::test {
namespace {

class SystemVariables : public ScriptFixture {
protected:
    CSystemVariables& variables() { return runner.SystemVariables(); }
};

// Saturday 9 March 2024, 15:04:05.
constexpr SLocalTime kAfternoon{2024, 3, 9, 15, 4, 5, 6};

TEST(SystemVariableTexts, ClockFormats)
{
    struct SCase {
        const char* name;
        SLocalTime time;
        const char* text;
    };
    // Hours 0 and 12 both print as 12, told apart by AM and PM. CBK_DayNum is the stored weekday
    // plus one, so Saturday's 6 gives 7 and Sunday's 0 gives 1. A name that is no clock variable,
    // such as CBK_PageName, gives empty text.
    const SCase cases[] = {
        {"CBK_TimeHMS", kAfternoon, "03:04:05 PM"},
        {"CBK_TimeHMS", SLocalTime{2024, 3, 9, 0, 0, 9, 6}, "12:00:09 AM"},
        {"CBK_TimeHMS", SLocalTime{2024, 3, 9, 12, 30, 0, 6}, "12:30:00 PM"},
        {"CBK_Time24", kAfternoon, "15:04:05"},
        {"CBK_Hour", kAfternoon, "15"},
        {"CBK_Minute", kAfternoon, "4"},
        {"CBK_Second", kAfternoon, "5"},
        {"CBK_Year", kAfternoon, "2024"},
        {"CBK_Month", kAfternoon, "March"},
        {"CBK_MonthNum", kAfternoon, "3"},
        {"CBK_Day", kAfternoon, "Saturday"},
        {"CBK_DayNum", kAfternoon, "7"},
        {"CBK_DayNum", SLocalTime{2024, 3, 10, 9, 0, 0, 0}, "1"},
        {"CBK_DateNum", kAfternoon, "9"},
        {"CBK_DateShort", kAfternoon, "09/03/24"},
        {"CBK_DateShort", SLocalTime{2000, 12, 31, 0, 0, 0, 0}, "31/12/00"},
        {"CBK_DateLong", kAfternoon, "March 09, 2024"},
        {"CBK_PageName", kAfternoon, ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CSystemVariables::ClockText(c.name, c.time), c.text) << c.name;
}

TEST_F(SystemVariables, ClockVariablesExistOnlyWhileDisplayed)
{
    // With no object on show the publish stores nothing at all, hence the empty variable list.
    variables().PublishClock(kAfternoon);
    double hour = -1;
    EXPECT_FALSE(evaluator.GetNumber("CBK_Hour", hour));
    EXPECT_TRUE(evaluator.Variables().empty());

    // Objects on the master page count as displayed just like those on the current page.
    CPageObject& shownHour = AddObject(*host.pages.masterPage, "CBK_Hour", SRect{0, 0, 30, 10});
    CPageObject& shownDate = AddObject(Intro(), "CBK_DateLong", SRect{0, 10, 90, 20});
    AddObject(MainPage(), "CBK_Minute");   // not on the current page: not displayed
    variables().PublishClock(kAfternoon);
    EXPECT_EQ(Number("CBK_Hour"), 15);
    EXPECT_EQ(shownHour.text, "15");
    EXPECT_EQ(Text("CBK_DateLong"), "March 09, 2024");
    EXPECT_EQ(shownDate.text, "March 09, 2024");
    double minute = -1;
    EXPECT_FALSE(evaluator.GetNumber("CBK_Minute", minute));
    // Only the two filled objects ask for a repaint, the master page's before the page's own.
    EXPECT_EQ(host.invalidated, (std::vector<SRect>{SRect{0, 0, 30, 10}, SRect{0, 10, 90, 20}}));

    // Scripts read the value of the last update.
    EXPECT_TRUE(Run("h=CBK_Hour\nd$=CBK_datelong"));
    EXPECT_EQ(Number("h"), 15);
    // The script spelled it CBK_datelong, so this name is found in another letter case.
    EXPECT_EQ(Text("d$"), "March 09, 2024");
}

TEST_F(SystemVariables, PageShownAndProgramName)
{
    CPageObject& pageName = AddObject(*host.pages.masterLayer, "CBK_PageName");
    CPageObject& error = AddObject(Intro(), "CBK_Error");
    CPageObject& program = AddObject(Intro(), "CBK_AppFileName");
    // The folder is cut off and the variable is set at once, while the object waits for
    // PublishPageShown().
    variables().SetAppFileName("C:\\Games\\Quiz\\quiz.exe");
    EXPECT_EQ(Text("CBK_AppFileName"), "quiz.exe");
    EXPECT_EQ(program.text, "") << "filled when a page is shown";

    evaluator.SetNumber("CBK_Error", 12);
    variables().PublishPageShown("Intro");
    EXPECT_EQ(Text("CBK_PageName"), "Intro");
    EXPECT_EQ(pageName.text, "Intro");
    EXPECT_EQ(error.text, "12");
    EXPECT_EQ(program.text, "quiz.exe");
}

TEST_F(SystemVariables, ResultsAndTheirDisplayFormats)
{
    CPageObject& returned = AddObject(Intro(), "CBK_ReturnVal");
    CPageObject& error = AddObject(Intro(), "CBK_Error");
    // The largest unsigned 32-bit value must appear in full, neither negative nor in exponent
    // form.
    variables().PublishReturnValue(4294967295u);
    EXPECT_EQ(returned.text, "4294967295");
    EXPECT_EQ(Number("CBK_ReturnVal"), 4294967295.0);
    variables().PublishError(-3);
    EXPECT_EQ(error.text, "-3");
    variables().PublishText("CBK_SelColor", "");
    // Starts as "?" so that the empty result proves GetText() wrote to it.
    std::string colour = "?";
    EXPECT_TRUE(evaluator.GetText("CBK_SelColor", colour));
    EXPECT_EQ(colour, "");
}

TEST_F(SystemVariables, CommandLineArguments)
{
    variables().PublishCommandLine({});
    EXPECT_EQ(Text("CmdLineParam$[0]"), "0");

    CPageObject& receiver = AddObject(Intro(), "cbk_cmdline");
    // The script runs during the publish, after the array is filled, so it can already read
    // element 2. Element 0 holds the argument count.
    SetObjectScript(receiver, "got$=CmdLineParam$[2]\nwho$=currentobject()");
    variables().PublishCommandLine({"game.qxd", "b c"});
    EXPECT_EQ(Text("CmdLineParam$[0]"), "2");
    EXPECT_EQ(Text("CmdLineParam$[1]"), "game.qxd");
    EXPECT_EQ(Text("got$"), "b c");
    EXPECT_EQ(Text("who$"), "cbk_cmdline");
}

} // namespace
} // namespace qlx::test
