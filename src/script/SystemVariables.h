#pragma once
// The facts the player publishes to scripts as ordinary variables named CBK_...: the clock and the
// date, the page shown, the program's file name, results of boxes and launches. A page object
// named exactly like a system variable displays it: each write also puts the value into that
// object's text and repaints it.
//
// The clock values come from the caller (the player window reads its platform clock); nothing here
// reads the wall clock.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CScriptRunner;

struct SLocalTime {
    int year = 1970;     // with century
    int month = 1;       // 1 to 12
    int day = 1;         // day of the month, 1 to 31
    int hour = 0;        // 0 to 23
    int minute = 0;
    int second = 0;
    int weekday = 4;     // 0 Sunday to 6 Saturday
};

class CSystemVariables {
public:
    explicit CSystemVariables(CScriptRunner& runner) : m_runner(runner) {}

    // Sets a numeric or a text variable and, when an object of that name exists (masters first),
    // makes displayText its text and repaints it.
    void PublishNumber(std::string_view name, double value, std::string_view displayText);
    void PublishNumber(std::string_view name, double value);   // display "%d"
    void PublishText(std::string_view name, std::string_view text);

    // The 13 clock and date variables. Each is written only while an object of its name is on the
    // master layer, the master page or the current page.
    void PublishClock(const SLocalTime& time);
    // The text of one clock variable for a time; empty for other names.
    static std::string ClockText(std::string_view name, const SLocalTime& time);

    // CBK_AppFileName: the text after the last backslash of the program's path.
    void SetAppFileName(std::string_view modulePath);
    // A page was shown: CBK_PageName is set; the objects CBK_PageName, CBK_Error and
    // CBK_AppFileName show their values again.
    void PublishPageShown(std::string_view pageName);
    // CBK_Error, reported by video objects.
    void PublishError(int32_t code);
    // CBK_ReturnVal, the exit code of a program the player waited for (displayed unsigned).
    void PublishReturnValue(uint32_t exitCode);
    // CBK_MsgEx, the button of the last MessageEx box (-1 when it timed out).
    void PublishMessageResult(int button);
    // CmdLineParam$[0] (the count) and CmdLineParam$[1...] (the arguments); then the main script of
    // an object named CBK_CMDLINE on the current page runs.
    void PublishCommandLine(const std::vector<std::string>& arguments);

private:
    void Display(std::string_view name, std::string_view text);

    CScriptRunner& m_runner;
    std::string m_appFileName;
};

} // namespace qlx
