#pragma once
// The top-level windows of other programs, found by the process that owns them: how a program
// that the player starts is shown hidden, maximised, minimised, raised or kept on top.

#include "system/LaunchOptions.h"

#include <memory>
#include <set>

#include <sys/types.h>

namespace qlx {

class IProgramWindows {
public:
    virtual ~IProgramWindows() = default;
    // Applies the show and raise modes to the first top-level window (in the desktop's stacking
    // list) that one of the processes owns. False while none of them has a window.
    virtual bool ArrangeFirstWindow(const std::set<pid_t>& processes, EShowMode show, ERaiseMode raise) = 0;
};

// The windows of an X11 desktop, found by their _NET_WM_PID; null when there is no X display (or
// the build has no XCB).
std::unique_ptr<IProgramWindows> CreateX11ProgramWindows();

} // namespace qlx
