/*
 * Splits a parameter text at its first blank into an options word and the program's own
 * parameters, then reads the word's comma-separated fields into SLaunchOptions. Later fields
 * overwrite earlier ones that set the same option, and the minimized mode is settled only after
 * all fields are read.
 */
#include "system/LaunchOptions.h"

#include "platform/AsciiCase.h"

#include <cstdlib>

namespace qlx {

namespace {

// The number after "(" in "TOP(500)"; reading stops at the first character of ")-.dDeE" or at
// anything else that is no digit.
int32_t TimeoutOf(std::string_view field)
{
    // Without a "(" the answer is -1, no timeout given; "TOP(" with no digits gives 0.
    const std::size_t open = field.find('(');
    if (open == std::string_view::npos || open == 0)
        return -1;
    int64_t value = 0;
    // Capping at each digit keeps the 64-bit value from overflowing however many digits follow.
    for (std::size_t i = open + 1; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (field[i] - '0'), INT32_MAX);
    return int32_t(value);
}

} // namespace

SLaunchOptions ParseLaunchOptions(std::string_view parameters)
{
    SLaunchOptions options;
    const std::size_t blank = parameters.find(' ');
    const std::string_view word = parameters.substr(0, blank);
    options.programParameters = blank == std::string_view::npos ? std::string() : std::string(parameters.substr(blank + 1));

    std::size_t start = 0;
    // At most three fields are read, and a fourth is ignored. After the last field start lies past
    // the end of the word, which ends the loop.
    for (int field = 0; field < 3 && start <= word.size(); ++field) {
        const std::size_t comma = word.find(',', start);
        const std::string_view text = word.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        start = comma == std::string_view::npos ? word.size() + 1 : comma + 1;
        // TOP and TOPMOST are told apart by exact letter case; the other words by any case.
        if (text.starts_with("TOPMOST")) {
            options.raise = ERaiseMode::TopMost;
            options.timeoutMs = TimeoutOf(text);
        } else if (text.starts_with("TOP")) {
            options.raise = ERaiseMode::Top;
            options.timeoutMs = TimeoutOf(text);
        } else if (EqualsIgnoringAsciiCase(text, "WAIT")) {
            options.wait = true;
        } else if (EqualsIgnoringAsciiCase(text, "HIDE")) {
            options.show = EShowMode::Hidden;
        } else if (EqualsIgnoringAsciiCase(text, "MAXIMIZE")) {
            options.show = EShowMode::Maximized;
        } else if (EqualsIgnoringAsciiCase(text, "MINIMIZE")) {
            options.show = EShowMode::Minimized;
        } else if (field == 0) {
            options.programParameters = std::string(parameters);
        }
    }
    // Done after the loop because "WAIT,MINIMIZE" and "MINIMIZE,WAIT" must give the same result.
    if (options.show == EShowMode::Minimized && options.wait)
        options.show = EShowMode::MinimizedActive;
    return options;
}

} // namespace qlx
