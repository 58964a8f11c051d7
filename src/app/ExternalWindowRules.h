#pragma once
// The rules of an external program window that depend on nothing but their inputs: the settings
// an ExternalWindow object holds, the command line it starts, which of the desktop's windows is
// the program's, where the program's window goes inside the host, and the numbers SendCommand
// reads.

#include "model/PageObject.h"
#include "platform/ProgramWindowHost.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

// What an ExternalWindow object asks for, taken from it when its host is made.
struct SExternalWindowSettings {
    std::string program;          // path macros expanded
    std::string parameters;       // path macros expanded
    SRect rect;                   // the host's rectangle on the page (inset applied)
    int32_t waitMs = 0;           // after the program is ready, before its window is looked for
    bool hasMenu = false;         // the menu bar is pushed out of view too
    bool clipScrollBars = false;
    bool keepFrame = false;       // with clipScrollBars: the real frame sizes, not 2 pixels
    int32_t topMargin = 0;        // client-area pixels hidden at the top
    int32_t bottomMargin = 0;     // and at the bottom
    std::string titleFilter;      // project text (code page)
    std::string titleExclusion;
    bool inset = false;
    bool closeOnHide = false;
    bool politeClose = false;

    static SExternalWindowSettings FromObject(const CPageObject& object,
                                              const std::function<std::string(std::string_view)>& expand);
};

// "BROWSER", or an address of the web or of an FTP server: shown in the desktop's browser.
bool ShowsInBrowser(std::string_view program);

// The browser's command as a registered "open" command gives it: cut before its first "%1"
// between double quotes, else before its first bare "%1", else whole.
std::string BrowserCommandOf(std::string_view registered);

// What is started: the program and its parameters.
struct SExternalLaunch {
    bool browser = false;
    std::string program;      // Windows form or a host command; empty: nothing can start
    std::string parameters;   // the program's parameters as one command-line text
};
// The program followed by its parameters in double quotes; for the browser, the browser command
// followed by the address (a program that is itself an address is the address). An empty
// browser command gives an empty program.
SExternalLaunch ExternalLaunchOf(const SExternalWindowSettings& settings, std::string_view browserCommand);

// Titles that the window search takes for no title: the hidden helper windows Windows programs
// make ("DDE Server Window", "OleMainThreadWndName", "DShow..." windows).
bool CountsAsEmptyTitle(std::string_view title);

// The program's window among the desktop's (topmost first): a window of one of the processes
// with a title, not one whose title holds the exclusion; with a filter the first whose title
// holds it, without one the first that belongs to no other window. Filter and exclusion are
// UTF-8 and match ignoring case.
std::optional<SProgramWindow> ChooseProgramWindow(const std::vector<SProgramWindow>& windows,
                                                  const std::set<pid_t>& processes, std::string_view filter,
                                                  std::string_view exclusion);

// Where the program's window goes inside a host of client size `host`, so that its frame,
// caption, menu (when it has one) and margins lie outside the host.
SRect PlaceProgramWindow(SSize host, const SProgramFrame& frame, bool captioned, bool hasMenu, int32_t topMargin,
                         int32_t bottomMargin);

// The corner where the program's scroll bars meet, cut away from the host (host coordinates):
// frame sizes of 2 pixels unless the real ones are kept.
SRect ScrollBarClip(SSize host, const SProgramFrame& frame, bool keepFrame);

// The numbers of a SendCommand text: "a,b,c" or "a,b" (c is 0), evaluated; none for any other
// count of parts (a fourth part and what follows are ignored).
struct SSendCommandNumbers {
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
};
std::optional<SSendCommandNumbers> SendCommandNumbers(std::string_view text,
                                                      const std::function<int32_t(std::string_view)>& evaluate);

} // namespace qlx
