#pragma once
// The events file of the headless runner: one event per line, '#' starts a comment line. answer
// and choose lines are taken out into two queues before the project starts, so that they also
// answer the boxes and dialogs of the first page's start script.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

enum class EEventKind {
    Wait,           // ms
    Move, Down, Up, Click, DoubleClick, RightDown, RightUp,  // x, y (client pixels)
    Key,            // key (virtual key code), shift, ctrl, alt
    Type,           // text (as written in the file, UTF-8)
    Screenshot,     // text: host file name
    Vars,           // print the variables now
    Close,          // the close box
    WaitActivation, // block until a second copy has handed over its command line
};

struct SEvent {
    EEventKind kind = EEventKind::Wait;
    int line = 0;
    int64_t ms = 0;
    int x = 0, y = 0;
    int key = 0;
    bool shift = false, ctrl = false, alt = false;
    std::string text;
};

struct SEventScript {
    std::vector<SEvent> events;
    std::deque<int> answers;                         // message-box buttons, oldest first
    std::deque<std::optional<std::string>> choices;  // dialog results; nullopt cancels
};

struct SEventScriptResult {
    bool ok = false;
    std::string error;   // "line N: ..." when ok is false
    SEventScript script;
};

SEventScriptResult ParseEventScript(std::string_view text);

// The virtual key code of a key name of the events file (ENTER, F5, A, 7, ...), any letter case;
// 0 for an unknown name.
int KeyCodeFromName(std::string_view name);

} // namespace qlx
