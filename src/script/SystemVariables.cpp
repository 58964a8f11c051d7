/*
 * Writes the player's state into script variables and mirrors it in the page objects of the same
 * names. PublishNumber and PublishText set the variable through the runner's evaluator and then
 * call Display, which changes the object and has the host repaint it. PublishClock works the other
 * way round: it looks for the object first and skips the variable when there is none.
 * SetAppFileName keeps the name in m_appFileName for PublishPageShown, so it has to run before the
 * first page is shown.
 */
#include "script/SystemVariables.h"

#include "model/PageManager.h"
#include "script/Evaluator.h"
#include "script/ScriptRunner.h"

#include <array>
#include <cstdio>

namespace qlx {

namespace {

// The names the player's own locale gave the months and days.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December"};
// Starts with Sunday because SLocalTime::weekday counts from 0 for Sunday.
constexpr std::array<std::string_view, 7> kDayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Chooses between SetNumber and SetText in PublishClock, and whether ClockText formats the result
// of ClockNumber.
enum class EClockKind : uint8_t { Text, Number };

struct SClockVariable {
    std::string_view name;
    EClockKind kind;
};

// In the order they are written.
constexpr std::array<SClockVariable, 13> kClockVariables = {{
    {"CBK_TimeHMS", EClockKind::Text},
    {"CBK_Time24", EClockKind::Text},
    {"CBK_Hour", EClockKind::Number},
    {"CBK_Minute", EClockKind::Number},
    {"CBK_Second", EClockKind::Number},
    {"CBK_Year", EClockKind::Number},
    {"CBK_Month", EClockKind::Text},
    {"CBK_MonthNum", EClockKind::Number},
    {"CBK_Day", EClockKind::Text},
    {"CBK_DayNum", EClockKind::Number},
    {"CBK_DateNum", EClockKind::Number},
    {"CBK_DateShort", EClockKind::Text},
    {"CBK_DateLong", EClockKind::Text},
}};

// A month outside 1 to 12 gives an empty name instead of an index outside the table.
std::string_view MonthName(int month)
{
    return (month >= 1 && month <= 12) ? kMonthNames[size_t(month - 1)] : std::string_view{};
}

std::string_view DayName(int weekday)
{
    return (weekday >= 0 && weekday <= 6) ? kDayNames[size_t(weekday)] : std::string_view{};
}

// Takes three values whatever the format uses; printf ignores surplus arguments, so callers fill
// up with 0. A format may hold at most three int conversions, and text past 63 characters is cut.
std::string Format(const char* format, int a, int b, int c)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// Needs a branch for each Number entry of kClockVariables; an entry without one would be published
// as 0.
int ClockNumber(std::string_view name, const SLocalTime& t)
{
    if (name == "CBK_Hour") return t.hour;
    if (name == "CBK_Minute") return t.minute;
    if (name == "CBK_Second") return t.second;
    if (name == "CBK_Year") return t.year;
    if (name == "CBK_MonthNum") return t.month;
    // Scripts count weekdays from 1, so Sunday is 1 and Saturday 7.
    if (name == "CBK_DayNum") return t.weekday + 1;
    if (name == "CBK_DateNum") return t.day;
    return 0;
}

} // namespace

std::string CSystemVariables::ClockText(std::string_view name, const SLocalTime& t)
{
    if (name == "CBK_TimeHMS") {
        // Hours 0 and 12 both show as 12: hour 0 gives 12 AM, 12 gives 12 PM and 15 gives 03 PM.
        const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
        return Format("%02d:%02d:%02d", hour12, t.minute, t.second) + (t.hour < 12 ? " AM" : " PM");
    }
    if (name == "CBK_Time24")
        return Format("%02d:%02d:%02d", t.hour, t.minute, t.second);
    if (name == "CBK_Month")
        return std::string(MonthName(t.month));
    if (name == "CBK_Day")
        return std::string(DayName(t.weekday));
    // Day first, then month, then two digits of the year: 5 March 2007 gives 05/03/07. Adding 100
    // before the second remainder keeps a negative year within 0 to 99.
    if (name == "CBK_DateShort")
        return Format("%02d/%02d/%02d", t.day, t.month, ((t.year % 100) + 100) % 100);
    if (name == "CBK_DateLong")
        return std::string(MonthName(t.month)) + Format(" %02d, %d", t.day, t.year, 0);
    // The numeric variables take their text from ClockNumber, so the text shown and the number
    // scripts read agree.
    for (const SClockVariable& variable : kClockVariables) {
        if (variable.name == name && variable.kind == EClockKind::Number)
            return Format("%d", ClockNumber(name, t), 0, 0);
    }
    return {};
}

void CSystemVariables::Display(std::string_view name, std::string_view text)
{
    // Without an object of that name nothing is drawn; the variable set by the caller stands on
    // its own.
    CPageObject* object = m_runner.FindObject(name, true);
    if (!object)
        return;
    object->text = text;
    m_runner.Host().Invalidate(object->rect, true);
}

void CSystemVariables::PublishNumber(std::string_view name, double value, std::string_view displayText)
{
    m_runner.Evaluator().SetNumber(name, value);
    Display(name, displayText);
}

void CSystemVariables::PublishNumber(std::string_view name, double value)
{
    // The fraction is dropped for display, and value has to fit an int; a caller with a wider
    // range passes its own text to the other overload.
    PublishNumber(name, value, Format("%d", int(value), 0, 0));
}

void CSystemVariables::PublishText(std::string_view name, std::string_view text)
{
    m_runner.Evaluator().SetText(name, text);
    Display(name, text);
}

void CSystemVariables::PublishClock(const SLocalTime& time)
{
    for (const SClockVariable& variable : kClockVariables) {
        // A clock variable exists for scripts only while something displays it.
        CPageObject* object = m_runner.FindObject(variable.name, true);
        if (!object)
            continue;
        const std::string text = ClockText(variable.name, time);
        if (variable.kind == EClockKind::Number)
            m_runner.Evaluator().SetNumber(variable.name, ClockNumber(variable.name, time));
        else
            m_runner.Evaluator().SetText(variable.name, text);
        object->text = text;
        m_runner.Host().Invalidate(object->rect, true);
    }
}

void CSystemVariables::SetAppFileName(std::string_view modulePath)
{
    // "C:\app\demo.exe" gives "demo.exe"; a path without a backslash is kept whole.
    const size_t slash = modulePath.rfind('\\');
    m_appFileName = slash == std::string_view::npos ? modulePath : modulePath.substr(slash + 1);
    m_runner.Evaluator().SetText("CBK_AppFileName", m_appFileName);
}

void CSystemVariables::PublishPageShown(std::string_view pageName)
{
    PublishText("CBK_PageName", pageName);
    // Shows 0 unless GetNumber supplies another value. The variable itself is only read here.
    double error = 0.0;
    m_runner.Evaluator().GetNumber("CBK_Error", error);
    Display("CBK_Error", Format("%d", int(error), 0, 0));
    Display("CBK_AppFileName", m_appFileName);
}

void CSystemVariables::PublishError(int32_t code)
{
    PublishNumber("CBK_Error", code);
}

void CSystemVariables::PublishReturnValue(uint32_t exitCode)
{
    // Formatted as unsigned because an exit code above 2147483647 would not fit the int of the
    // shorter overload. Ten digits and the terminator fit the buffer, and a double holds every
    // 32-bit value exactly.
    char text[16];
    std::snprintf(text, sizeof text, "%u", exitCode);
    PublishNumber("CBK_ReturnVal", double(exitCode), text);
}

void CSystemVariables::PublishMessageResult(int button)
{
    PublishNumber("CBK_MsgEx", button);
}

void CSystemVariables::PublishCommandLine(const std::vector<std::string>& arguments)
{
    CEvaluator& evaluator = m_runner.Evaluator();
    // Arguments are stored from index 1 because index 0 holds the count: for a and b, [0] is "2",
    // [1] is "a" and [2] is "b". All are set before the script below runs, so it can read them.
    evaluator.SetText("CmdLineParam$[0]", std::to_string(arguments.size()));
    for (size_t i = 0; i < arguments.size(); ++i)
        evaluator.SetText("CmdLineParam$[" + std::to_string(i + 1) + "]", arguments[i]);
    CPageManager* pages = m_runner.Host().PageManager();
    CPageObject* object = pages ? pages->FindObject("CBK_CMDLINE") : nullptr;
    if (!object)
        return;
    CScript& script = object->scripts[kScriptMain];
    script.ownerName = object->name;
    m_runner.RunScript(script);
}

} // namespace qlx
