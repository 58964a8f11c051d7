// The rules of external program windows that need no desktop: what is started, which window is
// the program's, where it goes in the host, and the numbers SendCommand reads.

#include "app/ExternalWindowRules.h"

#include <gtest/gtest.h>

#include <string>

namespace qlx {
namespace {

TEST(ExternalWindowRules, CommandLineOfAProgramAndOfTheBrowser)
{
    struct SCase {
        const char* program;
        const char* parameters;
        bool browser;
        const char* startedProgram;
        const char* startedParameters;
    };
    const SCase cases[] = {
        {"C:\\Tools\\view.exe", "", false, "C:\\Tools\\view.exe", ""},
        {"C:\\Tools\\view.exe", "a b.txt", false, "C:\\Tools\\view.exe", "\"a b.txt\""},
        {"BROWSER", "http://example.org/", true, "firefox --new-window ", "http://example.org/"},
        // An address as the program is opened itself: the action target is ignored.
        {"http://example.org/a", "ignored", true, "firefox --new-window ", "http://example.org/a"},
        {"ftp://files.example.org/", "", true, "firefox --new-window ", "ftp://files.example.org/"},
        // Only the exact word and lower-case schemes are the browser's.
        {"browser", "", false, "browser", ""},
        {"HTTP://example.org/", "", false, "HTTP://example.org/", ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.program);
        SExternalWindowSettings settings;
        settings.program = c.program;
        settings.parameters = c.parameters;
        const SExternalLaunch launch = ExternalLaunchOf(settings, BrowserCommandOf("firefox --new-window \"%1\""));
        EXPECT_EQ(launch.browser, c.browser);
        EXPECT_EQ(launch.program, c.startedProgram);
        EXPECT_EQ(launch.parameters, c.startedParameters);
    }
    // Without a browser nothing can start.
    SExternalWindowSettings settings;
    settings.program = "BROWSER";
    EXPECT_EQ(ExternalLaunchOf(settings, "").program, "");
}

TEST(ExternalWindowRules, BrowserCommandIsCutBeforeItsAddressMark)
{
    EXPECT_EQ(BrowserCommandOf("\"C:\\B\\b.exe\" -nohome \"%1\" %1"), "\"C:\\B\\b.exe\" -nohome ");
    EXPECT_EQ(BrowserCommandOf("b.exe -url %1 \"x\""), "b.exe -url ");
    EXPECT_EQ(BrowserCommandOf("x-www-browser"), "x-www-browser");
}

TEST(ExternalWindowRules, TheProgramsWindowIsChosenByProcessTitleFilterAndExclusion)
{
    const std::vector<SProgramWindow> windows = {
        {1, 10, "Other program", false, true},
        {2, 20, "DDE Server Window", false, true},
        {3, 20, "", false, true},
        {4, 20, "DShow Event Window", false, true},
        {5, 20, "Options", true, true},        // a dialog of the program
        {6, 20, "Viewer - Splash", false, true},
        {7, 20, "Viewer - Main", false, true},
    };
    struct SCase {
        const char* filter;
        const char* exclusion;
        uint32_t chosen;   // 0: none
    };
    const SCase cases[] = {
        {"", "", 6},              // the first top window with a real title
        {"", "splash", 7},        // passed over, ignoring case
        {"options", "", 5},       // a filter takes owned windows too
        {"MAIN", "", 7},
        {"viewer", "viewer", 0},  // the exclusion wins
        {"other", "", 0},         // not the program's
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.exclusion);
        const std::optional<SProgramWindow> chosen = ChooseProgramWindow(windows, {20, 21}, c.filter, c.exclusion);
        EXPECT_EQ(chosen ? chosen->id : 0u, c.chosen);
    }
}

TEST(ExternalWindowRules, PlacementPutsFrameCaptionMenuAndMarginsOutsideTheHost)
{
    const SSize host{300, 200};
    // A Windows-like frame: 4-pixel sizing frame, caption 18, menu 19.
    const SProgramFrame windows{4, 4, 18, 19, 16};
    // Top margin 30 with caption and menu: the client area starts 30 pixels above the host.
    const SRect placed = PlaceProgramWindow(host, windows, true, true, 30, 10);
    EXPECT_EQ(placed, (SRect{-4, -71, 304, 214}));
    EXPECT_EQ(placed.top + windows.frameY + windows.caption + windows.menu, -30);
    // No caption of its own and no menu asked for: only the frame and the margin.
    EXPECT_EQ(PlaceProgramWindow(host, windows, false, false, 30, 0), (SRect{-4, -34, 304, 204}));
    // Inside an X11 host there is no frame or caption; the menu bar is in the window.
    EXPECT_EQ(PlaceProgramWindow(host, SProgramFrame{0, 0, 0, 19, 16}, true, true, 0, 5), (SRect{0, -19, 300, 205}));
}

TEST(ExternalWindowRules, ScrollBarClipIsTheCornerWhereTheBarsMeet)
{
    const SProgramFrame frame{4, 4, 18, 19, 16};
    EXPECT_EQ(ScrollBarClip({300, 200}, frame, false), (SRect{282, 182, 300, 200}));
    EXPECT_EQ(ScrollBarClip({300, 200}, frame, true), (SRect{280, 180, 300, 200}));
}

TEST(ExternalWindowRules, SendCommandTakesTwoOrThreeNumbers)
{
    struct SCase {
        const char* text;
        bool acts;
        SSendCommandNumbers numbers;
    };
    const SCase cases[] = {
        {"1,2,3", true, {1, 2, 3}},
        {"1,2", true, {1, 2, 0}},
        {"273,57600,9", true, {273, 57600, 9}},
        {"1,2,3,4", true, {1, 2, 3}},   // a fourth number and what follows are ignored
        {"1,2,", true, {1, 2, 0}},      // an empty part is 0
        {"5", false, {}},
        {"", false, {}},
    };
    // A stand-in for the evaluator: decimal numbers, empty text 0.
    auto evaluate = [](std::string_view part) { return part.empty() ? 0 : std::stoi(std::string(part)); };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<SSendCommandNumbers> numbers = SendCommandNumbers(c.text, evaluate);
        ASSERT_EQ(numbers.has_value(), c.acts);
        if (numbers) {
            EXPECT_EQ(numbers->first, c.numbers.first);
            EXPECT_EQ(numbers->second, c.numbers.second);
            EXPECT_EQ(numbers->third, c.numbers.third);
        }
    }
}

} // namespace
} // namespace qlx
