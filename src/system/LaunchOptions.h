#pragma once
// The options word in front of the parameters of a program that is run (launch mode 1):
// "WAIT -x file.txt" waits and passes "-x file.txt"; "HIDE,WAIT" hides, waits and passes nothing;
// "TOPMOST(3000) a.txt" makes the program's window topmost, waiting up to 3000 ms for it, and
// passes "a.txt". A first field that is no option makes the whole text the program's parameters.

#include <cstdint>
#include <string>
#include <string_view>

namespace qlx {

enum class EShowMode : uint8_t { Normal, Hidden, Maximized, Minimized, MinimizedActive };
enum class ERaiseMode : uint8_t { None = 0, Top = 1, TopMost = 2 };

struct SLaunchOptions {
    EShowMode show = EShowMode::Normal;
    bool wait = false;
    ERaiseMode raise = ERaiseMode::None;
    int32_t timeoutMs = -1;          // -1: none given
    std::string programParameters;
};

SLaunchOptions ParseLaunchOptions(std::string_view parameters);

} // namespace qlx
