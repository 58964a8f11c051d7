#pragma once
// The event log of a run (--log): one line per event of interest. Texts in log lines and in the
// variable listing use one escape rule, so that every line stays one line and splits on tabs.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

// Tab, line feed and backslash become \t, \n and \\; everything else is kept.
std::string EscapeLogText(std::string_view text);

class CRunLog {
public:
    CRunLog() = default;
    ~CRunLog();
    CRunLog(const CRunLog&) = delete;
    CRunLog& operator=(const CRunLog&) = delete;

    // "-" is standard output; an empty path leaves the log off. False when the file cannot be made.
    bool Open(const std::string& hostPath);
    bool enabled() const { return m_file != nullptr; }
    // Writes the line as given (callers escape the texts they put in) and a line feed, and flushes,
    // so that a reader of the log sees each event as it happens.
    //
    // A script error that comes again at once, with the same lines after it (its message box),
    // is not written again: a script that fails the same way forever would grow the log without
    // bound. The repeats are counted and written as one line "repeated N | TEXT" when something
    // else is logged or the log closes.
    void Write(std::string_view line);
    void Close();

private:
    void Put(std::string_view line);
    void FlushRepeats();

    std::FILE* m_file = nullptr;
    bool m_ownsFile = false;
    std::vector<std::string> m_group;   // the last script-error line and the lines after it
    size_t m_matched = 0;               // lines of a repeat of m_group held back so far
    uint64_t m_repeats = 0;             // complete repeats held back
};

} // namespace qlx
